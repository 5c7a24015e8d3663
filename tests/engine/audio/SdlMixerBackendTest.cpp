// The SDL2_mixer back end on SDL's "disk" audio driver: the mixed output goes to a file of raw
// samples, written several times faster than real time, which the tests read back. Time advances
// by letting the mixer produce a bounded amount of output, never by waiting on a clock.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlMixerAudioBackend.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

using engine::SdlMixerAudioBackend;

constexpr double kBytesPerSecond =
    SdlMixerAudioBackend::kSampleRate * SdlMixerAudioBackend::kChannels * sizeof(int16_t);
constexpr int kFramesPerSecond = SdlMixerAudioBackend::kSampleRate;

// A mono 16-bit WAV at the device rate: `levels` steps of `stepSeconds` each, step k a square wave
// of amplitude kStepAmplitude * (k + 1), so the output shows where in the music the mixer is.
constexpr int kStepAmplitude = 2000;
std::string staircaseWav(int levels, double stepSeconds)
{
    const int stepFrames = static_cast<int>(stepSeconds * kFramesPerSecond);
    std::vector<int16_t> samples;
    for (int level = 0; level < levels; ++level)
        for (int i = 0; i < stepFrames; ++i)
            samples.push_back(static_cast<int16_t>((i / 50 % 2 ? -1 : 1) * kStepAmplitude * (level + 1)));
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string wav = "RIFF" + u32(36 + dataBytes) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(kFramesPerSecond)
        + u32(kFramesPerSecond * 2) + u16(2) + u16(16) + "data" + u32(dataBytes);
    wav.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return wav;
}

// The step a frame belongs to: -1 for silence, otherwise the staircase level.
int levelOf(int sample)
{
    const int magnitude = std::abs(sample);
    if (magnitude < kStepAmplitude / 2) return -1;
    return (magnitude + kStepAmplitude / 2) / kStepAmplitude - 1;
}

struct LevelRun {
    int level;
    long frames;
};

class DiskAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/engine-audio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        output_ = folder_ + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        // 4 ms per device buffer of 1024 frames (23 ms of sound): the mixer runs at most about
        // six times faster than real time, so a test thread that is slow to get back (a loaded
        // machine, a sanitizer build) still acts inside the music it plays.
        setenv("SDL_DISKAUDIODELAY", "4", 1);
        engine::FileUtils::getInstance().setSearchPaths({folder_, std::string(PROJECT_SOURCE_DIR) + "/assets/sounds"});
        audio->setBackend(std::make_unique<SdlMixerAudioBackend>());
    }
    void TearDown() override
    {
        audio->end();
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    void writeAsset(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
    }

    long outputBytes() const
    {
        struct stat info;
        return stat(output_.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
    }

    // Lets the mixer write `seconds` more of output. The bound on iterations only guards against
    // a stalled audio thread.
    bool mix(double seconds) const
    {
        const long target = outputBytes() + static_cast<long>(seconds * kBytesPerSecond);
        for (int i = 0; i < 20000; ++i) {
            if (outputBytes() >= target) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // Ends the engine (which flushes and closes the output), keeps both channels in left_ and
    // right_ and returns the left one.
    std::vector<int16_t> finish()
    {
        audio->end();
        std::ifstream in(output_, std::ios::binary);
        int16_t frame[SdlMixerAudioBackend::kChannels];
        while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
            left_.push_back(frame[0]);
            right_.push_back(frame[1]);
        }
        return left_;
    }

    // Ends a child process with the reason on standard error.
    [[noreturn]] static void fail(const char* reason)
    {
        std::fprintf(stderr, "%s\n", reason);
        std::_Exit(1);
    }

    static long firstSound(const std::vector<int16_t>& samples, long from = 0)
    {
        for (long i = from; i < static_cast<long>(samples.size()); ++i)
            if (std::abs(samples[i]) > 500) return i;
        return -1;
    }

    static double rms(const std::vector<int16_t>& samples, long from, long count)
    {
        double sum = 0;
        for (long i = from; i < from + count; ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / count);
    }

    // The output as runs of one level, short runs (edges of a square wave) merged away.
    static std::vector<LevelRun> runs(const std::vector<int16_t>& samples)
    {
        std::vector<LevelRun> result;
        for (int16_t sample : samples) {
            const int level = levelOf(sample);
            if (!result.empty() && result.back().level == level) ++result.back().frames;
            else result.push_back({level, 1});
        }
        std::vector<LevelRun> merged;
        for (const LevelRun& run : result) {
            if (run.frames < 20) continue;
            if (!merged.empty() && merged.back().level == run.level) merged.back().frames += run.frames;
            else merged.push_back(run);
        }
        return merged;
    }

    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    std::string folder_;
    std::string output_;
    std::vector<int16_t> left_, right_;
};

TEST_F(DiskAudio, AnEffectWritesNonSilentSamplesAndStoppingItSilencesIt)
{
    audio->preloadEffect("ef_button.mp3");
    ASSERT_TRUE(mix(0.1));
    const unsigned once = audio->playEffect("ef_button.mp3");
    EXPECT_NE(once, 0u);
    ASSERT_TRUE(mix(0.3));
    const unsigned looping = audio->playEffect("ef_button.mp3", true);
    EXPECT_NE(looping, once);
    ASSERT_TRUE(mix(0.5));
    audio->stopEffect(looping);
    audio->stopEffect(once);  // long over: ignored
    ASSERT_TRUE(mix(0.3));
    const auto samples = finish();

    const long start = firstSound(samples);
    ASSERT_GE(start, 0) << "the effect left no sound in the output";
    EXPECT_GT(start, kFramesPerSecond / 20) << "sound before the effect was played";
    EXPECT_GT(rms(samples, start, kFramesPerSecond / 20), 1000.0);
    // The looping effect fills the half second it ran, then the stop leaves silence.
    const long loopStart = firstSound(samples, start + kFramesPerSecond / 4);
    ASSERT_GE(loopStart, 0);
    EXPECT_GT(rms(samples, loopStart + kFramesPerSecond / 10, kFramesPerSecond / 4), 1000.0);
    const long tail = kFramesPerSecond / 10;
    EXPECT_EQ(rms(samples, samples.size() - tail, tail), 0.0);
}

TEST_F(DiskAudio, BackgroundMusicLoopsPastItsEnd)
{
    writeAsset("steps.wav", staircaseWav(4, 0.1));
    audio->playBackgroundMusic("steps.wav");
    ASSERT_TRUE(mix(1.5));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    const auto all = runs(finish());

    // 0.4 s of music in 1.5 s of output: it must climb the staircase and start again at least
    // twice, with no silence between the end and the new start.
    int wraps = 0;
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i - 1].level == 3 && all[i].level == 0) ++wraps;
    EXPECT_GE(wraps, 2);
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i].level == -1) {
            EXPECT_EQ(i + 1, all.size()) << "a gap of silence inside looping music";
        }
}

