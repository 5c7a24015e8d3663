#include "lsp/ScriptVocabulary.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

namespace storylsp {
namespace {

void eachName(const std::vector<std::string>& folders, const std::function<void(const std::string&)>& visit)
{
    for (const std::string& folder : folders) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) continue;
        while (dirent* entry = readdir(dir)) visit(entry->d_name);
        closedir(dir);
    }
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

const std::vector<ScriptVocabulary::Command>& ScriptVocabulary::commands()
{
    static const std::vector<Command> list = {
        {"pause", "pause: ends the paragraph; the next tap goes on"},
        {"modechange", "modechange MODE: switches to the screen of MODE"},
        {"setgeji", "setgeji MAX: the main screen's gauge maximum; the gauge starts at 0"},
        {"filechange", "filechange N: reading goes on at the top of scenarioN.txt"},
        {"choices", "choices QUESTION LABEL-1 TITLE-1 LABEL-2 TITLE-2: a two-answer choice"},
        {"viewchange", "viewchange N: shows the character picture playviewNNN.png"},
        {"playeffect", "playeffect NAME: plays the sound NAME once"},
        {"endbgm", "endbgm: stops the music"},
        {"getdata", "getdata TARGET: the story holds until the gauge reaches TARGET"},
    };
    return list;
}

std::vector<int> ScriptVocabulary::modes() { return {0, 1, 2, 3, 4, 5, 10}; }

std::string ScriptVocabulary::screenName(int mode)
{
    switch (mode) {
    case 0:
    case 3:
        return "Furi screen";
    case 1:
        return "devil-talk screen";
    case 2:
        return "main reading screen";
    case 4:
        return "flashback screen";
    case 5:
        return "recovery screen";
    case 10:
        return "ending";
    default:
        return "no screen (the game opens the main reading screen)";
    }
}

std::vector<std::string> ScriptVocabulary::pictureNumbers(const std::vector<std::string>& folders)
{
    std::set<int> numbers;
    eachName(folders, [&](const std::string& name) {
        if (name.size() == 15 && name.compare(0, 8, "playview") == 0 && endsWith(name, ".png")
            && name.substr(8, 3).find_first_not_of("0123456789") == std::string::npos)
            numbers.insert(std::atoi(name.substr(8, 3).c_str()));
    });
    std::vector<std::string> out;
    for (int number : numbers) out.push_back(std::to_string(number));
    return out;
}

std::vector<std::string> ScriptVocabulary::soundNames(const std::vector<std::string>& folders)
{
    std::set<std::string> names;
    eachName(folders, [&](const std::string& name) {
        if (endsWith(name, ".mp3") || endsWith(name, ".ogg") || endsWith(name, ".wav")) names.insert(name);
    });
    return {names.begin(), names.end()};
}

}  // namespace storylsp
