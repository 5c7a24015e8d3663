// Layout files read completely, hold the members, callbacks and sub-files they are known to hold,
// and are written back byte for byte: our own files (read back as their sources say) and the
// layout editor's sample files (with the values the editor wrote).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "LayoutFixtures.h"
#include "LayoutSource.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/LayoutWriter.h"

using namespace engine;
using layout_test::editorSamples;
using layout_test::LayoutSet;
using layout_test::ownLayouts;
using layout_test::SetFile;

namespace {

using Named = std::set<std::pair<LayoutTarget, std::string>>;

struct FixtureFacts {
    const char* file;
    uint32_t version;
    bool jsControlled;
    size_t strings;  // 0: not checked (our writer chooses the cache)
    const char* rootClass;
    Named members;
    Named callbacks;
    std::set<std::string> subFiles;
};

const LayoutTarget kRoot = LayoutTarget::DocumentRoot;
const LayoutTarget kOwner = LayoutTarget::Owner;

const FixtureFacts kOwnFacts[] = {
    {"Controls.ccbi",
     5,
     false,
     0,
     "ControlsScreen",
     {{kRoot, "lblStatus"}},
     {{kRoot, "onControlEvent:"}},
     {"Header.ccb"}},
    {"Menus.ccbi",
     5,
     false,
     0,
     "MenusScreen",
     {{kRoot, "lblPicked"}},
     {{kRoot, "onFirst:"}, {kRoot, "onSecond:"}, {kRoot, "onThird:"}},
     {"Header.ccb"}},
    {"Sprites.ccbi", 5, false, 0, "CCLayer", {}, {}, {"Header.ccb"}},
    {"Scrolling.ccbi", 5, false, 0, "ScrollScreen", {}, {}, {"ScrollPage.ccb", "Header.ccb"}},
    {"ScrollPage.ccbi", 5, false, 0, "CCNode", {}, {}, {}},
    {"Header.ccbi", 5, false, 0, "Toolbar", {{kOwner, "lblHeading"}}, {{kRoot, "onClose:"}}, {}},
    {"Scripted.ccbi", 4, true, 0, "CCLayer", {}, {{kRoot, "onStart"}}, {}},
};

const FixtureFacts kSampleFacts[] = {
    {"TestButtons.ccbi",
     5,
     false,
     57,
     "TestButtons",
     {{kRoot, "lblText"}},
     {{kRoot, "handleButton:event:"}},
     {"TestHeader.ccb"}},
    {"TestLabels.ccbi", 5, false, 37, "CCLayer", {}, {}, {"TestHeader.ccb"}},
    {"TestSprites.ccbi", 5, false, 49, "CCLayer", {}, {}, {"TestHeader.ccb"}},
    {"TestMenus.ccbi",
     5,
     false,
     46,
     "TestMenus",
     {{kRoot, "lblText"}},
     {{kRoot, "pressedA:"}, {kRoot, "pressedB:"}, {kRoot, "pressedC:"}},
     {"TestHeader.ccb"}},
    {"TestScrollViews.ccbi",
     5,
     false,
     25,
     "TestScrollViews",
     {},
     {},
     {"TestScrollViewsContentA.ccb", "TestHeader.ccb"}},
    {"TestScrollViewsContentA.ccbi", 5, false, 11, "CCNode", {}, {}, {}},
    {"TestHeader.ccbi", 5, false, 37, "TestHeader", {{kOwner, "lblTestTitle"}}, {{kRoot, "pressedBack:"}}, {}},
    {"MainMenuScene.ccbi", 4, true, 33, "CCLayer", {}, {{kRoot, "onPressedPlay"}}, {}},
};

std::unique_ptr<LayoutDocument> readFile(const LayoutSet& set, const std::string& name)
{
    std::vector<uint8_t> bytes = layout_test::readBytes(set.path(name));
    EXPECT_FALSE(bytes.empty()) << "missing layout file " << set.path(name);
    return LayoutReader::read(bytes, name);
}

std::unique_ptr<LayoutDocument> readFixture(const std::string& name) { return readFile(editorSamples(), name); }

const LayoutNodeRecord* findNode(const LayoutNodeRecord& node, const std::string& className, int skip = 0)
{
    int seen = 0;
    const LayoutNodeRecord* found = nullptr;
    std::function<void(const LayoutNodeRecord&)> walk = [&](const LayoutNodeRecord& n) {
        if (found) return;
        if (n.className == className && seen++ == skip) {
            found = &n;
            return;
        }
        for (const auto& child : n.children) walk(child);
    };
    walk(node);
    return found;
}

void checkFacts(const LayoutSet& set, const FixtureFacts& facts)
{
    SCOPED_TRACE(facts.file);
    LogCapture log;
    auto document = readFile(set, facts.file);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(document->fileName, facts.file);
    EXPECT_EQ(document->version, facts.version);
    EXPECT_EQ(document->jsControlled, facts.jsControlled);
    if (facts.strings) {
        EXPECT_EQ(document->strings.size(), facts.strings);
    }
    EXPECT_EQ(document->root.className, facts.rootClass);

    Named members;
    for (const auto& member : document->members()) members.insert({member.target, member.name});
    EXPECT_EQ(members, facts.members);
    Named callbacks;
    for (const auto& callback : document->callbacks()) callbacks.insert({callback.target, callback.selector});
    EXPECT_EQ(callbacks, facts.callbacks);
    auto subFiles = document->subFiles();
    EXPECT_EQ(std::set<std::string>(subFiles.begin(), subFiles.end()), facts.subFiles);

    // Each sub-file reference names a published file of the same set, which reads too.
    for (const std::string& reference : subFiles) {
        std::string published = LayoutDocument::publishedPath(reference);
        EXPECT_NE(readFile(set, published), nullptr) << reference << " -> " << published;
    }
}

TEST(OwnLayouts, EveryFileReadsWithItsMembersCallbacksAndSubFiles)
{
    REQUIRE_LAYOUT_SET(ownLayouts());
    for (const FixtureFacts& facts : kOwnFacts) checkFacts(ownLayouts(), facts);
}

TEST(OwnLayouts, EveryFileReadsAsItsSourceSays)
{
    REQUIRE_LAYOUT_SET(ownLayouts());
    for (const std::string& name : ownLayouts().files) {
        SCOPED_TRACE(name);
        LayoutDocument source;
        std::string error;
        ASSERT_TRUE(tools::LayoutSource::read(layout_test::readText(layout_test::ownSourcePath(name)), source, error))
            << error;
        auto document = readFile(ownLayouts(), name);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(*document, source);
    }
}

TEST(LayoutFixtures, EveryFixtureReadsWithItsMembersCallbacksAndSubFiles)
{
    REQUIRE_LAYOUT_SET(editorSamples());
    for (const FixtureFacts& facts : kSampleFacts) checkFacts(editorSamples(), facts);
}

TEST(LayoutFixtures, VersionFiveFilesHaveTheDefaultTimeline)
{
    REQUIRE_LAYOUT_SET(editorSamples());
    for (const FixtureFacts& facts : kSampleFacts) {
        if (facts.version != 5) continue;
        SCOPED_TRACE(facts.file);
        auto document = readFixture(facts.file);
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->sequences.size(), 1u);
        const LayoutSequence& sequence = document->sequences[0];
        EXPECT_EQ(sequence.name, "Default Timeline");
        EXPECT_EQ(sequence.id, 0u);
        EXPECT_EQ(sequence.duration, 10.0f);
        EXPECT_EQ(sequence.chainedSequenceId, -1);
        EXPECT_TRUE(sequence.callbacks.empty());
        EXPECT_TRUE(sequence.sounds.empty());
        EXPECT_EQ(document->autoPlaySequenceId, 0);
    }
}