TEST_F(DiskAudio, RealMp3MusicKeepsSoundingAfterItsFirstPass)
{
    audio->playBackgroundMusic("game.mp3");
    ASSERT_TRUE(mix(5.0));
    const auto samples = finish();
    const long start = firstSound(samples);
    ASSERT_GE(start, 0);
    // game.mp3 lasts about 2 s; every quarter second of the first 4.5 s carries the tune.
    ASSERT_GT(samples.size(), size_t(start + 4.5 * kFramesPerSecond));
    for (int quarter = 0; quarter < 18; ++quarter) {
        SCOPED_TRACE(quarter);
        EXPECT_GT(rms(samples, start + quarter * kFramesPerSecond / 4, kFramesPerSecond / 4), 500.0);
    }
}

TEST_F(DiskAudio, PauseSilencesTheMusicAndResumeContinuesWhereItWas)
{
    // 6 s of music, paused after about 1 s: the mixer runs far faster than real time, so the slack
    // keeps the pause inside the music even when this thread is slow to get back.
    writeAsset("steps.wav", staircaseWav(15, 0.4));
    audio->playBackgroundMusic("steps.wav", false);
    ASSERT_TRUE(mix(1.0));
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    ASSERT_TRUE(mix(0.3));
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    ASSERT_TRUE(mix(0.3));
    auto all = runs(finish());

    // Expected shape: levels 0..k (the device may start with a little silence), the silence of
    // the pause, levels k.. onwards.
    size_t gap = all.empty() || all.front().level != -1 ? 1 : 2;
    while (gap < all.size() && all[gap].level != -1) ++gap;
    ASSERT_LT(gap, all.size());
    ASSERT_LT(gap + 1, all.size()) << "no pause in the output, or nothing after it";
    const int before = all[gap - 1].level;
    const int after = all[gap + 1].level;
    EXPECT_GT(all[gap].frames, kFramesPerSecond / 5) << "the pause did not silence the music";
    EXPECT_GE(before, 2) << "the music was paused too early to tell a resume from a restart";
    EXPECT_TRUE(after == before || after == before + 1)
        << "before the pause: level " << before << ", after it: level " << after;
    for (size_t i = gap + 2; i < all.size(); ++i) {
        if (all[i].level == -1) continue;
        EXPECT_GT(all[i].level, all[i - 1].level) << "the music went back";
    }
}

