// Building screens and panels through LayoutBuilderHelper, with a screen class that follows the
// owner pattern every screen uses (member binding, callback lookup, loaded notification).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutAnimationManager.h"
#include "engine/layout/LayoutLoadedListener.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/layout/LayoutWriter.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/TemporaryFolder.h"
#include "ui/LayoutBuilderHelper.h"
#include "ui/LayoutMemberBinding.h"

using namespace engine;

namespace {

int mistypedBindingLine = 0;

class HelperTestSceneLayer : public Layer,
                             public LayoutCallbackResolver,
                             public LayoutLoadedListener,
                             public LayoutMemberBinder {
public:
    static HelperTestSceneLayer* create()
    {
        auto* layer = new HelperTestSceneLayer();
        layer->autorelease();
        return layer;
    }

    LayoutControlHandler onResolveLayoutControlCallback(Ref* target, const std::string& name) override
    {
        if (target == this && name == "btnOkClick")
            return layoutControlHandler(this, &HelperTestSceneLayer::btnOkClick);
        return {};
    }
    LayoutMenuHandler onResolveLayoutMenuCallback(Ref*, const std::string&) override { return {}; }
    void onLayoutNodeLoaded(Node*, NodeLoader*) override { loadedWith = {spTitle != nullptr, lblCount != nullptr}; }
    bool onAssignLayoutMember(Ref* target, const std::string& name, Node* node) override
    {
        if (target != this) return false;
        if (name == "spTitle") return LAYOUT_BIND_MEMBER(spTitle, node);
        mistypedBindingLine = __LINE__ + 1;
        if (name == "lblCount") return LAYOUT_BIND_MEMBER(lblCount, node);
        return false;
    }

    void btnOkClick(Ref* sender, uint32_t event) { clicks.push_back({sender, event}); }

    Sprite* spTitle = nullptr;
    Label* lblCount = nullptr;
    std::pair<bool, bool> loadedWith{false, false};
    std::vector<std::pair<Ref*, uint32_t>> clicks;

protected:
    HelperTestSceneLayer() = default;
};

class HelperTestSceneLayerLoader : public LayerLoader {
public:
    static HelperTestSceneLayerLoader* loader()
    {
        auto* result = new HelperTestSceneLayerLoader();
        result->autorelease();
        return result;
    }
    int made = 0;

protected:
    Node* createNode(Node*, LayoutNodeBuilder&) override
    {
        ++made;
        return HelperTestSceneLayer::create();
    }
};

// A panel's owner: a screen outside the panel's tree.
class PanelOwner : public Ref, public LayoutMemberBinder {
public:
    PanelOwner() = default;
    bool onAssignLayoutMember(Ref* target, const std::string& name, Node* node) override
    {
        if (target != this) return false;
        if (name == "lblCount") return LAYOUT_BIND_MEMBER(lblCount, node);
        return false;
    }
    Label* lblCount = nullptr;
};

LayoutNodeRecord record(const std::string& className, std::vector<LayoutProperty> properties,
                        std::vector<LayoutNodeRecord> children = {}, LayoutTarget target = LayoutTarget::None,
                        const std::string& member = "")
{
    LayoutNodeRecord result;
    result.className = className;
    result.properties = std::move(properties);
    result.children = std::move(children);
    result.memberTarget = target;
    result.memberName = member;
    return result;
}

class LayoutBuilderHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance().reset();
        searchPaths = FileUtils::getInstance().getSearchPaths();
        FileUtils::getInstance().setSearchPaths({folder.path()});
    }
    void TearDown() override
    {
        NodeLoaderLibrary::getInstance()->unregisterNodeLoader("HelperTestSceneLayer");
        FileUtils::getInstance().setSearchPaths(searchPaths);
        Director::getInstance().reset();
        AutoreleasePool::getInstance().drain();
    }

    void write(const std::string& name, const LayoutNodeRecord& root, std::vector<LayoutSequence> sequences = {},
               int32_t autoPlay = -1)
    {
        LayoutDocument document;
        document.root = root;
        document.sequences = std::move(sequences);
        document.autoPlaySequenceId = autoPlay;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(LayoutWriter::write(document, bytes, &error)) << error;
        folder.write(name, std::string(bytes.begin(), bytes.end()));
    }

    // The screen's file: a sprite "spTitle" and a label "lblCount", either bound to the owner or,
    // with `mistyped`, the label slot given a sprite.
    void writeScreen(bool mistyped = false)
    {
        write("HelperTestSceneLayer.ccbi",
              record("HelperTestSceneLayer", {},
                     {record("CCSprite", {{"tag", LayoutPropertyType::Integer, int32_t(3)}}, {}, LayoutTarget::Owner,
                             "spTitle"),
                      mistyped ? record("CCSprite", {}, {}, LayoutTarget::DocumentRoot, "lblCount")
                               : record("CCLabelTTF", {{"string", LayoutPropertyType::Text, std::string("残り3回")}},
                                        {}, LayoutTarget::DocumentRoot, "lblCount")}));
    }

    testsupport::TemporaryFolder folder;
    std::vector<std::string> searchPaths;
};

