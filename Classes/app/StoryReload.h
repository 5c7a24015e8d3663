// Live reload while the game runs: what changed among the assets is read again and the current
// screen is rebuilt from the saved position, its section replayed as on resume.
//
// A changed file that fails to load keeps its previous version: a scenario file with no lines
// leaves the loaded script in place, and a picture that cannot be decoded leaves its cached
// texture. The failures are logged and returned so the caller can show them. Parsed layout files
// are dropped, so a rebuilt screen reads every layout as it is now.
// Engine thread only.
#pragma once

#include <string>
#include <vector>

class StoryReload {
public:
    // changedPaths: paths (or names) of the files that changed; empty means everything (a forced
    // reload). Returns false, with what failed in `error`, when a changed file failed to load;
    // the screen is rebuilt either way, with the previous version of what failed.
    static bool reload(const std::vector<std::string>& changedPaths, std::string& error);
};
