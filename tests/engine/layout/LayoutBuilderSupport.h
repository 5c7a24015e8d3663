// Test owners and loaders for node building: a layer class that records every member, callback
// lookup and loaded notification it receives, a loader that makes it under any class name, and
// compiling a readable layout source to file bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayoutSource.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/layout/LayerLoader.h"
#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/layout/LayoutLoadedListener.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/layout/LayoutWriter.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"

namespace layout_test {

inline std::vector<uint8_t> compileSource(const std::string& json)
{
    engine::LayoutDocument document;
    std::string error;
    EXPECT_TRUE(tools::LayoutSource::read(json, document, error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(engine::LayoutWriter::write(document, bytes, &error)) << error;
    return bytes;
}

// Takes the members, callbacks and notifications addressed to itself; records them all.
class RecordingLayer : public engine::Layer,
                       public engine::LayoutMemberBinder,
                       public engine::LayoutCallbackResolver,
                       public engine::LayoutLoadedListener {
public:
    static RecordingLayer* create(const std::string& className)
    {
        auto* layer = new RecordingLayer(className);
        layer->autorelease();
        return layer;
    }

    bool onAssignLayoutMember(engine::Ref* target, const std::string& name, engine::Node* node) override
    {
        if (target != this) return false;
        members[name] = node;
        return true;
    }
    engine::LayoutControlHandler onResolveLayoutControlCallback(engine::Ref* target, const std::string& name) override
    {
        if (target != this) return {};
        controlCallbacks.push_back(name);
        return [this, name](engine::Ref* sender, uint32_t event) { fired.push_back({name, sender, event}); };
    }
    engine::LayoutMenuHandler onResolveLayoutMenuCallback(engine::Ref* target, const std::string& name) override
    {
        if (target != this) return {};
        menuCallbacks.push_back(name);
        return [this, name](engine::Ref* sender) { fired.push_back({name, sender, 0}); };
    }
    void onLayoutNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override
    {
        loadedNodes.push_back(node);
        loadedBy = loader;
        membersWhenLoaded = members.size();
    }

    struct Fired {
        std::string name;
        engine::Ref* sender;
        uint32_t event;
    };

    std::string className;
    std::map<std::string, engine::Node*> members;
    std::vector<std::string> controlCallbacks;
    std::vector<std::string> menuCallbacks;
    std::vector<Fired> fired;
    std::vector<engine::Node*> loadedNodes;
    engine::NodeLoader* loadedBy = nullptr;
    size_t membersWhenLoaded = 0;

protected:
    explicit RecordingLayer(std::string name) : className(std::move(name)) {}
};

// A plain owner outside the tree (a screen that builds a panel).
class RecordingOwner : public engine::Ref, public engine::LayoutMemberBinder, public engine::LayoutCallbackResolver {
public:
    RecordingOwner() = default;

    bool onAssignLayoutMember(engine::Ref* target, const std::string& name, engine::Node* node) override
    {
        if (target != this) return false;
        members[name] = node;
        return true;
    }
    engine::LayoutControlHandler onResolveLayoutControlCallback(engine::Ref* target, const std::string& name) override
    {
        if (target != this) return {};
        controlCallbacks.push_back(name);
        return [this, name](engine::Ref*, uint32_t event) { fired.push_back(name + ":" + std::to_string(event)); };
    }
    engine::LayoutMenuHandler onResolveLayoutMenuCallback(engine::Ref* target, const std::string& name) override
    {
        if (target != this) return {};
        menuCallbacks.push_back(name);
        return [this, name](engine::Ref*) { fired.push_back(name); };
    }

    std::map<std::string, engine::Node*> members;
    std::vector<std::string> controlCallbacks;
    std::vector<std::string> menuCallbacks;
    std::vector<std::string> fired;
};

class RecordingLayerLoader : public engine::LayerLoader {
public:
    static RecordingLayerLoader* loader(const std::string& className)
    {
        auto* result = new RecordingLayerLoader(className);
        result->autorelease();
        return result;
    }
    std::vector<engine::Node*> created;
    std::vector<std::string> unknownProperties;

protected:
    explicit RecordingLayerLoader(std::string className) : className_(std::move(className)) {}
    engine::Node* createNode(engine::Node*, engine::LayoutNodeBuilder&) override
    {
        engine::Node* node = RecordingLayer::create(className_);
        created.push_back(node);
        return node;
    }
    void onUnknownProperty(engine::Node* node, const engine::LayoutProperty& property,
                           engine::LayoutNodeBuilder& builder) override
    {
        unknownProperties.push_back(property.name);
        LayerLoader::onUnknownProperty(node, property, builder);
    }

private:
    std::string className_;
};

// A fresh director and pool around each test; the shared loader library is left as found.
class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::getInstance().reset();
        searchPaths_ = engine::FileUtils::getInstance().getSearchPaths();
    }
    void TearDown() override
    {
        engine::FileUtils::getInstance().setSearchPaths(searchPaths_);
        engine::Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
    }

private:
    std::vector<std::string> searchPaths_;
};

}  // namespace layout_test
