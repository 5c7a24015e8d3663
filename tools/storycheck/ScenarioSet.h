// The scenario files of one story, each read once with the game's own loader (CScenarioCsv)
// through the engine's asset search path, so the checks see exactly the lines and tokens the
// game sees. Files are named by number; the set knows which numbers the story folder holds.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class CScenarioCsv;
struct kScenarioData;

namespace storycheck {

class ScenarioSet {
public:
    ScenarioSet();
    ~ScenarioSet();
    ScenarioSet(const ScenarioSet&) = delete;
    ScenarioSet& operator=(const ScenarioSet&) = delete;

    // Reads every "scenarioN.txt" of the folder (the folder must be on the search path, first).
    // False when the folder holds none.
    bool load(const std::string& folder);

    // The numbers of the files the folder holds, ascending.
    const std::vector<int>& fileNumbers() const { return numbers_; }
    // The parsed lines of file n; null when the folder does not hold it or it has no lines.
    const kScenarioData* data(int fileNo) const;
    // As the game's loader reads it: whether a file of that number is on the search path.
    static bool exists(int fileNo);
    // The number of "scenarioN.txt" (N decimal without leading zeros, as the loader names them).
    static bool scenarioNumber(const std::string& name, int& number);
    // What the game's loader noted on reading file n (bounds it cut at, encoding); null when the
    // folder does not hold it.
    const CScenarioCsv* loader(int fileNo) const;

private:
    std::vector<int> numbers_;
    std::map<int, std::unique_ptr<CScenarioCsv>> loaders_;
};

}  // namespace storycheck
