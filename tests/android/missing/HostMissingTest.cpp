// The host bridge in a JVM that has the native library loaded but no host class (built with
// MISSING_CLASS) or a host class without any host method: every call is silent, leaves no Java
// exception pending (the JVM checks JNI use and would abort), and a cancel that could not reach
// the host keeps the request.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/HostBridge.h"
#include "android/HostNatives.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/support/JvmHarness.h"
#include "persistence/SaveFile.h"

namespace {

class HostMissingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_ = jvmtest::startJvm(TEST_CLASS_PATH, NATIVE_LIBRARY_DIR);
        callStatic(LOADER_CLASS, "load", "()V");
        // The library was loaded by Java, so the bridge has the VM: what fails below is the host.
        ASSERT_EQ(engine::JavaBridge::getJavaVM(), jvmtest::jvm());
    }

    void callStatic(const char* className, const char* method, const char* signature, ...)
    {
        jclass found = jvmtest::findClass(env_, className);
        ASSERT_NE(found, nullptr);
        jmethodID id = env_->GetStaticMethodID(found, method, signature);
        ASSERT_NE(id, nullptr);
        va_list args;
        va_start(args, signature);
        env_->CallStaticVoidMethodV(found, id, args);
        va_end(args);
        ASSERT_FALSE(env_->ExceptionCheck());
        env_->DeleteLocalRef(found);
    }

    JNIEnv* env_ = nullptr;
};

struct Screen : engine::Ref {
    int watched = 0;
    void onWatched() { ++watched; }
    void onFailed() {}
};

TEST_F(HostMissingTest, EveryEntryFunctionIsSilentAndLeavesNoExceptionPending)
{
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"viewReview", viewReview},
        {"goAppView", goAppView},
        {"goLineView", goLineView},
        {"koukokuView", koukokuView},
        {"visibleKoukoku", visibleKoukoku},
        {"setCenterKoukoku", setCenterKoukoku},
        {"koukokuAstaView", koukokuAstaView},
        {"koukokuCenterAstaView", koukokuCenterAstaView},
        {"visibleAstaView", visibleAstaView},
        {"createTweeterView", [] { createTweeterView(0); }},
        {"goOpenUrl", [] { goOpenUrl("https://example.com/"); }},
        {"koukokuAdfurikunBanner", [] { koukokuAdfurikunBanner(false); }},
        {"koukokuAdfurikunIcon", [] { koukokuAdfurikunIcon(true); }},
        {"koukokuAdfurikunPopview", koukokuAdfurikunPopview},
        {"visibleAdfurikun", visibleAdfurikun},
        {"koukokuAdfurikunMovieInitial", [] { EXPECT_FALSE(koukokuAdfurikunMovieInitial()); }},
        {"koukokuAdfurikunMovieCancel", koukokuAdfurikunMovieCancel},
        {"writeFile",
         [] {
             const unsigned char record[64] = {1};
             writeFile(record, sizeof record);
         }},
        {"readFile",
         [] {
             unsigned char buffer[4] = {9, 9, 9, 9};
             int length = -1;
             readFile(buffer, &length, sizeof buffer);
             EXPECT_EQ(length, 0);
             EXPECT_EQ(buffer[0], 9);
         }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        call();
        EXPECT_FALSE(env_->ExceptionCheck());
    }
    // The thread still makes JNI calls normally.
    jclass string = env_->FindClass("java/lang/String");
    EXPECT_NE(string, nullptr);
    env_->DeleteLocalRef(string);
}

TEST_F(HostMissingTest, CancelThatCannotReachTheHostKeepsTheRequest)
{
    Screen screen;
    koukokuAdfurikunMovieStart(&screen, adMovieFunc(&Screen::onWatched), adMovieFunc(&Screen::onFailed));
    koukokuAdfurikunMovieCancel();
    EXPECT_EQ(adMovieTarget, &screen);
    EXPECT_EQ(adMovieOkFunc, adMovieFunc(&Screen::onWatched));
    EXPECT_EQ(adMovieNgFunc, adMovieFunc(&Screen::onFailed));

    // The request is still live: the host's report reaches it.
#ifdef MISSING_CLASS
    STORY_HOST_NATIVE(koukokuAdfurikunMovieOk)(env_, nullptr);
#else
    callStatic(STORY_HOST_CLASS, "reportFromJavaThread", "(Z)V", static_cast<jboolean>(true));
#endif
    engine::EngineThreadQueue::getInstance().runPending();
    EXPECT_EQ(screen.watched, 1);
    EXPECT_EQ(adMovieTarget, nullptr);
}

}  // namespace
