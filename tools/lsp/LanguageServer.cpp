#include "lsp/LanguageServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "lsp/MessageChannel.h"
#include "lsp/ScriptVocabulary.h"
#include "storycheck/Finding.h"

extern char** environ;

namespace storylsp {
namespace {

using json = nlohmann::json;

// JSON-RPC's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

constexpr const char* kPlayCommand = "storycheck.playFromHere";

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a file: URI; empty for any other scheme.
std::string pathFromUri(const std::string& uri)
{
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return "";
    std::string path;
    for (size_t i = scheme.size(); i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && hexValue(uri[i + 1]) >= 0 && hexValue(uri[i + 2]) >= 0) {
            path += char(hexValue(uri[i + 1]) * 16 + hexValue(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

std::string uriFromPath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// Positions count UTF-16 code units; the script's lines are UTF-8.
size_t byteOffset(const std::string& text, int units)
{
    size_t i = 0;
    for (int counted = 0; i < text.size() && counted < units;) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        counted += length == 4 ? 2 : 1;
        i += length;
    }
    return std::min(i, text.size());
}

int utf16Length(const std::string& text)
{
    int units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

json range(int line, int startUnit, int endUnit)
{
    return {{"start", {{"line", line}, {"character", startUnit}}}, {"end", {{"line", line}, {"character", endUnit}}}};
}

// The index of the space-separated token holding byte `at`, with its first byte.
int tokenAt(const std::string& text, size_t at, size_t& start)
{
    int index = 0;
    start = 0;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        if (text[i] == ' ') {
            ++index;
            start = i + 1;
        }
    return index;
}

// A line or character number from the editor, which may send any number there: one past every
// script's bounds reads as kFarPosition and one below 0 as -1, so the arithmetic on it cannot
// overflow and it names no line of a file. What is not a number is refused as any other parameter.
constexpr int kFarPosition = 1 << 30;

int positionNumber(const json& object, const char* key)
{
    const double value = object.value(key, json(0)).get<double>();
    if (!(value >= 0)) return -1;
    return value >= kFarPosition ? kFarPosition : int(value);
}

}  // namespace

LanguageServer::LanguageServer(storycheck::CheckOptions options, bool folderFromDocuments,
                               std::vector<std::string> playCommand)
    : workspace_(std::move(options), folderFromDocuments),
      playCommand_(std::move(playCommand))
{
}

int LanguageServer::run(int input, std::ostream& output)
{
    // "Play from here" starts windows it does not wait for.
    signal(SIGCHLD, SIG_IGN);
    MessageChannel channel(input, output);
    channel_ = &channel;
    while (!exited_) {
        int wait = -1;
        if (checkDue_)
            wait = int(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(*checkDue_ - Clock::now()).count()));
        std::string body;
        const MessageChannel::Read read = channel.next(wait, body);
        if (read == MessageChannel::Read::Closed) break;
        if (read == MessageChannel::Read::Timeout) {
            checkIfChanged();
            continue;
        }
        if (read == MessageChannel::Read::Malformed) {
            replyError(nullptr, kParseError, "a message without a valid Content-Length header was skipped");
            continue;
        }
        json message = json::parse(body, nullptr, false);
        if (message.is_discarded()) {
            replyError(nullptr, kParseError, "the message is not JSON");
            continue;
        }
        if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
            // Replies to requests of ours (none are sent) and anything else without a method.
            if (message.is_object() && message.contains("id") && !message.contains("result")
                && !message.contains("error"))
                replyError(message["id"], kInvalidRequest, "a request needs a method");
            continue;
        }
        // Parameters of the wrong JSON types make nlohmann's accessors throw; the request is
        // answered as invalid and the server goes on.
        try {
            handle(message);
        } catch (const json::exception& problem) {
            if (message.contains("id")) replyError(message["id"], kInvalidParams, problem.what());
        }
    }
    channel_ = nullptr;
    return shuttingDown_ ? 0 : 1;
}

void LanguageServer::reply(const json& id, json result)
{
    // Script text that is not UTF-8 is sent with replacement characters rather than not at all.
    channel_->send(
        json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}.dump(-1, ' ', false,
                                                                                 json::error_handler_t::replace));
}

void LanguageServer::replyError(const json& id, int code, const std::string& message)
{
    channel_->send(json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}
                       .dump(-1, ' ', false, json::error_handler_t::replace));
}

void LanguageServer::notify(const std::string& method, json params)
{
    channel_->send(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}
                       .dump(-1, ' ', false, json::error_handler_t::replace));
}

