// The Java bridge against a real JVM and JDK classes: which threads get an environment, and that
// no failure leaves a Java exception pending (the JVM runs with -Xcheck:jni, so a JNI call made
// with one pending would abort the program).
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/support/JvmHarness.h"

using engine::JavaBridge;

namespace {

class JavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_ = jvmtest::startJvm("", "");
        JavaBridge::setJavaVM(jvmtest::jvm());
    }
    void TearDown() override { JavaBridge::setJavaVM(nullptr); }

    // A harmless static void method that always exists.
    static bool callGc() { return JavaBridge::callStaticVoid("java/lang/System", "gc", "()V"); }

    JNIEnv* env_ = nullptr;
};

template <typename Work>
void onNewThread(Work work)
{
    std::thread thread(work);
    thread.join();
}

TEST_F(JavaBridgeTest, GivesEachThreadItsOwnEnvironmentAndNeverAttaches)
{
    EXPECT_EQ(JavaBridge::getEnv(), env_);
    EXPECT_TRUE(callGc());

    onNewThread([] {
        EXPECT_EQ(JavaBridge::getEnv(), nullptr);
        EXPECT_FALSE(callGc());
        EXPECT_FALSE(jvmtest::threadIsAttached()) << "the bridge attached a thread";
    });
    onNewThread([] {
        jvmtest::AttachedThread attached;
        EXPECT_EQ(JavaBridge::getEnv(), attached.env());
        EXPECT_TRUE(callGc());
    });
}

TEST_F(JavaBridgeTest, WithoutVirtualMachineNothingIsCalled)
{
    JavaBridge::setJavaVM(nullptr);
    EXPECT_EQ(JavaBridge::getEnv(), nullptr);
    EXPECT_FALSE(callGc());
    char buffer[4] = {'k', 'e', 'e', 'p'};
    size_t copied = 99;
    EXPECT_FALSE(
        JavaBridge::callStaticBytes("java/lang/System", "lineSeparator", "()[B", buffer, sizeof buffer, &copied));
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(std::memcmp(buffer, "keep", 4), 0);
}

struct MissingTarget {
    const char* className;
    const char* method;
    friend std::ostream& operator<<(std::ostream& out, const MissingTarget& target)
    {
        return out << target.className << "." << target.method;
    }
};

class JavaBridgeMissingTest : public JavaBridgeTest, public ::testing::WithParamInterface<MissingTarget> {};

TEST_P(JavaBridgeMissingTest, FailsQuietlyAndLeavesNoExceptionPending)
{
    const MissingTarget target = GetParam();
    engine::LogCapture log;
    char buffer[4] = {'k', 'e', 'e', 'p'};
    size_t copied = 99;
    const char bytes[2] = {1, 2};

    EXPECT_FALSE(JavaBridge::callStaticVoid(target.className, target.method, "()V"));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_FALSE(JavaBridge::callStaticVoid(target.className, target.method, "(I)V", 7));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_FALSE(JavaBridge::callStaticVoid(target.className, target.method, "(Ljava/lang/String;)V", "text"));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_FALSE(JavaBridge::callStaticVoid(target.className, target.method, "([B)V", bytes, 2));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_FALSE(JavaBridge::callStaticBytes(target.className, target.method, "()[B", buffer, sizeof buffer, &copied));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(std::memcmp(buffer, "keep", 4), 0);

    // The thread is still usable, and a lookup failure is not worth a log line.
    EXPECT_TRUE(callGc());
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Lookups, JavaBridgeMissingTest,
                         ::testing::Values(MissingTarget{"org/nowhere/NoSuchHost", "gc"},
                                           MissingTarget{"java/lang/System", "noSuchMethod"},
                                           // sleep exists, but with none of the signatures asked
                                           MissingTarget{"java/lang/Thread", "sleep"}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(JavaBridgeTest, HostMethodThatThrowsCountsAsCalledAndItsExceptionIsCleared)
{
    engine::LogCapture log;
    EXPECT_TRUE(JavaBridge::callStaticVoid("java/lang/System", "loadLibrary", "(Ljava/lang/String;)V",
                                           "no-such-library-anywhere"));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_TRUE(log.contains("java/lang/System.loadLibrary threw")) << log.lines().size();
    EXPECT_TRUE(callGc());
}

TEST_F(JavaBridgeTest, PassesByteArraysToStaticMethods)
{
    const unsigned char bytes[3] = {3, 1, 2};
    EXPECT_TRUE(JavaBridge::callStaticVoid("java/util/Arrays", "sort", "([B)V", bytes, 3));
    EXPECT_TRUE(JavaBridge::callStaticVoid("java/util/Arrays", "sort", "([B)V", nullptr, 0));
    EXPECT_FALSE(env_->ExceptionCheck());
}

}  // namespace