TEST_F(LayoutBuilderHelperTest, SceneHoldsTheScreenWithItsMembersBoundBeforeItIsLoaded)
{
    writeScreen();
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        // A fresh loader at every switch to the screen; the newest registration makes the root.
        HelperTestSceneLayerLoader* loader = HelperTestSceneLayerLoader::loader();
        Scene* scene =
            LayoutBuilderHelper::createBuilderScene("HelperTestSceneLayer.ccbi", "HelperTestSceneLayer", loader);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(loader->made, 1);
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        auto* screen = dynamic_cast<HelperTestSceneLayer*>(scene->getChildren()[0]);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getTag(), 0);
        EXPECT_EQ(screen->getLocalZOrder(), 0);
        ASSERT_NE(screen->spTitle, nullptr);
        EXPECT_EQ(screen->spTitle->getTag(), 3);
        ASSERT_NE(screen->lblCount, nullptr);
        EXPECT_EQ(screen->lblCount->getString(), "残り3回");
        EXPECT_EQ(screen->loadedWith, std::make_pair(true, true));
    }
}

TEST_F(LayoutBuilderHelperTest, AMistypedMemberIsNullWithTheAssertionLine)
{
    writeScreen(true);
    LogCapture log;
    Scene* scene = LayoutBuilderHelper::createBuilderScene("HelperTestSceneLayer.ccbi", "HelperTestSceneLayer",
                                                           HelperTestSceneLayerLoader::loader());
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* screen = dynamic_cast<HelperTestSceneLayer*>(scene->getChildren()[0]);
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->spTitle, nullptr);
    EXPECT_EQ(screen->lblCount, nullptr);
    EXPECT_EQ(screen->loadedWith, std::make_pair(true, false));
    const std::string expected =
        std::string(__FILE__) + " function:onAssignLayoutMember line:" + std::to_string(mistypedBindingLine);
    EXPECT_EQ(log.lines(), std::vector<std::string>{expected});
}

