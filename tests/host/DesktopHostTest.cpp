// The desktop host. Its save file is checked across JVM processes, including a writer killed
// hard in the middle of saving; its save record, simulated videos and page opening are checked in
// this program's own JVM, which loads the native library through the host as the game does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/HostBridge.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/platform/support/JvmHarness.h"
#include "persistence/CSaveData.h"

extern char** environ;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A fresh folder, removed with everything in it when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "storyhost-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TemporaryFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

Bytes readWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex(const Bytes& bytes)
{
    std::string text;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// The same record as HostDriver.record.
Bytes driverRecord(int32_t seed, int32_t i)
{
    Bytes bytes(64);
    for (int k = 0; k < 4; ++k) {
        bytes[static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(i) >> (8 * k));
        bytes[static_cast<size_t>(4 + k)] = static_cast<uint8_t>(static_cast<uint32_t>(seed) >> (8 * k));
    }
    for (int k = 8; k < 64; ++k) bytes[static_cast<size_t>(k)] = static_cast<uint8_t>(i * 31 + seed * 7 + k);
    return bytes;
}

int32_t littleEndianWord(const Bytes& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t k = 0; k < 4; ++k) value |= static_cast<uint32_t>(bytes[offset + k]) << (8 * k);
    return static_cast<int32_t>(value);
}

