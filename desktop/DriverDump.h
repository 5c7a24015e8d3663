// The game's part of the headless driver's dump line: the screen being shown and its scene
// manager, the in-memory save record, the message pane or chat and the recovery screen's notes.
#pragma once

#include "engine/platform/HeadlessDriver.h"

// Adds "screen", "state", "save", "buttonFlag", "waitFlag", "pane" and "notes". Engine thread.
void addGameDumpFields(engine::JsonFields& fields);