TEST_F(LayoutBuilderHelperTest, AScreenThatCannotBeBuiltIsAnEmptyScreenTheBackKeyEnds)
{
    writeScreen();
    const std::string whole = FileUtils::getInstance().getStringFromFile("HelperTestSceneLayer.ccbi");
    ASSERT_FALSE(whole.empty());
    const struct {
        const char* name;
        const char* file;
        std::string bytes;  // written unless the file is to be missing
        bool missing;
    } cases[] = {
        {"missing", "NoSuchLayer.ccbi", "", true},
        {"empty", "Empty.ccbi", "", false},
        {"truncated", "Cut.ccbi", whole.substr(0, whole.size() / 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance().reset();
        if (!c.missing) folder.write(c.file, c.bytes);
        LogCapture log;
        Scene* scene = LayoutBuilderHelper::createBuilderScene(c.file, "HelperTestSceneLayer",
                                                               HelperTestSceneLayerLoader::loader());
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        EXPECT_EQ(dynamic_cast<HelperTestSceneLayer*>(scene->getChildren()[0]), nullptr);
        EXPECT_TRUE(log.contains(std::string("layout: cannot read \"") + c.file + "\" at byte"));
        EXPECT_TRUE(log.contains(std::string("screen \"") + c.file + "\" cannot be built"));
        EXPECT_TRUE(log.contains("the back key ends the game"));

        Director::getInstance().runWithScene(scene);
        Director::getInstance().mainLoopStep(0.016f);
        EXPECT_FALSE(Director::getInstance().isEndRequested());
        Director::getInstance().getEventDispatcher().dispatchKeyReleased(int(engine::KeyCode::Back));
        EXPECT_TRUE(Director::getInstance().isEndRequested());
    }
}

TEST_F(LayoutBuilderHelperTest, AMissingPanelIsNull)
{
    LogCapture log;
    PanelOwner owner;
    owner.retain();
    EXPECT_EQ(LayoutBuilderHelper::createBuilderNode("NoSuchPanel.ccbi", &owner), nullptr);
    EXPECT_EQ(LayoutBuilderHelper::createBuilderNode("NoSuchPanel.ccbi", "HelperTestSceneLayer",
                                                     HelperTestSceneLayerLoader::loader()),
              nullptr);
    LayoutAnimationManager* manager = reinterpret_cast<LayoutAnimationManager*>(&owner);
    EXPECT_EQ(LayoutBuilderHelper::createBuilderNodeAndActions("NoSuchPanel.ccbi", &owner, &manager), nullptr);
    EXPECT_EQ(manager, nullptr);
    EXPECT_TRUE(log.contains("NoSuchPanel.ccbi"));
}

TEST_F(LayoutBuilderHelperTest, APanelBindsToItsOwner)
{
    write("Panel.ccbi",
          record("CCNode", {},
                 {record("CCLabelTTF", {{"string", LayoutPropertyType::Text, std::string("はい")}}, {},
                         LayoutTarget::Owner, "lblCount")}));
    PanelOwner owner;
    owner.retain();
    Node* panel = LayoutBuilderHelper::createBuilderNode("Panel.ccbi", &owner);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), nullptr);
    ASSERT_NE(owner.lblCount, nullptr);
    EXPECT_EQ(owner.lblCount->getParent(), panel);
    EXPECT_EQ(owner.lblCount->getString(), "はい");
}

TEST_F(LayoutBuilderHelperTest, AndActionsFormsHandBackTheManagerWithAReference)
{
    LayoutSequence timeline;
    timeline.id = 4;
    timeline.name = "Default Timeline";
    timeline.duration = 1;
    write("HelperTestSceneLayer.ccbi", record("HelperTestSceneLayer", {}), {timeline}, 4);
    write("Panel.ccbi", record("CCNode", {}), {timeline}, -1);
    PanelOwner owner;
    owner.retain();

    LayoutAnimationManager* managers[3] = {};
    Scene* scene =
        LayoutBuilderHelper::createBuilderSceneAndActions("HelperTestSceneLayer.ccbi", "HelperTestSceneLayer",
                                                          HelperTestSceneLayerLoader::loader(), &managers[0]);
    Node* screen = LayoutBuilderHelper::createBuilderNodeAndActions("HelperTestSceneLayer.ccbi", "HelperTestSceneLayer",
                                                                    HelperTestSceneLayerLoader::loader(), &managers[1]);
    Node* panel = LayoutBuilderHelper::createBuilderNodeAndActions("Panel.ccbi", &owner, &managers[2]);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(panel, nullptr);
    const Node* roots[3] = {scene->getChildren()[0], screen, panel};
    AutoreleasePool::getInstance().drain();  // the readers are gone; the managers stay ours
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(managers[i], nullptr);
        EXPECT_EQ(managers[i]->getSequences().size(), 1u);
        EXPECT_EQ(managers[i]->getRootNode(), roots[i]);
        (void)roots;
    }
    EXPECT_EQ(managers[0]->getAutoPlaySequenceId(), 4);
    EXPECT_EQ(managers[2]->getAutoPlaySequenceId(), -1);
    for (LayoutAnimationManager* manager : managers) manager->release();
}

}  // namespace