// A HostDriver JVM whose standard output the test reads.
class DriverProcess {
public:
    DriverProcess(const fs::path& saveDir, const std::vector<std::string>& command)
    {
        std::vector<std::string> args = {JAVA_EXECUTABLE,
                                         "-Xshare:auto",
                                         "-XX:TieredStopAtLevel=1",
                                         "-XX:+UseSerialGC",
                                         "-Dstoryhost.saveDir=" + saveDir.string(),
                                         "-cp",
                                         std::string(STORY_HOST_JAR) + ":" + HOST_DRIVER_JAR,
                                         "HostDriver",
                                         HOST_CLASS_JAVA_NAME};
        args.insert(args.end(), command.begin(), command.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "could not start " << argv[0];
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        output_ = fdopen(pipeFds[0], "r");
    }
    ~DriverProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            wait();
        }
        if (output_) std::fclose(output_);
    }
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // The next line of output without its line feed; false at the end of the output.
    bool readLine(std::string& line)
    {
        char buffer[4096];
        if (!output_ || !std::fgets(buffer, sizeof buffer, output_)) return false;
        line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return true;
    }
    void killHard() { kill(pid_, SIGKILL); }
    // The exit status as waitpid gives it.
    int wait()
    {
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

// Runs a driver to its end and returns its output lines.
std::vector<std::string> runDriver(const fs::path& saveDir, const std::vector<std::string>& command)
{
    DriverProcess driver(saveDir, command);
    std::vector<std::string> lines;
    std::string line;
    while (driver.readLine(line)) lines.push_back(line);
    const int status = driver.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "driver failed: " << status;
    return lines;
}

TEST(DesktopHostSaveFile, RecordSavedByOneJvmIsReadByTheNext)
{
    TemporaryFolder folder;
    EXPECT_EQ(runDriver(folder.path(), {"read"}), std::vector<std::string>{""})
        << "no record yet reads as an empty array";

    const Bytes record = driverRecord(5, 17);
    runDriver(folder.path(), {"save", hex(record)});
    EXPECT_EQ(runDriver(folder.path(), {"read"}), std::vector<std::string>{hex(record)});
    EXPECT_EQ(readWholeFile(folder.path() / "savedat.sav"), record);

    // Exactly the bytes it gets, whatever their length; the new record replaces the old.
    const Bytes odd = {0x00, 0xff, 0x10};
    runDriver(folder.path(), {"save", hex(odd)});
    EXPECT_EQ(runDriver(folder.path(), {"read"}), std::vector<std::string>{hex(odd)});
    EXPECT_EQ(readWholeFile(folder.path() / "savedat.sav"), odd);
}

TEST(DesktopHostSaveFile, TemporaryFileLeftByACrashIsRemovedOnceTheRecordIsRead)
{
    TemporaryFolder folder;
    const Bytes record = driverRecord(3, 9);
    runDriver(folder.path(), {"save", hex(record)});
    // What a save cut short leaves: a part of the next record in the temporary file.
    const fs::path temporary = folder.path() / "savedat.sav.tmp";
    std::ofstream(temporary, std::ios::binary) << "half a rec";
    EXPECT_EQ(runDriver(folder.path(), {"read"}), std::vector<std::string>{hex(record)})
        << "the record is read, not the temporary file";
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(readWholeFile(folder.path() / "savedat.sav"), record);
}

// One writer JVM saving records of its run without pause, killed after `killAfter` saves were
// reported; the writer goes on saving meanwhile, so the kill lands at an arbitrary point of a save.
void killWriterAndCheck(const fs::path& folder, int run, int killAfter)
{
    SCOPED_TRACE("run " + std::to_string(run));
    DriverProcess writer(folder, {"write-forever", std::to_string(run)});
    std::string line;
    int saved = 0;
    while (saved < killAfter && writer.readLine(line)) saved = std::stoi(line);
    EXPECT_EQ(saved, killAfter) << "the writer stopped on its own";
    writer.killHard();
    const int status = writer.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const Bytes stored = readWholeFile(folder / "savedat.sav");
    ASSERT_EQ(stored.size(), 64u) << "a torn record";
    const int32_t number = littleEndianWord(stored, 0);
    EXPECT_EQ(littleEndianWord(stored, 4), run) << "a record of an earlier run";
    // A save returns once the record is handed to the host's writer and the one before it is on
    // disk: the stored record is the last reported, the one before it, or one begun after.
    EXPECT_GE(number, saved - 1);
    EXPECT_EQ(stored, driverRecord(run, number)) << "not a record that was written";
}

TEST(DesktopHostSaveFile, WriterKilledInTheMiddleOfSavingLeavesOneWholeRecord)
{
    // Several save folders, each with writers killed one after another; the folders' writers run
    // side by side so that many kills fit in a short time.
    constexpr int kFolders = 6;
    constexpr int kRunsPerFolder = 5;
    std::vector<TemporaryFolder> folders(kFolders);
    std::vector<std::thread> workers;
    for (int f = 0; f < kFolders; ++f) {
        workers.emplace_back([&folders, f] {
            for (int r = 0; r < kRunsPerFolder; ++r) {
                const int run = 1 + f * kRunsPerFolder + r;
                killWriterAndCheck(folders[static_cast<size_t>(f)].path(), run, 1 + (run * 17) % 40);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
}

// This program's JVM runs the desktop host with the native library loaded by the host.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_ = jvmtest::startJvm(STORY_HOST_JAR, NATIVE_LIBRARY_DIR);
        host_ = jvmtest::findClass(env_, STORY_HOST_CLASS);
        ASSERT_NE(host_, nullptr);
        callHost("loadNativeLibrary", "()V");
        koukokuAdfurikunMovieReset();
        engine::EngineThreadQueue::getInstance().runPending();
    }
    void TearDown() override
    {
        if (host_) env_->DeleteLocalRef(host_);
    }

    void callHost(const char* method, const char* signature, jobject argument = nullptr)
    {
        jmethodID id = env_->GetStaticMethodID(host_, method, signature);
        ASSERT_NE(id, nullptr) << method;
        if (argument) {
            env_->CallStaticVoidMethod(host_, id, argument);
        } else {
            env_->CallStaticVoidMethod(host_, id);
        }
        if (env_->ExceptionCheck()) {
            env_->ExceptionDescribe();
            env_->ExceptionClear();
            FAIL() << method << " threw";
        }
    }

    // Settings as the desktop host's command line gives them.
    void configure(const std::vector<std::string>& options)
    {
        jclass stringClass = env_->FindClass("java/lang/String");
        jobjectArray array = env_->NewObjectArray(static_cast<jsize>(options.size()), stringClass, nullptr);
        for (size_t i = 0; i < options.size(); ++i) {
            jstring option = env_->NewStringUTF(options[i].c_str());
            env_->SetObjectArrayElement(array, static_cast<jsize>(i), option);
            env_->DeleteLocalRef(option);
        }
        callHost("configure", "([Ljava/lang/String;)V", array);
        env_->DeleteLocalRef(array);
        env_->DeleteLocalRef(stringClass);
    }

    void setProperty(const char* name, const std::string& value)
    {
        jclass system = env_->FindClass("java/lang/System");
        jmethodID set =
            env_->GetStaticMethodID(system, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
        jstring key = env_->NewStringUTF(name);
        jstring text = env_->NewStringUTF(value.c_str());
        jobject old = env_->CallStaticObjectMethod(system, set, key, text);
        ASSERT_FALSE(env_->ExceptionCheck());
        if (old) env_->DeleteLocalRef(old);
        env_->DeleteLocalRef(key);
        env_->DeleteLocalRef(text);
        env_->DeleteLocalRef(system);
    }

    JNIEnv* env_ = nullptr;
    jclass host_ = nullptr;
};

TEST_F(DesktopHostTest, SaveRecordGoesToTheSaveFolderAndComesBack)
{
    TemporaryFolder folder;
    configure({"--save-dir", folder.path().string()});
    const fs::path file = folder.path() / "savedat.sav";

    CSaveData record;
    CSaveData::readSaveData(record);
    callHost("waitForSaves", "()V");
    const Bytes fresh = [] {
        Bytes bytes(64, 0);
        bytes[0] = 1;
        bytes[62] = 1;
        bytes[63] = 2;
        return bytes;
    }();
    EXPECT_EQ(readWholeFile(file), fresh) << "the fresh record is written back";

    record.sceneMgr.fileNo = 4;
    record.sceneMgr.healSeconds = 1234;
    record.reviewed = 1;
    record.writeSaveData();
    callHost("waitForSaves", "()V");
    const Bytes written(reinterpret_cast<const uint8_t*>(&record), reinterpret_cast<const uint8_t*>(&record) + 64);
    EXPECT_EQ(readWholeFile(file), written);
    EXPECT_FALSE(fs::exists(folder.path() / "savedat.sav.tmp"));

    CSaveData readBack;
    CSaveData::readSaveData(readBack);
    EXPECT_EQ(std::memcmp(&readBack, &record, 64), 0);
}

// What this process writes to standard error (where the host logs) while the object lives.
class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile())
    {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        restore();
        std::fclose(file_);
    }
    // Everything written so far; standard error is put back.
    std::string text()
    {
        restore();
        std::rewind(file_);
        std::string text;
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, got);
        return text;
    }

private:
    void restore()
    {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    FILE* file_;
    int saved_ = -1;
};

size_t occurrences(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
    return count;
}

TEST_F(DesktopHostTest, AFailingSaveIsReportedOnceAndRetriedUntilItWorks)
{
    TemporaryFolder folder;
    configure({"--save-dir", folder.path().string()});
    const fs::path file = folder.path() / "savedat.sav";
    // A folder (not empty, so no rename can replace it) where the record's file belongs.
    fs::create_directories(file / "in-the-way");

    CSaveData record;
    StderrCapture failing;
    for (int i = 0; i < 3; ++i) {
        record.sceneMgr.lineNo = i;
        record.writeSaveData();
    }
    callHost("waitForSaves", "()V");
    const std::string failures = failing.text();
    EXPECT_EQ(occurrences(failures, "could not save " + file.string()), 1u) << failures;
    EXPECT_EQ(occurrences(failures, "every further save tries again"), 1u) << failures;
    EXPECT_TRUE(fs::is_directory(file));

    fs::remove_all(file);
    StderrCapture working;
    record.sceneMgr.lineNo = 7;
    record.writeSaveData();
    callHost("waitForSaves", "()V");
    EXPECT_EQ(littleEndianWord(readWholeFile(file), 8), 7) << "the next save after the fault is written";
    record.sceneMgr.lineNo = 8;
    record.writeSaveData();
    callHost("waitForSaves", "()V");
    const std::string recovered = working.text();
    EXPECT_EQ(occurrences(recovered, "saved " + file.string() + " again"), 1u) << recovered;
    EXPECT_EQ(occurrences(recovered, "could not save"), 0u) << recovered;
}

struct Screen : engine::Ref {
    int watched = 0;
    int failed = 0;
    void onWatched() { ++watched; }
    void onFailed() { ++failed; }
};

// The simulated report comes from the host's own thread; the test waits for it to reach the
// engine queue, not for a time.
bool waitForPostedWork()
{
    auto& queue = engine::EngineThreadQueue::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (queue.pendingCount() == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(DesktopHostTest, SimulatedVideoReportsTheConfiguredResult)
{
    for (const char* result : {"watched", "failed"}) {
        SCOPED_TRACE(result);
        TemporaryFolder folder;
        configure({"--save-dir", folder.path().string(), "--video", result, "--video-delay-ms", "0"});
        Screen screen;
        koukokuAdfurikunMovieStart(&screen, adMovieFunc(&Screen::onWatched), adMovieFunc(&Screen::onFailed));
        ASSERT_TRUE(waitForPostedWork()) << "no report arrived";
        engine::EngineThreadQueue::getInstance().runPending();
        const bool watched = std::string(result) == "watched";
        EXPECT_EQ(screen.watched, watched ? 1 : 0);
        EXPECT_EQ(screen.failed, watched ? 0 : 1);
        EXPECT_EQ(adMovieTarget, nullptr);
    }
}

// The opener is a script that records its arguments; a shell would have split or expanded them.
TEST_F(DesktopHostTest, OpensOnlyWebAddressesOnlyWhenAskedAndWithoutAShell)
{
    TemporaryFolder folder;
    const fs::path opener = folder.path() / "opener";
    const fs::path openLog = folder.path() / "opened.log";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << openLog.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    setProperty("storyhost.opener", opener.string());

    configure({"--save-dir", folder.path().string()});
    goOpenUrl("https://example.com/not-asked-for");

    configure({"--save-dir", folder.path().string(), "--open-pages"});
    goOpenUrl("file:///etc/passwd");
    goOpenUrl("javascript:alert(1)");
    goOpenUrl("https://example.com/with space");
    goOpenUrl("-e https://example.com/");
    const std::string tricky = "https://example.com/a?b=1;touch%20x&c=$(id)&d='x'!*";
    goOpenUrl(tricky.c_str());
    viewReview();

    const std::vector<std::string> expected =
        {"1|" + tricky,
         "1|https://play.google.com/store/apps/details?id="
             + std::string(HOST_CLASS_JAVA_NAME).substr(0, std::string(HOST_CLASS_JAVA_NAME).rfind('.'))};
    std::vector<std::string> opened;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (opened.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        opened.clear();
        std::ifstream in(openLog);
        for (std::string line; std::getline(in, line);) opened.push_back(line);
    }
    std::sort(opened.begin(), opened.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(opened, sorted);
}

}  // namespace
