#include "storycheck/StartAtLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "persistence/CSaveData.h"
#include "storycheck/LineReach.h"
#include "storycheck/StoryCheck.h"

namespace storycheck {
namespace {

bool wholeNumber(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::atoi(text.c_str());
    return true;
}

}  // namespace

bool StartAtLine::parsePlace(const std::string& text, int& fileNo, int& line)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || !wholeNumber(text.substr(colon + 1), line) || line < 1) return false;
    std::string file = text.substr(0, colon);
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos) file = file.substr(slash + 1);
    if (file.compare(0, 8, "scenario") == 0 && file.size() > 12 && file.compare(file.size() - 4, 4, ".txt") == 0)
        file = file.substr(8, file.size() - 12);
    return wholeNumber(file, fileNo) && scenarioFileName(fileNo) == "scenario" + file + ".txt";
}

bool StartAtLine::find(const CheckResult& result, int fileNo, int line, kSceneMgr& state, std::string& message)
{
    const LineReach reach(result.graph);
    const std::string place = scenarioFileName(fileNo) + ":" + std::to_string(line);
    if (const LineVisit* visit = reach.at(fileNo, line - 1)) {
        state = reach.stateAfter(*visit);
        return true;
    }
    const int nearest = reach.nearestReached(fileNo, line - 1);
    if (nearest < 0)
        message = place + ": no path reaches this line; no path reads any line of " + scenarioFileName(fileNo);
    else
        message = place + ": no path reaches this line; the nearest line a path reaches is " + scenarioFileName(fileNo)
            + ":" + std::to_string(nearest + 1);
    return false;
}

bool StartAtLine::writeRecord(const kSceneMgr& state, const std::string& path, std::string& error)
{
    kSaveData record;
    CSaveData::initialData(record);
    record.sceneMgr = state;
    CSaveData::writeOption(record);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(&record, sizeof record, 1, file) == 1;
    if (std::fclose(file) != 0 || !written) {
        error = path + ": the record could not be written";
        return false;
    }
    return true;
}

}  // namespace storycheck
