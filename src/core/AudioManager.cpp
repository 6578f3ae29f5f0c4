/*
 * Forwards the game's audio requests to the engine, with the two switches guarding only the calls
 * that make something heard. Pausing, stopping and preloading ignore the switches, so audio that
 * is already playing can still be silenced after they go off.
 */
#include "core/AudioManager.h"

#include "core/SettingsKeys.h"
#include "core/Startup.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Settings.h"

#include <cassert>

bool AudioManager::SOUND_ENABLE = false;
bool AudioManager::MUSIC_ENABLE = false;

namespace {
engine::AudioEngine& audio() {
    return engine::AudioEngine::getInstance();
}
constexpr const char* kRoomMusic = "raw/mu-room.mp3";
} // namespace

int AudioManager::playSound(const std::string& file, float volume, bool loop) {
    assert(Startup::isSetUp() && "a sound before start-up: the switches are not read yet");
    if (!SOUND_ENABLE) return engine::AudioEngine::kInvalidId;
    return audio().play2d(file, loop, 1.0f, 0.0f, volume);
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
    audio().playMusic(file, loop);
    audio().setMusicVolume(volume);
}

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

// The new state comes from SOUND_ENABLE alone and goes to both switches, so effects off with music
// on becomes both on. They must be set before playMusic(), which returns at once while
// MUSIC_ENABLE is false. Effects already playing are not stopped.
void AudioManager::toggleSound() {
    bool enabled = !SOUND_ENABLE;
    SOUND_ENABLE = MUSIC_ENABLE = enabled;
    engine::Settings::getInstance().setBoolForKey(settings::kSoundEnabled, enabled);
    if (MUSIC_ENABLE)
        playMusic(kRoomMusic, 1.0f, true);
    else
        pauseMusic(false);
}

// Changes only the switches: the stored setting and whatever is playing stay as they are.
void AudioManager::reset() {
    SOUND_ENABLE = MUSIC_ENABLE = false;
}
