// Building node trees from layout sources: units, custom classes and their loaders, member and
// callback targets, sub-files, failures, notifications and the animation manager.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "LayoutBuilderSupport.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutAnimationManager.h"
#include "engine/layout/LayoutDocumentCache.h"
#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/TemporaryFolder.h"

using namespace engine;
using layout_test::BuilderTest;
using layout_test::compileSource;
using layout_test::RecordingLayer;
using layout_test::RecordingLayerLoader;
using layout_test::RecordingOwner;

namespace {

std::string node(const std::string& cls, const std::string& properties, const std::string& children = "",
                 const std::string& extra = "")
{
    std::string text = "{\"class\": \"" + cls + "\"" + extra + ", \"properties\": [" + properties + "]";
    if (!children.empty()) text += ", \"children\": [" + children + "]";
    return text + "}";
}

std::string document(const std::string& root, const std::string& head = "")
{
    return "{" + head + "\"root\": " + root + "}";
}

std::string member(const std::string& target, const std::string& name)
{
    return ", \"memberTarget\": \"" + target + "\", \"memberName\": \"" + name + "\"";
}

class NodeBuilderTest : public BuilderTest {
protected:
    NodeBuilderTest() : library(NodeLoaderLibrary::createWithDefaultLoaders()) { library->retain(); }
    ~NodeBuilderTest() override { library->release(); }

    Node* build(const std::string& json, Ref* owner = nullptr, Size parentSize = Size(640, 960))
    {
        LayoutNodeBuilder builder(library);
        return builder.readNodeGraphFromData(compileSource(json), "test.ccbi", owner, parentSize);
    }

    NodeLoaderLibrary* library;
};

TEST_F(NodeBuilderTest, PositionsAndSizesResolveAgainstTheParent)
{
    // Each child of a 200 x 100 parent: (position, contentSize) -> expected position and size.
    struct Case {
        const char* position;
        const char* size;
        Vec2 expectedPosition;
        Size expectedSize;
    };
    const Case cases[] = {
        {"[10, 20, 0]", "[30, 40, 0]", Vec2(10, 20), Size(30, 40)},
        {"[10, 20, 1]", "[50, 50, 1]", Vec2(10, 80), Size(100, 50)},
        {"[10, 20, 2]", "[20, 10, 2]", Vec2(190, 80), Size(180, 90)},
        {"[10, 20, 3]", "[25, 7, 3]", Vec2(190, 20), Size(50, 7)},
        {"[50, 25, 4]", "[9, 10, 4]", Vec2(100, 25), Size(9, 10)},
        {"[3, 4, 5]", "[5, 6, 5]", Vec2(6, 8), Size(10, 12)},
    };
    std::string children;
    for (const Case& c : cases) {
        if (!children.empty()) children += ",";
        children += node("CCNode",
                         std::string("{\"name\": \"position\", \"type\": \"Position\", \"value\": ") + c.position
                             + "}, {\"name\": \"contentSize\", \"type\": \"Size\", \"value\": " + c.size + "}");
    }
    const std::string root =
        node("CCNode", R"({"name": "contentSize", "type": "Size", "value": [200, 100, 0]})", children);

    LayoutNodeBuilder builder(library);
    builder.setResolutionScale(2);
    Node* built = builder.readNodeGraphFromData(compileSource(document(root)), "units.ccbi", nullptr, Size(640, 960));
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->getChildrenCount(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Node* child = built->getChildren()[i];
        EXPECT_EQ(child->getPosition(), cases[i].expectedPosition);
        EXPECT_EQ(child->getContentSize(), cases[i].expectedSize);
    }
}

TEST_F(NodeBuilderTest, NodePropertiesApplyInFileOrderAndDesktopOnesAreSkipped)
{
    const std::string root = node("CCLayer", R"(
        {"name": "contentSize", "type": "Size", "value": [100, 100, 1]},
        {"name": "anchorPoint", "type": "Point", "value": [0.25, 0.75]},
        {"name": "scale", "type": "ScaleLock", "value": [2, 3, 1]},
        {"name": "rotation", "type": "Degrees", "value": -12},
        {"name": "skew", "type": "FloatXY", "value": [4, 5]},
        {"name": "tag", "type": "Integer", "value": 7},
        {"name": "tag", "type": "Integer", "value": 8},
        {"name": "ignoreAnchorPointForPosition", "type": "Check", "value": false},
        {"name": "visible", "type": "Check", "value": false},
        {"name": "visible", "type": "Check", "platform": "desktop", "value": true},
        {"name": "touchEnabled", "type": "Check", "platform": "touch", "value": true})");
    LogCapture log;
    LayoutNodeBuilder builder(library);
    builder.setResolutionScale(0.5f);
    Node* built = builder.readNodeGraphFromData(compileSource(document(root)), "node.ccbi", nullptr, Size(320, 480));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getContentSize(), Size(320, 480));
    EXPECT_EQ(built->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_FLOAT_EQ(built->getScaleX(), 1);
    EXPECT_FLOAT_EQ(built->getScaleY(), 1.5f);
    EXPECT_FLOAT_EQ(built->getRotation(), -12);
    EXPECT_FLOAT_EQ(built->getSkewX(), 4);
    EXPECT_FLOAT_EQ(built->getSkewY(), 5);
    EXPECT_EQ(built->getTag(), 8);
    EXPECT_FALSE(built->isIgnoreAnchorPointForPosition());
    EXPECT_FALSE(built->isVisible());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(NodeBuilderTest, AnUnknownPropertyIsReportedAndTheReadGoesOn)
{
    const std::string root = node("CCNode", R"(
        {"name": "sparkle", "type": "Integer", "value": 3},
        {"name": "tag", "type": "Integer", "value": 4})");
    LogCapture log;
    Node* built = build(document(root));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getTag(), 4);
    ASSERT_EQ(log.count("\"sparkle\""), 1u);
    EXPECT_TRUE(log.contains("test.ccbi"));
    EXPECT_TRUE(log.contains("CCNode"));
}

TEST_F(NodeBuilderTest, ACustomClassIsMadeByTheLoaderRegisteredUnderItsName)
{
    RecordingLayerLoader* first = RecordingLayerLoader::loader("first");
    RecordingLayerLoader* second = RecordingLayerLoader::loader("second");
    const std::string json = document(node("TitleLayer", "", node("CCNode", "")));

    library->registerNodeLoader("TitleLayer", first);
    auto* built = dynamic_cast<RecordingLayer*>(build(json));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->className, "first");
    EXPECT_EQ(built->loadedBy, first);
    EXPECT_EQ(built->getChildrenCount(), 1u);

