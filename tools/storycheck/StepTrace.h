// The lines one interpreter step processes, found from the lines alone: text and the commands the
// script command table says go on carry on, a "filechange" carries on at line 0 of its file, every
// other command line ends the step.
//
// The walk uses it to mark the lines a path reads. A chain that enters the same file twice would
// never stop; the trace ends there (the interpreter cuts such a step itself).
#pragma once

#include <functional>

namespace storycheck {

class ScenarioSet;

class StepTrace {
public:
    enum class Outcome {
        Stops,       // at a line that ends the step (lastFile:lastLine)
        RunsOut,     // at the end of a file, or in a file with no lines
        NeverStops,  // a chain of "filechange" lines that comes back round
    };
    struct Result {
        Outcome outcome = Outcome::RunsOut;
        int lastFile = -1;  // the last line processed; -1 when none was
        int lastLine = -1;
    };

    explicit StepTrace(const ScenarioSet& story) : story_(story) {}
    // visit(file, line) is called for each processed line, in order (may be empty).
    Result follow(int fileNo, int lineNo, const std::function<void(int file, int line)>& visit) const;

private:
    const ScenarioSet& story_;
};

}  // namespace storycheck
