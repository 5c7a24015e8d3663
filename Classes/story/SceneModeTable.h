// The mode table: which screen each story mode opens. Screens live in a library built after the
// story engine, so the table is filled at start-up: the screens' registration function (called
// by the application, or by a test) enters one row per mode, and setModeChange looks the mode up.
// A row holds the layout file and class name of the screen, how to build its scene, the start
// operation to run once the story state has been handed over, and what else the screen's code
// does and needs (first step, choice panel, music, further layouts and pictures, its colour on
// the story map): the story checker reads those from here, so a mode registered with its facts is
// known to the checker with no other edit.
//
// Registering a mode again replaces its row. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/LayoutBuilderHelper.h"

class SceneManagement;

namespace engine {
class Node;
class Scene;
}  // namespace engine

class SceneModeTable {
public:
    // When the screen takes the first step of its section as it starts after a switch from the
    // script.
    enum class FirstStep {
        Never,
        Always,
        // Only while its section has set no gauge (the main screen waits for the gauge first).
        UnlessGaugeSet,
    };

    struct Entry {
        std::string layoutFile;
        std::string className;
        // How the reader and the checker's messages call the screen ("main reading").
        std::string screenName;
        FirstStep firstStep = FirstStep::Never;
        // The screen binds the choice panel's members and callbacks, so a "choices" line shows.
        bool showsChoices = false;
        // The music the screen plays when it opens; empty for none.
        std::string music;
        // Layout files and pictures the screen's code reads besides its own layout file.
        std::vector<std::string> layouts;
        std::vector<std::string> pictures;
        // Fill colour of its sections on the story map ("#rrggbb").
        std::string mapColour;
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
    // The modes the table holds, ascending.
    static std::vector<int> modes();

    // The manager of the screen a built scene holds: its first child, when that is a story
    // screen; null otherwise.
    static SceneManagement* managerOf(engine::Scene* scene);

    // The row of a screen built from its layout file: `facts` with layoutFile, className and the
    // screen's other facts filled; Loader::loader() makes the loader registered under className,
    // whose node-creating operation makes a Screen; `start` (may be null) runs after the
    // hand-over. For example
    //   registerScreen<GameSceneLayer, GameSceneLayerLoader>(2, facts, &GameSceneLayer::runScene);
    template <typename Screen, typename Loader>
    static void registerScreen(int mode, Entry facts, void (Screen::*start)() = nullptr)
    {
        facts.build = [](const Entry& row) {
            return LayoutBuilderHelper::createBuilderScene(row.layoutFile, row.className, Loader::loader());
        };
        if (start) facts.start = startOperation(start);
        registerMode(mode, std::move(facts));
    }

    // A row with only the layout file and class name (a screen the checker need know nothing of).
    template <typename Screen, typename Loader>
    static void registerScreen(int mode, const std::string& layoutFile, const std::string& className,
                               void (Screen::*start)() = nullptr)
    {
        Entry facts;
        facts.layoutFile = layoutFile;
        facts.className = className;
        registerScreen<Screen, Loader>(mode, std::move(facts), start);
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
