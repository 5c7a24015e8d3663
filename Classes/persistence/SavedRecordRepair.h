// Puts right the values of a loaded record that the game never writes itself, so a damaged or
// edited record cannot lock the reader out (a cursor far past its file, a stock below 0). Each
// value put right is one log line; the check bytes play no part (a record whose check bytes do
// not match is used as read).
#pragma once

#include <cstddef>

#include "persistence/kSceneMgr.h"

namespace SavedRecordRepair {

// The counters of the reading allowance and the gauge (stockCount, gejiMax, gejiCount,
// gejiTarget) below 0 become 0. healSeconds is left alone: notes tapped after a full recovery
// may take it below 0 (the game writes that).
void repairCounters(kSceneMgr& state);

// A position past the end of its file (lineNo above `lineCount`, or below -1, where a file
// change leaves it) resumes at the start of its section when sectionLine lies inside the file,
// else at the file's top. True when it moved the position.
bool repairPosition(kSceneMgr& state, size_t lineCount);

}  // namespace SavedRecordRepair