    // Registering the name again replaces the loader; the old one is let go.
    first->retain();
    library->registerNodeLoader("TitleLayer", second);
    EXPECT_EQ(library->getNodeLoader("TitleLayer"), second);
    EXPECT_EQ(first->getReferenceCount(), 2u);  // ours and the pool's
    first->release();
    built = dynamic_cast<RecordingLayer*>(build(json));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->className, "second");
    EXPECT_EQ(second->created.size(), 1u);

    library->unregisterNodeLoader("TitleLayer");
    EXPECT_EQ(library->getNodeLoader("TitleLayer"), nullptr);
    LogCapture log;
    EXPECT_EQ(build(json), nullptr);
    EXPECT_EQ(log.count("TitleLayer"), 1u);
}

TEST_F(NodeBuilderTest, AnUnknownClassStopsTheReadWithOneLineAndBindsNothing)
{
    library->registerNodeLoader("Panel", RecordingLayerLoader::loader("Panel"));
    const std::string json = document(
        node("Panel", "", node("CCNode", "", "", member("owner", "spEarly")) + "," + node("CCWidget", "", "", "")));
    RecordingOwner owner;
    LogCapture log;
    EXPECT_EQ(build(json, &owner), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("test.ccbi"));
    EXPECT_TRUE(log.contains("\"CCWidget\""));
    EXPECT_TRUE(log.contains("at byte "));
    // The member met before the fault is not handed out: its node is about to go away.
    EXPECT_TRUE(owner.members.empty());
}

