// The asset folder watcher: changes in watched folders reach the engine thread's queue (posting
// wakes the wait), gathered into batches, editors' scratch files left out, other folders not
// watched.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/base/EngineThreadQueue.h"
#include "engine/platform/FileWatcher.h"
#include "support/EngineQueuePump.h"
#include "support/TemporaryFolder.h"

TEST(FileWatcher, ChangesArriveOnTheEngineThreadWithoutScratchFiles)
{
    testsupport::TemporaryFolder watched("watcher-watched"), other("watcher-other");
    int wakes = 0;
    engine::EngineThreadQueue::getInstance().setWakeHandler([&wakes] { ++wakes; });
    std::vector<std::vector<std::string>> batches;
    auto watcher =
        engine::FileWatcher::create({watched.path(), watched.path() + "/missing"},
                                    [&batches](const std::vector<std::string>& paths) { batches.push_back(paths); });
    ASSERT_TRUE(watcher);

    other.write("elsewhere.txt", "x");
    watched.write("scenario0.txt", "a\n");
    watched.write(".scenario0.txt.swp", "x");
    watched.write("scenario0.txt~", "x");
    watched.write("layout.ccbi.tmp", "x");
    watched.write("picture.png", "x");
    // A file moved in, as editors save, counts as well.
    other.write("moved.txt", "x");
    ASSERT_EQ(std::rename(other.file("moved.txt").c_str(), watched.file("moved.txt").c_str()), 0);

    // Writes close together come as one batch; a slow machine may split them, so the union counts.
    std::set<std::string> seen;
    const std::set<std::string> expected = {watched.file("moved.txt"), watched.file("picture.png"),
                                            watched.file("scenario0.txt")};
    ASSERT_TRUE(testsupport::pumpEngineQueueUntil([&] {
        for (const auto& batch : batches) seen.insert(batch.begin(), batch.end());
        return seen.size() >= expected.size();
    }));
    EXPECT_EQ(seen, expected);
    EXPECT_GE(wakes, 1);
    engine::EngineThreadQueue::getInstance().setWakeHandler(nullptr);
}

TEST(FileWatcher, NoFolderToWatchGivesNoWatcher)
{
    EXPECT_FALSE(
        engine::FileWatcher::create({"/nonexistent-folder-for-the-watcher"}, [](const std::vector<std::string>&) {}));
}
