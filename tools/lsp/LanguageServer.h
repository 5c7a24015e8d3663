// storycheck --lsp: the story checker as a language server for editors. It keeps the story as
// the editor has it (StoryWorkspace) and answers over the Language Server Protocol (JSON-RPC
// framed by MessageChannel): diagnostics from the editor's unsaved text, checked again a short
// while after the last change; a choice's label to the line it jumps to and back; what a reader
// has at a line; completion of commands, screen modes, pictures and sounds; the labels and screen
// changes of a file; and a "Play from here" action that opens the game's window at a line.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/StoryWorkspace.h"

namespace storylsp {

class MessageChannel;

class LanguageServer {
public:
    // playCommand: the program and its first arguments that open the window ("--at FILE:LINE"
    // and the story's "--assets DIR" follow).
    LanguageServer(storycheck::CheckOptions options, bool folderFromDocuments, std::vector<std::string> playCommand);

    // Serves until "exit" or the end of the input; the exit status the protocol asks for (0 after
    // "shutdown", 1 otherwise).
    int run(int input, std::ostream& output);

    // How long after the last change the story is checked again.
    static constexpr int kDebounceMs = 100;

private:
    using json = nlohmann::json;
    using Clock = std::chrono::steady_clock;

    void handle(const json& message);
    void reply(const json& id, json result);
    void replyError(const json& id, int code, const std::string& message);
    void notify(const std::string& method, json params);

    // The story checked again now when a change waits for it.
    void checkIfChanged();
    void publishDiagnostics();

    // The document of a request: its story file number, or -1 when it is outside the story.
    int documentFile(const json& params);
    std::string lineText(int fileNo, int line);
    json hover(int fileNo, int line);
    json definition(int fileNo, int line, int character);
    json references(int fileNo, int line, int character);
    json completion(int fileNo, int line, int character);
    json symbols(int fileNo);
    json codeActions(const json& params, int fileNo);
    json playFromHere(const json& arguments);
    // The label a choice line names under the cursor, or the label a label line is.
    std::optional<std::string> labelAt(int fileNo, int line, int character, int& choiceLine);
    json location(int fileNo, int line);
    std::string uriOf(int fileNo);

    StoryWorkspace workspace_;
    std::vector<std::string> playCommand_;
    MessageChannel* channel_ = nullptr;
    bool initialized_ = false;
    bool shuttingDown_ = false;
    bool exited_ = false;
    std::optional<Clock::time_point> checkDue_;
    bool checkedOnce_ = false;
    std::map<int, std::string> uris_;  // file number -> the URI the editor uses for it
    std::set<int> withDiagnostics_;    // files last published with findings
};

}  // namespace storylsp