TEST(LayoutFixtures, ButtonsFileValues)
{
    REQUIRE_LAYOUT_SET(editorSamples());
    auto document = readFixture("TestButtons.ccbi");
    ASSERT_NE(document, nullptr);
    const LayoutNodeRecord* button = findNode(document->root, "CCControlButton");
    ASSERT_NE(button, nullptr);
    const auto* control = button->value<LayoutControlBlock>("ccControl");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->selector, "handleButton:event:");
    EXPECT_EQ(control->target, LayoutTarget::DocumentRoot);
    EXPECT_EQ(control->events, 511u);
    ASSERT_NE(button->value<std::string>("title|1"), nullptr);
    EXPECT_EQ(*button->value<std::string>("title|1"), "CCControlButton");
    EXPECT_EQ(*button->value<std::string>("titleTTF|1"), "Helvetica-Bold");
    ASSERT_NE(button->value<LayoutFloatScale>("titleTTFSize|1"), nullptr);
    EXPECT_EQ(button->value<LayoutFloatScale>("titleTTFSize|1")->value, 12.0f);
    const auto* size = button->value<LayoutSize>("preferedSize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->width, 200.0f);
    EXPECT_EQ(size->height, 48.0f);
    EXPECT_EQ(button->value<LayoutSpriteFrame>("backgroundSpriteFrame|1")->frame, "btn-test-0.png");
    EXPECT_EQ(button->value<LayoutSpriteFrame>("backgroundSpriteFrame|2")->frame, "btn-test-1.png");
    EXPECT_EQ(button->value<LayoutSpriteFrame>("backgroundSpriteFrame|3")->frame, "");
    EXPECT_EQ(button->findProperty("contentSize"), nullptr);  // read-only for buttons

    const LayoutNodeRecord* label = findNode(document->root, "CCLabelBMFont");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->memberTarget, LayoutTarget::DocumentRoot);
    EXPECT_EQ(label->memberName, "lblText");
    EXPECT_EQ(*label->value<std::string>("fntFile"), "markerfelt24shadow.fnt");

    const LayoutNodeRecord* ttf = findNode(document->root, "CCLabelTTF");
    ASSERT_NE(ttf, nullptr);
    EXPECT_EQ(*ttf->value<std::string>("fontName"), "comic andy.ttf");
    EXPECT_EQ(ttf->value<LayoutFloatScale>("fontSize")->value, 50.0f);
    EXPECT_EQ(ttf->value<LayoutFloatScale>("fontSize")->type, 1u);

    // The root's base class is in the cache but nothing refers to it.
    EXPECT_NE(std::find(document->strings.begin(), document->strings.end(), "CCLayer"), document->strings.end());
}

