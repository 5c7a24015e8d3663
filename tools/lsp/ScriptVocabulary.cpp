#include "lsp/ScriptVocabulary.h"

#include "story/SceneModeTable.h"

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

const char* ScriptVocabulary::argumentName(ScriptArgument argument)
{
    switch (argument) {
    case ScriptArgument::ModeNumber:
        return "MODE";
    case ScriptArgument::GaugeMaximum:
        return "MAXIMUM";
    case ScriptArgument::FileNumber:
        return "FILE";
    case ScriptArgument::PictureNumber:
        return "PICTURE";
    case ScriptArgument::SoundName:
        return "SOUND";
    case ScriptArgument::GaugeTarget:
        return "TARGET";
    case ScriptArgument::Question:
        return "QUESTION";
    case ScriptArgument::Label:
        return "LABEL";
    case ScriptArgument::Title:
        return "TITLE";
    }
    return "?";
}

std::vector<ScriptVocabulary::Command> ScriptVocabulary::commands()
{
    std::vector<Command> list;
    for (const ScriptCommand& command : ScriptCommandTable::commands()) {
        std::string syntax = command.keyword;
        for (ScriptArgument argument : command.arguments) syntax += std::string(" ") + argumentName(argument);
        list.push_back({command.keyword, syntax});
    }
    return list;
}

std::vector<int> ScriptVocabulary::modes() { return SceneModeTable::modes(); }

std::string ScriptVocabulary::screenName(int mode)
{
    const SceneModeTable::Entry* row = SceneModeTable::find(mode);
    if (!row) return "no screen (the game opens the main reading screen)";
    return row->screenName + (row->screenName == "ending" ? "" : " screen");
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