void LanguageServer::handle(const json& message)
{
    const std::string method = message["method"];
    const bool isRequest = message.contains("id");
    const json id = isRequest ? message["id"] : json();
    const json params =
        message.contains("params") && message["params"].is_object() ? message["params"] : json::object();

    if (method == "exit") {
        exited_ = true;
        return;
    }
    if (method == "initialize") {
        initialized_ = true;
        if (params.contains("rootUri") && params["rootUri"].is_string())
            workspace_.offerFolder(pathFromUri(params["rootUri"].get<std::string>()));
        reply(id,
              {{"capabilities",
                {{"textDocumentSync", {{"openClose", true}, {"change", 1}}},
                 {"hoverProvider", true},
                 {"definitionProvider", true},
                 {"referencesProvider", true},
                 {"documentSymbolProvider", true},
                 {"codeActionProvider", true},
                 {"completionProvider", {{"triggerCharacters", {" "}}}},
                 {"executeCommandProvider", {{"commands", {kPlayCommand}}}}}},
               {"serverInfo", {{"name", "storycheck"}}}});
        return;
    }
    if (!initialized_) {
        if (isRequest) replyError(id, kServerNotInitialized, "initialize comes first");
        return;
    }
    if (shuttingDown_) {
        if (isRequest) replyError(id, kInvalidRequest, "the server is shutting down");
        return;
    }
    if (method == "shutdown") {
        shuttingDown_ = true;
        reply(id, nullptr);
        return;
    }

    if (method == "textDocument/didOpen" || method == "textDocument/didChange" || method == "textDocument/didClose") {
        const json& document = params.value("textDocument", json::object());
        const std::string uri = document.value("uri", "");
        const std::string path = pathFromUri(uri);
        const int fileNo = workspace_.fileNumber(path);
        if (fileNo < 0) return;  // outside the story: nothing to check
        uris_[fileNo] = uri;
        if (method == "textDocument/didOpen") {
            workspace_.open(path, document.value("text", ""));
        } else if (method == "textDocument/didChange") {
            const json& changes = params.value("contentChanges", json::array());
            // Full synchronisation: the last change holds the whole text.
            if (!changes.empty() && changes.back().contains("text") && !changes.back().contains("range"))
                workspace_.change(path, changes.back()["text"].get<std::string>());
        } else {
            workspace_.close(path);
        }
        checkDue_ = Clock::now() + std::chrono::milliseconds(kDebounceMs);
        return;
    }
    if (!isRequest) return;  // other notifications need nothing

    if (method == "workspace/executeCommand") {
        if (params.value("command", "") != kPlayCommand) {
            replyError(id, kInvalidParams, "unknown command");
            return;
        }
        checkIfChanged();
        reply(id, playFromHere(params.value("arguments", json::array())));
        return;
    }

    static const std::set<std::string> documentRequests = {"textDocument/hover",          "textDocument/definition",
                                                           "textDocument/references",     "textDocument/completion",
                                                           "textDocument/documentSymbol", "textDocument/codeAction"};
    if (!documentRequests.count(method)) {
        replyError(id, kMethodNotFound, "storycheck does not serve " + method);
        return;
    }
    // Answers come from the text as the editor has it now.
    checkIfChanged();
    const int fileNo = documentFile(params);
    if (fileNo < 0) {
        reply(id,
              method == "textDocument/references" || method == "textDocument/documentSymbol"
                      || method == "textDocument/codeAction"
                  ? json::array()
                  : json());
        return;
    }
    const json position = params.value("position", json::object());
    const int line = positionNumber(position, "line"), character = positionNumber(position, "character");
    if (method == "textDocument/hover") reply(id, hover(fileNo, line));
    else if (method == "textDocument/definition") reply(id, definition(fileNo, line, character));
    else if (method == "textDocument/references") reply(id, references(fileNo, line, character));
    else if (method == "textDocument/completion") reply(id, completion(fileNo, line, character));
    else if (method == "textDocument/documentSymbol") reply(id, symbols(fileNo));
    else reply(id, codeActions(params, fileNo));
}

