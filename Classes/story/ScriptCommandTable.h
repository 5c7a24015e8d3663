// The script language's commands, one row each, in the order the reader compares them with a
// line: the keyword, how many of its bytes a line must begin with, whether the line is split into
// tokens, whether the interpreter's step reads on past it, and what its arguments are.
//
// The reader (CScenarioCsv), the interpreter's step (SceneManagement::next), the story checker and
// the tests take these facts from here; a command is added by adding its row here and its action
// to SceneManagement::next.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What one argument token of a command stands for.
enum class ScriptArgument {
    ModeNumber,     // a screen mode of the mode table
    GaugeMaximum,   // the gauge's maximum of the section
    FileNumber,     // the number N of "scenarioN.txt"
    PictureNumber,  // the number N of "playviewNNN.png"
    SoundName,      // a sound file among the assets
    GaugeTarget,    // the gauge value the story waits for
    Question,       // a choice's question text
    Label,          // a branch label a choice jumps to
    Title,          // a choice button's title
};

struct ScriptCommand {
    enum class Id { Pause, ModeChange, SetGeji, FileChange, Choices, ViewChange, PlayEffect, EndBgm, GetData };

    Id id;
    const char* keyword;
    // Bytes of the keyword a line must begin with to be this command: "endbgm" is matched by
    // "endbg", and a line that merely begins with a keyword ("setgejiX") is that command.
    size_t prefix;
    // Split at every space into tokens; otherwise the whole line is its single token.
    bool splitsOnSpaces;
    // The step reads on past the line. A line that ends the step is the last line of a step.
    bool goesOn;
    // The interpreter also acts on a first token that only begins with the prefix ("getdataA");
    // every other command acts only when the first token is exactly its keyword.
    bool actsOnPrefix;
    // A replay of a section stops in front of the line: the section does not go on past it.
    bool leavesSection;
    std::vector<ScriptArgument> arguments;

    // The number of tokens a line with all its arguments has, keyword included.
    size_t tokenCount() const { return arguments.size() + 1; }
};

class ScriptCommandTable {
public:
    // Every command, in the reader's order.
    static const std::vector<ScriptCommand>& commands();
    static const ScriptCommand& command(ScriptCommand::Id id);
    // The command class of a script line: the first row whose prefix the line begins with; null
    // for a line of story text.
    static const ScriptCommand* classify(const std::string& line);
    // The command the interpreter carries out for a command line's first token; null when the
    // line does nothing (a "pauseX" line: its class, but not its keyword).
    static const ScriptCommand* acting(const std::string& firstToken);
    // The argument is read as a decimal number (atoi).
    static bool isNumber(ScriptArgument argument);
};
