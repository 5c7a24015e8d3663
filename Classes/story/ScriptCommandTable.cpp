#include "story/ScriptCommandTable.h"

#include <cstring>

namespace {

using Id = ScriptCommand::Id;
using Arg = ScriptArgument;

constexpr bool kSplit = true, kWholeLine = false;
constexpr bool kGoesOn = true, kEnds = false;
constexpr bool kPrefixActs = true, kExact = false;
constexpr bool kLeaves = true, kStays = false;

const std::vector<ScriptCommand>& rows()
{
    // The first match wins, so the order is part of the language.
    static const std::vector<ScriptCommand> table = {
        {Id::Pause, "pause", 5, kWholeLine, kEnds, kExact, kStays, {}},
        {Id::ModeChange, "modechange", 10, kSplit, kEnds, kExact, kLeaves, {Arg::ModeNumber}},
        {Id::SetGeji, "setgeji", 7, kSplit, kGoesOn, kExact, kStays, {Arg::GaugeMaximum}},
        {Id::FileChange, "filechange", 10, kSplit, kGoesOn, kExact, kLeaves, {Arg::FileNumber}},
        {Id::Choices,
         "choices",
         7,
         kSplit,
         kEnds,
         kExact,
         kStays,
         {Arg::Question, Arg::Label, Arg::Title, Arg::Label, Arg::Title}},
        {Id::ViewChange, "viewchange", 10, kSplit, kGoesOn, kExact, kStays, {Arg::PictureNumber}},
        {Id::PlayEffect, "playeffect", 10, kSplit, kGoesOn, kExact, kStays, {Arg::SoundName}},
        {Id::EndBgm, "endbgm", 5, kWholeLine, kGoesOn, kExact, kStays, {}},
        {Id::GetData, "getdata", 7, kSplit, kEnds, kPrefixActs, kStays, {Arg::GaugeTarget}},
    };
    return table;
}

}  // namespace

const std::vector<ScriptCommand>& ScriptCommandTable::commands() { return rows(); }

const ScriptCommand& ScriptCommandTable::command(ScriptCommand::Id id)
{
    for (const ScriptCommand& row : rows())
        if (row.id == id) return row;
    // Every Id has its row; the first row stands in should one be forgotten.
    return rows().front();
}

const ScriptCommand* ScriptCommandTable::classify(const std::string& line)
{
    for (const ScriptCommand& row : rows()) {
        if (line.size() >= row.prefix && line[0] == row.keyword[0]
            && std::memcmp(line.data(), row.keyword, row.prefix) == 0)
            return &row;
    }
    return nullptr;
}

const ScriptCommand* ScriptCommandTable::acting(const std::string& firstToken)
{
    for (const ScriptCommand& row : rows()) {
        if (row.actsOnPrefix ? firstToken.compare(0, row.prefix, row.keyword, row.prefix) == 0
                             : firstToken == row.keyword)
            return &row;
    }
    return nullptr;
}

bool ScriptCommandTable::isNumber(ScriptArgument argument)
{
    switch (argument) {
    case Arg::ModeNumber:
    case Arg::GaugeMaximum:
    case Arg::FileNumber:
    case Arg::PictureNumber:
    case Arg::GaugeTarget:
        return true;
    case Arg::SoundName:
    case Arg::Question:
    case Arg::Label:
    case Arg::Title:
        return false;
    }
    return false;
}