void LanguageServer::checkIfChanged()
{
    if (!checkDue_ && checkedOnce_) return;
    checkDue_.reset();
    checkedOnce_ = true;
    std::string error;
    if (!workspace_.check(error)) {
        std::cerr << "storycheck --lsp: " << error << std::endl;
        return;
    }
    publishDiagnostics();
}

void LanguageServer::publishDiagnostics()
{
    std::map<int, json> byFile;
    for (const storycheck::Finding& f : workspace_.result().findings) {
        const std::string text = lineText(f.fileNo, f.line - 1);
        json diagnostic = {{"range", range(f.line - 1, 0, std::max(1, utf16Length(text)))},
                           {"severity", f.severity == storycheck::Severity::Error ? 1 : 2},
                           {"code", f.rule},
                           {"source", "storycheck"},
                           {"message", f.message}};
        byFile[f.fileNo].push_back(std::move(diagnostic));
    }
    std::set<int> files = withDiagnostics_;
    for (const auto& [fileNo, list] : byFile) files.insert(fileNo);
    for (const auto& [fileNo, uri] : uris_) files.insert(fileNo);
    withDiagnostics_.clear();
    for (int fileNo : files) {
        const auto found = byFile.find(fileNo);
        if (found != byFile.end()) withDiagnostics_.insert(fileNo);
        notify("textDocument/publishDiagnostics",
               {{"uri", uriOf(fileNo)}, {"diagnostics", found != byFile.end() ? found->second : json::array()}});
    }
}

std::string LanguageServer::uriOf(int fileNo)
{
    const auto found = uris_.find(fileNo);
    return found != uris_.end() ? found->second : uriFromPath(workspace_.pathOf(fileNo));
}

int LanguageServer::documentFile(const json& params)
{
    const std::string uri = params.value("textDocument", json::object()).value("uri", "");
    const int fileNo = workspace_.fileNumber(pathFromUri(uri));
    if (fileNo >= 0) uris_.emplace(fileNo, uri);
    return fileNo;
}

std::string LanguageServer::lineText(int fileNo, int line) { return workspace_.rawLine(fileNo, line); }

json LanguageServer::location(int fileNo, int line)
{
    return {{"uri", uriOf(fileNo)}, {"range", range(line, 0, utf16Length(lineText(fileNo, line)))}};
}

json LanguageServer::hover(int fileNo, int line)
{
    const storycheck::LineReach* reach = workspace_.reach();
    if (!reach) return nullptr;
    std::string text;
    const storycheck::LineVisit* visit = reach->at(fileNo, line);
    if (!visit) {
        text = "no path reaches this line";
    } else {
        const kSceneMgr state = reach->stateAfter(*visit);
        text = ScriptVocabulary::screenName(state.mode) + " (mode " + std::to_string(state.mode) + ")";
        if (state.mode == 2)
            text += "; gauge " + std::to_string(state.gejiCount) + " / " + std::to_string(state.gejiMax) + ", target "
                + std::to_string(state.gejiTarget);
        text += "\nshortest path: " + std::to_string(visit->minTaps) + " taps, " + std::to_string(visit->minReads)
            + " reads; longest: " + std::to_string(visit->maxTaps) + " taps, " + std::to_string(visit->maxReads)
            + " reads";
    }
    return {{"contents", {{"kind", "plaintext"}, {"value", text}}}};
}

