#include "engine/audio/RecordingAudioBackend.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

void RecordingAudioBackend::record(const char* format, ...)
{
    va_list arguments, again;
    va_start(arguments, format);
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string line(length > 0 ? length : 0, '\0');
    std::vsnprintf(line.data(), line.size() + 1, format, again);
    va_end(again);
    calls_.push_back(std::move(line));
}

void RecordingAudioBackend::preloadMusic(const std::string& file) { record("preloadMusic %s", file.c_str()); }

void RecordingAudioBackend::playMusic(const std::string& file, bool loop)
{
    record("playMusic %s %s", file.c_str(), loop ? "loop" : "once");
    musicStarted_ = true;
    musicPaused_ = false;
}

void RecordingAudioBackend::pauseMusic()
{
    record("pauseMusic");
    if (musicStarted_) musicPaused_ = true;
}

void RecordingAudioBackend::resumeMusic()
{
    record("resumeMusic");
    musicPaused_ = false;
}

void RecordingAudioBackend::stopMusic(bool releaseData)
{
    record("stopMusic %s", releaseData ? "release" : "keep");
    musicStarted_ = false;
    musicPaused_ = false;
}

void RecordingAudioBackend::setMusicVolume(float volume) { record("setMusicVolume %g", volume); }

void RecordingAudioBackend::preloadEffect(const std::string& file) { record("preloadEffect %s", file.c_str()); }

unsigned RecordingAudioBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain)
{
    ++lastEffectId_;
    record("playEffect %s %s pitch=%g pan=%g gain=%g -> %u", file.c_str(), loop ? "loop" : "once", pitch, pan, gain,
           lastEffectId_);
    return lastEffectId_;
}

void RecordingAudioBackend::stopEffect(unsigned id) { record("stopEffect %u", id); }

void RecordingAudioBackend::unloadEffect(const std::string& file) { record("unloadEffect %s", file.c_str()); }

void RecordingAudioBackend::setEffectsVolume(float volume) { record("setEffectsVolume %g", volume); }

void RecordingAudioBackend::shutdown()
{
    record("shutdown");
    musicStarted_ = false;
    musicPaused_ = false;
}

}  // namespace engine
