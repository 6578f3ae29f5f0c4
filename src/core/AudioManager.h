#pragma once
// AudioManager: the game's effects and music behind its two global switches, which the stored
// sound setting drives. Main thread only.

#include <string>

// Effects and music, honouring SOUND_ENABLE and MUSIC_ENABLE.
class AudioManager {
public:
    static bool SOUND_ENABLE; // effects play only while true
    static bool MUSIC_ENABLE; // music starts and resumes only while true

    // The effect's id, or -1 when nothing plays (switch off, missing file).
    static int playSound(const std::string& file, float volume, bool loop);
    // stop true stops the effect, false pauses it.
    static void pauseSound(int id, bool stop);
    static void stopAllSound();
    static void playMusic(const std::string& file, float volume, bool loop);
    // stop true stops the music, false pauses it.
    static void pauseMusic(bool stop);
    static void resumeMusic();

    static void preloadMusic(const std::string& file);
    static void preloadSound(const std::string& file);

    // The sound toggle of the screens: flips both switches, stores the setting, then starts the room
    // music or pauses the music.
    static void toggleSound();

    // Both switches off, as in a fresh process (the stored setting turns them on at start-up).
    static void reset();
};