std::optional<std::string> LanguageServer::labelAt(int fileNo, int line, int character, int& choiceLine)
{
    const kScenarioData* data = workspace_.lines(fileNo);
    choiceLine = -1;
    if (!data || line < 0 || size_t(line) >= data->lines.size()) return std::nullopt;
    const std::vector<std::string>& tokens = data->lines[size_t(line)];
    if (data->isCommand[size_t(line)] && tokens[0] == "choices") {
        size_t start = 0;
        const int index = tokenAt(lineText(fileNo, line), byteOffset(lineText(fileNo, line), character), start);
        if ((index == 2 || index == 4) && size_t(index) < tokens.size()) {
            choiceLine = line;
            return tokens[size_t(index)];
        }
        return std::nullopt;
    }
    if (tokens.size() == 1) return tokens[0];
    return std::nullopt;
}

json LanguageServer::definition(int fileNo, int line, int character)
{
    int choiceLine = -1;
    const std::optional<std::string> label = labelAt(fileNo, line, character, choiceLine);
    const kScenarioData* data = workspace_.lines(fileNo);
    if (!label || choiceLine < 0 || !data) return nullptr;
    // As the game searches: forward from the line after the choice.
    for (size_t i = size_t(choiceLine) + 1; i < data->lines.size(); ++i)
        if (data->lines[i].size() == 1 && data->lines[i][0] == *label) return location(fileNo, int(i));
    return nullptr;
}

json LanguageServer::references(int fileNo, int line, int character)
{
    int choiceLine = -1;
    const std::optional<std::string> label = labelAt(fileNo, line, character, choiceLine);
    const kScenarioData* data = workspace_.lines(fileNo);
    json out = json::array();
    if (!label || !data) return out;
    // The label line the clicked place stands for, then every choice whose search finds it.
    int target = choiceLine < 0 ? line : -1;
    if (choiceLine >= 0)
        for (size_t i = size_t(choiceLine) + 1; i < data->lines.size() && target < 0; ++i)
            if (data->lines[i].size() == 1 && data->lines[i][0] == *label) target = int(i);
    if (target < 0) return out;
    for (size_t i = 0; i < size_t(target); ++i) {
        const std::vector<std::string>& tokens = data->lines[i];
        if (!data->isCommand[i] || tokens[0] != "choices") continue;
        for (size_t t : {size_t{2}, size_t{4}}) {
            if (t >= tokens.size() || tokens[t] != *label) continue;
            bool nearer = false;  // another line of that label after the choice is found first
            for (size_t j = i + 1; j < size_t(target) && !nearer; ++j)
                nearer = data->lines[j].size() == 1 && data->lines[j][0] == *label;
            if (!nearer) {
                out.push_back(location(fileNo, int(i)));
                break;
            }
        }
    }
    if (out.empty()) return out;  // a one-token line no choice names is not a label
    out.push_back(location(fileNo, target));
    return out;
}

json LanguageServer::completion(int fileNo, int line, int character)
{
    const std::string text = lineText(fileNo, line);
    const std::string before = text.substr(0, byteOffset(text, character));
    json items = json::array();
    const size_t space = before.find(' ');
    if (space == std::string::npos) {
        for (const ScriptVocabulary::Command& command : ScriptVocabulary::commands())
            items.push_back({{"label", command.keyword}, {"kind", 14}, {"detail", command.syntax}});
        return items;
    }
    const std::string keyword = before.substr(0, space);
    if (before.find(' ', space + 1) != std::string::npos) return items;
    if (keyword == "modechange") {
        for (int mode : ScriptVocabulary::modes())
            items.push_back({{"label", std::to_string(mode)},
                             {"kind", 20},
                             {"detail", ScriptVocabulary::screenName(mode)},
                             {"sortText", std::string(1, char('a' + mode))}});
    } else if (keyword == "viewchange" || keyword == "playeffect") {
        std::vector<std::string> folders{workspace_.storyFolder()};
        folders.insert(folders.end(), workspace_.assetFolders().begin(), workspace_.assetFolders().end());
        const std::vector<std::string> names =
            keyword == "viewchange" ? ScriptVocabulary::pictureNumbers(folders) : ScriptVocabulary::soundNames(folders);
        for (const std::string& name : names)
            items.push_back({{"label", name}, {"kind", keyword == "viewchange" ? 17 : 17}});
    }
    return items;
}

