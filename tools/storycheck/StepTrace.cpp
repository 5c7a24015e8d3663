#include "storycheck/StepTrace.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "story/ScriptCommandTable.h"
#include "story/kScenarioData.h"
#include "storycheck/ScenarioSet.h"

namespace storycheck {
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
        const ScriptCommand* command = data->isCommand[lineNo] ? ScriptCommandTable::acting(tokens[0]) : nullptr;
        if (data->isCommand[lineNo] && !(command && command->goesOn)) {
            result.outcome = Outcome::Stops;
            return result;
        }
        if (!command || command->id != ScriptCommand::Id::FileChange) {
            ++lineNo;
            continue;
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
