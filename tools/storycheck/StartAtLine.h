// Playing from a line: the save record a reader has right after the step that reads a given line
// on the shortest route, so that the game, started on that record, resumes there with the
// section replayed in its pane as on any resume.
#pragma once

#include <string>

#include "persistence/kSceneMgr.h"

namespace storycheck {

struct CheckResult;

class StartAtLine {
public:
    // "scenario1.txt:40" (or "1:40"): file number and 1-based line. False when it is neither.
    static bool parsePlace(const std::string& text, int& fileNo, int& line);
    // The state at the 1-based line. False when no path reaches it, with `message` naming the
    // nearest line a path reaches.
    static bool find(const CheckResult& result, int fileNo, int line, kSceneMgr& state, std::string& message);
    // The 64-byte record of a fresh game with that story state, as the host keeps it in a file.
    static bool writeRecord(const kSceneMgr& state, const std::string& path, std::string& error);
};

}  // namespace storycheck
