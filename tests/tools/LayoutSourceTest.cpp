// The readable layout source: fixtures through source and back, the text's stability, and the
// faults a source author can make.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "LayoutSource.h"
#include "ToolsTestSupport.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/LayoutWriter.h"

using namespace engine;
using tools::LayoutSource;

namespace {

class EveryLayoutSource : public ::testing::TestWithParam<layout_test::SetFile> {
protected:
    void SetUp() override { REQUIRE_LAYOUT_SET(*GetParam().set); }
};

TEST_P(EveryLayoutSource, FileSurvivesSourceAndBack)
{
    const std::string& name = GetParam().file;
    auto original = LayoutReader::read(tools_test::readBytes(GetParam().path()), name);
    ASSERT_NE(original, nullptr);
    std::string text;
    std::string error;
    ASSERT_TRUE(LayoutSource::write(*original, text, error)) << error;

    LayoutDocument compiled;
    ASSERT_TRUE(LayoutSource::read(text, compiled, error)) << error;
    EXPECT_EQ(compiled, *original);

    // Through bytes as well: the compiled file reads back as the same document and text.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(LayoutWriter::write(compiled, bytes, &error)) << error;
    auto reread = LayoutReader::read(bytes, name);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(*reread, *original);
    std::string again;
    ASSERT_TRUE(LayoutSource::write(*reread, again, error));
    EXPECT_EQ(again, text);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayoutSource, ::testing::ValuesIn(layout_test::everyFile()),
                         layout_test::setFileName);

TEST(LayoutSource, OddFloatsKeepAStableText)
{
    LayoutDocument document;
    document.root.className = "CCNode";
    const float values[] = {0.1f,
                            -0.0f,
                            1e-7f,
                            3e9f,
                            16777217.0f,
                            0.76f,
                            1.0f / 3,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min()};
    for (float value : values) document.root.properties.push_back({"f", LayoutPropertyType::Float, value});
    std::string text;
    std::string error;
    ASSERT_TRUE(LayoutSource::write(document, text, error));
    EXPECT_NE(text.find("\"value\": 0.1}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"value\": 3000000000}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"value\": \"NaN\"}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"value\": \"-Infinity\"}"), std::string::npos) << text;

    LayoutDocument parsed;
    ASSERT_TRUE(LayoutSource::read(text, parsed, error)) << error;
    EXPECT_EQ(parsed, document);  // -0 and 0 compare equal; NaN equals NaN here
    for (size_t i = 0; i < parsed.root.properties.size(); ++i) {
        float read = *parsed.root.properties[i].get<float>();
        if (std::isnan(values[i])) {
            EXPECT_TRUE(std::isnan(read));
        } else if (values[i] == 0) {
            EXPECT_EQ(read, 0.0f);
        } else {
            EXPECT_EQ(std::memcmp(&read, &values[i], sizeof read), 0) << values[i];  // exact bits
        }
    }
    std::string again;
    ASSERT_TRUE(LayoutSource::write(parsed, again, error));
    EXPECT_EQ(again, text);
}

TEST(LayoutSource, DefaultsFillWhatASourceLeavesOut)
{
    LayoutDocument document;
    std::string error;
    ASSERT_TRUE(LayoutSource::read(R"({"root": {"class": "CCNode", "animations": [{"sequenceId": 0,
        "tracks": [{"name": "rotation", "type": "Degrees", "keyframes": [{"time": 1, "value": 90}]}]}]}})",
                                   document, error))
        << error;
    EXPECT_EQ(document.version, 5u);
    EXPECT_FALSE(document.jsControlled);
    EXPECT_TRUE(document.sequences.empty());
    EXPECT_EQ(document.autoPlaySequenceId, -1);
    EXPECT_EQ(document.root.memberTarget, LayoutTarget::None);
    EXPECT_EQ(document.root.animations[0].properties[0].keyframes[0].easing, LayoutEasing::Linear);
}

