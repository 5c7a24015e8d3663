#include "storycheck/CheckReport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/base/JsonText.h"
#include "storycheck/PathStatistics.h"

namespace storycheck {
namespace {

const char* severityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

std::string range(int64_t low, int64_t high)
{
    return low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high);
}

std::string range64(int64_t low, int64_t high)
{
    return low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high);
}

std::string joined(const std::vector<int>& values, const char* separator)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) out += (i ? separator : "") + std::to_string(values[i]);
    return out;
}

std::string routes(double count)
{
    // JSON has no infinity; beyond a double's range the count is shown at its largest.
    if (!std::isfinite(count)) count = 1.7e308;
    char text[32];
    std::snprintf(text, sizeof text, count < 1e15 ? "%.0f" : "%.3g", count);
    return text;
}

struct Extremes {
    int64_t minTaps = INT64_MAX, maxTaps = 0, minReads = INT64_MAX, maxReads = 0;
    int endings = 0;
};

Extremes extremes(const WalkSummary& walk)
{
    Extremes e;
    for (const PathReport& path : walk.paths) {
        e.minTaps = std::min(e.minTaps, path.minTaps);
        e.maxTaps = std::max(e.maxTaps, path.maxTaps);
        e.minReads = std::min(e.minReads, path.minReads);
        e.maxReads = std::max(e.maxReads, path.maxReads);
        if (path.end == NodeEnd::Ending) ++e.endings;
    }
    if (walk.paths.empty()) e.minTaps = e.minReads = 0;
    return e;
}

std::string minutes(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string place(int fileNo, int line) { return scenarioFileName(fileNo) + ":" + std::to_string(line); }

std::string readingText(const PathStatistics& s)
{
    const std::string shortest = minutes(s.minMinutes), longest = minutes(s.maxMinutes);
    std::string out = "; characters " + range64(s.minCharacters, s.maxCharacters) + ", about "
        + (shortest == longest ? shortest : shortest + "-" + longest) + " minutes of reading";
    if (!s.stops.empty()) {
        out += "; reads spent at";
        for (size_t i = 0; i < s.stops.size(); ++i)
            out += (i ? ", " : " ") + place(s.stops[i].fileNo, s.stops[i].line) + " ("
                + std::to_string(s.stops[i].reads) + ")";
    }
    return out;
}

std::string readingJson(const PathStatistics& s)
{
    std::string out = ", \"characters\": [" + std::to_string(s.minCharacters) + ", " + std::to_string(s.maxCharacters)
        + "], \"minutes\": [" + minutes(s.minMinutes) + ", " + minutes(s.maxMinutes) + "], \"gaugeStops\": [";
    for (size_t i = 0; i < s.stops.size(); ++i) {
        out += i ? ", " : "";
        out += "{\"file\": ";
        engine::appendJsonString(out, scenarioFileName(s.stops[i].fileNo));
        out +=
            ", \"line\": " + std::to_string(s.stops[i].line) + ", \"reads\": " + std::to_string(s.stops[i].reads) + "}";
    }
    return out + "]";
}

}  // namespace

std::string CheckReport::text(const CheckResult& result)
{
    std::string out;
    for (const Finding& f : result.findings) {
        out += scenarioFileName(f.fileNo) + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": "
            + severityName(f.severity) + ": " + f.message + " [" + f.rule + "]\n";
    }
    const std::vector<PathStatistics> statistics = PathStatisticsCount::count(result.graph, result.walk);
    int number = 0;
    for (const PathReport& path : result.walk.paths) {
        const std::string reading = readingText(statistics[size_t(number)]);
        out += "path " + std::to_string(++number) + ": " + PathAnalysis::endName(path.end) + " at "
            + scenarioFileName(path.fileNo) + ":" + std::to_string(path.line) + "; taps "
            + range(path.minTaps, path.maxTaps) + ", reads " + range(path.minReads, path.maxReads) + ", files "
            + joined(path.files, " ") + ", modes " + joined(path.modes, " ") + ", routes " + routes(path.routes)
            + reading + "\n";
    }
    const Extremes e = extremes(result.walk);
    out += "storycheck: " + std::to_string(result.errors) + " error(s), " + std::to_string(result.warnings)
        + " warning(s); " + std::to_string(result.walk.paths.size()) + " path(s) over "
        + std::to_string(result.walk.states) + " states, " + std::to_string(e.endings)
        + " reaching the ending; shortest " + std::to_string(e.minTaps) + " taps / " + std::to_string(e.minReads)
        + " reads, longest " + std::to_string(e.maxTaps) + " taps / " + std::to_string(e.maxReads)
        + " reads; minutes at " + std::to_string(int(PathStatisticsCount::kCharactersPerMinute))
        + " characters a minute, native Japanese readers' mean in the IReST study (2012)\n";
    return out;
}

std::string CheckReport::json(const CheckResult& result)
{
    std::string out = "{\"findings\": [";
    for (size_t i = 0; i < result.findings.size(); ++i) {
        const Finding& f = result.findings[i];
        out += i ? ",\n  " : "\n  ";
        out += "{\"file\": ";
        engine::appendJsonString(out, scenarioFileName(f.fileNo));
        out += ", \"line\": " + std::to_string(f.line) + ", \"column\": " + std::to_string(f.column)
            + ", \"severity\": \"" + severityName(f.severity) + "\", \"rule\": ";
        engine::appendJsonString(out, f.rule);
        out += ", \"message\": ";
        engine::appendJsonString(out, f.message);
        out += "}";
    }
    out += "],\n\"paths\": [";
    const std::vector<PathStatistics> statistics = PathStatisticsCount::count(result.graph, result.walk);
    for (size_t i = 0; i < result.walk.paths.size(); ++i) {
        const PathReport& p = result.walk.paths[i];
        out += i ? ",\n  " : "\n  ";
        out += "{\"end\": \"" + std::string(PathAnalysis::endName(p.end)) + "\", \"file\": ";
        engine::appendJsonString(out, scenarioFileName(p.fileNo));
        out += ", \"line\": " + std::to_string(p.line) + ", \"taps\": [" + std::to_string(p.minTaps) + ", "
            + std::to_string(p.maxTaps) + "], \"reads\": [" + std::to_string(p.minReads) + ", "
            + std::to_string(p.maxReads) + "], \"routes\": " + routes(p.routes) + ", \"files\": ["
            + joined(p.files, ", ") + "], \"modes\": [" + joined(p.modes, ", ") + "]" + readingJson(statistics[i])
            + "}";
    }
    const Extremes e = extremes(result.walk);
    out +=
        "],\n\"summary\": {\"charactersPerMinute\": " + std::to_string(int(PathStatisticsCount::kCharactersPerMinute))
        + ", \"errors\": " + std::to_string(result.errors) + ", \"warnings\": " + std::to_string(result.warnings)
        + ", \"paths\": " + std::to_string(result.walk.paths.size())
        + ", \"states\": " + std::to_string(result.walk.states) + ", \"endings\": " + std::to_string(e.endings)
        + ", \"taps\": [" + std::to_string(e.minTaps) + ", " + std::to_string(e.maxTaps) + "], \"reads\": ["
        + std::to_string(e.minReads) + ", " + std::to_string(e.maxReads) + "]}}\n";
    return out;
}

}  // namespace storycheck
