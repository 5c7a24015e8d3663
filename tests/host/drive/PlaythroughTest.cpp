// The sample story played through ./drive from a fresh start to the ending and back to file 0
// (the script is playthrough.txt beside this file, which an author can also feed to ./drive by
// hand), with screenshots of every screen checked for what must be on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"
#include "host/drive/DriveTestSupport.h"
#include "host/drive/ReferencePictures.h"
#include "support/TemporaryFolder.h"
#include "support/VirtualDisplay.h"

namespace {

using namespace drive_test;

// A number in the dump's "state" or "save" object.
long state(const std::string& dump, const std::string& key)
{
    return std::atol(field(field(dump, "state"), key).c_str());
}
long saved(const std::string& dump, const std::string& key)
{
    return std::atol(field(field(dump, "save"), key).c_str());
}

struct PaneLabel {
    std::string text;
    int gray = 0;  // the label's red channel: 0 for the newest, 100 for older ones
    double x = 0;  // its left edge in the pane's container
    double y = 0;  // its top edge in the pane's container
};

std::vector<PaneLabel> pane(const std::string& dump)
{
    std::vector<PaneLabel> labels;
    const std::string array = field(dump, "pane");
    static const std::regex entry(
        R"re(\{"text":"((?:[^"\\]|\\.)*)","color":\[(\d+),\d+,\d+\],"x":([-0-9.e]+),"y":([-0-9.e]+)\})re");
    for (auto it = std::sregex_iterator(array.begin(), array.end(), entry); it != std::sregex_iterator(); ++it)
        labels.push_back({(*it)[1], std::atoi((*it)[2].str().c_str()), std::atof((*it)[3].str().c_str()),
                          std::atof((*it)[4].str().c_str())});
    return labels;
}

// The content offset y of the first scroll view the dump reports.
double scrollOffsetY(const std::string& dump)
{
    const std::string views = field(dump, "scrollViews");
    const size_t at = views.find("\"offset\":[");
    if (at == std::string::npos) return 0;
    return std::atof(views.c_str() + views.find(',', at) + 1);
}

// A screenshot in design points: (x, y) with the origin bottom left, y up, as the layouts place
// nodes; a rectangle is [x0, x1) by [y0, y1).
class Shot {
public:
    explicit Shot(const std::string& file)
    {
        engine::FileUtils::getInstance().setSearchPaths({});
        loaded_ = image_.initWithImageFile(file) && image_.getWidth() == 640 && image_.getHeight() == 960;
    }
    bool loaded() const { return loaded_; }
    const uint8_t* at(int x, int y) const
    {
        return image_.getPixels().data()
            + (size_t(image_.getHeight() - 1 - y) * size_t(image_.getWidth()) + size_t(x)) * 4;
    }
    // The colour most pixels of the rectangle that pass `test` have; {-1, -1, -1} when none does.
    std::array<int, 3> commonest(int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& test) const
    {
        std::map<std::array<int, 3>, int> seen;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = at(x, y);
                if (test(p)) ++seen[{p[0], p[1], p[2]}];
            }
        }
        std::array<int, 3> best{-1, -1, -1};
        int most = 0;
        for (const auto& [colour, n] : seen)
            if (n > most) best = colour, most = n;
        return best;
    }
    int count(int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& test) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }

private:
    engine::Image image_;
    bool loaded_ = false;
};

// Pixels of the pane's text: black for the newest paragraph, grey (100, 100, 100) for the others,
// with their anti-aliased edges; every panel behind the text is light.
bool ink(const uint8_t* p)
{
    const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
    return high <= 140 && high - low <= 30;
}
bool black(const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }
bool gray100(const uint8_t* p)
{
    return std::abs(p[0] - 100) < 12 && std::abs(p[1] - 100) < 12 && std::abs(p[2] - 100) < 12;
}
bool dark(const uint8_t* p) { return std::max({p[0], p[1], p[2]}) < 120; }
bool light(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 180; }

