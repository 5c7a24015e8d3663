#include "story/SceneModeTable.h"

#include <map>
#include <utility>

#include "engine/scene/Scene.h"
#include "story/SceneManagement.h"

namespace {

std::map<int, SceneModeTable::Entry>& rows()
{
    static std::map<int, SceneModeTable::Entry> table;
    return table;
}

}  // namespace

void SceneModeTable::registerMode(int mode, Entry entry) { rows()[mode] = std::move(entry); }

void SceneModeTable::unregisterMode(int mode) { rows().erase(mode); }

void SceneModeTable::clear() { rows().clear(); }

const SceneModeTable::Entry* SceneModeTable::find(int mode)
{
    const auto found = rows().find(mode);
    return found == rows().end() ? nullptr : &found->second;
}

std::vector<int> SceneModeTable::modes()
{
    std::vector<int> held;
    for (const auto& row : rows()) held.push_back(row.first);
    return held;
}

SceneManagement* SceneModeTable::managerOf(engine::Scene* scene)
{
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<SceneManagement*>(scene->getChildren().front());
}
