#include "storycheck/StepTrace.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "story/kScenarioData.h"
#include "storycheck/ScenarioSet.h"

namespace storycheck {
namespace {

bool continues(const std::vector<std::string>& tokens)
{
    const std::string& keyword = tokens[0];
    return keyword == "setgeji" || keyword == "endbgm" || keyword == "viewchange" || keyword == "playeffect";
}

}  // namespace

StepTrace::Result StepTrace::follow(int fileNo, int lineNo, const std::function<void(int, int)>& visit) const
{
    Result result;
    std::set<int> entered;
    const kScenarioData* data = story_.data(fileNo);
    for (;;) {
        if (!data || lineNo < 0 || static_cast<size_t>(lineNo) >= data->lines.size()) {
            result.outcome = Outcome::RunsOut;
            return result;
        }
        if (visit) visit(fileNo, lineNo);
        result.lastFile = fileNo;
        result.lastLine = lineNo;
        const std::vector<std::string>& tokens = data->lines[lineNo];
        if (!data->isCommand[lineNo] || continues(tokens)) {
            ++lineNo;
            continue;
        }
        if (tokens[0] != "filechange") {
            result.outcome = Outcome::Stops;
            return result;
        }
        fileNo = std::atoi(tokens.size() > 1 ? tokens[1].c_str() : "");
        lineNo = 0;
        data = story_.data(fileNo);
        if (!entered.insert(fileNo).second) {
            result.outcome = Outcome::NeverStops;
            return result;
        }
    }
}

}  // namespace storycheck
