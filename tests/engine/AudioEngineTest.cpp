// The audio engine: what the silent backend records, the trace it writes, files that are missing or
// broken, asset-root paths, and the SDL_mixer backend on SDL's dummy audio driver.

#include "engine/audio/AudioEngine.h"

#include "engine/assets/FileUtils.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/platform/Trace.h"
#include "tests/support/TempDirectory.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using engine::AudioCall;
using engine::AudioCallKind;
using engine::AudioEngine;
using engine::EffectParams;
using engine::SilentAudioBackend;

// A tenth of a second of a 16-bit mono square wave: the smallest sound SDL_mixer decodes for sure.
void writeWav(const std::filesystem::path& path) {
    constexpr std::uint32_t kRate = 22050;
    // A tenth of the rate is 2205 samples, which makes 4410 bytes of data.
    constexpr std::uint32_t kSamples = kRate / 10;
    constexpr std::uint32_t kDataBytes = kSamples * 2;
    std::ofstream out(path, std::ios::binary);
    // Values go out in the machine's own byte order. WAV fields are little-endian, so this relies
    // on a little-endian host.
    const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: a 44-byte header and 4410 bytes of
    // data give 4446.
    u32(36 + kDataBytes);
    out.write("WAVEfmt ", 8);
    // The format block that follows is 16 bytes: four 2-byte fields and two 4-byte ones.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kRate);
    // Bytes per second: one channel of 2 bytes at 22050 samples makes 44100. The next field is the
    // size of one sample across all channels.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(kDataBytes);
    // The level flips after 50 samples, so a full wave takes 100, about 220 Hz. As signed 16-bit
    // values the two levels are +8192 and -8192.
    for (std::uint32_t i = 0; i < kSamples; ++i)
        u16((i / 50) % 2 ? 0x2000 : 0xE000);
}

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeWav(beep_);
        // This file exists and begins like a sound file, so it takes an attempt to decode it to
        // find it unusable. The file for missing_ is not written at all.
        std::ofstream(broken_) << "RIFF but not really a sound file";
        engine::Trace::setListener([this](const std::string& line) { trace_.push_back(line); });
    }
    // The listener is global and captures the fixture. Left in place, it would append later trace
    // lines to a destroyed vector.
    void TearDown() override { engine::Trace::setListener(nullptr); }

    // The trace lines of this test, without the frame number that precedes the event.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        // A line without an event makes find return npos, and substr then throws, so an unexpected
        // format fails the test instead of slipping through.
        for (const auto& line : trace_)
            out.push_back(line.substr(line.find("\"event\"")));
        return out;
    }

    // Declared before the paths, because members are initialised in declaration order and the
    // paths are built from it.
    testsupport::TempDirectory dir_;
    const std::string beep_ = (dir_.path() / "beep.wav").string();
    const std::string broken_ = (dir_.path() / "broken.wav").string();
    const std::string missing_ = (dir_.path() / "missing.wav").string();
    std::vector<std::string> trace_;
};

TEST_F(AudioEngineTest, TheSilentBackendRecordsEveryCallInOrder) {
    auto owned = std::make_unique<SilentAudioBackend>();
    // The engine takes ownership below, but moving the unique_ptr leaves the backend itself where
    // it is, so this reference holds as long as the engine keeps that backend.
    const SilentAudioBackend& silent = *owned;
    AudioEngine audio(std::move(owned));

    audio.preload(beep_);
    const int looping = audio.play2d(beep_, true, 1.5f, -0.5f, 0.25f);
    const int once = audio.play2d(beep_);
    audio.pause(looping);
    audio.resume(looping);
    audio.stop(looping);
    audio.pauseAll();
    audio.resumeAll();
    audio.stopAll();
    audio.preloadMusic(beep_);
    audio.playMusic(beep_, true);
    audio.setMusicVolume(2.0f); // clamped
    audio.pauseMusic();
    audio.resumeMusic();
    audio.stopMusic();

    EXPECT_NE(looping, AudioEngine::kInvalidId);
    EXPECT_NE(once, AudioEngine::kInvalidId);
    EXPECT_NE(looping, once);
    // Fields left out take their defaults, and calls that concern no single effect carry the id
    // -1. The volume of 2.0 is expected as 1.0, so the engine clamps it before the backend sees
    // it.
    const std::vector<AudioCall> expected = {
        {AudioCallKind::PreloadEffect, beep_},
        {AudioCallKind::PlayEffect, beep_, looping, EffectParams{true, 1.5f, -0.5f, 0.25f}},
        {AudioCallKind::PlayEffect, beep_, once, EffectParams{}},
        {AudioCallKind::PauseEffect, {}, looping},
        {AudioCallKind::ResumeEffect, {}, looping},
        {AudioCallKind::StopEffect, {}, looping},
        {AudioCallKind::PauseAllEffects},
        {AudioCallKind::ResumeAllEffects},
        {AudioCallKind::StopAllEffects},
        {AudioCallKind::PreloadMusic, beep_},
        {AudioCallKind::PlayMusic, beep_, -1, EffectParams{true, 1.0f, 0.0f, 1.0f}},
        {AudioCallKind::SetMusicVolume, {}, -1, {}, 1.0f},
        {AudioCallKind::PauseMusic},
        {AudioCallKind::ResumeMusic},
        {AudioCallKind::StopMusic},
    };
    // The whole record is compared at once, so an extra, missing or reordered call fails as well
    // as a wrong argument.
    EXPECT_EQ(std::vector<AudioCall>(silent.calls().begin(), silent.calls().end()), expected);
}

