// Layout files build whole node trees: no unknown class or property, every member and callback
// name reaches the object its file names, and the nodes carry the files' values. Each test runs on
// our own files and on the layout editor's samples (skipped when they are absent), with the
// values each set holds.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "LayoutBuilderSupport.h"
#include "LayoutFixtures.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutAnimationManager.h"
#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using layout_test::LayoutSet;
using layout_test::RecordingLayer;
using layout_test::RecordingLayerLoader;
using layout_test::RecordingOwner;
using layout_test::SetFile;

namespace {

// What the files of one set hold, by the role each file plays.
struct SetValues {
    const LayoutSet* set;
    std::vector<std::string> customClasses;
    // A screen that includes the header sub-file; the header's class, laid-out size, owner
    // member (a TTF label), and its menu's callback.
    const char* headerScreen;
    const char* headerClass;
    Size headerSize;
    const char* titleMember;
    const char* titleFont;
    float titleFontSize;
    const char* headerCallback;
    // Three menu items calling back into the root (the third disabled) and a bitmap label member.
    const char* menusFile;
    const char* menusClass;
    const char* bitmapMember;
    std::vector<std::string> menuCallbacks;
    // Two scroll views whose container is a sub-file holding one sprite.
    const char* scrollFile;
    const char* scrollClass;
    Size viewSize;
    Size containerSize;
    // Sprites with opacity, colour and additive blending, a nine-slice sprite, a rotated and
    // scaled group.
    const char* spritesFile;
    size_t spriteCount;
    Size nineSliceSize;
    float insets[4];  // left, top, right, bottom
    uint8_t opacity;
    Color3B color;
    float rotation;
    float scale;
    // A script-controlled file with two timelines.
    const char* scriptedFile;
    const char* firstSequence;
    size_t animatedNodes;
    const char* scriptedCallback;
};

const SetValues kOwnValues = {&layout_test::ownLayouts(),
                              {"ControlsScreen", "MenusScreen", "ScrollScreen", "Toolbar"},
                              "Sprites.ccbi",
                              "Toolbar",
                              Size(640, 56),
                              "lblHeading",
                              "kiloji.ttf",
                              28,
                              "onClose:",
                              "Menus.ccbi",
                              "MenusScreen",
                              "lblPicked",
                              {"onFirst:", "onSecond:", "onThird:"},
                              "Scrolling.ccbi",
                              "ScrollScreen",
                              Size(640, 480),
                              Size(800, 600),
                              "Sprites.ccbi",
                              5,
                              Size(120, 90),
                              {10, 20, 12, 14},
                              100,
                              Color3B{200, 40, 90},
                              30,
                              0.5f,
                              "Scripted.ccbi",
                              "Enter",
                              3,
                              "onStart"};

const SetValues kSampleValues = {&layout_test::editorSamples(),
                                 {"TestButtons", "TestMenus", "TestScrollViews", "TestHeader"},
                                 "TestLabels.ccbi",
                                 "TestHeader",
                                 Size(640, 40),
                                 "lblTestTitle",
                                 "MarkerFelt-Wide",
                                 24,
                                 "pressedBack:",
                                 "TestMenus.ccbi",
                                 "TestMenus",
                                 "lblText",
                                 {"pressedA:", "pressedB:", "pressedC:"},
                                 "TestScrollViews.ccbi",
                                 "TestScrollViews",
                                 Size(320, 960),
                                 Size(1024, 1024),
                                 "TestSprites.ccbi",
                                 6,
                                 Size(150, 120),
                                 {15, 32, 15, 15},
                                 127,
                                 Color3B{63, 255, 39},
                                 -12,
                                 0.76f,
                                 "MainMenuScene.ccbi",
                                 "Intro",
                                 7,
                                 "onPressedPlay"};

void PrintTo(const SetValues* values, std::ostream* out) { *out << values->set->name; }

const SetValues& valuesOf(const LayoutSet& set) { return &set == kOwnValues.set ? kOwnValues : kSampleValues; }

// Takes whatever a plain (non-recording) document root is sent.
struct Fallback : LayoutMemberBinder, LayoutCallbackResolver {
    bool onAssignLayoutMember(Ref*, const std::string& name, Node*) override
    {
        members.insert(name);
        return true;
    }
    LayoutControlHandler onResolveLayoutControlCallback(Ref*, const std::string& name) override
    {
        callbacks.insert(name);
        return [](Ref*, uint32_t) {};
    }
    LayoutMenuHandler onResolveLayoutMenuCallback(Ref*, const std::string& name) override
    {
        callbacks.insert(name);
        return [](Ref*) {};
    }
    std::set<std::string> members, callbacks;
};

class FixtureBuildTest : public layout_test::BuilderTest {
protected:
    void use(const LayoutSet& set)
    {
        FileUtils::getInstance().setSearchPaths({set.folder});
        library = NodeLoaderLibrary::createWithDefaultLoaders();
        library->retain();
        for (const std::string& name : valuesOf(set).customClasses) {
            RecordingLayerLoader* loader = RecordingLayerLoader::loader(name);
            loaders[name] = loader;
            library->registerNodeLoader(name, loader);
        }
        owner.retain();
    }
    void TearDown() override
    {
        if (library) library->release();
        BuilderTest::TearDown();
    }

