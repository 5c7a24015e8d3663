#include "persistence/SavedRecordRepair.h"

#include <cstdint>

#include "engine/base/Log.h"

namespace SavedRecordRepair {

void repairCounters(kSceneMgr& state)
{
    const struct {
        const char* name;
        int32_t& value;
    } counters[] = {
        {"stockCount", state.stockCount},
        {"gejiMax", state.gejiMax},
        {"gejiCount", state.gejiCount},
        {"gejiTarget", state.gejiTarget},
    };
    for (const auto& counter : counters) {
        if (counter.value >= 0) continue;
        engine::log("saved record: %s is %d, below 0, which the game never writes; it is read as 0", counter.name,
                    counter.value);
        counter.value = 0;
    }
}

bool repairPosition(kSceneMgr& state, size_t lineCount)
{
    const int64_t line = state.lineNo;
    // lineCount itself is the end of the file, where the last step leaves the cursor; -1 is where
    // a file change leaves it before the first step.
    if (line >= -1 && line <= int64_t(lineCount)) return false;
    const bool sectionInside = state.sectionLine >= 0 && size_t(state.sectionLine) < lineCount;
    const int32_t resume = sectionInside ? state.sectionLine : 0;
    engine::log(
        "saved record: lineNo %d lies outside scenario%d.txt (%zu lines); reading resumes at scenario%d.txt:%d, %s",
        state.lineNo, state.fileNo, lineCount, state.fileNo, resume + 1,
        sectionInside ? "the start of its section" : "the top of the file");
    state.lineNo = resume;
    state.sectionLine = resume;
    return true;
}

}  // namespace SavedRecordRepair
