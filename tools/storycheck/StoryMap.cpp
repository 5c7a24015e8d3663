#include "storycheck/StoryMap.h"

#include <fstream>
#include <map>
#include <vector>
#include <set>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

#include "story/SceneModeTable.h"

namespace storycheck {
namespace {

struct ModeStyle {
    std::string name;
    std::string colour;
};

// The screen's name and colour from the mode table.
ModeStyle modeStyle(int mode)
{
    const SceneModeTable::Entry* entry = SceneModeTable::find(mode);
    if (!entry) return {"mode", "#ffffff"};
    return {entry->screenName.empty() ? entry->className : entry->screenName,
            entry->mapColour.empty() ? "#ffffff" : entry->mapColour};
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// At most `characters` UTF-8 characters of the text's first line.
std::string excerpt(const std::string& text, size_t characters)
{
    const size_t start = text.find_first_not_of('\n');
    if (start == std::string::npos) return std::string();
    std::string out;
    size_t count = 0;
    for (size_t i = start; i < text.size() && text[i] != '\n'; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 && count++ == characters) return out + "…";
        out += text[i];
    }
    return out;
}

class Sections {
public:
    explicit Sections(const StoryGraph& graph) : graph_(graph), section_(graph.nodes.size(), -1)
    {
        const size_t n = graph.nodes.size();
        std::vector<int> inDegree(n, 0), onlyEdge(n, -1);
        for (size_t e = 0; e < graph.edges.size(); ++e) {
            ++inDegree[graph.edges[e].to];
            onlyEdge[graph.edges[e].to] = int(e);
        }
        auto continuesSection = [&](int node) {
            if (node == graph.start || inDegree[node] != 1) return false;
            const StoryEdge& edge = graph.edges[onlyEdge[node]];
            const StoryNode& from = graph.nodes[edge.from];
            return edge.kind == StoryEdge::Kind::Read && edge.modes.empty() && edge.files.empty()
                && graph.out[edge.from].size() == 1 && from.key.mode == graph.nodes[node].key.mode
                && graph.nodes[node].end == NodeEnd::None;
        };
        for (size_t node = 0; node < n; ++node) {
            if (continuesSection(int(node))) continue;
            const int id = int(heads.size());
            heads.push_back(int(node));
            members.emplace_back();
            for (int at = int(node);;) {
                section_[at] = id;
                members.back().push_back(at);
                if (graph.out[at].size() != 1) break;
                const int to = graph.edges[graph.out[at][0]].to;
                if (section_[to] >= 0 || !continuesSection(to)) break;
                at = to;
            }
        }
    }
    int of(int node) const { return section_[node]; }