    Node* build(const std::string& file, LayoutNodeBuilder& builder)
    {
        return builder.readNodeGraphFromFile(file, &owner);
    }

    // The roots made for a custom class, in order of making.
    RecordingLayer* made(const std::string& className, size_t index = 0)
    {
        const auto& created = loaders.at(className)->created;
        return index < created.size() ? dynamic_cast<RecordingLayer*>(created[index]) : nullptr;
    }

    NodeLoaderLibrary* library = nullptr;
    std::map<std::string, RecordingLayerLoader*> loaders;
    RecordingOwner owner;
    Fallback fallback;
};

class EveryFixture : public FixtureBuildTest, public ::testing::WithParamInterface<SetFile> {
protected:
    void SetUp() override
    {
        FixtureBuildTest::SetUp();
        REQUIRE_LAYOUT_SET(*GetParam().set);
        use(*GetParam().set);
    }
};

TEST_P(EveryFixture, BuildsWithEveryNameReachingItsTarget)
{
    const std::string file = GetParam().file;
    LayoutNodeBuilder builder(library, &fallback, &fallback);
    LogCapture log;
    Node* root = build(file, builder);
    ASSERT_NE(root, nullptr) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_EQ(log.count("cannot build"), 0u);
    EXPECT_EQ(log.count("has no property"), 0u);
    EXPECT_EQ(log.count("nobody"), 0u);
    for (const auto& entry : loaders) EXPECT_TRUE(entry.second->unknownProperties.empty()) << entry.first;
    ASSERT_NE(builder.getAnimationManager(), nullptr);

    // Walk the file and the files it includes; each document's root-targeted names belong to the
    // root made for it (a recording layer for custom classes, the fallback for plain roots).
    std::map<std::string, size_t> seen;
    std::function<void(const std::string&)> check = [&](const std::string& name) {
        std::unique_ptr<LayoutDocument> document = LayoutReader::readFile(name);
        ASSERT_NE(document, nullptr);
        const std::string& rootClass = document->root.className;
        RecordingLayer* documentRoot = loaders.count(rootClass) ? made(rootClass, seen[rootClass]++) : nullptr;
        for (const LayoutDocument::Member& member : document->members()) {
            SCOPED_TRACE(name + " member " + member.name);
            if (member.target == LayoutTarget::Owner) EXPECT_EQ(owner.members.count(member.name), 1u);
            else if (documentRoot) EXPECT_EQ(documentRoot->members.count(member.name), 1u);
            else EXPECT_EQ(fallback.members.count(member.name), 1u);
        }
        for (const LayoutDocument::Callback& callback : document->callbacks()) {
            SCOPED_TRACE(name + " callback " + callback.selector);
            const std::vector<std::string>* names = nullptr;
            if (callback.target == LayoutTarget::Owner)
                names = callback.control ? &owner.controlCallbacks : &owner.menuCallbacks;
            else if (documentRoot)
                names = callback.control ? &documentRoot->controlCallbacks : &documentRoot->menuCallbacks;
            if (names) EXPECT_EQ(std::count(names->begin(), names->end(), callback.selector), 1);
            else EXPECT_EQ(fallback.callbacks.count(callback.selector), 1u);
        }
        for (const std::string& sub : document->subFiles()) check(LayoutDocument::publishedPath(sub));
    };
    check(file);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryFixture, ::testing::ValuesIn(layout_test::everyFile()),
                         layout_test::setFileName);

class SetBuildTest : public FixtureBuildTest, public ::testing::WithParamInterface<const SetValues*> {
protected:
    void SetUp() override
    {
        FixtureBuildTest::SetUp();
        REQUIRE_LAYOUT_SET(*GetParam()->set);
        use(*GetParam()->set);
    }
    const SetValues& values() const { return *GetParam(); }
};

TEST_P(SetBuildTest, HeaderSubFileCarriesItsMembersAndLaysOutAgainstTheScreen)
{
    LayoutNodeBuilder builder(library);
    Node* root = build(values().headerScreen, builder);
    ASSERT_NE(root, nullptr);
    RecordingLayer* header = made(values().headerClass);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getParent(), root);
    // The width is in percent of the 640-point screen.
    EXPECT_EQ(header->getContentSize(), values().headerSize);
    EXPECT_EQ(header->getAnchorPoint(), Vec2(0, 1));
    auto* title = dynamic_cast<Label*>(owner.members[values().titleMember]);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getFontName(), values().titleFont);
    EXPECT_FLOAT_EQ(title->getFontSize(), values().titleFontSize);
    EXPECT_FALSE(title->getString().empty());
    ASSERT_EQ(header->menuCallbacks, std::vector<std::string>{values().headerCallback});
    EXPECT_EQ(header->loadedNodes.size(), 1u);
}

