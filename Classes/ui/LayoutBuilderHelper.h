// Builds a screen scene or a pop-up node from a layout file through the engine's layout builder
// and its shared loader library.
#pragma once

#include <string>

namespace engine {
class LayoutAnimationManager;
class Node;
class NodeLoader;
class Ref;
class Scene;
}  // namespace engine

class LayoutBuilderHelper {
public:
    // Registers `loader` under `className` (again at every call: the newest registration wins),
    // builds the file, whose root the loader makes, and returns a new scene holding that root
    // (z-order 0, tag 0). A file that cannot be built gives a scene holding an empty layer on
    // which the back key ends the game, logged with the file's name. Autoreleased.
    static engine::Scene* createBuilderScene(const std::string& fileName, const std::string& className,
                                             engine::NodeLoader* loader);
    // The root of the file, built with `owner` receiving the owner's members and callbacks; null
    // when the file cannot be built. The caller adds it where it wants it.
    static engine::Node* createBuilderNode(const std::string& fileName, engine::Ref* owner);
    static engine::Node* createBuilderNode(const std::string& fileName, const std::string& className,
                                           engine::NodeLoader* loader);

    // As the plain forms, and `*animationManager` gets the file's animation manager with one
    // reference for the caller (release it when done), or null.
    static engine::Node* createBuilderNodeAndActions(const std::string& fileName, engine::Ref* owner,
                                                     engine::LayoutAnimationManager** animationManager);
    static engine::Node* createBuilderNodeAndActions(const std::string& fileName, const std::string& className,
                                                     engine::NodeLoader* loader,
                                                     engine::LayoutAnimationManager** animationManager);
    static engine::Scene* createBuilderSceneAndActions(const std::string& fileName, const std::string& className,
                                                       engine::NodeLoader* loader,
                                                       engine::LayoutAnimationManager** animationManager);
};
