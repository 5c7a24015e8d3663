#include "engine/audio/WebAudioBackend.h"

#include <emscripten/emscripten.h>

#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Each call goes to globalThis.storyAudio (the page's audio object) when it exists.
EM_JS(void, jsAudioLoad, (const char* name, const void* bytes, int length), {
    if (globalThis.storyAudio) storyAudio.load(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, jsAudioUnload, (const char* name), {
    if (globalThis.storyAudio) storyAudio.unload(UTF8ToString(name));
});
EM_JS(void, jsAudioMusic, (const char* action, const char* name, int loop, double volume), {
    if (globalThis.storyAudio) storyAudio.music(UTF8ToString(action), name ? UTF8ToString(name) : "", !!loop, volume);
});
EM_JS(void, jsAudioEffect, (int id, const char* name, int loop, double pitch, double pan, double gain), {
    if (globalThis.storyAudio) storyAudio.effect(id, UTF8ToString(name), !!loop, pitch, pan, gain);
});
EM_JS(void, jsAudioStopEffect, (int id), {
    if (globalThis.storyAudio) storyAudio.stopEffect(id);
});
EM_JS(void, jsAudioEffectsVolume, (double volume), {
    if (globalThis.storyAudio) storyAudio.effectsVolume(volume);
});

}  // namespace

bool WebAudioBackend::load(const std::string& file)
{
    auto found = loaded_.find(file);
    if (found != loaded_.end()) return found->second;
    const std::vector<unsigned char> bytes = FileUtils::getInstance().getDataFromFile(file);
    if (bytes.empty()) log("audio: cannot read \"%s\"; it plays nothing", file.c_str());
    else jsAudioLoad(file.c_str(), bytes.data(), int(bytes.size()));
    return loaded_.emplace(file, !bytes.empty()).first->second;
}

void WebAudioBackend::preloadMusic(const std::string& file) { load(file); }

void WebAudioBackend::playMusic(const std::string& file, bool loop)
{
    musicPlaying_ = false;
    musicPaused_ = false;
    if (!load(file)) {
        jsAudioMusic("stop", nullptr, 0, 0);
        return;
    }
    jsAudioMusic("play", file.c_str(), loop, 0);
    musicPlaying_ = true;
}

void WebAudioBackend::pauseMusic()
{
    if (!musicPlaying_ || musicPaused_) return;
    musicPaused_ = true;
    jsAudioMusic("pause", nullptr, 0, 0);
}

void WebAudioBackend::resumeMusic()
{
    if (!musicPaused_) return;
    musicPaused_ = false;
    jsAudioMusic("resume", nullptr, 0, 0);
}

void WebAudioBackend::stopMusic(bool releaseData)
{
    musicPlaying_ = false;
    musicPaused_ = false;
    jsAudioMusic(releaseData ? "release" : "stop", nullptr, 0, 0);
}

bool WebAudioBackend::isMusicPlaying() const { return musicPlaying_ && !musicPaused_; }

void WebAudioBackend::setMusicVolume(float volume) { jsAudioMusic("volume", nullptr, 0, volume); }

void WebAudioBackend::preloadEffect(const std::string& file) { load(file); }

unsigned WebAudioBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain)
{
    if (!load(file)) return 0;
    // Never 0 and never 0xFFFFFFFF.
    if (++lastEffect_ == 0xFFFFFFFFu) lastEffect_ = 1;
    jsAudioEffect(int(lastEffect_), file.c_str(), loop, pitch, pan, gain);
    return lastEffect_;
}

void WebAudioBackend::stopEffect(unsigned id)
{
    if (id != 0) jsAudioStopEffect(int(id));
}

void WebAudioBackend::unloadEffect(const std::string& file)
{
    if (loaded_.erase(file)) jsAudioUnload(file.c_str());
}

void WebAudioBackend::setEffectsVolume(float volume) { jsAudioEffectsVolume(volume); }

void WebAudioBackend::shutdown()
{
    jsAudioMusic("release", nullptr, 0, 0);
    for (const auto& entry : loaded_) jsAudioUnload(entry.first.c_str());
    loaded_.clear();
    musicPlaying_ = false;
    musicPaused_ = false;
}

}  // namespace engine