    std::vector<int> heads;
    std::vector<std::vector<int>> members;

private:
    const StoryGraph& graph_;
    std::vector<int> section_;
};

}  // namespace

bool StoryMap::knownFormat(const std::string& file)
{
    auto endsWith = [&](const char* suffix) {
        const std::string s(suffix);
        return file.size() > s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0;
    };
    return endsWith(".svg") || endsWith(".dot");
}

std::string StoryMap::dot(const CheckResult& result)
{
    const StoryGraph& graph = result.graph;
    std::set<std::pair<int, int>> errorLines;
    for (const Finding& finding : result.findings)
        if (finding.severity == Severity::Error) errorLines.insert({finding.fileNo, finding.line - 1});

    std::string out =
        "digraph story {\n  rankdir=TB;\n  node [shape=box, style=\"rounded,filled\", "
        "fontname=\"IPAGothic\", fontsize=10];\n  edge [fontname=\"IPAGothic\", fontsize=9];\n";
    if (graph.nodes.empty()) return out + "}\n";
    const Sections sections(graph);
    for (size_t s = 0; s < sections.heads.size(); ++s) {
        const std::vector<int>& nodes = sections.members[s];
        const StoryNode& head = graph.nodes[nodes.front()];
        const StoryNode& last = graph.nodes[nodes.back()];
        const ModeStyle style = modeStyle(head.key.mode);
        bool hasError = false;
        std::string text;
        for (int node : nodes) {
            const StoryNode& n = graph.nodes[node];
            hasError = hasError || errorLines.count({n.stopFile, n.stopLine})
                || errorLines.count({n.key.fileNo, n.key.lineNo});
            if (text.empty()) text = excerpt(n.text, 14);
        }
        std::string label;
        std::string shape;
        if (head.end == NodeEnd::Ending) {
            label = "ending";
            shape = ", shape=doubleoctagon";
        } else {
            // The lines where the section's steps stop.
            auto stop = [](const StoryNode& n) {
                return (n.stopFile == n.key.fileNo && n.stopLine >= 0 ? n.stopLine : n.key.lineNo) + 1;
            };
            label = "scenario" + std::to_string(head.key.fileNo) + ".txt:" + std::to_string(stop(head));
            if (stop(last) != stop(head)) label += "-" + std::to_string(stop(last));
            label += "\n" + std::string(style.name) + " (mode " + std::to_string(head.key.mode) + ")";
            if (!text.empty()) label += "\n" + text;
            if (last.end == NodeEnd::DeadEnd) label += "\nDEAD END";
            if (last.end == NodeEnd::EndlessStep) label += "\nSTEP NEVER STOPS";
            if (s == size_t(sections.of(graph.start))) label = "start\n" + label;
        }
        out += "  s" + std::to_string(s) + " [label=" + quoted(label) + ", fillcolor=\"" + style.colour + "\"" + shape;
        if (hasError || last.end == NodeEnd::DeadEnd || last.end == NodeEnd::EndlessStep)
            out += ", color=red, penwidth=3, fontcolor=red";
        out += "];\n";
    }
    // What reading a section costs up to each of its states: characters shown and reads spent
    // from the section's head on.
    std::vector<int64_t> sectionCharacters(graph.nodes.size(), 0), sectionReads(graph.nodes.size(), 0);
    sectionCharacters[graph.start] = graph.startCharacters;
    for (const std::vector<int>& nodes : sections.members)
        for (size_t i = 1; i < nodes.size(); ++i) {
            const StoryEdge& step = graph.edges[graph.out[nodes[i - 1]][0]];
            sectionCharacters[nodes[i]] = sectionCharacters[nodes[i - 1]] + step.characters;
            sectionReads[nodes[i]] = sectionReads[nodes[i - 1]] + step.reads;
        }
    std::set<std::tuple<int, int, std::string>> drawn;
    for (const StoryEdge& edge : graph.edges) {
        const int from = sections.of(edge.from), to = sections.of(edge.to);
        if (from == to && edge.to != sections.heads[to]) continue;
        std::vector<std::string> parts;
        std::string style;
        if (edge.kind == StoryEdge::Kind::Choice) {
            parts.push_back(edge.title);
            style = "color=\"#a0329b\", fontcolor=\"#a0329b\"";
        } else if (!edge.modes.empty()) {
            style = "style=bold";
        } else if (!edge.files.empty()) {
            style = "style=dashed";
        }
        if (!edge.files.empty()) parts.push_back("file " + std::to_string(edge.files.back()));
        if (!edge.modes.empty()) parts.push_back("mode " + std::to_string(edge.modes.back()));
        const int64_t characters = sectionCharacters[edge.from] + edge.characters,
                      reads = sectionReads[edge.from] + edge.reads;
        if (characters > 0 || reads > 0)
            parts.push_back(std::to_string(characters) + " chars"
                            + (reads ? ", " + std::to_string(reads) + " reads" : ""));
        std::string label;
        for (const std::string& part : parts) label += (label.empty() ? "" : "\n") + part;
        if (!drawn.insert({from, to, label}).second) continue;
        out += "  s" + std::to_string(from) + " -> s" + std::to_string(to);
        std::string attributes = label.empty() ? "" : "label=" + quoted(label);
        if (!style.empty()) attributes += (attributes.empty() ? "" : ", ") + style;
        if (!attributes.empty()) out += " [" + attributes + "]";
        out += ";\n";
    }
    return out + "}\n";
}

bool StoryMap::write(const CheckResult& result, const std::string& file, std::string& error)
{
    const std::string source = dot(result);
    if (file.compare(file.size() - 4, 4, ".dot") == 0) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << source;
        if (!out.flush()) {
            error = "cannot write " + file;
            return false;
        }
        return true;
    }
    // dot reads the source on its standard input; no shell is involved.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        error = "cannot make a pipe to dot";
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        error = "cannot start dot";
        return false;
    }
    if (child == 0) {
        dup2(pipeEnds[0], 0);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execlp("dot", "dot", "-Tsvg", "-o", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[0]);
    size_t written = 0;
    while (written < source.size()) {
        const ssize_t n = ::write(pipeEnds[1], source.data() + written, source.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    close(pipeEnds[1]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = WIFEXITED(status) && WEXITSTATUS(status) == 127
            ? "Graphviz's dot command is not installed (Debian package graphviz)"
            : "dot failed on the map of " + std::to_string(result.graph.nodes.size()) + " states";
        return false;
    }
    return true;
}

}  // namespace storycheck
