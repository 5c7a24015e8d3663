// Reading a layout file of 200 nodes (a screen-sized tree of sprites, labels and buttons in
// groups) from memory: into a document, and all the way to its node tree with members and
// callbacks handed to an owner, as a screen is built. Goal: under 1 ms per read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Size.h"
#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/LayoutWriter.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

void addNodeProperties(LayoutNodeRecord& node, int index)
{
    using T = LayoutPropertyType;
    node.properties.push_back(
        {"position", T::Position, LayoutPosition{float(index * 7 % 640), float(index * 13 % 960), 0}});
    node.properties.push_back({"anchorPoint", T::Point, Vec2{0.5f, 0.5f}});
    node.properties.push_back({"scale", T::ScaleLock, LayoutScale{1, 1, 0}});
    node.properties.push_back({"ignoreAnchorPointForPosition", T::Check, false});
    if (index % 5 == 0) node.properties.push_back({"rotation", T::Degrees, float(index) * 0.37f});
}

LayoutNodeRecord makeLeaf(int index)
{
    using T = LayoutPropertyType;
    LayoutNodeRecord node;
    addNodeProperties(node, index);
    switch (index % 3) {
    case 0:
        node.className = "CCSprite";
        node.properties.push_back(
            {"displayFrame", T::SpriteFrame, LayoutSpriteFrame{"", "picture" + std::to_string(index % 20) + ".png"}});
        node.properties.push_back({"opacity", T::Byte, uint8_t{200}});
        break;
    case 1:
        node.className = "CCLabelTTF";
        node.memberTarget = LayoutTarget::Owner;
        node.memberName = "lbl" + std::to_string(index);
        node.properties.push_back({"fontName", T::FontTTF, std::string("kiloji.ttf")});
        node.properties.push_back({"fontSize", T::FloatScale, LayoutFloatScale{36, 0}});
        node.properties.push_back({"dimensions", T::Size, LayoutSize{540, 0, 0}});
        node.properties.push_back({"horizontalAlignment", T::IntegerLabeled, int32_t{1}});
        node.properties.push_back({"string", T::Text, std::string("物語の一行目、") + std::to_string(index)});
        break;
    default:
        node.className = "CCControlButton";
        node.properties.push_back(
            {"ccControl", T::BlockCCControl, LayoutControlBlock{"btnNextClick", LayoutTarget::Owner, 32}});
        node.properties.push_back({"preferedSize", T::Size, LayoutSize{200, 48, 0}});
        node.properties.push_back({"backgroundSpriteFrame|1", T::SpriteFrame, LayoutSpriteFrame{"", "btn-0.png"}});
        node.properties.push_back({"backgroundSpriteFrame|2", T::SpriteFrame, LayoutSpriteFrame{"", "btn-1.png"}});
        node.properties.push_back({"titleColor|1", T::Color3, Color3B{255, 255, 255}});
        break;
    }
    return node;
}

// 1 root + 19 groups of (1 node + 9 leaves) + 9 leaves at the root = 200 nodes.
std::vector<uint8_t> makeFile()
{
    LayoutDocument document;
    document.sequences = {{0, "Default Timeline", 10, -1, {}, {}}};
    document.autoPlaySequenceId = 0;
    document.root.className = "GameSceneLayer";
    document.root.properties.push_back({"contentSize", LayoutPropertyType::Size, LayoutSize{100, 100, 1}});
    int index = 0;
    for (int group = 0; group < 19; ++group) {
        LayoutNodeRecord node;
        node.className = "CCNode";
        addNodeProperties(node, index++);
        for (int leaf = 0; leaf < 9; ++leaf) node.children.push_back(makeLeaf(index++));
        document.root.children.push_back(std::move(node));
    }
    for (int leaf = 0; leaf < 9; ++leaf) document.root.children.push_back(makeLeaf(index++));
    std::vector<uint8_t> bytes;
    LayoutWriter::write(document, bytes);
    return bytes;
}

size_t countNodes(const LayoutNodeRecord& node)
{
    size_t count = 1;
    for (const auto& child : node.children) count += countNodes(child);
    return count;
}

void BM_ReadLayout200Nodes(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = makeFile();
    auto check = LayoutReader::read(bytes, "bench.ccbi");
    if (!check || countNodes(check->root) != 200) {
        state.SkipWithError("the generated layout does not read as 200 nodes");
        return;
    }
    for (auto _ : state) {
        auto document = LayoutReader::read(bytes, "bench.ccbi");
        benchmark::DoNotOptimize(document.get());
    }
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["nodes"] = 200;
}
BENCHMARK(BM_ReadLayout200Nodes)->Unit(benchmark::kMicrosecond);

// Takes every member and callback the file sends, as a screen does.
struct Owner : Ref, LayoutMemberBinder, LayoutCallbackResolver {
    bool onAssignLayoutMember(Ref*, const std::string&, Node*) override
    {
        ++members;
        return true;
    }
    LayoutControlHandler onResolveLayoutControlCallback(Ref*, const std::string&) override
    {
        ++callbacks;
        return [](Ref*, uint32_t) {};
    }
    LayoutMenuHandler onResolveLayoutMenuCallback(Ref*, const std::string&) override
    {
        ++callbacks;
        return [](Ref*) {};
    }
    int members = 0;
    int callbacks = 0;
};

void addPicture(const std::string& key)
{
    Image image;
    image.initWithRawData(std::vector<uint8_t>(32 * 32 * 4, 0xff), 32, 32, key);
    TextureCache::getInstance().addImage(image, key);
}

void BM_BuildLayout200Nodes(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = makeFile();
    // The pictures come from the texture cache, as they do once a screen has been shown.
    for (int i = 0; i < 20; ++i) addPicture("picture" + std::to_string(i) + ".png");
    addPicture("btn-0.png");
    addPicture("btn-1.png");
    NodeLoaderLibrary* library = NodeLoaderLibrary::createWithDefaultLoaders();
    library->retain();
    library->registerNodeLoader("GameSceneLayer", LayerLoader::loader());
    Owner owner;
    const Size screen(640, 960);
    {
        LayoutNodeBuilder builder(library, &owner, &owner);
        Node* check = builder.readNodeGraphFromData(bytes, "bench.ccbi", &owner, screen);
        const int expectedMembers = owner.members;
        AutoreleasePool::getInstance().drain();
        if (!check || expectedMembers == 0 || owner.callbacks == 0) {
            state.SkipWithError("the generated layout does not build");
            library->release();
            return;
        }
        for (auto _ : state) {
            Node* root = builder.readNodeGraphFromData(bytes, "bench.ccbi", &owner, screen);
            benchmark::DoNotOptimize(root);
            state.PauseTiming();
            AutoreleasePool::getInstance().drain();
            state.ResumeTiming();
        }
        state.counters["members"] = expectedMembers;
    }
    AutoreleasePool::getInstance().drain();
    library->release();
    state.counters["nodes"] = 200;
}
BENCHMARK(BM_BuildLayout200Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
