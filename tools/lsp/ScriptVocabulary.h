// The words an editor offers while a story is written: the script's commands with their
// arguments (the command table), the screen modes with their screens' names (the mode table, as
// a check has registered it), and the pictures and sounds the asset folders hold.
#pragma once

#include <string>
#include <vector>

#include "story/ScriptCommandTable.h"

namespace storylsp {

class ScriptVocabulary {
public:
    struct Command {
        std::string keyword;
        std::string syntax;
    };
    // From the script's command table: "modechange MODE".
    static std::vector<Command> commands();
    static const char* argumentName(ScriptArgument argument);
    // The modes of the game's mode table as the checker registers it, ascending.
    static std::vector<int> modes();
    static std::string screenName(int mode);
    // "7" for each playview007.png in the folders, ascending, each once.
    static std::vector<std::string> pictureNumbers(const std::vector<std::string>& folders);
    // The sound files (.mp3, .ogg, .wav) in the folders, by name, each once.
    static std::vector<std::string> soundNames(const std::vector<std::string>& folders);
};

}  // namespace storylsp