TEST_F(NodeBuilderTest, MembersGoToTheOwnerOrTheDocumentRoot)
{
    library->registerNodeLoader("Screen", RecordingLayerLoader::loader("Screen"));
    const std::string json = document(
        node("Screen", "",
             node("CCNode", R"({"name": "tag", "type": "Integer", "value": 1})", "", member("owner", "lblOwner")) + ","
                 + node("CCNode", R"({"name": "tag", "type": "Integer", "value": 2})", "", member("root", "lblRoot"))
                 + "," + node("CCNode", "", "", member("owner", "lblSecond"))));
    RecordingOwner owner;
    owner.retain();
    LogCapture log;
    auto* root = dynamic_cast<RecordingLayer*>(build(json, &owner));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(owner.members.count("lblOwner"), 1u);
    EXPECT_EQ(owner.members["lblOwner"]->getTag(), 1);
    ASSERT_EQ(root->members.count("lblRoot"), 1u);
    EXPECT_EQ(root->members["lblRoot"]->getTag(), 2);
    EXPECT_EQ(root->members.size(), 1u);
    EXPECT_EQ(owner.members.count("lblSecond"), 1u);

    // Without an owner the root is its own owner.
    root = dynamic_cast<RecordingLayer*>(build(json));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->members.size(), 3u);
    EXPECT_EQ(root->members["lblOwner"]->getTag(), 1);
}

TEST_F(NodeBuilderTest, TheDefaultBinderTakesWhatTheTargetRefuses)
{
    struct Fallback : LayoutMemberBinder {
        bool onAssignLayoutMember(Ref* target, const std::string& name, Node*) override
        {
            seen.push_back(name + (target ? "@target" : "@none"));
            return true;
        }
        std::vector<std::string> seen;
    } fallback;
    const std::string json = document(
        node("CCNode", "",
             node("CCNode", "", "", member("owner", "a")) + "," + node("CCNode", "", "", member("root", "b"))));
    LayoutNodeBuilder builder(library, &fallback);
    ASSERT_NE(builder.readNodeGraphFromData(compileSource(json), "x.ccbi", nullptr, Size(10, 10)), nullptr);
    // Without an owner the root stands in for it; the plain root is no binder.
    EXPECT_EQ(fallback.seen, (std::vector<std::string>{"a@target", "b@target"}));
}

TEST_F(NodeBuilderTest, LoadedNotificationsComeAfterEveryMemberIsBoundChildrenFirst)
{
    library->registerNodeLoader("Screen", RecordingLayerLoader::loader("Screen"));
    library->registerNodeLoader("Inner", RecordingLayerLoader::loader("Inner"));
    const std::string json = document(
        node("Screen", "",
             node("Inner", "", "", member("root", "inner")) + "," + node("CCNode", "", "", member("root", "last"))));
    auto* root = dynamic_cast<RecordingLayer*>(build(json));
    ASSERT_NE(root, nullptr);
    auto* inner = dynamic_cast<RecordingLayer*>(root->members["inner"]);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(root->loadedNodes, std::vector<Node*>{root});
    EXPECT_EQ(inner->loadedNodes, std::vector<Node*>{inner});
    EXPECT_EQ(root->membersWhenLoaded, 2u);
    EXPECT_EQ(root->loadedBy, library->getNodeLoader("Screen"));
}

