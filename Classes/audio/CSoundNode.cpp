#include "audio/CSoundNode.h"

#include <algorithm>

#include "audio/CSound.h"

namespace {

const char* const kStepTimerKey = "soundVolumeCallBack";

}  // namespace

CSoundNode::CSoundNode() : fadeIn(false), stepsLeft(0) {}

CSoundNode* CSoundNode::create()
{
    auto* node = new CSoundNode();
    node->autorelease();
    return node;
}

void CSoundNode::setSoundVolumeAndRun(bool fadeIn, float duration, std::string nextMusic)
{
    this->fadeIn = fadeIn;
    this->nextMusic = std::move(nextMusic);
    stepsLeft = static_cast<int32_t>(duration / 0.1f);
    // Under a tenth of a second there would be no step at all (and no interval to divide by).
    if (stepsLeft < 1) stepsLeft = 1;
    const float interval = std::max(duration / static_cast<float>(stepsLeft), 0.0f);
    schedule([this](float dt) { soundVolumeCallBack(dt); }, interval, kStepTimerKey);
}

void CSoundNode::soundVolumeCallBack(float /*dt*/)
{
    if (stepsLeft <= 0) return;
    float volume = __sound.getBackVolume();
    --stepsLeft;
    // Silent music stays silent. On the last step the change is unbounded, so the volume lands
    // exactly on full (fade-in) or silent (fade-out).
    if (volume != 0.0f) {
        if (stepsLeft == 0) volume = fadeIn ? 1.0f : 0.0f;
        else if (fadeIn) volume = std::min(volume + 1.0f / static_cast<float>(stepsLeft), 1.0f);
        else volume = std::max(volume - 1.0f / static_cast<float>(stepsLeft), 0.0f);
        __sound.setBackVolume(volume);
    }
    if (stepsLeft > 0) return;
    if (!fadeIn) {
        __sound.stopBackMusic();
        if (!nextMusic.empty()) __sound.playBackMusic(nextMusic);
        __sound.setBackVolume(1.0f);
    }
    unschedule(kStepTimerKey);
    removeFromParentAndCleanup(true);
}
