#include "engine/audio/SdlMixerAudioBackend.h"

#include <map>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/MixerLibrary.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Mixer channels for effects at the start; doubled whenever all are busy, up to the cap.
constexpr int kInitialEffectChannels = 16;
constexpr int kMaxEffectChannels = 256;
constexpr int kDeviceBufferSamples = 1024;

int mixerVolume(float volume) { return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

struct SdlMixerAudioBackend::State {
    enum class Device { NotOpened, Open, Failed, ShutDown };
    Device device = Device::NotOpened;

    // Loaded data by asset name. A null entry is a file that failed to load: it was logged once
    // and is not retried until it is unloaded.
    std::map<std::string, Mix_Music*> music;
    std::map<std::string, Mix_Chunk*> effects;
    // The name of the music last given to playMusic; its data is what stopMusic(true) frees.
    std::string currentMusic;

    // Per mixer channel: the id of the effect last started on it (0: none) and its own gain.
    std::vector<unsigned> channelIds;
    std::vector<float> channelGains;
    unsigned lastEffectId = 0;

    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    bool pitchNoted = false;
    // SDL2_mixer, set when the device is first opened; every call into it goes through here,
    // and none is made unless the device is open.
    const MixerLibrary* mix = nullptr;

    bool ensureOpen();
    void close();
    Mix_Music* loadMusic(const std::string& file);
    Mix_Chunk* loadEffect(const std::string& file);
    int freeChannel();
    unsigned nextEffectId();
};

bool SdlMixerAudioBackend::State::ensureOpen()
{
    if (device != Device::NotOpened) return device == Device::Open;
    device = Device::Failed;
    std::string error;
    mix = MixerLibrary::get(error);
    if (!mix) {
        log("audio: %s; sound stays off", error.c_str());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: cannot start SDL audio (%s); sound stays off", SDL_GetError());
        return false;
    }
    if ((mix->init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        log("audio: SDL2_mixer has no MP3 decoder (%s); MP3 files will not play", Mix_GetError());
    // No format changes allowed: SDL converts, so the output is always kSampleRate/kChannels/S16.
    if (mix->openAudioDevice(kSampleRate, AUDIO_S16SYS, kChannels, kDeviceBufferSamples, nullptr, 0) != 0) {
        log("audio: cannot open the audio device on driver '%s' (%s); sound stays off",
            SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none", Mix_GetError());
        mix->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device = Device::Open;
    mix->allocateChannels(kInitialEffectChannels);
    channelIds.assign(kInitialEffectChannels, 0);
    channelGains.assign(kInitialEffectChannels, 1.0f);
    mix->volumeMusic(mixerVolume(musicVolume));
    return true;
}

void SdlMixerAudioBackend::State::close()
{
    if (device == Device::Open) {
        mix->haltChannel(-1);
        mix->haltMusic();
        for (auto& [name, chunk] : effects)
            if (chunk) mix->freeChunk(chunk);
        for (auto& [name, data] : music)
            if (data) mix->freeMusic(data);
        mix->closeAudio();
        mix->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    effects.clear();
    music.clear();
    channelIds.clear();
    channelGains.clear();
    device = Device::ShutDown;
}

Mix_Music* SdlMixerAudioBackend::State::loadMusic(const std::string& file)
{
    auto found = music.find(file);
    if (found != music.end()) return found->second;
    Mix_Music* data = nullptr;
    const std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        log("audio: music '%s' is not on the asset search path; it will not play", file.c_str());
    } else if (!(data = mix->loadMusic(path.c_str()))) {
        log("audio: cannot decode music '%s' (%s): %s; it will not play", file.c_str(), path.c_str(), Mix_GetError());
    }
    music[file] = data;
    return data;
}

Mix_Chunk* SdlMixerAudioBackend::State::loadEffect(const std::string& file)
{
    auto found = effects.find(file);
    if (found != effects.end()) return found->second;
    Mix_Chunk* chunk = nullptr;
    const std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        log("audio: effect '%s' is not on the asset search path; it will not play", file.c_str());
    } else if (!(chunk = mix->loadWav(path.c_str()))) {
        log("audio: cannot decode effect '%s' (%s): %s; it will not play", file.c_str(), path.c_str(), Mix_GetError());
    }
    effects[file] = chunk;
    return chunk;
}

int SdlMixerAudioBackend::State::freeChannel()
{
    int channel = mix->groupAvailable(-1);
    const int count = static_cast<int>(channelIds.size());
    if (channel < 0 && count < kMaxEffectChannels) {
        mix->allocateChannels(count * 2);
        channelIds.resize(count * 2, 0);
        channelGains.resize(count * 2, 1.0f);
        channel = count;
    }
    return channel;
}

unsigned SdlMixerAudioBackend::State::nextEffectId()
{
    // 0 means "nothing played" and all bits set is the game's "no id"; neither is handed out.
    do {
        ++lastEffectId;
    } while (lastEffectId == 0 || lastEffectId == 0xFFFFFFFFu);
    return lastEffectId;
}

void SdlMixerAudioBackend::preloadLibrary() { MixerLibrary::preload(); }

SdlMixerAudioBackend::SdlMixerAudioBackend() : state_(std::make_unique<State>()) {}

SdlMixerAudioBackend::~SdlMixerAudioBackend() { shutdown(); }

void SdlMixerAudioBackend::preloadMusic(const std::string& file)
{
    if (state_->ensureOpen()) state_->loadMusic(file);
}

void SdlMixerAudioBackend::playMusic(const std::string& file, bool loop)
{
    if (!state_->ensureOpen()) return;
    state_->currentMusic = file;
    Mix_Music* data = state_->loadMusic(file);
    // Asking for music that cannot play still ends the one before it.
    state_->mix->haltMusic();
    if (!data) return;
    // SDL2_mixer counts plays, not repeats: -1 repeats for ever, 1 plays once.
    if (state_->mix->playMusic(data, loop ? -1 : 1) != 0)
        log("audio: cannot play music '%s': %s; it stays silent", file.c_str(), Mix_GetError());
}

void SdlMixerAudioBackend::pauseMusic()
{
    if (state_->ensureOpen()) state_->mix->pauseMusic();
}

void SdlMixerAudioBackend::resumeMusic()
{
    if (state_->ensureOpen()) state_->mix->resumeMusic();
}

void SdlMixerAudioBackend::stopMusic(bool releaseData)
{
    if (!state_->ensureOpen()) return;
    state_->mix->haltMusic();
    if (!releaseData) return;
    auto found = state_->music.find(state_->currentMusic);
    if (found != state_->music.end()) {
        if (found->second) state_->mix->freeMusic(found->second);
        state_->music.erase(found);
    }
}

bool SdlMixerAudioBackend::isMusicPlaying() const
{
    return state_->device == State::Device::Open && state_->mix->playingMusic() && !state_->mix->pausedMusic();
}

void SdlMixerAudioBackend::setMusicVolume(float volume)
{
    state_->musicVolume = volume;
    if (state_->device == State::Device::Open) state_->mix->volumeMusic(mixerVolume(volume));
}

void SdlMixerAudioBackend::preloadEffect(const std::string& file)
{
    if (state_->ensureOpen()) state_->loadEffect(file);
}

unsigned SdlMixerAudioBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain)
{
    if (!state_->ensureOpen()) return 0;
    if (pitch != 1.0f && !state_->pitchNoted) {
        state_->pitchNoted = true;
        log("audio: pitch %g asked for effect '%s' is ignored: SDL2_mixer plays every effect at "
            "its own pitch (noted once)",
            pitch, file.c_str());
    }
    Mix_Chunk* chunk = state_->loadEffect(file);
    if (!chunk) return 0;
    const int channel = state_->freeChannel();
    if (channel < 0) {
        log("audio: all %d effect channels are busy; effect '%s' is skipped", kMaxEffectChannels, file.c_str());
        return 0;
    }
    // The channel is idle, so its volume and pan are set before a single sample of it is mixed.
    state_->channelGains[channel] = gain;
    state_->mix->volume(channel, mixerVolume(state_->effectsVolume * gain));
    const Uint8 left = static_cast<Uint8>(pan > 0.0f ? 255.0f * (1.0f - pan) + 0.5f : 255.0f);
    const Uint8 right = static_cast<Uint8>(pan < 0.0f ? 255.0f * (1.0f + pan) + 0.5f : 255.0f);
    state_->mix->setPanning(channel, left, right);
    if (state_->mix->playChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log("audio: cannot play effect '%s': %s; it is skipped", file.c_str(), Mix_GetError());
        return 0;
    }
    const unsigned id = state_->nextEffectId();
    state_->channelIds[channel] = id;
    return id;
}

void SdlMixerAudioBackend::stopEffect(unsigned id)
{
    if (id == 0 || state_->device != State::Device::Open) return;
    for (size_t channel = 0; channel < state_->channelIds.size(); ++channel) {
        if (state_->channelIds[channel] != id) continue;
        // A finished channel may since have been reused; it then carries another id.
        state_->mix->haltChannel(static_cast<int>(channel));
        state_->channelIds[channel] = 0;
        return;
    }
}

void SdlMixerAudioBackend::unloadEffect(const std::string& file)
{
    if (state_->device != State::Device::Open) return;
    auto found = state_->effects.find(file);
    if (found == state_->effects.end()) return;
    // Mix_FreeChunk halts every channel still playing the chunk.
    if (found->second) state_->mix->freeChunk(found->second);
    state_->effects.erase(found);
}

void SdlMixerAudioBackend::setEffectsVolume(float volume)
{
    state_->effectsVolume = volume;
    if (state_->device != State::Device::Open) return;
    for (size_t channel = 0; channel < state_->channelGains.size(); ++channel)
        state_->mix->volume(static_cast<int>(channel), mixerVolume(volume * state_->channelGains[channel]));
}

void SdlMixerAudioBackend::shutdown() { state_->close(); }

void SdlMixerAudioBackend::shutdownForExit()
{
    if (state_->device == State::Device::Open) {
        state_->mix->haltChannel(-1);
        state_->mix->haltMusic();
    }
    // The mixer's callback goes on mixing nothing until the process ends; neither the device nor
    // the data it could reach is freed, and SDL2_mixer's decoders stay loaded under it.
    state_->device = State::Device::ShutDown;
}

}  // namespace engine