TEST_F(NodeBuilderTest, CallbacksAreResolvedByTheirTarget)
{
    library->registerNodeLoader("Screen", RecordingLayerLoader::loader("Screen"));
    // A layer loader that hands its Block to the builder, as menu-item loaders do.
    struct BlockLoader : LayerLoader {
        bool applyProperty(Node* node, Node* parent, const LayoutProperty& property,
                           LayoutNodeBuilder& builder) override
        {
            if (auto* block = property.get<LayoutBlock>()) {
                handlers.push_back(builder.resolveMenuHandler(*block, property.offset));
                return true;
            }
            return LayerLoader::applyProperty(node, parent, property, builder);
        }
        std::vector<LayoutMenuHandler> handlers;
    };
    auto* blockLoader = new BlockLoader();
    library->registerNodeLoader("Item", blockLoader);
    blockLoader->release();
    const std::string json = document(
        node("Screen", "",
             node("Item", R"({"name": "block", "type": "Block", "value": ["pressedRoot:", "root"]})") + ","
                 + node("Item", R"({"name": "block", "type": "Block", "value": ["pressedOwner:", "owner"]})") + ","
                 + node("Item", R"({"name": "block", "type": "Block", "value": ["", "owner"]})") + ","
                 + node("Item", R"({"name": "block", "type": "Block", "value": ["unknownHandler:", "none"]})")));
    RecordingOwner owner;
    owner.retain();
    auto* root = dynamic_cast<RecordingLayer*>(build(json, &owner));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->menuCallbacks, std::vector<std::string>{"pressedRoot:"});
    EXPECT_EQ(owner.menuCallbacks, std::vector<std::string>{"pressedOwner:"});
    ASSERT_EQ(blockLoader->handlers.size(), 4u);
    ASSERT_TRUE(blockLoader->handlers[0] && blockLoader->handlers[1]);
    EXPECT_FALSE(blockLoader->handlers[2]);
    EXPECT_FALSE(blockLoader->handlers[3]);
    blockLoader->handlers[1](root);
    EXPECT_EQ(owner.fired, std::vector<std::string>{"pressedOwner:"});
}

class SubFileTest : public NodeBuilderTest {
protected:
    void SetUp() override
    {
        NodeBuilderTest::SetUp();
        FileUtils::getInstance().setSearchPaths({folder.path()});
    }
    void write(const std::string& name, const std::string& json)
    {
        std::vector<uint8_t> bytes = compileSource(json);
        folder.write(name, std::string(bytes.begin(), bytes.end()));
    }

    testsupport::TemporaryFolder folder;
};

TEST_F(SubFileTest, ASubFileRootTakesTheNodesPlaceWithItsOverrides)
{
    library->registerNodeLoader("Header", RecordingLayerLoader::loader("Header"));
    library->registerNodeLoader("Screen", RecordingLayerLoader::loader("Screen"));
    write("Header.ccbi",
          document(node("Header", R"(
            {"name": "contentSize", "type": "Size", "value": [100, 40, 3]},
            {"name": "anchorPoint", "type": "Point", "value": [0, 1]},
            {"name": "tag", "type": "Integer", "value": 5})",
                        node("CCNode", "", "", member("owner", "lblTitle")) + ","
                            + node("CCNode", "", "", member("root", "headerPart")))));
    write("Screen.ccbi",
          document(node("Screen", "",
                        node("CCBFile", R"(
            {"name": "position", "type": "Position", "value": [0, 0, 1]},
            {"name": "tag", "type": "Integer", "value": 9},
            {"name": "ccbFile", "type": "CCBFile", "value": "Header.ccb"})",
                             "", member("root", "header")))));

    RecordingOwner owner;
    owner.retain();
    LayoutNodeBuilder builder(library);
    auto* screen = dynamic_cast<RecordingLayer*>(builder.readNodeGraphFromFile("Screen.ccbi", &owner));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getChildrenCount(), 1u);
    auto* header = dynamic_cast<RecordingLayer*>(screen->getChildren()[0]);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->className, "Header");
    EXPECT_EQ(header->getTag(), 9);
    EXPECT_EQ(header->getPosition(), Vec2(0, 960));
    EXPECT_EQ(header->getContentSize(), Size(640, 40));
    EXPECT_EQ(header->getAnchorPoint(), Vec2(0, 1));
    // In the sub-file, "root" is the sub-file's root; the owner is the same for both files.
    EXPECT_EQ(screen->members["header"], header);
    EXPECT_EQ(header->members.count("headerPart"), 1u);
    EXPECT_EQ(owner.members.count("lblTitle"), 1u);
    EXPECT_EQ(header->loadedNodes.size(), 1u);
}

namespace {

// Position, size, tag and visibility of every node, depth first, with its children's count.
void describeTree(const Node* node, std::string& text)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s@(%g,%g) %gx%g tag %d %s %zu\n", typeid(*node).name(), node->getPosition().x,
                  node->getPosition().y, node->getContentSize().width, node->getContentSize().height, node->getTag(),
                  node->isVisible() ? "shown" : "hidden", node->getChildrenCount());
    text += line;
    for (const Node* child : node->getChildren()) describeTree(child, text);
}

