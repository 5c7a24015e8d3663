// Live reload on this machine: the built-in layout sources newer than their layout files are
// compiled again by layoutc (a source that fails keeps its previous layout file), then the story reloads what changed and rebuilds the
// shown screen (StoryReload). Failures are logged and shown in the window's title until a reload
// succeeds. Used by the asset folder watcher, F5 in the window and the driver's "reload".
#pragma once

#include <string>
#include <vector>

class DesktopReload {
public:
    // changedPaths empty: everything. Returns what failed, or "" when everything loaded.
    static std::string run(const std::vector<std::string>& changedPaths);
    // The folders to watch: the asset folders searched (but the built assets), and the built-in
    // layout sources.
    static std::vector<std::string> watchedFolders(const std::vector<std::string>& assetFolders);
};
