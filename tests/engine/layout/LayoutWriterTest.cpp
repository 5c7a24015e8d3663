// Writer and reader together on documents that use every part of the format, in every version,
// and the documents the writer refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/LayoutWriter.h"

using namespace engine;

namespace {

LayoutNodeRecord nodeWithEveryType()
{
    LayoutNodeRecord node;
    node.className = "CCParticleSystemQuad";
    using T = LayoutPropertyType;
    node.properties = {
        {"position", T::Position, LayoutPosition{-3.25f, 1e6f, 4}},
        {"contentSize", T::Size, LayoutSize{100, 50.5f, 3}},
        {"anchorPoint", T::Point, Vec2{0.5f, 1}},
        {"lock", T::PointLock, Vec2{-1, 0}},
        {"scale", T::ScaleLock, LayoutScale{0.76f, 2, 1}},
        {"rotation", T::Degrees, -12.0f},
        {"tag", T::Integer, int32_t{-123456}},
        {"emissionRate", T::Float, std::numeric_limits<float>::quiet_NaN()},
        {"life", T::FloatVar, LayoutFloatVar{3, 0.25f}},
        {"visible", T::Check, false},
        {"displayFrame", T::SpriteFrame, LayoutSpriteFrame{"sheet.plist", "frame 1.png"}},
        {"texture", T::Texture, std::string("fire.png")},
        {"opacity", T::Byte, uint8_t{127}},
        {"color", T::Color3, Color3B{1, 2, 3}},
        {"startColor", T::Color4FVar, LayoutColor4FVar{{0.1f, 0.2f, 0.3f, 255}, {0, 0, 0, 0.5f}}},
        {"flip", T::Flip, LayoutFlip{true, false}},
        {"blendFunc", T::Blendmode, LayoutBlendFunc{770, 1}},
        {"fntFile", T::FntFile, std::string("font.fnt")},
        {"string", T::Text, std::string("二行の\nテキスト")},
        {"fontName", T::FontTTF, std::string("kiloji.ttf")},
        {"emitterMode", T::IntegerLabeled, int32_t{2}},
        {"block", T::Block, LayoutBlock{"pressedA:", LayoutTarget::DocumentRoot}},
        {"animation", T::Animation, LayoutAnimationRef{"anims.plist", "walk"}},
        {"ccbFile", T::CCBFile, std::string("Sub.ccb")},
        {"title|1", T::String, std::string("")},
        {"ccControl", T::BlockCCControl, LayoutControlBlock{"handle:event:", LayoutTarget::Owner, 511}},
        {"fontSize", T::FloatScale, LayoutFloatScale{36, 1}},
        {"skew", T::FloatXY, Vec2{0.125f, -7}},
    };
    node.properties[0].platform = LayoutPlatform::Touch;
    node.properties[1].platform = LayoutPlatform::Desktop;
    return node;
}

LayoutDocument fullDocument()
{
    LayoutDocument document;
    document.sequences = {
        {0, "Intro", 2, 1, {{0.5f, "onHalf", LayoutTarget::Owner}}, {{1, "ef.mp3", 1.5f, -0.5f, 0.25f}}},
        {7, "Loop", 10, 7, {}, {}},
    };
    document.autoPlaySequenceId = 7;
    document.root.className = "GameSceneLayer";
    document.root.customProperties = {
        {"speed", LayoutPropertyType::Float, 2.5f},
        {"count", LayoutPropertyType::Integer, int32_t{3}},
        {"on", LayoutPropertyType::Check, true},
        {"label", LayoutPropertyType::String, std::string("x")},
    };
    LayoutNodeRecord every = nodeWithEveryType();
    every.memberTarget = LayoutTarget::Owner;
    every.memberName = "spGeji";
    LayoutNodeSequence tracks;
    tracks.sequenceId = 7;
    using T = LayoutPropertyType;
    const std::pair<T, LayoutValue> animated[] = {
        {T::Position, Vec2{1, 2}},
        {T::ScaleLock, Vec2{0.5f, 0.5f}},
        {T::Degrees, 90.0f},
        {T::Check, true},
        {T::SpriteFrame, LayoutSpriteFrame{"", "a.png"}},
        {T::Byte, uint8_t{9}},
        {T::Color3, Color3B{9, 8, 7}},
        {T::FloatXY, Vec2{3, 4}},
    };
    for (const auto& [type, value] : animated) {
        LayoutAnimatedProperty track;
        track.name = layoutPropertyTypeName(type);
        track.type = type;
        for (uint32_t easing = 0; easing < kLayoutEasingCount; ++easing) {
            LayoutKeyframe keyframe;
            keyframe.time = float(easing) / 4;
            keyframe.easing = static_cast<LayoutEasing>(easing);
            keyframe.easingOption = layoutEasingHasOption(keyframe.easing) ? 2.0f : 0.0f;
            keyframe.value = value;
            track.keyframes.push_back(keyframe);
        }
        tracks.properties.push_back(track);
    }
    every.animations = {tracks};
    LayoutNodeRecord leaf;
    leaf.className = "CCSprite";
    leaf.memberTarget = LayoutTarget::DocumentRoot;
    leaf.memberName = "spWaku";
    every.children = {leaf, leaf};
    document.root.children = {every};
    return document;
}

std::unique_ptr<LayoutDocument> roundTrip(const LayoutDocument& document, std::string* error = nullptr)
{
    std::vector<uint8_t> bytes;
    if (!LayoutWriter::write(document, bytes, error)) return nullptr;
    return LayoutReader::read(bytes, "written.ccbi");
}

TEST(LayoutWriter, EveryTypeKeyframeAndChannelSurvivesARoundTrip)
{
    LayoutDocument document = fullDocument();
    std::string error;
    auto reread = roundTrip(document, &error);
    ASSERT_NE(reread, nullptr) << error;
    EXPECT_EQ(*reread, document);
    EXPECT_EQ(reread->root.children[0].properties.size(), kLayoutPropertyTypeCount);
    EXPECT_TRUE(std::isnan(*reread->root.children[0].value<float>("emissionRate")));

    // Rewriting the read document, cache and all, gives identical bytes.
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    ASSERT_TRUE(LayoutWriter::write(document, first));
    ASSERT_TRUE(LayoutWriter::write(*reread, second));
    EXPECT_EQ(first, second);
}

TEST(LayoutWriter, OlderVersionsRoundTripWhatTheyCanHold)
{
    for (uint32_t version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        LayoutDocument document;
        document.version = version;
        document.root.className = "CCLayer";
        document.root.properties = nodeWithEveryType().properties;
        for (auto& property : document.root.properties) {
            if (auto* position = std::get_if<LayoutPosition>(&property.value); position && version < 2)
                position->type = 0;
            if (auto* size = std::get_if<LayoutSize>(&property.value); size && version < 2) size->type = 0;
            if (auto* scale = std::get_if<LayoutScale>(&property.value); scale && version < 2) scale->type = 0;
        }
        if (version >= 3) {
            document.sequences = {{0, "Default Timeline", 10, -1, {}, {}}};
            document.autoPlaySequenceId = 0;
            document.root.customProperties = {{"speed", LayoutPropertyType::Float, 2.5f}};
        }
        if (version >= 4) {
            document.jsControlled = true;
            document.root.jsController = "MainMenuScene";
        }
        document.root.children.resize(2);
        document.root.children[0].className = "CCSprite";
        document.root.children[1].className = "CCMenu";
        std::string error;
        auto reread = roundTrip(document, &error);
        ASSERT_NE(reread, nullptr) << error;
        EXPECT_EQ(reread->version, version);
        EXPECT_EQ(*reread, document);
    }
}

TEST(LayoutWriter, RefusesWhatTheVersionOrFormatCannotHold)
{
    struct Case {
        const char* name;
        void (*damage)(LayoutDocument&);
        const char* reason;
    };
    const Case cases[] = {
        {"version 6", [](LayoutDocument& d) { d.version = 6; }, "version 6"},
        {"sequences in version 2",
         [](LayoutDocument& d) {
             d.version = 2;
             d.root.children.clear();
             d.root.customProperties.clear();
         },
         "sequences need version 3"},
        {"sound keyframes in version 4", [](LayoutDocument& d) { d.version = 4; }, "need version 5"},
        {"script control in version 3",
         [](LayoutDocument& d) {
             d.version = 3;
             d.jsControlled = true;
             d.sequences[0].callbacks.clear();
             d.sequences[0].sounds.clear();
         },
         "version 4"},
        {"jsController without script control", [](LayoutDocument& d) { d.root.jsController = "X"; }, "jsController"},
        {"member name without target", [](LayoutDocument& d) { d.root.memberName = "lbl"; }, "without a member target"},
        {"value of the wrong shape", [](LayoutDocument& d) { d.root.children[0].properties[0].value = 1.0f; },
         "does not match"},
        {"keyframe of the wrong shape",
         [](LayoutDocument& d) { d.root.children[0].animations[0].properties[0].keyframes[0].value = 1.0f; },
         "does not match"},
        {"keyframes on a Float track",
         [](LayoutDocument& d) { d.root.children[0].animations[0].properties[0].type = LayoutPropertyType::Float; },
         "cannot have keyframes"},
        {"string over 65535 bytes",
         [](LayoutDocument& d) { d.root.children[0].properties[11].value = std::string(70000, 'a'); },
         "longer than 65535"},
        {"integer below the code's range",
         [](LayoutDocument& d) { d.root.children[0].properties[6].value = std::numeric_limits<int32_t>::min(); },
         "too small"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutDocument document = fullDocument();
        c.damage(document);
        std::vector<uint8_t> out = {42};
        std::string error;
        EXPECT_FALSE(LayoutWriter::write(document, out, &error));
        EXPECT_EQ(out, std::vector<uint8_t>{42});
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(LayoutWriter, EarlyVersionThreeFilesWithOnePropertyCountAreRead)
{
    // Version 3 as first published: a single property count and no custom properties.
    LayoutDocument document;
    document.version = 3;
    document.sequences = {{0, "Default Timeline", 10, -1, {}, {}}};
    document.autoPlaySequenceId = 0;
    document.root.className = "CCLayer";
    document.root.properties = {{"tag", LayoutPropertyType::Integer, int32_t{5}},
                                {"visible", LayoutPropertyType::Check, true}};
    document.root.children.resize(1);
    document.root.children[0].className = "CCSprite";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(LayoutWriter::write(document, bytes));
    auto parsed = LayoutReader::read(bytes, "v3.ccbi");
    ASSERT_NE(parsed, nullptr);

    // Remove each node's custom count (UINT 0, byte 01). The root's sits right before its first
    // property; the leaf child ends "... regular 01, custom 01, children 01".
    const long rootFirstProperty = long(parsed->root.properties[0].offset);
    ASSERT_EQ(bytes[rootFirstProperty - 2], 0x06);  // regular count 2
    ASSERT_EQ(bytes[rootFirstProperty - 1], 0x01);  // custom count 0
    ASSERT_EQ(bytes.back(), 0x01);
    std::vector<uint8_t> early(bytes.begin(), bytes.begin() + rootFirstProperty - 1);
    early.insert(early.end(), bytes.begin() + rootFirstProperty, bytes.end() - 1);

    LogCapture log;
    auto reread = LayoutReader::read(early, "early-v3.ccbi");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(*reread, document);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
