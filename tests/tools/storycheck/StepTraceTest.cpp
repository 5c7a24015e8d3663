// The checker's step trace finds the lines a step reads from the lines alone; the game's
// interpreter reads them by acting on them. For every command of the script command table, written
// out and written with only its prefix, both must stop at the same line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "story/SceneManagement.h"
#include "story/SceneModeTable.h"
#include "story/ScriptCommandTable.h"
#include "storycheck/ScenarioSet.h"
#include "storycheck/StepTrace.h"
#include "support/TemporaryFolder.h"

namespace {

// A token for each argument kind that names something the sample's assets hold.
std::string sampleArgument(ScriptArgument kind)
{
    switch (kind) {
    case ScriptArgument::ModeNumber:
        return "4";
    case ScriptArgument::GaugeMaximum:
        return "3";
    case ScriptArgument::FileNumber:
        return "1";
    case ScriptArgument::PictureNumber:
        return "1";
    case ScriptArgument::SoundName:
        return "ef_button.mp3";
    case ScriptArgument::GaugeTarget:
        return "2";
    case ScriptArgument::Question:
        return "Q";
    case ScriptArgument::Label:
        return "L";
    case ScriptArgument::Title:
        return "T";
    }
    return "";
}

TEST(StoryCheckTrace, EveryCommandEndsOrGoesOnAsTheInterpreterHasIt)
{
    engine::LogCapture quiet(true);
    engine::AudioEngine::getInstance()->end();
    SceneModeTable::clear();
    testsupport::TemporaryFolder folder("storycheck-trace");
    const std::vector<std::string> saved = engine::FileUtils::getInstance().getSearchPaths();
    engine::FileUtils::getInstance().setSearchPaths({folder.path(), STORY_SOURCE_ASSETS_DIR "/sounds"});
    folder.write("scenario1.txt", "い\npause\n");

    for (const ScriptCommand& command : ScriptCommandTable::commands()) {
        std::string full = command.keyword;
        for (ScriptArgument argument : command.arguments) full += " " + sampleArgument(argument);
        const std::string prefixOnly = std::string(command.keyword, command.prefix) + "Z 1";
        for (const std::string& line : {full, prefixOnly}) {
            SCOPED_TRACE(line);
            folder.write("scenario0.txt", "あ\n" + line + "\nう\npause\n");
            storycheck::ScenarioSet story;
            ASSERT_TRUE(story.load(folder.path()));
            const storycheck::StepTrace::Result trace = storycheck::StepTrace(story).follow(0, 0, nullptr);
            ASSERT_EQ(trace.outcome, storycheck::StepTrace::Outcome::Stops);

            SceneManagement manager;
            manager.scenarioData = const_cast<kScenarioData*>(story.data(0));
            manager.next(false, nullptr);
            // The interpreter's cursor stands just after the last line it read.
            EXPECT_EQ(trace.lastFile, manager.sceneMgr.fileNo);
            EXPECT_EQ(trace.lastLine, manager.sceneMgr.lineNo - 1);
        }
    }
    engine::FileUtils::getInstance().setSearchPaths(saved);
}

}  // namespace