TEST_P(SetBuildTest, BitmapLabelWithAnAbsentFontReadsAndShowsNothing)
{
    LayoutNodeBuilder builder(library);
    ASSERT_NE(build(values().menusFile, builder), nullptr);
    RecordingLayer* root = made(values().menusClass);
    ASSERT_NE(root, nullptr);
    auto* label = dynamic_cast<LabelBMFont*>(root->members[values().bitmapMember]);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->hasFont());
    EXPECT_FALSE(label->getFntFile().empty());
    EXPECT_EQ(label->getContentSize(), Size(0, 0));

    // The menu's three items call back into the root; the third is disabled.
    Menu* menu = nullptr;
    for (Node* child : root->getChildren())
        if (auto* found = dynamic_cast<Menu*>(child)) menu = found;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getChildrenCount(), 3u);
    EXPECT_EQ(root->menuCallbacks, values().menuCallbacks);
    auto* first = dynamic_cast<MenuItemImage*>(menu->getChildren()[0]);
    auto* third = dynamic_cast<MenuItemImage*>(menu->getChildren()[2]);
    ASSERT_TRUE(first && third);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(third->isEnabled());
    first->activate();
    ASSERT_EQ(root->fired.size(), 1u);
    EXPECT_EQ(root->fired[0].name, values().menuCallbacks[0]);
    EXPECT_EQ(root->fired[0].sender, first);
}

