// Every layout editor sample builds a whole node tree: no unknown class or property, every member
// and callback name reaches the object its file names, and the nodes carry the files' values.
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
using layout_test::RecordingLayer;
using layout_test::RecordingLayerLoader;
using layout_test::RecordingOwner;

namespace {

const char* const kCustomClasses[] = {"TestButtons", "TestMenus", "TestScrollViews", "TestHeader"};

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
    void SetUp() override
    {
        BuilderTest::SetUp();
        FileUtils::getInstance().setSearchPaths({layout_test::fixturePath("")});
        library = NodeLoaderLibrary::createWithDefaultLoaders();
        library->retain();
        for (const char* name : kCustomClasses) {
            RecordingLayerLoader* loader = RecordingLayerLoader::loader(name);
            loaders[name] = loader;
            library->registerNodeLoader(name, loader);
        }
        owner.retain();
    }
    void TearDown() override
    {
        library->release();
        BuilderTest::TearDown();
    }

    Node* build(const std::string& file, LayoutNodeBuilder& builder) { return builder.readNodeGraphFromFile(file, &owner); }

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

class EveryFixture : public FixtureBuildTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryFixture, BuildsWithEveryNameReachingItsTarget)
{
    const std::string file = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Samples, EveryFixture, ::testing::ValuesIn(layout_test::fixtureNames()),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param.substr(0, info.param.find('.')); });

TEST_F(FixtureBuildTest, HeaderSubFileCarriesItsMembersAndLaysOutAgainstTheScreen)
{
    LayoutNodeBuilder builder(library);
    Node* root = build("TestLabels.ccbi", builder);
    ASSERT_NE(root, nullptr);
    RecordingLayer* header = made("TestHeader");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getParent(), root);
    // contentSize 100 x 40, width in percent of the 640-point screen.
    EXPECT_EQ(header->getContentSize(), Size(640, 40));
    EXPECT_EQ(header->getAnchorPoint(), Vec2(0, 1));
    auto* title = dynamic_cast<Label*>(owner.members["lblTestTitle"]);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getFontName(), "MarkerFelt-Wide");
    EXPECT_FLOAT_EQ(title->getFontSize(), 24);
    EXPECT_FALSE(title->getString().empty());
    ASSERT_EQ(header->menuCallbacks, std::vector<std::string>{"pressedBack:"});
    EXPECT_EQ(header->loadedNodes.size(), 1u);
}

TEST_F(FixtureBuildTest, BitmapLabelWithAnAbsentFontReadsAndShowsNothing)
{
    LayoutNodeBuilder builder(library);
    ASSERT_NE(build("TestMenus.ccbi", builder), nullptr);
    RecordingLayer* root = made("TestMenus");
    ASSERT_NE(root, nullptr);
    auto* label = dynamic_cast<LabelBMFont*>(root->members["lblText"]);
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
    EXPECT_EQ(root->menuCallbacks, (std::vector<std::string>{"pressedA:", "pressedB:", "pressedC:"}));
    auto* first = dynamic_cast<MenuItemImage*>(menu->getChildren()[0]);
    auto* third = dynamic_cast<MenuItemImage*>(menu->getChildren()[2]);
    ASSERT_TRUE(first && third);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(third->isEnabled());
    first->activate();
    ASSERT_EQ(root->fired.size(), 1u);
    EXPECT_EQ(root->fired[0].name, "pressedA:");
    EXPECT_EQ(root->fired[0].sender, first);
}

TEST_F(FixtureBuildTest, ScrollViewsGetTheirContainersFromTheSubFile)
{
    LayoutNodeBuilder builder(library);
    ASSERT_NE(build("TestScrollViews.ccbi", builder), nullptr);
    RecordingLayer* root = made("TestScrollViews");
    ASSERT_NE(root, nullptr);
    std::vector<ScrollView*> views;
    for (Node* child : root->getChildren())
        if (auto* view = dynamic_cast<ScrollView*>(child)) views.push_back(view);
    ASSERT_EQ(views.size(), 2u);
    for (ScrollView* view : views) {
        EXPECT_EQ(view->getViewSize(), Size(320, 960));
        EXPECT_EQ(view->getDirection(), ScrollView::Direction::Both);
        EXPECT_TRUE(view->isBounceable());
        EXPECT_TRUE(view->isClippingToBounds());
        ASSERT_NE(view->getContainer(), nullptr);
        EXPECT_EQ(view->getContainer()->getContentSize(), Size(1024, 1024));
        ASSERT_EQ(view->getContainer()->getChildrenCount(), 1u);
        EXPECT_NE(dynamic_cast<Sprite*>(view->getContainer()->getChildren()[0]), nullptr);
    }
}

TEST_F(FixtureBuildTest, SpritesGradientAndNineSliceTakeTheirValues)
{
    LayoutNodeBuilder builder(library);
    Node* root = build("TestSprites.ccbi", builder);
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
    EXPECT_EQ(sprites.size(), 6u);
    ASSERT_EQ(nineSlices.size(), 1u);
    EXPECT_EQ(nineSlices[0]->getPreferredSize(), Size(150, 120));
    EXPECT_FLOAT_EQ(nineSlices[0]->getInsetLeft(), 15);
    EXPECT_FLOAT_EQ(nineSlices[0]->getInsetTop(), 32);
    EXPECT_FLOAT_EQ(nineSlices[0]->getInsetRight(), 15);
    EXPECT_FLOAT_EQ(nineSlices[0]->getInsetBottom(), 15);
    ASSERT_FALSE(gradients.empty());

    bool halfOpaque = false, green = false, additive = false;
    for (Sprite* sprite : sprites) {
        halfOpaque |= sprite->getOpacity() == 127;
        green |= sprite->getColor() == Color3B{63, 255, 39};
        additive |= sprite->getBlendFunc() == BlendFunc{BlendFactor::One, BlendFactor::One};
    }
    EXPECT_TRUE(halfOpaque);
    EXPECT_TRUE(green);
    EXPECT_TRUE(additive);
    // The rotated group: rotation -12, scale 0.76 (resolution-scaled, scale 1 here).
    bool rotated = false;
    for (Node* child : root->getChildren())
        rotated |= child->getRotation() == -12 && std::abs(child->getScaleX() - 0.76f) < 1e-4f;
    EXPECT_TRUE(rotated);
}

TEST_F(FixtureBuildTest, ScriptControlledFileHandsBackItsTimelines)
{
    LayoutNodeBuilder builder(library, &fallback, &fallback);
    ASSERT_NE(build("MainMenuScene.ccbi", builder), nullptr);
    LayoutAnimationManager* manager = builder.getAnimationManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->getSequences().size(), 2u);
    EXPECT_EQ(manager->getAutoPlaySequenceId(), 0);
    EXPECT_EQ(manager->getRunningSequenceName(), "Intro");
    EXPECT_EQ(manager->getAnimatedNodeCount(), 7u);
    EXPECT_EQ(fallback.callbacks.count("onPressedPlay"), 1u);
}

}  // namespace