TEST(LayoutSource, SourceFaultsNameTheirLineAndColumn)
{
    struct Case {
        const char* name;
        const char* source;
        const char* position;
        const char* message;
    };
    const Case cases[] = {
        {"not JSON", "{\"root\": ", "1:10:", "ends where a value"},
        {"not an object", "[]", "1:1:", "the layout must be an object"},
        {"no root", "{\"version\": 5}", "1:1:", "needs \"root\""},
        {"misspelt key", "{\"root\": {\"class\": \"CCNode\", \"chidren\": []}}",
         "1:41:", "unknown key \"chidren\" in a node"},
        {"version 6", "{\"version\": 6, \"root\": {\"class\": \"CCNode\"}}", "1:13:", "outside 1 to 5"},
        {"no class", "{\"root\": {\"properties\": []}}", "1:10:", "a node needs \"class\""},
        {"unknown type",
         "{\"root\": {\"class\": \"CCNode\", \"properties\": [\n  {\"name\": \"a\", \"type\": \"Vector\", \"value\": "
         "1}]}}",
         "2:25:", "unknown property type"},
        {"wrong shape",
         "{\"root\": {\"class\": \"CCNode\", \"properties\": [\n  {\"name\": \"position\", \"type\": \"Position\", "
         "\"value\": [1, 2]}]}}",
         "2:53:", "expected [x, y, positionType]"},
        {"byte out of range",
         "{\"root\": {\"class\": \"CCNode\", \"properties\": [\n  {\"name\": \"opacity\", \"type\": \"Byte\", "
         "\"value\": 256}]}}",
         "2:48:", "outside 0 to 255"},
        {"fraction for an integer",
         "{\"root\": {\"class\": \"CCNode\", \"properties\": [\n  {\"name\": \"tag\", \"type\": \"Integer\", "
         "\"value\": 1.5}]}}",
         "2:47:", "expected a whole number"},
        {"float out of range",
         "{\"root\": {\"class\": \"CCNode\", \"properties\": [\n  {\"name\": \"f\", \"type\": \"Float\", \"value\": "
         "1e40}]}}",
         "2:43:", "out of float range"},
        {"unknown target",
         "{\"root\": {\"class\": \"CCMenuItemImage\", \"properties\": [\n  {\"name\": \"block\", \"type\": \"Block\", "
         "\"value\": [\"a:\", \"parent\"]}]}}",
         "2:54:", "expected a target"},
        {"member name alone", "{\"root\": {\"class\": \"CCNode\", \"memberName\": \"lbl\"}}",
         "1:44:", "needs \"memberTarget\""},
        {"controller without script control", "{\"root\": {\"class\": \"CCNode\", \"jsController\": \"X\"}}",
         "1:46:", "needs \"jsControlled\": true"},
        {"sequences in version 2",
         "{\"version\": 2, \"sequences\": [{\"id\": 0, \"name\": \"a\", \"duration\": 1}], \"root\": {\"class\": "
         "\"CCNode\"}}",
         "1:29:", "need version 3"},
        {"sounds in version 4",
         "{\"version\": 4, \"sequences\": [{\"id\": 0, \"name\": \"a\", \"duration\": 1, \"sounds\": [{\"time\": 0, "
         "\"file\": \"a.mp3\"}]}], \"root\": {\"class\": \"CCNode\"}}",
         "1:30:", "need version 5"},
        {"option on a linear keyframe",
         "{\"root\": {\"class\": \"CCNode\", \"animations\": [{\"sequenceId\": 0, \"tracks\": [{\"name\": \"r\", "
         "\"type\": \"Degrees\", \"keyframes\": [{\"time\": 0, \"easing\": \"linear\", \"option\": 2, \"value\": "
         "1}]}]}]}}",
         "1:163:", "only cubic and elastic"},
        {"track of an unanimatable type",
         "{\"root\": {\"class\": \"CCNode\", \"animations\": [{\"sequenceId\": 0, \"tracks\": [{\"name\": \"r\", "
         "\"type\": \"Float\", \"keyframes\": []}]}]}}",
         "1:96:", "a track's type is one of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutDocument document;
        std::string error;
        EXPECT_FALSE(LayoutSource::read(c.source, document, error));
        EXPECT_EQ(error.rfind(c.position, 0), 0u) << "got: " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(LayoutSource, AStringThatIsNotUtf8CannotBeDumped)
{
    LayoutDocument document;
    document.root.className = "CCLabelTTF";
    document.root.properties.push_back({"string", LayoutPropertyType::Text, std::string("ok \xFF\xFE")});
    std::string text;
    std::string error;
    EXPECT_FALSE(LayoutSource::write(document, text, error));
    EXPECT_NE(error.find("not valid UTF-8"), std::string::npos);
}

}  // namespace