TEST(LayoutFixtures, SpritesAndHeaderValues)
{
    REQUIRE_LAYOUT_SET(editorSamples());
    auto sprites = readFixture("TestSprites.ccbi");
    ASSERT_NE(sprites, nullptr);
    const LayoutNodeRecord* rotated = nullptr;
    for (const auto& child : sprites->root.children) {
        if (child.className == "CCNode" && child.findProperty("rotation")) rotated = &child;
    }
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(*rotated->value<float>("rotation"), -12.0f);
    EXPECT_EQ(rotated->findProperty("rotation")->type, LayoutPropertyType::Degrees);
    const auto* scale = rotated->value<LayoutScale>("scale");
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale->x, 0.76f);
    EXPECT_EQ(scale->type, 1u);
    EXPECT_EQ(rotated->children.size(), 3u);
    EXPECT_EQ(rotated->children[0].value<LayoutSpriteFrame>("displayFrame")->sheet, "grossini-generic.plist");

    const LayoutNodeRecord* nine = findNode(sprites->root, "CCScale9Sprite");
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->value<LayoutSpriteFrame>("spriteFrame")->frame, "scale-9-demo.png");
    EXPECT_EQ(nine->value<LayoutSize>("preferedSize")->width, 150.0f);
    EXPECT_EQ(*nine->value<float>("insetTop"), 32.0f);
    const LayoutNodeRecord* logo = findNode(sprites->root, "CCSprite", 0);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->value<LayoutSpriteFrame>("displayFrame")->sheet, "");
    EXPECT_EQ(logo->value<LayoutSpriteFrame>("displayFrame")->frame, "logo-icon.png");

    auto header = readFixture("TestHeader.ccbi");
    ASSERT_NE(header, nullptr);
    const auto* size = header->root.value<LayoutSize>("contentSize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->width, 100.0f);
    EXPECT_EQ(size->height, 40.0f);
    EXPECT_EQ(size->type, 3u);
    const auto* anchor = header->root.value<Vec2>("anchorPoint");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(*anchor, Vec2(0, 1));
    const LayoutNodeRecord* title = findNode(header->root, "CCLabelTTF");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->memberTarget, LayoutTarget::Owner);
    EXPECT_EQ(*title->value<std::string>("fontName"), "MarkerFelt-Wide");
}

TEST(LayoutFixtures, ScrollViewScaleIsAPlainFloat)
{
    REQUIRE_LAYOUT_SET(editorSamples());
    auto document = readFixture("TestScrollViews.ccbi");
    ASSERT_NE(document, nullptr);
    for (int i = 0; i < 2; ++i) {
        const LayoutNodeRecord* view = findNode(document->root, "CCScrollView", i);
        ASSERT_NE(view, nullptr);
        const LayoutProperty* scale = view->findProperty("scale");
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->type, LayoutPropertyType::Float);
        EXPECT_EQ(*view->value<std::string>("container"), "TestScrollViewsContentA.ccb");
        EXPECT_EQ(*view->value<int32_t>("direction"), 2);
        EXPECT_TRUE(*view->value<bool>("clipsToBounds"));
        EXPECT_TRUE(*view->value<bool>("bounces"));
    }
}

