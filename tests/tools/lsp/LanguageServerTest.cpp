// storycheck --lsp as an editor talks to it, over its standard input and output: diagnostics
// that follow the editor's unsaved text, the jumps between a choice and its label, what a reader
// has at a line, completion, symbols, "Play from here", and the protocol's edge cases.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "support/TemporaryFolder.h"
#include "tools/lsp/LspClient.h"

using lsptest::json;
using lsptest::LspClient;

namespace {

const std::string kBroken =
    "modechange 1\nあ left\nchoices 質問 L1 はい L2 いいえ\nL1\nい left\npause\nmodechange 10\n";
const std::string kFixed =
    "modechange 1\nあ left\nchoices 質問 L1 はい L2 いいえ\nL1\nい left\npause\nmodechange 10\nL2\nう left\npause\n"
    "modechange 10\n";

struct Session {
    testsupport::TemporaryFolder story{"lsp-story"};
    std::string uri;
    LspClient client;

    explicit Session(const std::string& onDisk, const std::vector<std::string>& environment = {})
        : client({}, environment)
    {
        story.write("scenario0.txt", onDisk);
        uri = lsptest::fileUri(story.file("scenario0.txt"));
        const json reply = client.request("initialize", {{"processId", nullptr}, {"capabilities", json::object()}});
        EXPECT_TRUE(reply.contains("result")) << reply.dump();
        client.notify("initialized", json::object());
    }
    void open(const std::string& text)
    {
        client.notify("textDocument/didOpen",
                      {{"textDocument", {{"uri", uri}, {"languageId", "story"}, {"version", 1}, {"text", text}}}});
    }
    void change(const std::string& text, int version)
    {
        client.notify("textDocument/didChange",
                      {{"textDocument", {{"uri", uri}, {"version", version}}},
                       {"contentChanges", json::array({{{"text", text}}})}});
    }
    json at(const std::string& method, int line, int character)
    {
        return client.request(method,
                              {{"textDocument", {{"uri", uri}}},
                               {"position", {{"line", line}, {"character", character}}},
                               {"context", {{"includeDeclaration", true}}}})["result"];
    }
};

std::vector<std::string> codes(const json& diagnostics)
{
    std::vector<std::string> out;
    for (const json& d : diagnostics)
        out.push_back(std::to_string(d["range"]["start"]["line"].get<int>()) + " " + d["code"].get<std::string>());
    return out;
}

std::vector<std::string> labels(const json& items)
{
    std::vector<std::string> out;
    for (const json& item : items) out.push_back(item["label"].get<std::string>() + ":" + item.value("detail", ""));
    return out;
}

bool has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST(StoryLanguageServer, DiagnosticsFollowTheEditorsUnsavedText)
{
    Session session(kBroken);
    session.open(kBroken);
    const json first = session.client.diagnosticsFor(session.uri);
    EXPECT_EQ(codes(first), std::vector<std::string>{"2 missing-label"}) << first.dump();
    EXPECT_EQ(first[0]["severity"], 1);
    EXPECT_EQ(first[0]["message"], "choice label \"L2\" is not found after this line");

    // Fixed in the editor only: the file on disk still holds the mistake.
    session.change(kFixed, 2);
    EXPECT_EQ(session.client.diagnosticsFor(session.uri), json::array());

    // Two changes in quick succession are checked once, as the last of them stands.
    session.change(kBroken, 3);
    session.change("modechange 4\nあ\npause\npasue\nmodechange 10\n", 4);
    EXPECT_EQ(codes(session.client.diagnosticsFor(session.uri)), std::vector<std::string>{"3 misspelt-command"});
    EXPECT_TRUE(session.client.next(3 * 100).is_null()) << "a second check was published";
}

TEST(StoryLanguageServer, ChoicesLeadToTheirLabelsAndHoverTellsWhatAReaderHas)
{
    const std::string story =
        "modechange 1\nあ left\nchoices 質問 L1 はい L2 いいえ\nL1\nい left\npause\nmodechange 10\nL2\nう left\n"
        "pause\nmodechange 10\nだれも読まない\n";
    Session session(story);
    session.open(story);
    session.client.diagnosticsFor(session.uri);

    // "choices 質問 " is eleven UTF-16 units: L1 starts there, L2 at 17.
    const json toFirst = session.at("textDocument/definition", 2, 11);
    EXPECT_EQ(toFirst["uri"], session.uri);
    EXPECT_EQ(toFirst["range"]["start"]["line"], 3);
    EXPECT_EQ(session.at("textDocument/definition", 2, 18)["range"]["start"]["line"], 7);
    EXPECT_TRUE(session.at("textDocument/definition", 2, 8).is_null());  // the question

    const json references = session.at("textDocument/references", 7, 0);
    ASSERT_EQ(references.size(), 2u) << references.dump();
    EXPECT_EQ(references[0]["range"]["start"]["line"], 2);
    EXPECT_EQ(references[1]["range"]["start"]["line"], 7);
    EXPECT_EQ(session.at("textDocument/references", 4, 0), json::array());  // not a label

    const std::string reached = session.at("textDocument/hover", 8, 0)["contents"]["value"];
    EXPECT_EQ(reached, "devil-talk screen (mode 1)\nshortest path: 1 taps, 0 reads; longest: 1 taps, 0 reads");
    EXPECT_EQ(session.at("textDocument/hover", 11, 0)["contents"]["value"], "no path reaches this line");

    const json symbols =
        session.client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", session.uri}}}})["result"];
    std::vector<std::string> names;
    for (const json& symbol : symbols)
        names.push_back(symbol["name"].get<std::string>() + "@"
                        + std::to_string(symbol["range"]["start"]["line"].get<int>()));
    EXPECT_EQ(names,
              (std::vector<std::string>{"modechange 1@0", "L1@3", "modechange 10@6", "L2@7", "modechange 10@10"}));
}

TEST(StoryLanguageServer, CompletionOffersCommandsModesPicturesAndSounds)
{
    const std::string story = "modechange 4\nあ\npause\nmodechange \nviewchange \nplayeffect \nmodechange 10\n";
    Session session(story);
    session.open(story);
    const std::vector<std::string> keywords = labels(session.at("textDocument/completion", 1, 0));
    EXPECT_EQ(keywords.size(), 9u);
    EXPECT_TRUE(has(keywords, "getdata:getdata TARGET"));
    EXPECT_TRUE(has(keywords, "choices:choices QUESTION LABEL TITLE LABEL TITLE"));
    const std::vector<std::string> modes = labels(session.at("textDocument/completion", 3, 11));
    EXPECT_TRUE(has(modes, "1:devil-talk screen"));
    EXPECT_TRUE(has(modes, "10:ending"));
    EXPECT_FALSE(has(modes, "7:"));
    const std::vector<std::string> pictures = labels(session.at("textDocument/completion", 4, 11));
    EXPECT_TRUE(has(pictures, "0:") && has(pictures, "3:")) << ::testing::PrintToString(pictures);
    const std::vector<std::string> sounds = labels(session.at("textDocument/completion", 5, 11));
    EXPECT_TRUE(has(sounds, "ef_button.mp3:")) << ::testing::PrintToString(sounds);
}

TEST(StoryLanguageServer, PlayFromHereStartsTheWindowAtTheLine)
{
    testsupport::TemporaryFolder scratch("lsp-play");
    scratch.write("launcher", "#!/bin/sh\necho \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    chmod(scratch.file("launcher").c_str(), 0755);
    Session session(kFixed, {"STORYCHECK_PLAY_LAUNCHER=" + scratch.file("launcher")});
    session.open(kFixed);
    const json reply = session.client.request("textDocument/codeAction",
                                              {{"textDocument", {{"uri", session.uri}}},
                                               {"range",
                                                {{"start", {{"line", 4}, {"character", 0}}},
                                                 {"end", {{"line", 4}, {"character", 0}}}}},
                                               {"context", {{"diagnostics", json::array()}}}});
    const json actions = reply["result"];
    ASSERT_TRUE(actions.is_array()) << reply.dump();
    ASSERT_EQ(actions.size(), 1u) << actions.dump();
    EXPECT_EQ(actions[0]["title"], "Play from here");
    const json command = actions[0]["command"];
    const json started = session.client.request("workspace/executeCommand",
                                                {{"command", command["command"]}, {"arguments", command["arguments"]}});
    EXPECT_EQ(started["result"]["started"], "scenario0.txt:5") << started.dump();
    std::string arguments;
    for (int i = 0; i < 500 && arguments.empty(); ++i) {
        std::ifstream in(scratch.file("launcher.args"));
        arguments.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (arguments.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    char* folder = realpath(session.story.path().c_str(), nullptr);
    EXPECT_EQ(arguments, "play --at scenario0.txt:5 --assets " + std::string(folder) + "\n");
    std::free(folder);

    // A line no path reaches starts nothing and says which line is nearest.
    const json refused = session.client.request("workspace/executeCommand",
                                                {{"command", command["command"]}, {"arguments", {session.uri, 40}}});
    EXPECT_TRUE(refused["result"].is_null());
    const json message = session.client.notification("window/showMessage");
    ASSERT_FALSE(message.is_null());
    EXPECT_EQ(message["message"],
              "scenario0.txt:40: no path reaches this line; the nearest line a path reaches is scenario0.txt:11");

    // Numbers past any line, from an editor gone wrong: no line is named that the editor did not
    // mean, and nothing starts.
    for (const json line : {json(int64_t(1) << 31), json(-(int64_t(1) << 31)), json(int64_t(1) << 40), json(0)}) {
        SCOPED_TRACE(line.dump());
        const json far = session.client.request("workspace/executeCommand",
                                                {{"command", command["command"]}, {"arguments", {session.uri, line}}});
        EXPECT_TRUE(far.contains("result") && far["result"].is_null()) << far.dump();
    }
    for (const json& seen : session.client.notifications())
        EXPECT_EQ(seen.dump().find("-2147483648"), std::string::npos) << seen.dump();
    const json lastLine = session.client.request("textDocument/codeAction",
                                                 {{"textDocument", {{"uri", session.uri}}},
                                                  {"range",
                                                   {{"start", {{"line", 2147483647}, {"character", 0}}},
                                                    {"end", {{"line", 2147483647}, {"character", 0}}}}},
                                                  {"context", {{"diagnostics", json::array()}}}});
    ASSERT_EQ(lastLine["result"].size(), 1u) << lastLine.dump();
    EXPECT_GT(lastLine["result"][0]["command"]["arguments"][1].get<int64_t>(), 2147483647 / 2) << lastLine.dump();
    for (const json line : {json(int64_t(1) << 32), json(1e30), json(-1)}) {
        SCOPED_TRACE(line.dump());
        const json hover = session.client.request("textDocument/hover",
                                                  {{"textDocument", {{"uri", session.uri}}},
                                                   {"position", {{"line", line}, {"character", line}}}});
        EXPECT_EQ(hover["result"]["contents"]["value"], "no path reaches this line") << hover.dump();
    }
}

TEST(StoryLanguageServer, ProtocolEdgeCases)
{
    LspClient client;
    // Before initialize a request is refused.
    EXPECT_EQ(client.request("textDocument/hover")["error"]["code"], -32002);
    client.request("initialize", {{"capabilities", json::object()}});

    // A header without a length and a body that is not JSON: each a parse error, then on as before.
    client.sendRaw("Content-Type: text/plain\r\n\r\n");
    EXPECT_EQ(client.next()["error"]["code"], -32700);
    client.sendRaw("Content-Length: 9\r\n\r\n{\"id\": 1,");
    const json broken = client.next();
    EXPECT_EQ(broken["error"]["code"], -32700);
    EXPECT_TRUE(broken["id"].is_null());

    // Parameters of the wrong types are refused, and the server goes on.
    const json wrongTypes =
        client.request("textDocument/hover",
                       {{"textDocument", {{"uri", 7}}}, {"position", {{"line", "first"}, {"character", 0}}}});
    EXPECT_EQ(wrongTypes["error"]["code"], -32602) << wrongTypes.dump();

    // An unknown request gets an error; an unknown notification nothing.
    client.notify("$/setTrace", {{"value", "off"}});
    EXPECT_EQ(client.request("textDocument/semanticTokens/full")["error"]["code"], -32601);

    // A file outside the story: no diagnostics, and requests on it answer empty.
    testsupport::TemporaryFolder other("lsp-other");
    other.write("notes.txt", "pasue\n");
    const std::string notes = lsptest::fileUri(other.file("notes.txt"));
    client.notify("textDocument/didOpen",
                  {{"textDocument", {{"uri", notes}, {"languageId", "text"}, {"version", 1}, {"text", "pasue\n"}}}});
    const json hover =
        client.request("textDocument/hover",
                       {{"textDocument", {{"uri", notes}}}, {"position", {{"line", 0}, {"character", 0}}}});
    EXPECT_TRUE(hover.contains("result") && hover["result"].is_null()) << hover.dump();
    for (const json& seen : client.notifications()) EXPECT_NE(seen["params"].value("uri", ""), notes);

    EXPECT_TRUE(client.request("shutdown").contains("result"));
    EXPECT_EQ(client.request("textDocument/hover")["error"]["code"], -32600);
    client.notify("exit", json::object());
    EXPECT_EQ(client.exitStatus(), 0);
}

TEST(StoryLanguageServer, ExitWithoutShutdownOrTheInputEndingIsStatusOne)
{
    LspClient abrupt;
    abrupt.request("initialize", {{"capabilities", json::object()}});
    abrupt.notify("exit", json::object());
    EXPECT_EQ(abrupt.exitStatus(), 1);
    LspClient closed;
    closed.closeInput();
    EXPECT_EQ(closed.exitStatus(), 1);
}

// Debian's Neovim with its built-in client, headless: neovim-client.lua beside this file.
TEST(StoryLanguageServer, NeovimSeesTheDiagnosticComeAndGoAndJumpsToTheLabel)
{
    testsupport::TemporaryFolder story("lsp-neovim");
    story.write("scenario0.txt", kBroken);
    const std::string result = story.file("result");
    const std::string command = "cd '" + story.path() + "' && STORYCHECK='" STORYCHECK_PATH "' STORY_DIR='"
        + story.path() + "' RESULT='" + result
        + "' timeout 60 nvim --headless -u NONE -i NONE -n -c 'luafile " PROJECT_SOURCE_DIR
          "/tests/tools/lsp/neovim-client.lua' > '"
        + story.file("nvim.log") + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(result);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream logIn(story.file("nvim.log"));
    const std::string log((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "ok\n") << "nvim status " << status << "\n" << log;
}

// An editor opened on the story's folder: its files are the story's before any is opened.
TEST(StoryLanguageServer, TheWorkspaceFolderNamesTheStory)
{
    testsupport::TemporaryFolder story("lsp-root");
    story.write("scenario0.txt", kBroken);
    char* real = realpath(story.path().c_str(), nullptr);
    const std::string uri = lsptest::fileUri(std::string(real) + "/scenario0.txt");
    std::free(real);
    LspClient client;
    client.request("initialize", {{"rootUri", lsptest::fileUri(story.path())}, {"capabilities", json::object()}});
    const json symbols = client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}})["result"];
    EXPECT_EQ(symbols.size(), 3u) << symbols.dump();  // modechange 1, L1, modechange 10
    EXPECT_EQ(codes(client.diagnosticsFor(uri)), std::vector<std::string>{"2 missing-label"});
}
