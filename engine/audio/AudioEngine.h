#pragma once
// AudioEngine: the game's sound effects and its one music track, by asset path ("raw/so-button.mp3",
// resolved against the asset root of FileUtils; an absolute path is used as it is).
//
// The sound goes to a backend: SDL_mixer once openDevice() has found a device, else the silent backend
// that records every call (headless runs, tests, machines without sound). A file that does not exist or
// cannot be decoded plays nothing and gives kInvalidId; nothing here ever throws or stops the game.
// Trace: "sound" {file, loop} when an effect starts; "music" {action, file, loop} when the track starts
// ("play"), and when it is paused, resumed or stopped (only when that changes something).
// What it does not do: mix more than one music track, fade, or unload sounds before the run ends.
// Main thread only.

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

// Effects and background music of the running program.
class AudioEngine {
public:
    static constexpr int kInvalidId = -1;

    // The process-wide engine: silent until the program calls openDevice().
    static AudioEngine& getInstance();

    AudioEngine();
    explicit AudioEngine(std::unique_ptr<AudioBackend> backend);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Opens the default sound device; when none opens the engine stays silent, this returns false and
    // `whyNot` (when given) gets SDL's reason. Nothing is written to stderr either way.
    bool openDevice(std::string* whyNot = nullptr);
    // Lets the device go (before SDL shuts down, or for a headless run); the silent backend takes over.
    void useSilentBackend();
    bool hasDevice() const { return hasDevice_; }
    AudioBackend& backend() { return *backend_; }

    void preload(const std::string& path);
    // pitch: speed factor (ignored by SDL_mixer); pan: -1 left .. 1 right; gain: 0 .. 1.
    int play2d(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
               float gain = 1.0f);
    // Ids of effects that ended, or were never valid, are ignored.
    void stop(int id);
    void pause(int id);
    void resume(int id);
    void stopAll();
    // For going to the background and back.
    void pauseAll();
    void resumeAll();

    void preloadMusic(const std::string& path);
    // Replaces the current track; false (and the current track goes on) when the file cannot be played.
    bool playMusic(const std::string& path, bool loop = true);
    void setMusicVolume(float volume); // 0 .. 1, kept across tracks
    float getMusicVolume() const { return musicVolume_; }
    void pauseMusic();
    void resumeMusic();
    void stopMusic();
    bool isMusicPlaying() const;

private:
    // The full path of an existing file, or nothing.
    static std::optional<std::string> resolve(const std::string& path);
    void traceMusic(const char* action) const;

    std::unique_ptr<AudioBackend> backend_;
    bool hasDevice_ = false;
    int nextId_ = 1;
    std::string musicFile_; // as the game named it; empty when no track is loaded
    bool musicLoop_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
};

} // namespace engine
