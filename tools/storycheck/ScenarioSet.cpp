#include "storycheck/ScenarioSet.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>

#include "engine/base/FileUtils.h"
#include "story/CScenarioCsv.h"
#include "story/kScenarioData.h"
#include "storycheck/Finding.h"

namespace storycheck {
bool ScenarioSet::scenarioNumber(const std::string& name, int& number)
{
    const std::string prefix = "scenario", suffix = ".txt";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0
        || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    number = std::atoi(digits.c_str());
    return scenarioFileName(number) == name;
}

std::string scenarioFileName(int fileNo) { return "scenario" + std::to_string(fileNo) + ".txt"; }

ScenarioSet::ScenarioSet() = default;
ScenarioSet::~ScenarioSet() = default;

bool ScenarioSet::load(const std::string& folder)
{
    numbers_.clear();
    loaders_.clear();
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            int number = 0;
            if (scenarioNumber(entry->d_name, number)) numbers_.push_back(number);
        }
        closedir(dir);
    }
    std::sort(numbers_.begin(), numbers_.end());
    for (int number : numbers_) {
        auto loader = std::make_unique<CScenarioCsv>(number);
        loader->getData(true);
        loaders_[number] = std::move(loader);
    }
    return !numbers_.empty();
}

const kScenarioData* ScenarioSet::data(int fileNo) const
{
    const auto found = loaders_.find(fileNo);
    return found == loaders_.end() ? nullptr : found->second->getData(false);
}

const CScenarioCsv* ScenarioSet::loader(int fileNo) const
{
    const auto found = loaders_.find(fileNo);
    return found == loaders_.end() ? nullptr : found->second.get();
}

bool ScenarioSet::exists(int fileNo) { return engine::FileUtils::getInstance().isFileExist(scenarioFileName(fileNo)); }

}  // namespace storycheck