// The contrast ratio of two colours as readability guidelines define it: (L1 + 0.05) / (L2 + 0.05)
// of their relative luminances, the lighter one on top; 1 for equal colours, 21 for black on white.
double luminance(const std::array<int, 3>& colour)
{
    double linear[3];
    for (int c = 0; c < 3; ++c) {
        const double v = colour[c] / 255.0;
        linear[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
}
double contrast(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct ViewRect {
    int x, y, width, height;  // from the screen's layout file
};

// The paragraphs of an unscrolled pane (content no taller than its view, so the container's top
// is the view's top): each label's band holds text pixels in its own colour, and none of the
// panel's margin around the view (`margin` points wide) holds any.
void expectPaneInView(const Shot& shot, const ViewRect& view, const std::vector<PaneLabel>& labels, int margin)
{
    ASSERT_FALSE(labels.empty());
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE("paragraph " + std::to_string(i));
        const int top = view.y + int(labels[i].y);
        const int bottom = i + 1 < labels.size() ? view.y + int(labels[i + 1].y) : top - 36;
        ASSERT_GT(bottom, view.y);
        EXPECT_GT(shot.count(view.x, bottom, view.x + view.width, top, labels[i].gray == 0 ? black : gray100), 100);
        if (labels[i].gray != 0) {
            EXPECT_EQ(shot.count(view.x, bottom, view.x + view.width, top, black), 0);
        }
    }
    // Nothing of the pane well below its last paragraph (the scroll bar runs down the view's
    // right edge) nor around the view.
    const int end = view.y + int(labels.back().y) - 150;
    if (end > view.y + 2) {
        EXPECT_EQ(shot.count(view.x, view.y + 2, view.x + view.width - 20, end, ink), 0);
    }
    const int x0 = view.x - margin, x1 = view.x + view.width + margin;
    EXPECT_EQ(shot.count(x0, view.y + view.height, x1, view.y + view.height + margin, ink), 0) << "above the view";
    EXPECT_EQ(shot.count(x0, view.y - margin, x1, view.y, ink), 0) << "below the view";
}

// A pair of numbers of the first scroll view the dump reports: "origin" (on the screen) or "view"
// (its size).
std::array<int, 2> viewPair(const std::string& dump, const std::string& key)
{
    const std::string views = field(dump, "scrollViews");
    const size_t at = views.find("\"" + key + "\":[");
    if (at == std::string::npos) return {0, 0};
    const char* numbers = views.c_str() + at + key.size() + 4;
    return {std::atoi(numbers), std::atoi(std::strchr(numbers, ',') + 1)};
}

// Every paragraph (or message) of the dump's pane readable against what lies behind it, as drawn:
// the commonest text-coloured pixel of a band through its first line against the band's commonest
// pixel, which is the panel, bubble or dimmed chat behind it. Older (grey) text must reach 4.5:1,
// the newest 7:1. Bands that `hidden` covers (a panel in front) are left out, and so are lines
// outside the view. Prints each figure; returns how many lines were measured.
int expectReadable(const Shot& shot, const std::string& screen, const std::string& dump,
                   const std::function<bool(int x, int y)>& hidden = {})
{
    const std::vector<PaneLabel> labels = pane(dump);
    const std::array<int, 2> origin = viewPair(dump, "origin"), size = viewPair(dump, "view");
    const double offset = scrollOffsetY(dump);
    int measured = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        const int left = origin[0] + int(labels[i].x), top = origin[1] + int(offset + labels[i].y);
        const int x0 = left, x1 = left + 400, y0 = top - 30, y1 = top - 4;
        if (y0 < origin[1] || y1 > origin[1] + size[1]) continue;  // scrolled out of the view
        if (hidden && (hidden(x0, y0) || hidden(x1 - 1, y1 - 1))) continue;
        const auto any = [](const uint8_t*) { return true; };
        const std::array<int, 3> behind = shot.commonest(x0, y0, x1, y1, any);
        // Text is darker than what lies behind it on every screen (by 30 levels a channel at least).
        const int behindSum = behind[0] + behind[1] + behind[2];
        const auto textLike = [behindSum](const uint8_t* p) { return p[0] + p[1] + p[2] <= behindSum - 90; };
        const std::array<int, 3> text = shot.commonest(x0, y0, x1, y1, textLike);
        const bool newest = i + 1 == labels.size();
        if (text[0] < 0) {
            ADD_FAILURE() << screen << ", line " << i << ": no text on what lies behind it";
            continue;
        }
        const double ratio = contrast(text, behind);
        std::printf("%s, %s line %zu: text (%d, %d, %d) on (%d, %d, %d), contrast %.2f:1\n", screen.c_str(),
                    newest ? "newest" : "older", i, text[0], text[1], text[2], behind[0], behind[1], behind[2], ratio);
        EXPECT_GE(ratio, newest ? 7.0 : 4.5) << screen << ", line " << i;
        ++measured;
    }
    return measured;
}

class Playthrough : public ::testing::Test {
protected:
    static std::string fixture() { return readFile(PROJECT_SOURCE_DIR "/tests/host/drive/playthrough.txt"); }
    // The playthrough as the driver takes it: "# shot NAME" lines become screenshots into the shots folder
    // (their names in `shotNames`); every "dump" is named by its comment (in `dumpNames`).
    std::string playthroughScript(std::vector<std::string>& dumpNames, std::vector<std::string>& shotNames) const
    {
        std::string script;
        std::istringstream in(fixture());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("# shot ", 0) == 0) {
                shotNames.push_back(line.substr(7));
                script += "screenshot " + shots_.file(shotNames.back() + ".png") + "\n";
                continue;
            }
            if (line.rfind("dump", 0) == 0) dumpNames.push_back(line.substr(line.find('#') + 2));
            script += line + "\n";
        }
        return script;
    }
    testsupport::TemporaryFolder shots_{"playthrough-shots"};
    testsupport::TemporaryFolder save_{"playthrough-save"};
};