TEST_F(AudioEngineTest, TheRecordKeepsOnlyTheLatestCalls) {
    SilentAudioBackend silent;
    // The loop includes the limit itself and so makes one call too many. The oldest, with id 0, is
    // pushed out, which leaves id 1 in front.
    for (std::size_t i = 0; i <= SilentAudioBackend::kMaxRecordedCalls; ++i)
        silent.stopEffect(static_cast<int>(i));
    EXPECT_EQ(silent.calls().size(), SilentAudioBackend::kMaxRecordedCalls);
    EXPECT_EQ(silent.calls().front().id, 1);
}

// Music events say what changed: a pause of a paused track, or a stop with no track, is not an event.
TEST_F(AudioEngineTest, EffectsAndMusicChangesAreTraced) {
    AudioEngine audio;
    audio.play2d(beep_, false);
    audio.playMusic(beep_, true);
    audio.pauseMusic();
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    audio.stopMusic();
    audio.resumeMusic();
    EXPECT_FALSE(audio.isMusicPlaying());

    const std::string file = "\"file\":\"" + beep_ + "\"";
    // Seven music calls leave four music events: the second pause, the second stop and the resume
    // after it change nothing.
    const std::vector<std::string> expected = {
        "\"event\":\"sound\"," + file + ",\"loop\":false}",
        "\"event\":\"music\",\"action\":\"play\"," + file + ",\"loop\":true}",
        "\"event\":\"music\",\"action\":\"pause\"," + file + ",\"loop\":true}",
        "\"event\":\"music\",\"action\":\"resume\"," + file + ",\"loop\":true}",
        "\"event\":\"music\",\"action\":\"stop\"," + file + ",\"loop\":true}",
    };
    EXPECT_EQ(events(), expected);
}

TEST_F(AudioEngineTest, AMissingFilePlaysNothingAndLeavesTheMusicAlone) {
    auto owned = std::make_unique<SilentAudioBackend>();
    const SilentAudioBackend& silent = *owned;
    AudioEngine audio(std::move(owned));
    ASSERT_TRUE(audio.playMusic(beep_, true));
    // Cleared after the music starts, so its own play event does not count against the bad paths
    // below.
    trace_.clear();
    const std::size_t callsBefore = silent.calls().size();

    // The paths are a file that does not exist, an empty path, and a directory, which does exist
    // and so would pass a plain check for existence.
    for (const std::string& path : {missing_, std::string(), dir_.path().string()}) {
        SCOPED_TRACE(path);
        audio.preload(path);
        audio.preloadMusic(path);
        EXPECT_EQ(audio.play2d(path, true), AudioEngine::kInvalidId);
        EXPECT_FALSE(audio.playMusic(path, false));
    }
    // A caller may hand back the id of a failed play2d unchecked. The unchanged call count below
    // shows that it does not reach the backend.
    audio.stop(AudioEngine::kInvalidId);
    audio.pause(AudioEngine::kInvalidId);

    EXPECT_EQ(silent.calls().size(), callsBefore);
    EXPECT_TRUE(trace_.empty());
    EXPECT_TRUE(audio.isMusicPlaying());
}

TEST_F(AudioEngineTest, RelativePathsAreReadFromTheAssetRootAndTracedAsGiven) {
    std::filesystem::create_directory(dir_.path() / "raw");
    writeWav(dir_.path() / "raw" / "so-button.wav");
    auto& files = engine::FileUtils::getInstance();
    // The file utilities are shared by the whole process, so the root is saved here. It is put
    // back right after the play call, before an assertion can leave the test early.
    const std::string previousRoot = files.getAssetRoot();
    files.setAssetRoot(dir_.path().string());

    auto owned = std::make_unique<SilentAudioBackend>();
    const SilentAudioBackend& silent = *owned;
    AudioEngine audio(std::move(owned));
    const int id = audio.play2d("raw/so-button.wav");
    files.setAssetRoot(previousRoot);

    EXPECT_NE(id, AudioEngine::kInvalidId);
    ASSERT_EQ(silent.calls().size(), 1u);
    // The backend gets the full path, while the trace keeps the relative one, which does not vary
    // with the temporary folder.
    EXPECT_EQ(silent.calls()[0].path, (dir_.path() / "raw" / "so-button.wav").string());
    EXPECT_EQ(events(),
              std::vector<std::string>{"\"event\":\"sound\",\"file\":\"raw/so-button.wav\",\"loop\":false}"});
}

// The real backend, on SDL's dummy driver (it mixes in real time into nothing).
TEST_F(AudioEngineTest, TheMixerBackendPlaysRealFilesAndRefusesBrokenOnes) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioEngine audio;
    // SDL reads the driver variable when audio starts, so it is set before this call. Its last
    // argument of 0 keeps a driver already chosen in the environment.
    if (!audio.openDevice()) GTEST_SKIP() << "no audio driver opens on this machine, not even the dummy one";
    ASSERT_TRUE(audio.hasDevice());

    const int id = audio.play2d(beep_, true, 1.0f, 0.75f, 0.5f);
    EXPECT_NE(id, AudioEngine::kInvalidId);
    EXPECT_EQ(audio.play2d(broken_), AudioEngine::kInvalidId);
    audio.pause(id);
    audio.resume(id);
    audio.stop(id);
    audio.stop(id); // already stopped

    EXPECT_FALSE(audio.playMusic(broken_, true));
    ASSERT_TRUE(audio.playMusic(beep_, true));
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());

    audio.useSilentBackend();
    EXPECT_FALSE(audio.hasDevice());
    // With the silent backend, play2d still returns a valid id, so game code behaves the same
    // without a device.
    EXPECT_NE(audio.play2d(beep_), AudioEngine::kInvalidId);
}

} // namespace
