// A full-screen container: the design size, positioned by its lower left corner. Screens derive
// from it.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    std::string getDescription() const override;

protected:
    Layer();
};

}  // namespace engine