// The run loop's closing count of the frames drawn only where they changed, each compared with a
// whole draw of the same scene: more than `atLeast`, none differing, and more than `restoredAtLeast`
// of them over the still picture (the screen's background and panels kept aside).
void expectPartFramesExact(const std::string& errors, long atLeast, long restoredAtLeast)
{
    std::smatch parts;
    ASSERT_TRUE(
        std::regex_search(errors, parts,
                          std::regex(R"((\d+) frames drawn in part checked against a whole draw, (\d+) of them)")))
        << errors;
    EXPECT_GT(std::stol(parts[1]), atLeast);
    EXPECT_EQ(parts[2], "0") << errors;
    std::smatch restored;
    ASSERT_TRUE(std::regex_search(errors, restored, std::regex(R"((\d+) put the still picture back)"))) << errors;
    EXPECT_GT(std::stol(restored[1]), restoredAtLeast);
}

TEST_F(Playthrough, SampleStoryFromAFreshStartThroughEveryScreenToTheEndingAndBackToFileZero)
{
    std::vector<std::string> names, shots;
    const std::string script = playthroughScript(names, shots);
    ASSERT_GT(names.size(), 20u);

    // Every frame skipped as unchanged is checked against the last one drawn, so a change that
    // shows but was never marked (and would leave a stale picture in a window) fails here.
    const DriveRun run =
        runProcess({"/bin/bash", DRIVE_COMMAND, "--save-dir", save_.path(), "--clock", "1000000"}, script,
                   {std::string("BUILD_DIR=") + PROJECT_BINARY_DIR, "STORY_CHECK_UNCHANGED_FRAMES=1"});
    ASSERT_EQ(run.status, 0) << run.errors;
    std::smatch checked;
    ASSERT_TRUE(std::regex_search(run.errors, checked, std::regex(R"((\d+) unchanged frames checked, (\d+) of them)")))
        << run.errors;
    EXPECT_GT(std::stol(checked[1]), 1000);
    EXPECT_EQ(checked[2], "0") << run.errors;
    expectPartFramesExact(run.errors, 500, 200);
    ASSERT_EQ(run.lines.size(), names.size() + 1) << run.errors;
    std::map<std::string, std::string> at;
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(run.lines[i].front(), '{') << names[i] << ": " << run.lines[i];
        at[names[i]] = run.lines[i];
    }
    const std::string& hostRecord = run.lines.back();

    // The screens in the order the story opens them, each with its mode and scenario file.
    struct Point {
        const char* name;
        const char* screen;
        int mode, fileNo;
    };
    const Point order[] = {
        {"loading", "LoadingSceneLayer", 0, 0},
        {"flashback", "FlashbackSceneLayer", 4, 0},
        {"furi", "FuriSceneLayer", 0, 0},
        {"game", "GameSceneLayer", 2, 1},
        {"recovery", "MiniGameSceneLayer", 5, 1},
        {"game-stocked", "GameSceneLayer", 2, 1},
        {"recovery-banked", "MiniGameSceneLayer", 5, 1},
        {"game-back", "GameSceneLayer", 2, 1},
        {"akuma", "AkumaTalkSceneLayer", 1, 1},
        {"furi-2", "FuriSceneLayer", 3, 2},
        {"ending", "EndingSceneLayer", 10, 2},
        {"ending-late", "EndingSceneLayer", 10, 2},
        {"restarted", "FlashbackSceneLayer", 4, 0},
    };
    for (const Point& point : order) {
        SCOPED_TRACE(point.name);
        const std::string& dump = at[point.name];
        EXPECT_EQ(field(dump, "screen"), std::string("\"") + point.screen + "\"");
        EXPECT_EQ(state(dump, "mode"), point.mode);
        EXPECT_EQ(state(dump, "fileNo"), point.fileNo);
        EXPECT_EQ(field(dump, "ended"), "false");
    }

    // The flashback: one paragraph a tap, and "endbgm" stops its music.
    EXPECT_EQ(field(at["flashback"], "music"), "\"kaiso.mp3\"");
    EXPECT_EQ(pane(at["flashback"]).size(), 1u);
    EXPECT_EQ(pane(at["flashback-end"]).size(), 3u);
    EXPECT_EQ(field(at["flashback-end"], "music"), "\"\"");
    // The Furi screen: a picture for every paragraph, and a sound effect from the script.
    EXPECT_EQ(field(at["furi"], "music"), "\"furi.mp3\"");
    EXPECT_EQ(state(at["furi"], "playerView"), 0);
    EXPECT_EQ(state(at["furi-end"], "playerView"), 2);
    EXPECT_EQ(pane(at["furi-end"]).size(), 3u);
    // Two taps and the script's "playeffect" of the same sound.
    const std::string effects = field(at["furi-end"], "effects");
    EXPECT_EQ(std::count(effects.begin(), effects.end(), ','), 2) << effects;
    EXPECT_EQ(effects.find("\"ef_button.mp3\",\"ef_button.mp3\",\"ef_button.mp3\""), 1u) << effects;

    // The main reading screen holds the story until the gauge reaches each target.
    const std::string& game = at["game"];
    EXPECT_EQ(state(game, "gejiMax"), 6);
    EXPECT_EQ(state(game, "gejiTarget"), 2);
    EXPECT_EQ(state(game, "stockCount"), 0);
    EXPECT_TRUE(contains(field(game, "texts"), "\"0 / 6\"")) << game;
    const std::string& noStock = at["game-no-stock"];
    EXPECT_EQ(state(noStock, "gejiCount"), 0);
    EXPECT_EQ(state(noStock, "lineNo"), state(game, "lineNo"));
    EXPECT_TRUE(pane(noStock).empty());

    // The recovery screen: the fresh record's 1800 s are ten notes; each tapped note is a read.
    EXPECT_EQ(state(at["recovery"], "healSeconds"), 1800);
    EXPECT_EQ(field(at["recovery"], "notes"), "10");
    const std::string& tapped = at["recovery-tapped"];
    EXPECT_EQ(field(tapped, "notes"), "7");
    EXPECT_EQ(state(tapped, "stockCount"), 3);
    EXPECT_EQ(saved(tapped, "stockCount"), 3);
    EXPECT_TRUE(contains(field(tapped, "texts"), "\"3 回\"")) << tapped;
    EXPECT_EQ(state(at["game-stocked"], "stockCount"), 3);
    EXPECT_TRUE(contains(field(at["game-stocked"], "texts"), "\"3\""));

    EXPECT_EQ(state(at["game-gauge-1"], "gejiCount"), 1);
    EXPECT_TRUE(pane(at["game-gauge-1"]).empty());
    const std::string& window = at["game-window"];
    EXPECT_EQ(state(window, "gejiCount"), 2);
    EXPECT_EQ(state(window, "stockCount"), 1);
    ASSERT_EQ(pane(window).size(), 1u);
    EXPECT_TRUE(contains(pane(window)[0].text, "わたしはミオ"));
    EXPECT_TRUE(contains(field(window, "texts"), "わたしはミオ")) << "the window is open";
    EXPECT_EQ(pane(at["game-window-2"]).size(), 2u);
    EXPECT_EQ(state(at["game-window-2"], "playerView"), 3);
    const std::string& target4 = at["game-target-4"];
    EXPECT_EQ(state(target4, "gejiTarget"), 4);
    EXPECT_FALSE(contains(field(target4, "texts"), "わたしはミオ")) << "the window has closed";
    EXPECT_EQ(state(at["game-gauge-3"], "gejiCount"), 3);
    EXPECT_EQ(state(at["game-gauge-3"], "stockCount"), 0);
    EXPECT_EQ(state(at["game-spent"], "gejiCount"), 3);
    EXPECT_EQ(pane(at["game-spent"]).size(), 2u);

    // Six minutes away bank six minutes of heal time: two more notes than were left.
    const std::string& spent = at["game-spent"];
    const std::string& banked = at["recovery-banked"];
    const long away = state(banked, "healStamp") - state(spent, "healStamp");
    EXPECT_GE(away, 360);
    EXPECT_EQ(state(banked, "healSeconds"), std::min(1800L, state(spent, "healSeconds") + away));
    EXPECT_EQ(std::atol(field(banked, "notes").c_str()), state(banked, "healSeconds") / 180);
    EXPECT_EQ(field(banked, "notes"), "9");
    // The video button: a review first, then a watched video is a full recovery of an hour.
    const std::string& video = at["recovery-video"];
    EXPECT_TRUE(contains(field(video, "host"), "\"viewStore\"")) << video;
    EXPECT_TRUE(contains(field(video, "host"), "\"koukokuAdfurikunMovieStart\"")) << video;
    EXPECT_EQ(saved(video, "reviewed"), 1);
    EXPECT_EQ(state(video, "healSeconds"), 3600);
    EXPECT_EQ(field(video, "notes"), "20");
    EXPECT_EQ(state(at["recovery-stocked"], "stockCount"), 5);
    EXPECT_EQ(field(at["recovery-stocked"], "notes"), "16");
    EXPECT_EQ(state(at["game-back"], "stockCount"), 5);
    EXPECT_EQ(pane(at["game-back"]).size(), 2u) << "the section replayed";
    const std::string& target6 = at["game-target-6"];
    EXPECT_EQ(state(target6, "gejiCount"), 6);
    EXPECT_EQ(state(target6, "stockCount"), 2);
    EXPECT_EQ(pane(target6).size(), 4u);

    // The devil talk: the choice panel, and the second answer's branch.
    const std::string& choice = at["choice"];
    EXPECT_EQ(field(choice, "waitFlag"), "true");
    for (const char* text : {"\"どうする？\"", "\"悪魔を信じる\"", "\"信じない\""})
        EXPECT_TRUE(contains(field(choice, "texts"), text)) << text;
    const std::string& chosen = at["chosen"];
    EXPECT_EQ(field(chosen, "waitFlag"), "false");
    EXPECT_FALSE(contains(field(chosen, "texts"), "\"信じない\"")) << "the panel has closed";
    ASSERT_EQ(pane(chosen).size(), 4u);
    EXPECT_TRUE(contains(pane(chosen)[3].text, "つれないねえ"));
    EXPECT_FALSE(contains(field(chosen, "pane"), "素直でよろしい"));
    EXPECT_EQ(saved(chosen, "sectionLine"), state(chosen, "sectionLine"));
    EXPECT_EQ(pane(at["furi-2-end"]).size(), 3u);

    // The ending: seen at once, and the story over again after 88 seconds.
    const std::string& ending = at["ending"];
    EXPECT_EQ(saved(ending, "endingSeen"), 1);
    EXPECT_EQ(saved(ending, "mode"), 10);
    EXPECT_EQ(field(ending, "music"), "\"ending.mp3\"");
    const std::string& restarted = at["restarted"];
    EXPECT_EQ(field(restarted, "music"), "\"kaiso.mp3\"");
    ASSERT_FALSE(pane(restarted).empty());
    EXPECT_TRUE(contains(pane(restarted)[0].text, "あの夏のことを"));
    EXPECT_EQ(saved(restarted, "fileNo"), 0);
    EXPECT_EQ(saved(restarted, "mode"), 4);
    EXPECT_EQ(saved(restarted, "sectionLine"), 1) << "file 0 started from its first line";
    EXPECT_EQ(saved(restarted, "endingSeen"), 1);
    EXPECT_EQ(saved(restarted, "reviewed"), 1);
    // The counters went over to the new start, the heal time brought up to date.
    for (const char* counter : {"stockCount", "gejiCount", "gejiTarget", "tweetTime", "bonusEndTime", "playerView"})
        EXPECT_EQ(saved(restarted, counter), state(ending, counter)) << counter;
    const long sinceEnding = saved(restarted, "healStamp") - state(ending, "healStamp");
    EXPECT_GE(sinceEnding, 88);
    EXPECT_EQ(saved(restarted, "healSeconds"), state(ending, "healSeconds") + sinceEnding);
    // The host holds that record: file 0 and mode 4 (words 1 and 4, little-endian).
    ASSERT_EQ(hostRecord.size(), 128u) << hostRecord;
    EXPECT_EQ(hostRecord.substr(8, 8), "00000000");
    EXPECT_EQ(hostRecord.substr(32, 8), "04000000");

    // The next run resumes there.
    const DriveRun again = drive("wait 1\ndump\n", {"--save-dir", save_.path(), "--clock", "1000600"});
    ASSERT_EQ(again.status, 0) << again.errors;
    ASSERT_EQ(again.lines.size(), 1u) << again.errors;
    EXPECT_EQ(field(again.lines[0], "screen"), "\"FlashbackSceneLayer\"");
    EXPECT_EQ(state(again.lines[0], "fileNo"), 0);
    EXPECT_EQ(state(again.lines[0], "stockCount"), 2);

    // The screenshots, with the rectangles of the layout files.
    {
        SCOPED_TRACE("loading");
        const Shot shot(shots_.file("loading.png"));
        ASSERT_TRUE(shot.loaded());
        EXPECT_GT(shot.count(200, 380, 440, 420, light), 300) << "the caption";
        EXPECT_EQ(shot.count(0, 900, 640, 960, light), 0) << "the dark background";
    }
    {
        SCOPED_TRACE("flashback");
        const Shot shot(shots_.file("flashback.png"));
        ASSERT_TRUE(shot.loaded());
        expectPaneInView(shot, {10, 100, 620, 850}, pane(at["flashback-2"]), 4);
        EXPECT_EQ(expectReadable(shot, "flashback", at["flashback-2"]), 2);
    }
    {
        SCOPED_TRACE("furi");
        const Shot shot(shots_.file("furi.png"));
        ASSERT_TRUE(shot.loaded());
        expectPaneInView(shot, {20, 150, 600, 435}, pane(at["furi"]), 18);
        EXPECT_EQ(expectReadable(shot, "furi", at["furi"]), 1);
    }
    {
        SCOPED_TRACE("furi, three paragraphs");
        const Shot shot(shots_.file("furi-end.png"));
        ASSERT_TRUE(shot.loaded());
        EXPECT_EQ(expectReadable(shot, "furi", at["furi-end"]), 3);
        // The character picture fits between the pane's panel (top at 605) and the screen's top,
        // with the screen's background in a band above and below it.
        const auto background = [](const uint8_t* p) { return p[0] == 250 && p[1] == 238 && p[2] == 226; };
        EXPECT_EQ(shot.count(150, 606, 490, 610, background), 340 * 4) << "the picture reaches the panel";
        EXPECT_EQ(shot.count(150, 955, 490, 960, background), 340 * 5) << "the picture reaches the top";
        EXPECT_GT(shot.count(150, 610, 490, 955, [](const uint8_t* p) { return p[2] > 200 && p[0] < 200; }), 20000)
            << "the picture's sky";
    }
    {
        SCOPED_TRACE("message window");
        const Shot shot(shots_.file("message.png"));
        ASSERT_TRUE(shot.loaded());
        expectPaneInView(shot, {40, 320, 560, 450}, pane(at["game-window"]), 12);
        EXPECT_EQ(expectReadable(shot, "message window", at["game-window"]), 1);
    }
    {
        SCOPED_TRACE("main reading screen");
        const Shot shot(shots_.file("game.png"));
        ASSERT_TRUE(shot.loaded());
        engine::Image bar;
        ASSERT_TRUE(bar.initWithImageFile(PROJECT_SOURCE_DIR "/assets/pictures/gejinaka.png"));
        // The gauge frame is centred at (320, 380); the bar fills from its left at 3 / 6.
        const int left = 320 - bar.getWidth() / 2, half = bar.getHeight() / 2;
        int filled = 0, first = -1;
        for (int x = 0; x < 640; ++x) {
            const bool orange = shot.count(x, 380 - half, x + 1, 380 + half, [](const uint8_t* p) {
                return p[0] > 220 && p[1] > 110 && p[1] < 215 && p[2] < 110;
            }) > 0;
            if (orange && first < 0) first = x;
            filled += orange ? 1 : 0;
        }
        EXPECT_NEAR(first, left, 2);
        EXPECT_NEAR(filled, bar.getWidth() / 2, 3);
        EXPECT_GT(shot.count(240, 360, 400, 400, [](const uint8_t* p) { return p[2] > 200 && p[0] < 60; }), 100)
            << "the gauge text in blue";
        EXPECT_GT(shot.count(20, 800, 104, 860, [](const uint8_t* p) { return p[0] > 200 && p[1] < 60; }), 30)
            << "the stock in red";
        // The message window is closed: no pane text over the picture frame's surroundings.
        EXPECT_EQ(shot.count(530, 420, 600, 770, ink), 0);
    }
    {
        SCOPED_TRACE("recovery screen");
        const Shot shot(shots_.file("recovery.png"));
        ASSERT_TRUE(shot.loaded());
        engine::Image note;
        ASSERT_TRUE(note.initWithImageFile(PROJECT_SOURCE_DIR "/assets/pictures/noteicon.png"));
        // The note picture's ruled lines, a colour nothing else on the screen has.
        const auto ruled = [](const uint8_t* p) { return p[0] == 150 && p[1] == 170 && p[2] == 210; };
        int perNote = 0;
        for (size_t i = 0; i < note.getPixels().size(); i += 4)
            perNote += ruled(note.getPixels().data() + i) && note.getPixels()[i + 3] == 255 ? 1 : 0;
        ASSERT_GT(perNote, 0);
        const int notes = std::atoi(field(banked, "notes").c_str());
        const int lines = shot.count(0, 0, 640, 960, ruled);
        EXPECT_GE(lines, perNote * notes / 2) << "notes may overlap, but not by half";
        EXPECT_LE(lines, perNote * notes);
        EXPECT_EQ(shot.count(0, 0, 640, 250, ruled) + shot.count(0, 900, 640, 960, ruled), 0)
            << "notes lie in x 50-699, y 250-849";
        EXPECT_GT(shot.count(220, 200, 420, 240, dark), 100) << "the stock";
        // The video button (x 50-330): its white icon at the left end, then a gap of clear columns,
        // then its white title.
        std::vector<bool> white;
        for (int x = 50; x < 330; ++x)
            white.push_back(shot.count(x, 40, x + 1, 105, [](const uint8_t* p) {
                return p[0] > 245 && p[1] > 245 && p[2] > 245;
            }) > 0);
        const auto icon = std::find(white.begin(), white.end(), true);
        const auto gap = std::find(icon, white.end(), false);
        const auto title = std::find(gap, white.end(), true);
        ASSERT_NE(title, white.end()) << "an icon and a title";
        EXPECT_GE(title - gap, 12) << "columns between the icon and the title";
    }
    {
        SCOPED_TRACE("devil talk");
        const Shot shot(shots_.file("akuma.png"));
        ASSERT_TRUE(shot.loaded());
        // Three bubbles in the chat's view (20, 150, 600 x 435), the newest in black on a light
        // bubble; the chat's panel (10, 130, 620 x 475) around the view stays clear.
        const std::vector<PaneLabel> chat = pane(at["akuma-3"]);
        ASSERT_EQ(chat.size(), 3u);
        const int newest = 150 + int(chat[2].y);
        EXPECT_GT(shot.count(20, newest - 80, 620, newest + 10, black), 200);
        EXPECT_EQ(shot.count(20, newest - 80, 620, newest + 10, black), shot.count(20, 150, 620, 585, black))
            << "only the newest bubble is black";
        EXPECT_EQ(shot.count(12, 587, 628, 603, ink), 0) << "above the view";
        EXPECT_EQ(shot.count(12, 132, 628, 148, ink), 0) << "below the view";

        // Every message readable on its bubble, the older ones dimmed together with their bubbles.
        EXPECT_EQ(expectReadable(shot, "devil talk", at["akuma-3"]), 3);
        // The bubbles end left of the scroll bar, whose track starts 15 points inside the view's
        // right edge: the five columns before it show the chat's background alone (a bubble's faint
        // fill differs from it by a level).
        const auto background = [](const uint8_t* p) { return p[0] == 248 && p[1] == 244 && p[2] == 250; };
        EXPECT_EQ(shot.count(600, 150, 605, 585, background), 5 * 435) << "a bubble runs under the scroll bar";
    }
    {
        SCOPED_TRACE("devil talk with its choice");
        const Shot shot(shots_.file("choice.png"));
        ASSERT_TRUE(shot.loaded());
        EXPECT_GT(shot.count(200, 600, 440, 645,
                             [](const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }),
                  100)
            << "the question in white";
        EXPECT_GT(shot.count(100, 450, 540, 510, dark), 100) << "the first answer";
        EXPECT_GT(shot.count(100, 320, 540, 380, dark), 100) << "the second answer";
        // The chat panel beside the choice panel is dimmed, lightly enough for its text to stay
        // readable (the choice-contrast test below measures that).
        const Shot chat(shots_.file("akuma.png"));
        ASSERT_TRUE(chat.loaded());
        const uint8_t* beside = shot.at(620, 300);
        const uint8_t* undimmed = chat.at(620, 300);
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(beside[c] + 12, undimmed[c]) << "channel " << c;
            EXPECT_GE(beside[c] * 10, undimmed[c] * 8) << "channel " << c;
        }
    }
    {
        SCOPED_TRACE("ending");
        const Shot shot(shots_.file("ending.png"));
        ASSERT_TRUE(shot.loaded());
        EXPECT_GT(shot.count(240, 570, 400, 630, light), 300) << "おわり";
        EXPECT_GT(shot.count(60, 300, 580, 420, light), 300) << "the thanks";
        EXPECT_EQ(shot.count(0, 900, 640, 960, light), 0);
    }

    // Every screen and window as a whole, against its reference picture.
    for (const std::string& name : shots) EXPECT_TRUE(matchesReference(name, shots_.file(name + ".png")));
}

