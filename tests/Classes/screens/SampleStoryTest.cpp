// The sample story's scripts as an author would check them: every command of the script command
// table and every story screen of the mode table is used, and every mode, file, label, picture and
// sound a command names exists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "allowance/MiniGameSceneLayer.h"
#include "screens/AkumaTalkSceneLayer.h"
#include "engine/base/FileUtils.h"
#include "screens/StoryScreens.h"
#include "story/CScenarioCsv.h"
#include "story/SceneModeTable.h"
#include "story/ScriptCommandTable.h"
#include "story/kScenarioData.h"

namespace {

class SampleStory : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPaths_ = engine::FileUtils::getInstance().getSearchPaths();
        const std::string source = PROJECT_SOURCE_DIR;
        engine::FileUtils::getInstance().setSearchPaths(
            {source + "/assets/scenario", source + "/assets/pictures", source + "/assets/sounds"});
        SceneModeTable::clear();
        registerStoryScreens();
    }
    void TearDown() override
    {
        SceneModeTable::clear();
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
    }

    // A copy of file n's lines; empty when it cannot be read.
    static kScenarioData script(int n)
    {
        CScenarioCsv* csv = CScenarioCsv::getSingleton();
        csv->setFileNo(n);
        const kScenarioData* data = csv->getData(true);
        return data ? *data : kScenarioData{};
    }

    std::vector<std::string> savedPaths_;
};

TEST_F(SampleStory, UsesEveryCommandAndScreenAndEveryNameResolves)
{
    const kScenarioData first = script(0);
    ASSERT_FALSE(first.lines.empty());
    EXPECT_EQ(first.lines[0], (std::vector<std::string>{"modechange", "4"}));

    std::set<std::string> commands;
    std::set<int> modes;
    std::set<int> pending = {0};
    std::set<int> visited;
    while (!pending.empty()) {
        const int fileNo = *pending.begin();
        pending.erase(pending.begin());
        if (!visited.insert(fileNo).second) continue;
        const kScenarioData data = script(fileNo);
        ASSERT_FALSE(data.lines.empty()) << "scenario" << fileNo << ".txt is named but empty or missing";
        std::set<std::string> labels;
        for (const std::vector<std::string>& tokens : data.lines)
            if (tokens[0] == "choices" && tokens.size() == 6) labels.insert({tokens[2], tokens[4]});
        int mode = -1;
        for (size_t i = 0; i < data.lines.size(); ++i) {
            SCOPED_TRACE("scenario" + std::to_string(fileNo) + ".txt line " + std::to_string(i + 1));
            const std::vector<std::string>& tokens = data.lines[i];
            if (!data.isCommand[i]) {
                // Devil-talk messages end in the side of their bubble.
                if (mode == AkumaTalkSceneLayer::kMode && !labels.count(tokens[0]) && !tokens[0].empty()) {
                    const size_t space = tokens[0].rfind(' ');
                    ASSERT_NE(space, std::string::npos) << tokens[0];
                    const std::string side = tokens[0].substr(space + 1);
                    EXPECT_TRUE(side == "left" || side == "right") << tokens[0];
                }
                continue;
            }
            const std::string& keyword = tokens[0];
            commands.insert(keyword);
            const int number = tokens.size() > 1 ? std::atoi(tokens[1].c_str()) : 0;
            if (keyword == "modechange") {
                mode = number;
                modes.insert(number);
                EXPECT_NE(SceneModeTable::find(number), nullptr) << "mode " << number;
            } else if (keyword == "filechange") {
                pending.insert(number);
            } else if (keyword == "viewchange") {
                char picture[32];
                std::snprintf(picture, sizeof picture, "playview%03d.png", number);
                EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(picture)) << picture;
            } else if (keyword == "playeffect") {
                ASSERT_EQ(tokens.size(), 2u);
                EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(tokens[1])) << tokens[1];
            } else if (keyword == "choices") {
                ASSERT_EQ(tokens.size(), 6u) << "question, then label and title twice, no spaces inside";
                ASSERT_NE(SceneModeTable::find(mode), nullptr);
                EXPECT_TRUE(SceneModeTable::find(mode)->showsChoices) << "a choice on a screen without the panel";
                for (const std::string& label : {tokens[2], tokens[4]}) {
                    bool found = false;
                    for (size_t j = i + 1; j < data.lines.size() && !found; ++j)
                        found = data.lines[j] == std::vector<std::string>{label};
                    EXPECT_TRUE(found) << "label " << label << " after the choice";
                }
            }
        }
    }
    std::set<std::string> tableCommands;
    for (const ScriptCommand& command : ScriptCommandTable::commands()) tableCommands.insert(command.keyword);
    EXPECT_EQ(commands, tableCommands);
    // Every screen but the recovery screen, which the main screen's button opens.
    std::set<int> scriptModes;
    for (int mode : SceneModeTable::modes())
        if (mode != MiniGameSceneLayer::kMode) scriptModes.insert(mode);
    EXPECT_EQ(modes, scriptModes);
}

}  // namespace
