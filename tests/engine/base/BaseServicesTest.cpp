#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include <stdlib.h>
#include <unistd.h>

#include "engine/base/EngineThreadQueue.h"
#include "engine/base/FileUtils.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"

namespace {

class TemporaryFolder {
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/engine-base-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TemporaryFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
    }

private:
    std::string path_;
};

TEST(FileUtils, FirstSearchFolderHoldingTheFileWins)
{
    TemporaryFolder first, second;
    first.write("a.txt", "first");
    second.write("a.txt", "second");
    second.write("b.txt", "only second");
    auto& files = engine::FileUtils::getInstance();
    files.setSearchPaths({first.path(), second.path()});
    EXPECT_EQ(files.getStringFromFile("a.txt"), "first");
    EXPECT_EQ(files.getStringFromFile("b.txt"), "only second");
    files.addSearchPath(second.path(), true);
    EXPECT_EQ(files.getStringFromFile("a.txt"), "second");
}

TEST(FileUtils, MissingFileReadsAsEmptyAndBytesComeBackUnchanged)
{
    TemporaryFolder folder;
    const std::string bytes("\xEF\xBB\xBFx\r\n\0y", 7);
    folder.write("raw.bin", bytes);
    auto& files = engine::FileUtils::getInstance();
    files.setSearchPaths({folder.path()});
    EXPECT_EQ(files.getStringFromFile("absent.txt"), "");
    EXPECT_TRUE(files.getDataFromFile("absent.txt").empty());
    EXPECT_FALSE(files.isFileExist("absent.txt"));
    EXPECT_FALSE(files.isFileExist(""));
    EXPECT_EQ(files.getStringFromFile("raw.bin"), bytes);
    auto data = files.getDataFromFile("raw.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    EXPECT_EQ(files.fullPathForFilename(folder.path() + "/raw.bin"), folder.path() + "/raw.bin");
    EXPECT_EQ(files.getStringFromFile(""), "");
}

TEST(Log, CaptureRecordsFormattedLinesOnlyWhileAlive)
{
    engine::log("before capture");
    engine::LogCapture capture;
    engine::log("%s Destructor", "SceneManagement");
    engine::log("value %d", 42);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"SceneManagement Destructor", "value 42"}));
    EXPECT_FALSE(capture.contains("before capture"));
    EXPECT_EQ(capture.count("Destructor"), 1u);
}

TEST(WallClock, FixedClockMovesOnlyWhenAdvanced)
{
    engine::WallClock::setFixed(1000);
    EXPECT_EQ(engine::WallClock::now(), 1000);
    engine::WallClock::advance(180);
    EXPECT_EQ(engine::WallClock::now(), 1180);
    engine::WallClock::useSystemTime();
    EXPECT_GT(engine::WallClock::now(), 1700000000);
}

TEST(EngineThreadQueue, WorkFromOtherThreadsRunsOnTheCallingThreadInOrder)
{
    auto& queue = engine::EngineThreadQueue::getInstance();
    std::vector<int> order;
    std::thread::id runner;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i)
            queue.post([&, i] {
                order.push_back(i);
                runner = std::this_thread::get_id();
            });
    });
    poster.join();
    EXPECT_EQ(queue.runPending(), 3u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(runner, std::this_thread::get_id());
}

TEST(EngineThreadQueue, WorkPostedWhileRunningWaitsForTheNextStep)
{
    auto& queue = engine::EngineThreadQueue::getInstance();
    int runs = 0;
    queue.post([&] {
        ++runs;
        queue.post([&] { ++runs; });
    });
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.pendingCount(), 1u);
    queue.runPending();
    EXPECT_EQ(runs, 2);
}

}  // namespace

namespace {

TEST(JsonText, EscapesWhatJsonRequiresKeepsUtf8AndReplacesWhatIsNot)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"line\nfeed\r\ttab", "\"line\\nfeed\\r\\ttab\""},
        {std::string("\b\f\x01\x1f", 4), "\"\\b\\f\\u0001\\u001f\""},
        {"あと75分0秒", "\"あと75分0秒\""},
        // Bytes that begin no UTF-8 sequence (Shift-JIS, a cut sequence, an overlong one, a
        // surrogate) become one U+FFFD each, as the labels show them.
        {"\x82\xa0x", "\"\xEF\xBF\xBD\xEF\xBF\xBDx\""},
        {"\xe3\x81", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xc0\xaf"
         "a\xed\xa0\x80",
         "\"\xEF\xBF\xBD\xEF\xBF\xBD"
         "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xf4\x8f\xbf\xbf\xf4\x90\x80\x80", "\"\xf4\x8f\xbf\xbf\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& [text, expected] : cases) {
        std::string out = "[";
        engine::appendJsonString(out, text);
        EXPECT_EQ(out, "[" + expected) << text;
    }
}

}  // namespace
