/*
 * Passes new effects and music to the audio engine only while their switches are on, and turns
 * volumes in per cent into factors from 0 to 1. The state is static and starts silent at full
 * volume, until DataHolder::loadStoredSettings sets the switches and calls loadVolumes. The
 * playing track's own volume is kept apart from the player's, so that their product can be worked
 * out again when the player's changes.
 */
#include "core/AudioManager.h"

#include "core/SettingsKeys.h"
#include "core/Startup.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Settings.h"

#include <algorithm>
#include <cassert>

bool AudioManager::SOUND_ENABLE = false;
bool AudioManager::MUSIC_ENABLE = false;
std::int32_t AudioManager::musicVolume_ = AudioManager::kMaxVolume;
std::int32_t AudioManager::effectsVolume_ = AudioManager::kMaxVolume;
float AudioManager::trackVolume_ = 1.0f;

namespace {
engine::AudioEngine& audio() {
    return engine::AudioEngine::getInstance();
}
constexpr const char* kRoomMusic = "raw/mu-room.mp3";

float share(std::int32_t percent) {
    return static_cast<float>(percent) / AudioManager::kMaxVolume;
}

std::int32_t clampVolume(std::int32_t percent) {
    return std::clamp<std::int32_t>(percent, 0, AudioManager::kMaxVolume);
}

// A stored volume outside 0 .. 100 is not a choice the game offered: it reads as the default.
std::int32_t storedVolume(const char* key) {
    const std::int32_t stored = engine::Settings::getInstance().getIntegerForKey(key, settings::kVolumeDefault);
    // A stored -5 clamps to 0, no longer matches and gives the default instead of silence; a
    // stored 40 clamps to itself and is kept.
    return stored == clampVolume(stored) ? stored : settings::kVolumeDefault;
}
} // namespace

int AudioManager::playSound(const std::string& file, float volume, bool loop) {
    assert(Startup::isSetUp() && "a sound before start-up: the switches are not read yet");
    if (!SOUND_ENABLE) return engine::AudioEngine::kInvalidId;
    // An effect at 0.5 with the effects volume at 40 per cent reaches the engine as 0.2.
    return audio().play2d(file, loop, 1.0f, 0.0f, volume * share(effectsVolume_));
}

void AudioManager::pauseSound(int id, bool stop) {
    if (stop)
        audio().stop(id);
    else
        audio().pause(id);
}

void AudioManager::stopAllSound() {
    audio().stopAll();
}

void AudioManager::playMusic(const std::string& file, float volume, bool loop) {
    assert(Startup::isSetUp() && "music before start-up: the switches are not read yet");
    if (!MUSIC_ENABLE) return;
    // Kept for setMusicVolume: a track at 0.5 plays at 0.3 while the music volume is 60, and moves
    // to 0.4 when the player picks 80.
    trackVolume_ = volume;
    audio().playMusic(file, loop);
    audio().setMusicVolume(volume * share(musicVolume_));
}

// Does not look at MUSIC_ENABLE, because toggleSound calls it after clearing that switch.
void AudioManager::pauseMusic(bool stop) {
    if (stop)
        audio().stopMusic();
    else
        audio().pauseMusic();
}

void AudioManager::resumeMusic() {
    if (MUSIC_ENABLE) audio().resumeMusic();
}

void AudioManager::preloadMusic(const std::string& file) {
    audio().preloadMusic(file);
}

void AudioManager::preloadSound(const std::string& file) {
    audio().preload(file);
}

void AudioManager::toggleSound() {
    bool enabled = !SOUND_ENABLE;
    // Set before the music call below, since playMusic returns at once while MUSIC_ENABLE is
    // false. Both switches take the inverse of SOUND_ENABLE, so they end up equal even if they
    // differed before.
    SOUND_ENABLE = MUSIC_ENABLE = enabled;
    engine::Settings::getInstance().setBoolForKey(settings::kSoundEnabled, enabled);
    if (MUSIC_ENABLE)
        playMusic(kRoomMusic, 1.0f, true);
    else
        pauseMusic(false);
}

void AudioManager::setMusicVolume(std::int32_t percent) {
    // Clamped before it is stored, so that storedVolume accepts the value at the next start: 130
    // is written as 100.
    musicVolume_ = clampVolume(percent);
    engine::Settings::getInstance().setIntegerForKey(settings::kMusicVolume, musicVolume_);
    audio().setMusicVolume(trackVolume_ * share(musicVolume_));
}

void AudioManager::setEffectsVolume(std::int32_t percent) {
    effectsVolume_ = clampVolume(percent);
    engine::Settings::getInstance().setIntegerForKey(settings::kEffectsVolume, effectsVolume_);
}

// Changes the fields only; the engine gets the music volume with the next playMusic or
// setMusicVolume.
void AudioManager::loadVolumes() {
    musicVolume_ = storedVolume(settings::kMusicVolume);
    effectsVolume_ = storedVolume(settings::kEffectsVolume);
}

// Touches neither the stored settings nor the engine, so music already playing goes on.
void AudioManager::reset() {
    SOUND_ENABLE = MUSIC_ENABLE = false;
    musicVolume_ = effectsVolume_ = kMaxVolume;
    trackVolume_ = 1.0f;
}