std::string treeOf(const Node* node)
{
    std::string text;
    if (node) describeTree(node, text);
    return text;
}

}  // namespace

TEST_F(SubFileTest, ASettledLayoutIsParsedOnceAndAReplacedOneIsReadAnew)
{
    LayoutDocumentCache& cache = LayoutDocumentCache::getInstance();
    const auto settle = [this](const std::string& name) {
        std::filesystem::last_write_time(folder.file(name),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    const auto panel = [](int tag, const std::string& visible) {
        return document(node("CCLayer", R"({"name": "contentSize", "type": "Size", "value": [50, 100, 2]})",
                             node("CCBFile", R"({"name": "ccbFile", "type": "CCBFile", "value": "Part.ccb"})") + ","
                                 + node("CCNode",
                                        R"({"name": "tag", "type": "Integer", "value": )" + std::to_string(tag) + R"(},
                                     {"name": "visible", "type": "Check", "value": )"
                                            + visible + "}")));
    };
    write("Part.ccbi",
          document(
              node("CCNode", R"({"name": "position", "type": "Position", "value": [10, 20, 0]})", node("CCNode", ""))));
    write("Panel.ccbi", panel(7, "false"));
    LayoutNodeBuilder builder(library);

    // Just written: not kept, since a second write could leave the stamp as it is.
    const std::shared_ptr<const LayoutDocument> fresh = cache.document("Panel.ccbi");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(cache.document("Panel.ccbi"), fresh);

    settle("Panel.ccbi");
    settle("Part.ccbi");
    const std::shared_ptr<const LayoutDocument> kept = cache.document("Panel.ccbi");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(cache.document("Panel.ccbi"), kept);
    const std::string first = treeOf(builder.readNodeGraphFromFile("Panel.ccbi"));
    ASSERT_NE(first, "");
    EXPECT_NE(first.find("tag 7 hidden"), std::string::npos) << first;
    // A second build from the same document: the same tree, and the document untouched.
    EXPECT_EQ(treeOf(builder.readNodeGraphFromFile("Panel.ccbi")), first);
    EXPECT_EQ(cache.document("Panel.ccbi"), kept);
    const LayoutDocument copy = *kept;
    EXPECT_EQ(treeOf(builder.readNodeGraphFromFile("Panel.ccbi")), first);
    EXPECT_TRUE(*kept == copy);

    // Replaced as live reload compiles a layout: written beside it and renamed over it, with an old
    // time, so the file's identity tells it apart.
    std::vector<uint8_t> bytes = compileSource(panel(8, "true"));
    folder.write("Panel.ccbi.tmp", std::string(bytes.begin(), bytes.end()));
    settle("Panel.ccbi.tmp");
    std::filesystem::rename(folder.file("Panel.ccbi.tmp"), folder.file("Panel.ccbi"));
    const std::string second = treeOf(builder.readNodeGraphFromFile("Panel.ccbi"));
    EXPECT_NE(second.find("tag 8 shown"), std::string::npos) << second;
    EXPECT_NE(cache.document("Panel.ccbi"), kept);
    // The document in use stays whole for whoever still holds it.
    EXPECT_TRUE(*kept == copy);

    // Rewritten in place with other values: read anew; clear() drops what is kept.
    write("Part.ccbi", document(node("CCNode", R"({"name": "position", "type": "Position", "value": [30, 40, 0]})")));
    EXPECT_NE(treeOf(builder.readNodeGraphFromFile("Panel.ccbi")).find("(30,40)"), std::string::npos);
    const std::shared_ptr<const LayoutDocument> before = cache.document("Panel.ccbi");
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_NE(cache.document("Panel.ccbi"), before);
}

TEST_F(SubFileTest, SubFilesThatLoopOrAreMissingFailTheRead)
{
    write("Loop.ccbi",
          document(
              node("CCNode", "", node("CCBFile", R"({"name": "ccbFile", "type": "CCBFile", "value": "Loop.ccb"})"))));
    write("Missing.ccbi",
          document(node("CCNode", "",
                        node("CCBFile", R"({"name": "ccbFile", "type": "CCBFile", "value": "Nowhere.ccb"})"))));
    LayoutNodeBuilder builder(library);
    {
        LogCapture log;
        EXPECT_EQ(builder.readNodeGraphFromFile("Loop.ccbi"), nullptr);
        EXPECT_EQ(log.count("includes itself"), 1u);
    }
    {
        LogCapture log;
        EXPECT_EQ(builder.readNodeGraphFromFile("Missing.ccbi"), nullptr);
        EXPECT_TRUE(log.contains("Nowhere.ccbi"));
    }
    {
        LogCapture log;
        EXPECT_EQ(builder.readNodeGraphFromFile("Absent.ccbi"), nullptr);
        EXPECT_EQ(log.count("Absent.ccbi"), 1u);
    }
    EXPECT_EQ(builder.getAnimationManager(), nullptr);
}

TEST_F(NodeBuilderTest, TheAnimationManagerPlaysTheAutoPlayTimelineAndChains)
{
    const std::string head = R"("sequences": [
        {"id": 0, "name": "Intro", "duration": 2, "chainedSequenceId": 1},
        {"id": 1, "name": "Loop", "duration": 1, "chainedSequenceId": 1}],
        "autoPlaySequenceId": 0, )";
    const std::string animations = R"(, "animations": [
        {"sequenceId": 0, "tracks": [{"name": "position", "type": "Position", "keyframes": [
            {"time": 0, "value": [0, 0]}, {"time": 2, "value": [100, 50]}]}]},
        {"sequenceId": 1, "tracks": [{"name": "opacity", "type": "Byte", "keyframes": [
            {"time": 0.2, "value": 100}, {"time": 0.7, "value": 0}]}]}])";
    const std::string json =
        document(node("CCNode", R"({"name": "contentSize", "type": "Size", "value": [100, 100, 1]})",
                      node("CCNode", R"({"name": "position", "type": "Position", "value": [10, 20, 4]})", "",
                           animations)),
                 head);

    LayoutNodeBuilder builder(library);
    Node* root = builder.readNodeGraphFromData(compileSource(json), "anim.ccbi", nullptr, Size(640, 960));
    ASSERT_NE(root, nullptr);
    LayoutAnimationManager* manager = builder.getAnimationManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getSequences().size(), 2u);
    EXPECT_EQ(manager->getAutoPlaySequenceId(), 0);
    EXPECT_EQ(manager->getRunningSequenceName(), "Intro");
    EXPECT_EQ(manager->getRootNode(), root);
    EXPECT_EQ(manager->getAnimatedNodeCount(), 1u);

    Scene* scene = Scene::create();
    scene->addChild(root);
    Director& director = Director::getInstance();
    director.runWithScene(scene);
    Node* child = root->getChildren()[0];
    // Keyframes of a percent-positioned node are percent of the parent too.
    for (int frame = 0; frame < 10; ++frame) director.mainLoopStep(0.1f);
    EXPECT_NEAR(child->getPositionX(), 320, 0.5f);
    EXPECT_NEAR(child->getPositionY(), 240, 0.5f);
    for (int frame = 0; frame < 11; ++frame) director.mainLoopStep(0.1f);
    EXPECT_EQ(manager->getRunningSequenceName(), "Loop");
    // The first keyframe's value holds from the timeline's start.
    EXPECT_EQ(child->getOpacity(), 100);
    for (int frame = 0; frame < 4; ++frame) director.mainLoopStep(0.1f);
    EXPECT_GT(child->getOpacity(), 0);
    EXPECT_LT(child->getOpacity(), 100);
    // The loop chains to itself: still running several lengths later.
    for (int frame = 0; frame < 35; ++frame) director.mainLoopStep(0.1f);
    EXPECT_EQ(manager->getRunningSequenceName(), "Loop");
    EXPECT_FALSE(manager->runAnimationsForSequenceNamed("Outro"));
    EXPECT_TRUE(manager->runAnimationsForSequenceNamed("Intro"));
    EXPECT_EQ(manager->getRunningSequenceId(), 0);
}

