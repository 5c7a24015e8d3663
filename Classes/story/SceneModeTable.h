// The mode table: which screen each story mode opens. Screens live in a library built after the
// story engine, so the table is filled at start-up: the screens' registration function (called
// by the application, or by a test) enters one row per mode, and setModeChange looks the mode up.
// A row holds the layout file and class name of the screen, how to build its scene, and the start
// operation to run once the story state has been handed over.
//
// Registering a mode again replaces its row. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ui/LayoutBuilderHelper.h"

class SceneManagement;

namespace engine {
class Node;
class Scene;
}  // namespace engine

class SceneModeTable {
public:
    struct Entry {
        std::string layoutFile;
        std::string className;
        // Builds the scene holding the screen, normally through the layout file with a loader
        // for className. May give an empty scene (an unreadable file); null counts as empty.
        std::function<engine::Scene*(const Entry& entry)> build;
        // Called with the new screen's manager after the hand-over; empty when the screen starts
        // itself from its loaded notification.
        std::function<void(SceneManagement* screen)> start;
    };

    static void registerMode(int mode, Entry entry);
    static void unregisterMode(int mode);
    static void clear();
    // The row of the mode, or null; valid until the table changes.
    static const Entry* find(int mode);

    // The manager of the screen a built scene holds: its first child, when that is a story
    // screen; null otherwise.
    static SceneManagement* managerOf(engine::Scene* scene);

    // The row of a screen built from its layout file: Loader::loader() makes the loader
    // registered under className, whose node-creating operation makes a Screen; `start` (may be
    // null) runs after the hand-over. For example
    //   registerScreen<GameSceneLayer, GameSceneLayerLoader>(2, "GameSceneLayer.ccbi",
    //       "GameSceneLayer", &GameSceneLayer::runScene);
    template <typename Screen, typename Loader>
    static void registerScreen(int mode, const std::string& layoutFile, const std::string& className,
                               void (Screen::*start)() = nullptr)
    {
        Entry entry;
        entry.layoutFile = layoutFile;
        entry.className = className;
        entry.build = [](const Entry& row) {
            return LayoutBuilderHelper::createBuilderScene(row.layoutFile, row.className, Loader::loader());
        };
        if (start) entry.start = startOperation(start);
        registerMode(mode, std::move(entry));
    }

    // Wraps a screen's own start operation, e.g. startOperation(&GameSceneLayer::runScene). A
    // manager of another class is left alone.
    template <typename Screen>
    static std::function<void(SceneManagement*)> startOperation(void (Screen::*operation)())
    {
        return [operation](SceneManagement* manager) {
            if (Screen* screen = dynamic_cast<Screen*>(manager)) (screen->*operation)();
        };
    }
};