// Ended for the process's exit, the device is left open: the music stops within the buffers
// already mixed, the device goes on writing silence, and the process still exits cleanly with the
// device's thread running. In a child process, which ends with the device open.
TEST_F(DiskAudio, EndedForExitTheSoundStopsAtOnceAndTheProcessExitsWithTheDeviceOpen)
{
    writeAsset("steps.wav", staircaseWav(15, 0.4));
    const auto playThenEndForExit = [this] {
        audio->playBackgroundMusic("steps.wav");
        if (!mix(0.5)) fail("the device stalled before the end");
        const long endedAtFrame = outputBytes() / long(SdlMixerAudioBackend::kChannels * sizeof(int16_t));
        audio->endForExit();
        if (audio->isBackgroundMusicPlaying()) fail("music still playing after the end");
        if (!mix(0.5)) fail("the device stopped writing once ended for exit");
        audio->end();  // ignored: the engine has ended
        std::ifstream in(output_, std::ios::binary);
        std::vector<int16_t> left;
        int16_t frame[SdlMixerAudioBackend::kChannels];
        while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) left.push_back(frame[0]);
        // The buffer being mixed at the call and the one after it may still hold music.
        constexpr long kDeviceBuffer = 1024;
        const long silentFrom = endedAtFrame + 2 * kDeviceBuffer;
        if (firstSound(left) < 0 || firstSound(left) >= endedAtFrame) fail("no music before the end");
        if (long(left.size()) < silentFrom + kFramesPerSecond / 10) fail("too little output after the end");
        if (firstSound(left, silentFrom) >= 0) fail("sound after the end");
        std::exit(0);  // static destructors, with the device's thread still mixing silence
    };
    EXPECT_EXIT(playThenEndForExit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(DiskAudio, MissingOrUndecodableFilesAreLoggedAndPlayNothing)
{
    writeAsset("broken.mp3", std::string(4096, 'x'));
    engine::LogCapture capture;
    audio->playBackgroundMusic("absent.mp3");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->stopBackgroundMusic(true);
    EXPECT_EQ(audio->playEffect("absent.mp3"), 0u);
    EXPECT_EQ(audio->playEffect("absent.mp3"), 0u);
    audio->preloadBackgroundMusic("broken.mp3");
    audio->playBackgroundMusic("broken.mp3");
    EXPECT_EQ(audio->playEffect("broken.mp3"), 0u);
    audio->unloadEffect("absent.mp3");
    EXPECT_TRUE(capture.contains("audio: music 'absent.mp3' is not on the asset search path"));
    EXPECT_TRUE(capture.contains("audio: effect 'absent.mp3' is not on the asset search path"));
    EXPECT_EQ(capture.count("effect 'absent.mp3'"), 1u) << "a failed file is logged once";
    EXPECT_TRUE(capture.contains("audio: cannot decode music 'broken.mp3'"));
    EXPECT_TRUE(capture.contains("audio: cannot decode effect 'broken.mp3'"));
    ASSERT_TRUE(mix(0.2));
    // The device still works after the failures.
    EXPECT_NE(audio->playEffect("ef_button.mp3"), 0u);
    ASSERT_TRUE(mix(0.2));
    const auto samples = finish();
    const long start = firstSound(samples);
    EXPECT_GT(start, kFramesPerSecond / 10) << "a failed file made a sound";
}

TEST_F(DiskAudio, PitchIsNotedOnceAndIgnoredWhileVolumeGainAndPanShapeTheEffect)
{
    struct Play {
        float effectsVolume, pitch, pan, gain;
    };
    const Play plays[] = {
        {1.0f, 2.0f, 0.0f, 1.0f},   // the reference, asking for double pitch
        {1.0f, 0.5f, 0.0f, 0.5f},   // half gain
        {0.5f, 1.0f, 0.0f, 1.0f},   // half the effects volume
        {1.0f, 1.0f, -1.0f, 1.0f},  // hard left
        {0.0f, 1.0f, 0.0f, 1.0f},   // effects muted: no burst at all
    };
    engine::LogCapture capture;
    for (const Play& play : plays) {
        audio->setEffectsVolume(play.effectsVolume);
        EXPECT_NE(audio->playEffect("ef_button.mp3", false, play.pitch, play.pan, play.gain), 0u);
        ASSERT_TRUE(mix(0.25));
    }
    EXPECT_EQ(capture.count("pitch"), 1u);
    EXPECT_TRUE(capture.contains("audio: pitch 2 asked for effect 'ef_button.mp3' is ignored"));
    finish();

    // Bursts of sound with their peaks per channel and their length.
    struct Burst {
        int left = 0, right = 0;
        long first = 0, last = 0;
    };
    std::vector<Burst> bursts;
    for (long i = 0; i < static_cast<long>(left_.size()); ++i) {
        const int l = std::abs(left_[i]), r = std::abs(right_[i]);
        if (l < 100 && r < 100) continue;
        if (bursts.empty() || i - bursts.back().last > kFramesPerSecond / 20) bursts.push_back({0, 0, i, i});
        Burst& burst = bursts.back();
        burst.left = std::max(burst.left, l);
        burst.right = std::max(burst.right, r);
        burst.last = i;
    }
    ASSERT_EQ(bursts.size(), 4u);
    const Burst& reference = bursts[0];
    EXPECT_GT(reference.left, 5000);
    EXPECT_EQ(reference.left, reference.right);
    for (int half : {1, 2}) {
        SCOPED_TRACE(half);
        EXPECT_NEAR(bursts[half].left, reference.left / 2.0, reference.left * 0.05);
        EXPECT_NEAR(bursts[half].right, reference.right / 2.0, reference.right * 0.05);
    }
    EXPECT_NEAR(bursts[3].left, reference.left, reference.left * 0.05);
    EXPECT_LT(bursts[3].right, 100);
    // Double pitch would halve the length; it is as long as the effect at its own pitch.
    const long referenceLength = reference.last - reference.first;
    EXPECT_NEAR(bursts[3].last - bursts[3].first, referenceLength, kFramesPerSecond / 100);
}

TEST(DummyAudio, TracksMusicStateAndShutsDownTwiceSafely)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::FileUtils::getInstance().setSearchPaths({std::string(PROJECT_SOURCE_DIR) + "/assets/sounds"});
    auto backend = std::make_unique<SdlMixerAudioBackend>();
    engine::LogCapture capture;
    for (const char* name :
         {"game.mp3", "furi.mp3", "kaiso.mp3", "akuma.mp3", "ending.mp3", "minigame.mp3", "ef_button.mp3"}) {
        backend->preloadMusic(name);
        backend->preloadEffect(name);
    }
    EXPECT_EQ(capture.count("audio:"), 0u) << "a sample sound failed to load";
    backend->playMusic("game.mp3", true);
    EXPECT_TRUE(backend->isMusicPlaying());
    backend->pauseMusic();
    EXPECT_FALSE(backend->isMusicPlaying());
    backend->resumeMusic();
    EXPECT_TRUE(backend->isMusicPlaying());
    backend->stopMusic(false);
    EXPECT_FALSE(backend->isMusicPlaying());
    // Resuming stopped music does not restart it.
    backend->resumeMusic();
    EXPECT_FALSE(backend->isMusicPlaying());
    const unsigned id = backend->playEffect("ef_button.mp3", true, 1.0f, 0.5f, 1.0f);
    EXPECT_NE(id, 0u);
    backend->stopEffect(id);
    backend->unloadEffect("ef_button.mp3");
    backend->shutdown();
    backend->shutdown();
    // Calls after shutdown do not reopen the device.
    backend->playMusic("game.mp3", true);
    EXPECT_FALSE(backend->isMusicPlaying());
    EXPECT_EQ(backend->playEffect("ef_button.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
}

TEST(DummyAudio, ADeviceThatCannotOpenIsLoggedOnceAndNeverRetried)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::FileUtils::getInstance().setSearchPaths({std::string(PROJECT_SOURCE_DIR) + "/assets/sounds"});
    SdlMixerAudioBackend backend;
    engine::LogCapture capture;
    backend.preloadEffect("ef_button.mp3");
    EXPECT_EQ(backend.playEffect("ef_button.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
    backend.playMusic("game.mp3", true);
    EXPECT_FALSE(backend.isMusicPlaying());
    // Even once the driver would work, the failed device is not opened again.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    backend.playMusic("game.mp3", true);
    EXPECT_FALSE(backend.isMusicPlaying());
    EXPECT_EQ(capture.count("audio:"), 1u);
    EXPECT_TRUE(capture.contains("sound stays off"));
}

}  // namespace