TEST_F(NodeBuilderTest, PicturesComeThroughTheTextureCacheAndTimelinesSwitchThem)
{
    for (auto [key, width, height] : {std::tuple{"a.png", 30, 20}, std::tuple{"b.png", 40, 10}}) {
        Image image;
        ASSERT_TRUE(image.initWithRawData(std::vector<uint8_t>(size_t(width) * height * 4, 255), width, height, key));
        ASSERT_NE(TextureCache::getInstance().addImage(image, key), nullptr);
    }
    const std::string head = R"("sequences": [{"id": 0, "name": "T", "duration": 1}], "autoPlaySequenceId": 0, )";
    const std::string json = document(
        node("CCNode", "",
             node("CCSprite", R"({"name": "displayFrame", "type": "SpriteFrame", "value": ["", "a.png"]})", "",
                  R"(, "animations": [{"sequenceId": 0, "tracks": [{"name": "displayFrame", "type": "SpriteFrame",
                "keyframes": [{"time": 0, "value": ["", "a.png"]}, {"time": 0.5, "value": ["", "b.png"]}]}]}])")
                 + ","
                 + node("CCScale9Sprite", R"({"name": "spriteFrame", "type": "SpriteFrame", "value": ["", "b.png"]},
            {"name": "preferedSize", "type": "Size", "value": [100, 60, 0]},
            {"name": "insetLeft", "type": "Float", "value": 5})")
                 + ","
                 + node("CCSprite",
                        R"({"name": "displayFrame", "type": "SpriteFrame", "value": ["sheet.plist", "a.png"]})")),
        head);
    LogCapture log;
    Node* root = build(json);
    ASSERT_NE(root, nullptr);
    auto* sprite = dynamic_cast<Sprite*>(root->getChildren()[0]);
    auto* nineSlice = dynamic_cast<Scale9Sprite*>(root->getChildren()[1]);
    auto* fromSheet = dynamic_cast<Sprite*>(root->getChildren()[2]);
    ASSERT_TRUE(sprite && nineSlice && fromSheet);
    EXPECT_EQ(sprite->getContentSize(), Size(30, 20));
    EXPECT_EQ(sprite->getTexture(), TextureCache::getInstance().getTextureForKey("a.png"));
    EXPECT_EQ(nineSlice->getOriginalSize(), Size(40, 10));
    EXPECT_EQ(nineSlice->getPreferredSize(), Size(100, 60));
    EXPECT_EQ(nineSlice->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(nineSlice->getInsetLeft(), 5);
    // Sprite sheets are not supported: no picture, one line naming the sheet.
    EXPECT_EQ(fromSheet->getTexture(), nullptr);
    EXPECT_EQ(log.count("sheet.plist"), 1u);

    Scene* scene = Scene::create();
    scene->addChild(root);
    Director::getInstance().runWithScene(scene);
    for (int frame = 0; frame < 7; ++frame) Director::getInstance().mainLoopStep(0.1f);
    EXPECT_EQ(sprite->getTexture(), TextureCache::getInstance().getTextureForKey("b.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(40, 10));
    TextureCache::getInstance().removeAll();
}

TEST(LayoutEasing, EasingsStartAtZeroEndAtOneAndShapeTheMiddle)
{
    for (uint32_t e = 1; e < kLayoutEasingCount; ++e) {
        SCOPED_TRACE(e);
        auto easing = static_cast<LayoutEasing>(e);
        EXPECT_FLOAT_EQ(LayoutAnimationManager::ease(easing, 0, 0), 0);
        EXPECT_FLOAT_EQ(LayoutAnimationManager::ease(easing, 0, 1), 1);
    }
    EXPECT_FLOAT_EQ(LayoutAnimationManager::ease(LayoutEasing::Linear, 0, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(LayoutAnimationManager::ease(LayoutEasing::CubicIn, 3, 0.5f), 0.125f);
    EXPECT_GT(LayoutAnimationManager::ease(LayoutEasing::CubicOut, 2, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(LayoutAnimationManager::ease(LayoutEasing::BounceOut, 0, 1 / 2.75f), 1);
    EXPECT_LT(LayoutAnimationManager::ease(LayoutEasing::BackIn, 0, 0.2f), 0);
}

}  // namespace
