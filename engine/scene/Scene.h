// The root of a scene graph that the director runs. Its content size is the design size and it
// is positioned by its lower left corner.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    std::string getDescription() const override;

protected:
    Scene();
};

}  // namespace engine