TEST_P(SetBuildTest, ScrollViewsGetTheirContainersFromTheSubFile)
{
    LayoutNodeBuilder builder(library);
    ASSERT_NE(build(values().scrollFile, builder), nullptr);
    RecordingLayer* root = made(values().scrollClass);
    ASSERT_NE(root, nullptr);
    std::vector<ScrollView*> views;
    for (Node* child : root->getChildren())
        if (auto* view = dynamic_cast<ScrollView*>(child)) views.push_back(view);
    ASSERT_EQ(views.size(), 2u);
    for (ScrollView* view : views) {
        EXPECT_EQ(view->getViewSize(), values().viewSize);
        EXPECT_EQ(view->getDirection(), ScrollView::Direction::Both);
        EXPECT_TRUE(view->isBounceable());
        EXPECT_TRUE(view->isClippingToBounds());
        ASSERT_NE(view->getContainer(), nullptr);
        EXPECT_EQ(view->getContainer()->getContentSize(), values().containerSize);
        ASSERT_EQ(view->getContainer()->getChildrenCount(), 1u);
        EXPECT_NE(dynamic_cast<Sprite*>(view->getContainer()->getChildren()[0]), nullptr);
    }
}

TEST_P(SetBuildTest, SpritesGradientAndNineSliceTakeTheirValues)
{
    LayoutNodeBuilder builder(library);
    Node* root = build(values().spritesFile, builder);
    ASSERT_NE(root, nullptr);
    std::vector<Sprite*> sprites;
    std::vector<Scale9Sprite*> nineSlices;
    std::vector<LayerGradient*> gradients;
    std::function<void(Node*)> walk = [&](Node* node) {
        if (auto* s = dynamic_cast<Sprite*>(node)) sprites.push_back(s);
        if (auto* n = dynamic_cast<Scale9Sprite*>(node)) nineSlices.push_back(n);
        if (auto* g = dynamic_cast<LayerGradient*>(node)) gradients.push_back(g);
        for (Node* child : node->getChildren()) walk(child);
    };
    walk(root);
    EXPECT_EQ(sprites.size(), values().spriteCount);
    ASSERT_EQ(nineSlices.size(), 1u);
    EXPECT_EQ(nineSlices[0]->getPreferredSize(), values().nineSliceSize);
    EXPECT_FLOAT_EQ(nineSlices[0]->getInsetLeft(), values().insets[0]);
    EXPECT_FLOAT_EQ(nineSlices[0]->getInsetTop(), values().insets[1]);
    EXPECT_FLOAT_EQ(nineSlices[0]->getInsetRight(), values().insets[2]);
    EXPECT_FLOAT_EQ(nineSlices[0]->getInsetBottom(), values().insets[3]);
    ASSERT_FALSE(gradients.empty());

    bool halfOpaque = false, green = false, additive = false;
    for (Sprite* sprite : sprites) {
        halfOpaque |= sprite->getOpacity() == values().opacity;
        green |= sprite->getColor() == values().color;
        additive |= sprite->getBlendFunc() == BlendFunc{BlendFactor::One, BlendFactor::One};
    }
    EXPECT_TRUE(halfOpaque);
    EXPECT_TRUE(green);
    EXPECT_TRUE(additive);
    // The rotated group; its scale is resolution-scaled (scale 1 here).
    bool rotated = false;
    for (Node* child : root->getChildren())
        rotated |= child->getRotation() == values().rotation && std::abs(child->getScaleX() - values().scale) < 1e-4f;
    EXPECT_TRUE(rotated);
}

TEST_P(SetBuildTest, ScriptControlledFileHandsBackItsTimelines)
{
    LayoutNodeBuilder builder(library, &fallback, &fallback);
    ASSERT_NE(build(values().scriptedFile, builder), nullptr);
    LayoutAnimationManager* manager = builder.getAnimationManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->getSequences().size(), 2u);
    EXPECT_EQ(manager->getAutoPlaySequenceId(), 0);
    EXPECT_EQ(manager->getRunningSequenceName(), values().firstSequence);
    EXPECT_EQ(manager->getAnimatedNodeCount(), values().animatedNodes);
    EXPECT_EQ(fallback.callbacks.count(values().scriptedCallback), 1u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SetBuildTest, ::testing::Values(&kOwnValues, &kSampleValues),
                         [](const ::testing::TestParamInfo<const SetValues*>& info) {
                             return std::string(info.param->set->name);
                         });

}  // namespace
