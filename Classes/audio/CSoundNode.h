// A scene-graph node that fades the background music in or out in steps of a tenth of a second,
// then removes itself. For a fade-out it stops the music at the end, optionally starts the next
// music, and puts the music volume back to full.
//
// Nothing in the game creates one; a caller would use create(), add the node to a running scene
// and call setSoundVolumeAndRun. A duration under 0.1 second (or not positive) makes one step,
// taken at the next frame.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Node.h"

class CSoundNode : public engine::Node {
public:
    static CSoundNode* create();

    void setSoundVolumeAndRun(bool fadeIn, float duration, std::string nextMusic);
    // dt is not used: every tick is one step.
    void soundVolumeCallBack(float dt);

    bool fadeIn;
    // Steps still to take; the fade ends on the tick that brings it to 0.
    int32_t stepsLeft;
    std::string nextMusic;

protected:
    CSoundNode();
};
