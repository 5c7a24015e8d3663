// The layoutc binary as authors and the build run it, and the build rules for layout sources.
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "engine/layout/LayoutReader.h"

using namespace engine;
using tools_test::layoutc;

namespace {

class EveryLayoutFile : public ::testing::TestWithParam<layout_test::SetFile> {
protected:
    void SetUp() override { REQUIRE_LAYOUT_SET(*GetParam().set); }
};

TEST_P(EveryLayoutFile, DumpCompileDumpGivesTheSameText)
{
    const std::string folder = tools_test::scratchFolder();
    const std::string& name = GetParam().file;
    const std::string fixture = GetParam().path();
    auto first = layoutc({"--dump", fixture}, folder);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(first.err.empty()) << first.err;
    tools_test::writeText(folder + "/source.json", first.out);

    auto compiled = layoutc({folder + "/source.json", "-o", folder + "/compiled.ccbi"}, folder);
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    auto second = layoutc({"--dump", folder + "/compiled.ccbi"}, folder);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, first.out);

    // Dumping to a file writes the same text.
    ASSERT_EQ(layoutc({"--dump", fixture, "-o", folder + "/dumped.json"}, folder).status, 0);
    EXPECT_EQ(tools_test::readText(folder + "/dumped.json"), first.out);

    // And the compiled file holds the editor's document.
    auto original = LayoutReader::read(tools_test::readBytes(fixture), name);
    auto recompiled = LayoutReader::read(tools_test::readBytes(folder + "/compiled.ccbi"), name);
    ASSERT_NE(original, nullptr);
    ASSERT_NE(recompiled, nullptr);
    EXPECT_EQ(*recompiled, *original);
}

TEST(Layoutc, BadInputGetsOneMessageAndStatusOne)
{
    const std::string folder = tools_test::scratchFolder();
    tools_test::writeText(folder + "/broken.json", "{\n  \"root\": {\"class\": \"CCNode\",}\n}\n");
    tools_test::writeText(folder + "/wrong.json", "{\"root\": {\"class\": \"CCNode\", \"colour\": 1}}");
    std::vector<uint8_t> fixture = tools_test::readBytes(layout_test::ownLayouts().path("Header.ccbi"));
    ASSERT_GT(fixture.size(), 100u) << layout_test::ownLayouts().absentReason;
    tools_test::writeText(folder + "/cut.ccbi", std::string(fixture.begin(), fixture.begin() + 100));
    tools_test::writeText(folder + "/plain.ccbi", "hello, world");
    tools_test::writeText(folder + "/good.json", "{\"root\": {\"class\": \"CCNode\"}}");

    struct Case {
        std::vector<std::string> args;
        std::string message;  // what stderr must hold
    };
    const Case cases[] = {
        {{folder + "/missing.json", "-o", folder + "/out.ccbi"}, folder + "/missing.json: cannot be read"},
        {{folder + "/broken.json", "-o", folder + "/out.ccbi"}, folder + "/broken.json:2:30: expected a key"},
        {{folder + "/wrong.json", "-o", folder + "/out.ccbi"}, folder + "/wrong.json:1:40: unknown key \"colour\""},
        {{"--dump", folder + "/cut.ccbi"}, folder + "/cut.ccbi: not a readable layout file: "},
        {{"--dump", folder + "/plain.ccbi"}, "magic"},
        {{"--dump", folder + "/none.ccbi"}, folder + "/none.ccbi: cannot be read"},
        {{folder + "/good.json", "-o", folder + "/no/such/folder/out.ccbi"}, "out.ccbi: cannot be written"},
        {{folder + "/good.json"}, "usage:"},
        {{"--frobnicate", folder + "/good.json"}, "unexpected argument \"--frobnicate\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto run = layoutc(c.args, folder);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // Failed compiles leave nothing behind.
    EXPECT_FALSE(tools_test::exists(folder + "/out.ccbi"));
    EXPECT_FALSE(tools_test::exists(folder + "/out.ccbi.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayoutFile, ::testing::ValuesIn(layout_test::everyFile()),
                         layout_test::setFileName);

TEST(Layoutc, AFailedCompileKeepsThePreviousOutput)
{
    const std::string folder = tools_test::scratchFolder();
    tools_test::writeText(folder + "/a.json", "{\"root\": {\"class\": \"CCNode\"}}");
    ASSERT_EQ(layoutc({folder + "/a.json", "-o", folder + "/a.ccbi"}, folder).status, 0);
    const std::string before = tools_test::readText(folder + "/a.ccbi");
    ASSERT_FALSE(before.empty());
    tools_test::writeText(folder + "/a.json", "{\"root\": {}}");
    EXPECT_EQ(layoutc({folder + "/a.json", "-o", folder + "/a.ccbi"}, folder).status, 1);
    EXPECT_EQ(tools_test::readText(folder + "/a.ccbi"), before);
}

TEST(LayoutBuildRules, SourcesAreCompiledAtBuildTime)
{
    // tests/tools/layouts/sample.json, compiled by the same rules that compile the assets.
    const std::string compiled = std::string(SAMPLE_LAYOUT_DIR) + "/sample.ccbi";
    auto document = LayoutReader::read(tools_test::readBytes(compiled), compiled);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->version, 5u);
    EXPECT_EQ(document->root.className, "CCLayer");
    ASSERT_EQ(document->root.children.size(), 1u);
    const LayoutNodeRecord& label = document->root.children[0];
    EXPECT_EQ(label.memberTarget, LayoutTarget::Owner);
    EXPECT_EQ(label.memberName, "lblSample");
    ASSERT_NE(label.value<std::string>("string"), nullptr);
    EXPECT_EQ(*label.value<std::string>("string"), "見本\n二行目");
}

}  // namespace