// The same playthrough in a real window (SDL's x11 driver on Xvfb, whose buffers hold nothing
// known after a swap): the frames are drawn in part in the GL back end's screen buffer, each one
// the frame drawn whole, and the screenshots (read from that buffer, which is what the window is
// given) match the reference pictures.
TEST_F(Playthrough, InAWindowTheFramesDrawnInPartAreTheFramesDrawnWholeAndTheScreensTheirPictures)
{
    std::vector<std::string> names, shots;
    const std::string script = playthroughScript(names, shots);
    // Xvfb itself rather than xvfb-run, whose wait for the server's ready signal can miss it and
    // then wait for good.
    const testsupport::VirtualDisplay display("1280x1024x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb (Debian package xvfb) did not start";
    const DriveRun run = runProcess(
        {"/bin/bash", DRIVE_COMMAND, "--window", "--save-dir", save_.path(), "--clock", "1000000"}, script,
        {std::string("BUILD_DIR=") + PROJECT_BINARY_DIR, "STORY_CHECK_UNCHANGED_FRAMES=1", "DISPLAY=" + display.name(),
         "XAUTHORITY="});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_NE(run.errors.find("run loop: x11 surface 640x960 pixels"), std::string::npos) << run.errors;
    ASSERT_NE(run.errors.find("in part, in a screen buffer copied to the window"), std::string::npos) << run.errors;
    expectPartFramesExact(run.errors, 500, 200);
    EXPECT_EQ(run.lines.size(), names.size() + 1) << run.errors;
    for (const std::string& name : shots) EXPECT_TRUE(matchesReference(name, shots_.file(name + ".png")));
}

// A chat long enough to reach below the choice panel: the messages there, the older ones dimmed,
// stay readable through the layer that dims the chat while the choice is open.
TEST(ChoiceContrast, TheChatBelowTheChoicePanelStaysReadable)
{
    testsupport::TemporaryFolder assets("choice-assets");
    std::string story = "modechange 1\n";
    for (int i = 1; i <= 9; ++i) story += "メッセージ" + std::to_string(i) + (i % 2 ? " left" : " right") + "\npause\n";
    story += "choices どうする？ a はい b いいえ\na\nはい。 left\npause\nb\nいいえ。 left\npause\n";
    assets.write("scenario0.txt", story);
    std::string script = "wait 1\n";
    for (int i = 0; i < 9; ++i) script += "tap btnNextClick\nwait 1\n";
    script += "screenshot " + assets.file("open.png") + "\ndump\n";
    const DriveRun run = drive(script, {"--assets", assets.path(), "--clock", "1000000"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.errors;
    ASSERT_EQ(field(run.lines[0], "waitFlag"), "true") << "the choice is open: " << run.lines[0];
    const Shot shot(assets.file("open.png"));
    ASSERT_TRUE(shot.loaded());
    // The panel (560 x 460 at the screen's middle) covers what lies behind it.
    const auto underPanel = [](int x, int y) { return x >= 40 && x < 600 && y >= 250 && y < 710; };
    EXPECT_GE(expectReadable(shot, "behind the choice panel", run.lines[0], underPanel), 2);
}

// A section longer than the message window: older paragraphs move out of the view above and are
// cut at its edge; the panel around the view shows none of them.
TEST(PaneClipping, ParagraphsScrolledOutOfTheViewAreNotDrawnOutsideIt)
{
    testsupport::TemporaryFolder assets("playthrough-assets");
    std::string story = "modechange 2\n";
    for (int i = 1; i <= 12; ++i)
        story += "第" + std::to_string(i)
            + "段落。ここは本文の長い段落で、二行に折り返されるくらいの文字数があります。\npause\n";
    assets.write("scenario0.txt", story);
    // The screen replays the first paragraph when it opens; the next button shows the second and
    // opens the window, and each tap in it adds one more, scrolling the column up.
    std::string script = "wait 1\ntap btnNextClick\n";
    for (int i = 0; i < 10; ++i) script += "tap btnMsgClick\nframes 10\n";
    script += "wait 1\nscreenshot " + assets.file("shot.png") + "\ndump\n";
    const DriveRun run = drive(script, {"--assets", assets.path(), "--clock", "1000000"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.errors;
    const std::vector<PaneLabel> labels = pane(run.lines[0]);
    ASSERT_EQ(labels.size(), 12u) << run.lines[0];
    // Scrolled to the newest: the container's bottom is the view's; the labels whose bottom (the
    // next label's top) is above the view's height are out of view.
    ASSERT_GT(labels[2].y, 450) << "at least two paragraphs lie wholly above the view";

    const Shot shot(assets.file("shot.png"));
    ASSERT_TRUE(shot.loaded());
    const ViewRect view{40, 320, 560, 450};
    EXPECT_GT(shot.count(view.x, 320, view.x + view.width, 420, black), 300) << "the newest paragraph at the bottom";
    EXPECT_GT(shot.count(view.x, 420, view.x + view.width, 770, gray100), 300) << "older ones above it";
    // Between the view and the window panel's edge (the panel spans x 20-620, y 220-810; its
    // button reaches y 305), above and below the view.
    EXPECT_EQ(shot.count(30, 771, 610, 806, ink), 0) << "above the view";
    EXPECT_EQ(shot.count(30, 307, 610, 320, ink), 0) << "below the view";
    EXPECT_GT(shot.count(30, 771, 610, 806, light), 580 * 30) << "the panel itself";
    // The paragraphs in view, older ones grey, readable on the window's panel.
    EXPECT_GE(expectReadable(shot, "message window", run.lines[0]), 4);
}

}  // namespace
