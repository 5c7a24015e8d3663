/*
 * Runs the Furi screen (modes 0 and 3) and the flashback screen (mode 4) on short scripts and
 * checks what the reader sees and what is saved. A test writes a script and a starting state, lets
 * a real mode switch build the screen, and taps its button to take further steps. Results are read
 * from the paragraph labels in msgContainer, the manager's sceneMgr and the save records sent to
 * the host. Taking the saves or calls also empties the record, so tests do it just before the
 * action they want to observe.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/screens/ReadScreenTestSupport.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "screens/AkumaTalkSceneLayer.h"
#include "screens/FlashbackSceneLayer.h"
#include "screens/FuriSceneLayer.h"

namespace {

using engine::Label;
using engine::Vec2;
using readtest::Lines;

// The newest paragraph is drawn in kBlack and the ones before it in kGrey.
const engine::Color3B kBlack{0, 0, 0};
const engine::Color3B kGrey{100, 100, 100};

// Long enough to wrap at the flashback's 610 width, and for seven copies to outgrow both the 435
// and the 850 high pane.
const std::string kLong =
    "古い写真の中で、祖母はまだ若く、見知らぬ港町の石段に腰かけて笑っていた。その隣に写っている"
    "少年がだれなのか、家族のだれに聞いても、はっきりと答えられる者はいなかった。";

class ReadingScreens : public readtest::ReadScreenTest {
protected:
    void SetUp() override
    {
        ReadScreenTest::SetUp();
        // Both modes must be in the table before a test opens them, as open() and openUnfaded()
        // find the screen by its mode number.
        registerFuriSceneLayerMode();
        registerFlashbackSceneLayerMode();
    }
    // The paragraph labels of a pane's container, oldest first.
    static std::vector<Label*> paragraphs(const engine::Layer* container)
    {
        // Children that are not labels are skipped, so an index into the result counts paragraphs
        // only.
        std::vector<Label*> result;
        for (engine::Node* child : container->getChildren())
            if (auto* label = dynamic_cast<Label*>(child)) result.push_back(label);
        return result;
    }
    // Opens the screen of `mode` as open() does, but answers its manager as soon as the switch has
    // built and started it, before any frame runs.
    SceneManagement* openUnfaded(int mode, const Lines& lines, const kSceneMgr& state, bool restore)
    {
        const SceneModeTable::Entry* row = SceneModeTable::find(mode);
        if (!row) return nullptr;
        // The row is copied before registerMode() puts the watched one in its place, so the
        // original can be put back afterwards.
        const SceneModeTable::Entry original = *row;
        SceneModeTable::Entry watched = original;
        engine::Scene* built = nullptr;
        // The wrapper notes the scene that the real build function returns. It holds `built` by
        // reference, so it must be out of the table again before this method returns.
        watched.build = [&built, build = original.build](const SceneModeTable::Entry& entry) {
            built = build(entry);
            return built;
        };
        SceneModeTable::registerMode(mode, watched);
        writeScenario(state.fileNo, lines);
        // Plays the part of the screen that is being left: it carries the state and the loaded
        // script into the switch. The script has to be written first, because getData() reads it
        // here.
        SceneManagement starter;
        starter.sceneMgr = state;
        starter.scenarioCsv->setFileNo(state.fileNo);
        starter.scenarioData = starter.scenarioCsv->getData(true);
        starter.setModeChange(mode, restore);
        SceneModeTable::registerMode(mode, original);
        return SceneModeTable::managerOf(built);
    }
};

TEST_F(ReadingScreens, FuriOpensForBothModesWithItsFirstParagraphAtOnce)
{
    for (int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        // Drops the records of the mode tested before, so that the saves below belong to this one.
        takeSaves();
        auto* screen = open<FuriSceneLayer>(mode, {"ふりの話", "pause", "次", "pause"}, atStart(mode), false);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->spImg, nullptr);
        EXPECT_EQ(screen->playerSprite, screen->spImg);
        // The cache answers the same texture for the same file name, so comparing pointers tells
        // which picture is shown.
        EXPECT_EQ(screen->spImg->getTexture(), engine::TextureCache::getInstance().addImage("playview000.png"));
        EXPECT_TRUE(musicStarted("furi.mp3"));
        ASSERT_NE(screen->msgContainer, nullptr);
        EXPECT_EQ(screen->msgContainer->getContentSize(), engine::Size(600, 435));
        const std::vector<Label*> shown = paragraphs(screen->msgContainer);
        ASSERT_EQ(shown.size(), 1u) << "shown without a tap";
        EXPECT_EQ(shown[0]->getString(), "ふりの話");
        // Paragraphs are laid out downwards from the top of the content, and the first one sits at
        // y = 435, the content height.
        EXPECT_EQ(shown[0]->getPosition(), Vec2(0, 435));
        // This equality holds exactly when the label is no wider than 600.
        EXPECT_EQ(shown[0]->getContentSize().width, std::min(600.0f, shown[0]->getContentSize().width));
        const std::vector<kSaveData> saves = takeSaves();
        ASSERT_FALSE(saves.empty()) << "the first step saves";
        EXPECT_EQ(saves.back().sceneMgr.mode, mode);
        EXPECT_EQ(saves.back().sceneMgr.lineNo, 2);
    }
}

TEST_F(ReadingScreens, FuriPictureFollowsViewchange)
{
    auto* screen = open<FuriSceneLayer>(0, {"一", "viewchange 2", "二", "pause", "viewchange 3", "三", "pause"},
                                        atStart(0), false);
    ASSERT_NE(screen, nullptr);
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    EXPECT_EQ(screen->spImg->getTexture(), textures.addImage("playview002.png")) << "changed by the first step";
    EXPECT_EQ(screen->sceneMgr.playerView, 2);
    EXPECT_EQ(paragraphs(screen->msgContainer)[0]->getString(), "一二");
    tap(buttonOf(screen));
    EXPECT_EQ(screen->spImg->getTexture(), textures.addImage("playview003.png"));
    const std::vector<kSaveData> saves = takeSaves();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back().sceneMgr.playerView, 3);
}

// Three paragraphs fill the six lines. The opening shows the first and two taps show the others,
// so the third tap finds the cursor at the end. It must still release buttonFlag, or the screen
// would take no more taps.
TEST_F(ReadingScreens, FuriTakesTapsOneAfterAnother)
{
    auto* screen = open<FuriSceneLayer>(0, {"一", "pause", "二", "pause", "三", "pause"}, atStart(0), false);
    ASSERT_NE(screen, nullptr);
    tap(buttonOf(screen));
    EXPECT_FALSE(screen->buttonFlag) << "released by the step";
    tap(buttonOf(screen));
    const std::vector<Label*> shown = paragraphs(screen->msgContainer);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2]->getString(), "三");
    EXPECT_EQ(shown[2]->getColor(), kBlack);
    EXPECT_EQ(shown[1]->getColor(), kGrey);
    EXPECT_EQ(shown[0]->getColor(), kGrey);
    tap(buttonOf(screen));
    EXPECT_EQ(paragraphs(screen->msgContainer).size(), 3u) << "the end of the file shows nothing";
    EXPECT_FALSE(screen->buttonFlag) << "and the next tap is accepted again";
}

TEST_F(ReadingScreens, AChoiceOnAScreenWithoutAPanelIsSkippedLikeAPause)
{
    engine::LogCapture log;
    const Lines lines = {"一", "pause", "choices 問い L1 はい L2 いいえ", "L1", "続き", "pause"};
    auto* screen = open<FuriSceneLayer>(0, lines, atStart(0), false);
    ASSERT_NE(screen, nullptr);
    tap(buttonOf(screen));
    EXPECT_TRUE(log.contains("binds no choice members")) << "logged";
    EXPECT_EQ(screen->choicesNode, nullptr);
    EXPECT_FALSE(screen->waitFlag);
    EXPECT_EQ(screen->sceneMgr.lineNo, 3);
    tap(buttonOf(screen));
    const std::vector<Label*> shown = paragraphs(screen->msgContainer);
    ASSERT_EQ(shown.size(), 2u) << "the buttons still work";
    EXPECT_EQ(shown[1]->getString(), "L1続き");
}

TEST_F(ReadingScreens, FlashbackShowsItsFirstParagraphFromTheTopOfTheTallPane)
{
    auto* screen = open<FlashbackSceneLayer>(4, {kLong, "pause", "次", "pause"}, atStart(4), false);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->playerSprite, nullptr);
    EXPECT_TRUE(musicStarted("kaiso.mp3"));
    EXPECT_EQ(screen->msgContainer->getContentSize(), engine::Size(620, 850));
    const std::vector<Label*> shown = paragraphs(screen->msgContainer);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getPosition(), Vec2(0, 850));
    EXPECT_GT(shown[0]->getLineCount(), 1u);
    EXPECT_LE(shown[0]->getContentSize().width, 610) << "wrapped at 610 in a 620-wide content";
    // msgNextY is where the next paragraph's top goes: the content height less the height already
    // used.
    EXPECT_FLOAT_EQ(screen->msgNextY, 850 - shown[0]->getContentSize().height);
    const std::vector<kSaveData> saves = takeSaves();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back().sceneMgr.mode, 4);
    EXPECT_EQ(saves.back().sceneMgr.lineNo, 2);
}

// This screen has no playerSprite, so there is no picture to change, yet playerView must still be
// kept for later screens and saves.
TEST_F(ReadingScreens, FlashbackIgnoresPictureChanges)
{
    auto* screen = open<FlashbackSceneLayer>(4, {"一", "viewchange 2", "二", "pause"}, atStart(4), false);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->sceneMgr.playerView, 2) << "the state follows the script";
    EXPECT_EQ(paragraphs(screen->msgContainer)[0]->getString(), "一二");
}

// Resuming saved state: the section's text is rebuilt on a scratch copy, the view ends at the
// bottom, nothing is saved. The flashback replays without animated scrolling, the Furi screen with.
TEST_F(ReadingScreens, ResumingReplaysTheSectionWithoutSaving)
{
    struct Case {
        int mode;
        float height;  // the pane's first height
        bool scrollAnimated;
    };
    for (const Case& c : {Case{0, 435, true}, Case{4, 850, false}}) {
        SCOPED_TRACE(c.mode);
        Lines lines = {"前の章", "pause", "modechange " + std::to_string(c.mode)};
        for (int i = 0; i < 8; ++i) {
            lines.push_back(kLong);
            lines.push_back("pause");
        }
        kSceneMgr state = atStart(c.mode);
        state.sectionLine = 3;
        state.lineNo = 3 + 2 * 7;  // seven paragraphs read
        takeSaves();
        // The screen is needed before its first frame, because the frames that open() runs for the
        // fade would also let the animated scroll finish.
        SceneManagement* manager = openUnfaded(c.mode, lines, state, true);
        ASSERT_NE(manager, nullptr);
        engine::Layer* container = c.mode == 4 ? dynamic_cast<FlashbackSceneLayer*>(manager)->msgContainer
                                               : dynamic_cast<FuriSceneLayer*>(manager)->msgContainer;
        engine::ScrollView* view = c.mode == 4 ? dynamic_cast<FlashbackSceneLayer*>(manager)->scView
                                               : dynamic_cast<FuriSceneLayer*>(manager)->scView;
        // An animated scroll is a tagged action on the view, so its presence tells the two ways of
        // scrolling apart.
        EXPECT_EQ(view->getActionByTag(engine::ScrollView::kAnimatedScrollTag) != nullptr, c.scrollAnimated);
        frames(1.0f);
        EXPECT_TRUE(takeSaves().empty()) << "the replay saves nothing";
        const std::vector<Label*> rebuilt = paragraphs(container);
        ASSERT_EQ(rebuilt.size(), 7u);
        EXPECT_GT(container->getContentSize().height, c.height) << "the text outgrew the pane";
        EXPECT_FLOAT_EQ(view->getContentOffset().y, view->maxContainerOffset().y) << "ends at the bottom";
        // The replay moves a copy of the state; the live cursor stays at the saved 17.
        EXPECT_EQ(manager->sceneMgr.lineNo, 17);
        EXPECT_FALSE(manager->buttonFlag);
        for (size_t i = 0; i < rebuilt.size(); ++i)
            EXPECT_EQ(rebuilt[i]->getColor(), i + 1 == rebuilt.size() ? kBlack : kGrey) << i;
    }
}

// The saved cursor 40 can't be reached in a script of four lines. The replay must stop at the last
// readable line, or at a line that would leave the screen or the file, instead of looping or
// acting on it.
TEST_F(ReadingScreens, AReplayEndsWhereTheCursorCannotMove)
{
    for (int mode : {0, 4}) {
        struct Case {
            Lines lines;
            size_t shown;
        };
        const Case cases[] = {
            {{"一", "pause", "二", "pause"}, 2},
            {{"一", "pause", "modechange 2", "後"}, 1},
            {{"一", "pause", "filechange 3", "後"}, 1},
        };
        for (const Case& c : cases) {
            const Lines& lines = c.lines;
            SCOPED_TRACE(std::to_string(mode) + ": " + lines[2]);
            // File 3 exists here, so a followed filechange would succeed and show up as a changed
            // fileNo.
            writeScenario(3, {"別のファイル", "pause"});
            kSceneMgr state = atStart(mode);
            state.lineNo = 40;  // past the end of the file, or past a switch
            engine::Node* shown = open<engine::Node>(mode, lines, state, true);
            ASSERT_NE(shown, nullptr) << "the screen opens and stays";
            auto* manager = dynamic_cast<SceneManagement*>(shown);
            engine::Layer* container = mode == 4 ? dynamic_cast<FlashbackSceneLayer*>(shown)->msgContainer
                                                 : dynamic_cast<FuriSceneLayer*>(shown)->msgContainer;
            EXPECT_EQ(paragraphs(container).size(), c.shown);
            EXPECT_EQ(manager->sceneMgr.fileNo, 0);
            EXPECT_EQ(manager->sceneMgr.lineNo, 40);
            EXPECT_FALSE(manager->waitFlag);
            // Opening the screen makes this call once, so a second one would mean that the replay
            // had switched screens. Taking the calls also gives the next case a clean count.
            const std::vector<std::string> calls = takeCalls();
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "visibleAdfurikun()"), 1)
                << "only the switch that opened this screen";
        }
    }
}

TEST_F(ReadingScreens, AScriptSwitchFromTheDevilTalkOpensTheFlashbackAtTheNextSection)
{
    const Lines lines = {"思い出すがいい left", "pause", "modechange 4", "あの夏の日", "pause"};
    auto* talk = open<AkumaTalkSceneLayer>(1, lines, atStart(1), false);
    ASSERT_NE(talk, nullptr);
    // Keeps the old screen alive while the switch replaces it; the release at the end balances
    // this.
    talk->retain();
    takeSaves();
    tap(buttonOf(talk));
    EXPECT_TRUE(talk->waitFlag) << "the old screen takes no more taps";
    frames(1.0f);
    auto* flashback = dynamic_cast<FlashbackSceneLayer*>(shownScreen());
    ASSERT_NE(flashback, nullptr);
    EXPECT_FALSE(flashback->restoreFlag);
    const std::vector<Label*> shown = paragraphs(flashback->msgContainer);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getString(), "あの夏の日");
    EXPECT_EQ(flashback->sceneMgr.sectionLine, 3);
    const std::vector<kSaveData> saves = takeSaves();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back().sceneMgr.mode, 4);
    EXPECT_EQ(saves.back().sceneMgr.lineNo, 5);
    EXPECT_EQ(saves.back().sceneMgr.sectionLine, 3);
    talk->release();
}

TEST_F(ReadingScreens, BackKeyEndsTheApplicationOnEveryReadingScreen)
{
    struct Case {
        int mode;
        const char* destructorLine;
    };
    for (const Case& c : {Case{0, "FuriSceneLayer Destructor"}, Case{3, "FuriSceneLayer Destructor"},
                          Case{4, "FlashbackSceneLayer Destructor"}}) {
        SCOPED_TRACE(c.mode);
        kSceneMgr state = atStart(c.mode);
        engine::Node* shown = open<engine::Node>(c.mode, {"一", "pause"}, state, false);
        ASSERT_NE(shown, nullptr);
        takeSaves();
        dispatcher().dispatchKeyReleased(5);
        EXPECT_FALSE(director().isEndRequested()) << "other keys are ignored";
        pressBack();
        EXPECT_TRUE(director().isEndRequested());
        EXPECT_TRUE(takeSaves().empty()) << "nothing more is saved";
        // The capture starts right before the reset, so the destructor line can only come from
        // tearing down this screen.
        engine::LogCapture log;
        director().reset();
        EXPECT_TRUE(log.contains(c.destructorLine));
        // The reset removed the running scene, so the next mode gets an empty one to open from.
        director().runWithScene(engine::Scene::create());
    }
}

}  // namespace
