#pragma once
// AudioManager: the game's effects and music behind its two global switches, which the stored
// sound setting drives, and the two stored volumes, which scale every effect and the music.
// Main thread only.

#include <cstdint>
#include <string>

// Effects and music, honouring SOUND_ENABLE, MUSIC_ENABLE and the player's volumes.
class AudioManager {
public:
    static bool SOUND_ENABLE; // effects play only while true
    static bool MUSIC_ENABLE; // music starts and resumes only while true

    static constexpr std::int32_t kMaxVolume = 100; // per cent

    // The effect's id, or -1 when nothing plays (switch off, missing file). `volume` (0 .. 1) is the
    // effect's own, scaled by the effects volume.
    static int playSound(const std::string& file, float volume, bool loop);
    // stop true stops the effect, false pauses it.
    static void pauseSound(int id, bool stop);
    static void stopAllSound();
    // `volume` (0 .. 1) is the track's own, scaled by the music volume.
    static void playMusic(const std::string& file, float volume, bool loop);
    // stop true stops the music, false pauses it.
    static void pauseMusic(bool stop);
    static void resumeMusic();

    static void preloadMusic(const std::string& file);
    static void preloadSound(const std::string& file);

    // The sound toggle of the screens: flips both switches, stores the setting, then starts the room
    // music or pauses the music.
    static void toggleSound();

    // The player's volumes in per cent (0 .. 100). Setting one clamps it, stores it, and applies it at
    // once: the music playing now changes, effects from the next one on.
    static std::int32_t musicVolume() { return musicVolume_; }
    static std::int32_t effectsVolume() { return effectsVolume_; }
    static void setMusicVolume(std::int32_t percent);
    static void setEffectsVolume(std::int32_t percent);
    // Reads both stored volumes; a missing one, one out of 0 .. 100 or of another type reads as 100.
    static void loadVolumes();

    // Both switches off and both volumes full, as in a fresh process (the stored settings set them at
    // start-up).
    static void reset();

private:
    static std::int32_t musicVolume_;
    static std::int32_t effectsVolume_;
    static float trackVolume_; // the playing track's own volume, 0 .. 1
};