json LanguageServer::symbols(int fileNo)
{
    json out = json::array();
    const kScenarioData* data = workspace_.lines(fileNo);
    if (!data) return out;
    std::set<std::string> labels;
    for (size_t i = 0; i < data->lines.size(); ++i) {
        const std::vector<std::string>& tokens = data->lines[i];
        if (data->isCommand[i] && tokens[0] == "choices")
            for (size_t t : {size_t{2}, size_t{4}})
                if (t < tokens.size() && !tokens[t].empty()) labels.insert(tokens[t]);
    }
    for (size_t i = 0; i < data->lines.size(); ++i) {
        const std::vector<std::string>& tokens = data->lines[i];
        const json where = range(int(i), 0, utf16Length(lineText(fileNo, int(i))));
        if (tokens.size() == 1 && labels.count(tokens[0])) {
            out.push_back(
                {{"name", tokens[0]}, {"detail", "label"}, {"kind", 20}, {"range", where}, {"selectionRange", where}});
        } else if (data->isCommand[i] && tokens[0] == "modechange" && tokens.size() > 1) {
            const int mode = std::atoi(tokens[1].c_str());
            out.push_back({{"name", "modechange " + tokens[1]},
                           {"detail", ScriptVocabulary::screenName(mode)},
                           {"kind", 3},
                           {"range", where},
                           {"selectionRange", where}});
        }
    }
    return out;
}

json LanguageServer::codeActions(const json& params, int fileNo)
{
    const int line = positionNumber(params.value("range", json::object()).value("start", json::object()), "line");
    if (line < 0) return json::array();
    json command = {{"title", "Play from here"}, {"command", kPlayCommand}, {"arguments", {uriOf(fileNo), line + 1}}};
    return json::array({{{"title", "Play from here"}, {"kind", "source"}, {"command", command}}});
}

json LanguageServer::playFromHere(const json& arguments)
{
    if (arguments.size() != 2 || !arguments[0].is_string() || !arguments[1].is_number_integer()) return nullptr;
    const int fileNo = workspace_.fileNumber(pathFromUri(arguments[0].get<std::string>()));
    const int line = positionNumber(json::object({{"line", arguments[1]}}), "line");
    if (line < 1) return nullptr;
    const storycheck::LineReach* reach = workspace_.reach();
    if (fileNo < 0 || !reach) return nullptr;
    const std::string place = storycheck::scenarioFileName(fileNo) + ":" + std::to_string(line);
    if (!reach->at(fileNo, line - 1)) {
        const int nearest = reach->nearestReached(fileNo, line - 1);
        notify("window/showMessage",
               {{"type", 2},
                {"message",
                 place + ": no path reaches this line"
                     + (nearest < 0 ? std::string()
                                    : "; the nearest line a path reaches is " + storycheck::scenarioFileName(fileNo)
                                + ":" + std::to_string(nearest + 1))}});
        return nullptr;
    }
    std::vector<std::string> words = playCommand_;
    words.insert(words.end(), {"--at", place, "--assets", workspace_.storyFolder()});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The window runs on its own, detached from the editor's pipes.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, 2, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed) {
        notify("window/showMessage", {{"type", 1}, {"message", "the window cannot be started: " + words[0]}});
        return nullptr;
    }
    return {{"started", place}};
}

}  // namespace storylsp