TEST(LayoutFixtures, ScriptControlledFileHasControllersAndKeyframes)
{
    REQUIRE_LAYOUT_SET(editorSamples());
    auto document = readFixture("MainMenuScene.ccbi");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->root.jsController, "MainMenuScene");
    for (const auto& child : document->root.children) EXPECT_EQ(child.jsController, "");

    ASSERT_EQ(document->sequences.size(), 2u);
    const LayoutSequence* intro = document->findSequence("Intro");
    const LayoutSequence* loop = document->findSequence("Loop");
    ASSERT_NE(intro, nullptr);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(intro->id, 0u);
    EXPECT_EQ(intro->duration, 2.0f);
    EXPECT_EQ(loop->id, 1u);
    EXPECT_EQ(intro->chainedSequenceId, 1);
    EXPECT_EQ(loop->chainedSequenceId, 1);
    EXPECT_EQ(document->autoPlaySequenceId, 0);

    std::set<LayoutEasing> easings;
    std::set<std::string> tracks;
    bool cubicOptionTwo = false;
    std::function<void(const LayoutNodeRecord&)> walk = [&](const LayoutNodeRecord& node) {
        for (const auto& sequence : node.animations) {
            EXPECT_NE(document->findSequence(sequence.sequenceId), nullptr);
            for (const auto& track : sequence.properties) {
                tracks.insert(std::string(layoutPropertyTypeName(track.type)) + " " + track.name);
                float last = -1;
                for (const auto& keyframe : track.keyframes) {
                    EXPECT_GE(keyframe.time, last);
                    last = keyframe.time;
                    EXPECT_TRUE(layoutValueFitsKeyframe(track.type, keyframe.value));
                    easings.insert(keyframe.easing);
                    if (keyframe.easing == LayoutEasing::CubicOut && keyframe.easingOption == 2.0f) {
                        cubicOptionTwo = true;
                    }
                }
            }
        }
        for (const auto& child : node.children) walk(child);
    };
    walk(document->root);
    EXPECT_EQ(tracks, (std::set<std::string>{"Position position", "ScaleLock scale"}));
    EXPECT_EQ(easings, (std::set<LayoutEasing>{LayoutEasing::Linear, LayoutEasing::CubicOut, LayoutEasing::BounceOut}));
    EXPECT_TRUE(cubicOptionTwo);
    const LayoutNodeRecord* item = findNode(document->root, "CCMenuItemImage");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->animations.empty());
}

class EveryLayoutFile : public ::testing::TestWithParam<SetFile> {
protected:
    void SetUp() override { REQUIRE_LAYOUT_SET(*GetParam().set); }
};

TEST_P(EveryLayoutFile, WritingItsDocumentGivesItsBytesBack)
{
    const std::string& name = GetParam().file;
    std::vector<uint8_t> original = layout_test::readBytes(GetParam().path());
    auto document = LayoutReader::read(original, name);
    ASSERT_NE(document, nullptr);
    std::vector<uint8_t> written;
    std::string error;
    ASSERT_TRUE(LayoutWriter::write(*document, written, &error)) << error;
    EXPECT_EQ(written, original);
}

TEST_P(EveryLayoutFile, AFreshStringCacheStillGivesTheSameDocument)
{
    const std::string& name = GetParam().file;
    auto document = readFile(*GetParam().set, name);
    ASSERT_NE(document, nullptr);
    LayoutDocument copy = *document;
    copy.strings.clear();
    std::vector<uint8_t> written;
    ASSERT_TRUE(LayoutWriter::write(copy, written));
    auto reread = LayoutReader::read(written, name);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(*reread, *document);
    // The fresh cache holds only what is used, "" first (every node uses it), each once.
    ASSERT_FALSE(reread->strings.empty());
    EXPECT_EQ(reread->strings[0], "");
    EXPECT_EQ(std::set<std::string>(reread->strings.begin(), reread->strings.end()).size(), reread->strings.size());
    EXPECT_LE(reread->strings.size(), document->strings.size());
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayoutFile, ::testing::ValuesIn(layout_test::everyFile()),
                         layout_test::setFileName);

}  // namespace
