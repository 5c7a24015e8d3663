// The host bridge through a real JVM and the recording host: each entry function reaches its host
// method with its signature and argument, the library is found and bound the way a host loads it,
// and a thread without a JNI environment reaches nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/HostBridge.h"
#include "android/HostClass.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/support/JvmHarness.h"
#include "engine/platform/support/RecordingHost.h"
#include "persistence/SaveFile.h"

using jvmtest::RecordingHost;
using Calls = std::vector<std::string>;

namespace {

// JNI's name for a native method of a class given with '/' between packages: '_' becomes "_1",
// '/' becomes '_'.
std::string jniName(const std::string& className, const std::string& method)
{
    // For example, class org/story_reader/Host with method ping gives
    // Java_org_story_1reader_Host_ping. The escape keeps an underscore inside a name distinct from
    // one that stands for a package separator.
    std::string name = "Java_";
    for (char c : className) {
        if (c == '_') {
            name += "_1";
        } else if (c == '/') {
            name += '_';
        } else {
            name += c;
        }
    }
    // The method name is appended unescaped, so it must not contain an underscore itself; the two
    // names passed in below have none.
    return name + "_" + method;
}

class HostBridgeTest : public ::testing::Test {
protected:
    // The environment belongs to the thread that runs SetUp, so tests use env_ on that thread and
    // not on others they start.
    void SetUp() override { env_ = RecordingHost::start(); }
    JNIEnv* env_ = nullptr;
};

TEST_F(HostBridgeTest, LibraryLoadedByTheHostIsTheProgramsOwnAndExportsItsEntryPoints)
{
    // The host's static initialiser loaded the library; JNI_OnLoad handed over the VM.
    EXPECT_EQ(engine::JavaBridge::getJavaVM(), jvmtest::jvm());

    // RTLD_NOLOAD opens nothing new: it returns a handle only if this file is already in the
    // process, so a null result means the host loaded some other file.
    void* library = dlopen(NATIVE_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "the library the host loaded is not this program's";
    EXPECT_NE(dlsym(library, "JNI_OnLoad"), nullptr);
    for (const char* method : {"koukokuAdfurikunMovieOk", "koukokuAdfurikunMovieNg"}) {
        const std::string symbol = jniName(STORY_HOST_CLASS, method);
        EXPECT_NE(dlsym(library, symbol.c_str()), nullptr) << symbol;
    }
    // A successful dlopen adds a reference even with RTLD_NOLOAD; this gives it back, and the
    // host's own reference keeps the library loaded.
    dlclose(library);
}

TEST(HostClassName, UnderscoresInTheClassNameAreEscapedInTheExportedNames)
{
    // The same glue built for the class org/story_reader/Host_Check.
    void* library = dlopen(ESCAPE_CHECK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    // dlerror describes the latest dl failure, so it is streamed here before another dl call can
    // replace it.
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "Java_org_story_1reader_Host_1Check_koukokuAdfurikunMovieOk"), nullptr);
    EXPECT_NE(dlsym(library, "Java_org_story_1reader_Host_1Check_koukokuAdfurikunMovieNg"), nullptr);
    // The unescaped spelling must be absent, since a JVM would read it as class
    // org/story/reader/Host/Check.
    EXPECT_EQ(dlsym(library, "Java_org_story_reader_Host_Check_koukokuAdfurikunMovieOk"), nullptr);
    dlclose(library);
}

// One table row: a label for failure traces, the call to make, and the complete list of host calls
// it must cause. An empty list means the host must hear nothing.
struct HostCall {
    const char* name;
    std::function<void()> call;
    Calls expected;
};

TEST_F(HostBridgeTest, EveryEntryFunctionCallsItsHostMethodWithItsArgument)
{
    const unsigned char record[3] = {0x01, 0x00, 0xfe};
    const std::vector<HostCall> table = {
        {"viewReview", [] { viewReview(); }, {"viewStore()"}},
        {"goAppView", [] { goAppView(); }, {"goAppView()"}},
        {"goLineView", [] { goLineView(); }, {"goLineView()"}},
        {"koukokuView", [] { koukokuView(); }, {"enableKoukoku()"}},
        {"visibleKoukoku", [] { visibleKoukoku(); }, {"visibleKoukoku()"}},
        {"setCenterKoukoku", [] { setCenterKoukoku(); }, {"setCenterKoukoku()"}},
        {"koukokuAstaView", [] { koukokuAstaView(); }, {"koukokuAstaView()"}},
        {"koukokuCenterAstaView", [] { koukokuCenterAstaView(); }, {"koukokuCenterAstaView()"}},
        {"visibleAstaView", [] { visibleAstaView(); }, {"visibleAstaView()"}},
        {"createTweeterView(0)", [] { createTweeterView(0); }, {"createTweeterView(0)"}},
        {"createTweeterView(-7)", [] { createTweeterView(-7); }, {"createTweeterView(-7)"}},
        {"goOpenUrl ASCII",
         [] { goOpenUrl("https://example.com/ad?id=3&x=y"); },
         {"goOpenUrl(https://example.com/ad?id=3&x=y)"}},
        {"goOpenUrl UTF-8", [] { goOpenUrl("https://example.com/物語"); }, {"goOpenUrl(https://example.com/物語)"}},
        {"banner down", [] { koukokuAdfurikunBanner(false); }, {"koukokuAdfurikunBannerDown()"}},
        {"banner up", [] { koukokuAdfurikunBanner(true); }, {"koukokuAdfurikunBannerUp()"}},
        {"icon down", [] { koukokuAdfurikunIcon(false); }, {"koukokuAdfurikunIconDown()"}},
        {"icon up", [] { koukokuAdfurikunIcon(true); }, {"koukokuAdfurikunIconUp()"}},
        {"koukokuAdfurikunPopview", [] { koukokuAdfurikunPopview(); }, {"koukokuAdfurikunPopview()"}},
        {"visibleAdfurikun", [] { visibleAdfurikun(); }, {"visibleAdfurikun()"}},
        {"koukokuAdfurikunMovieInitial",
         [] { EXPECT_TRUE(koukokuAdfurikunMovieInitial()); },
         {"koukokuAdfurikunMovieInitial()"}},
        {"koukokuAdfurikunMovieStart",
         [] { koukokuAdfurikunMovieStart(nullptr, nullptr, nullptr); },
         {"koukokuAdfurikunMovieStart()"}},
        {"koukokuAdfurikunMovieCancel", [] { koukokuAdfurikunMovieCancel(); }, {"koukokuAdfurikunMovieCancel()"}},
        {"koukokuAdfurikunMovieReset", [] { koukokuAdfurikunMovieReset(); }, {}},
        {"writeFile", [&record] { writeFile(record, 3); }, {"fileSave(0100fe)"}},
        {"readFile",
         [] {
             unsigned char buffer[8];
             int length = -1;
             readFile(buffer, &length, sizeof buffer);
             EXPECT_EQ(length, 0);
         },
         {"fileRead()"}},
    };
    for (const HostCall& entry : table) {
        SCOPED_TRACE(entry.name);
        entry.call();
        EXPECT_FALSE(env_->ExceptionCheck());
        EXPECT_EQ(RecordingHost::takeCalls(env_), entry.expected);
    }
}

// On an attached native thread local references live until the thread detaches, so a string or
// array the bridge does not release stays reachable for good.
TEST_F(HostBridgeTest, StringsAndArraysPassedToTheHostAreReleased)
{
    goOpenUrl("https://example.com/released");
    EXPECT_TRUE(RecordingHost::lastArgumentCollectable(env_)) << "goOpenUrl kept its string";
    const unsigned char record[64] = {1};
    writeFile(record, sizeof record);
    EXPECT_TRUE(RecordingHost::lastArgumentCollectable(env_)) << "writeFile kept its array";
    // Both calls must have been recorded; otherwise the two checks above could pass without the
    // arguments ever reaching the host.
    EXPECT_EQ(RecordingHost::takeCalls(env_).size(), 2u);
}

// Supplies a target and two member functions for a movie request. No report is raised in the test
// that uses it, so the counters stay untouched.
struct Screen : engine::Ref {
    int watched = 0;
    int failed = 0;
    void onWatched() { ++watched; }
    void onFailed() { ++failed; }
};

TEST_F(HostBridgeTest, ThreadWithoutJavaEnvironmentReachesNothing)
{
    Screen screen;
    std::thread native([&screen] {
        ASSERT_EQ(engine::JavaBridge::getEnv(), nullptr);
        viewReview();
        goAppView();
        goLineView();
        koukokuView();
        visibleKoukoku();
        setCenterKoukoku();
        koukokuAstaView();
        koukokuCenterAstaView();
        visibleAstaView();
        createTweeterView(0);
        goOpenUrl("https://example.com/");
        koukokuAdfurikunBanner(false);
        koukokuAdfurikunBanner(true);
        koukokuAdfurikunIcon(false);
        koukokuAdfurikunIcon(true);
        koukokuAdfurikunPopview();
        visibleAdfurikun();
        EXPECT_FALSE(koukokuAdfurikunMovieInitial());
        koukokuAdfurikunMovieStart(&screen, adMovieFunc(&Screen::onWatched), adMovieFunc(&Screen::onFailed));
        koukokuAdfurikunMovieCancel();
        const unsigned char record[64] = {1};
        writeFile(record, sizeof record);
        unsigned char buffer[4] = {9, 9, 9, 9};
        int length = -1;
        readFile(buffer, &length, sizeof buffer);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(buffer[0], 9);
        EXPECT_FALSE(jvmtest::threadIsAttached());
    });
    native.join();
    EXPECT_EQ(RecordingHost::takeCalls(env_), Calls{});
    // The request is stored even though the host could not be asked, and a failed cancel keeps it.
    EXPECT_EQ(adMovieTarget, &screen);
    EXPECT_EQ(adMovieOkFunc, adMovieFunc(&Screen::onWatched));
    koukokuAdfurikunMovieReset();
}

}  // namespace
