#pragma once
// AudioBackend: what the audio engine asks of a sound device. Two exist: the SDL_mixer one for a real
// device and the silent one (no device: headless runs, tests, a machine without sound).
//
// The engine resolves paths and checks that files exist before calling; a backend gets full paths.
// Effect ids are chosen by the engine and never reused; a backend forgets an id once its sound ends.
// Main thread only.

#include <string>

namespace engine {

// How one effect is played.
struct EffectParams {
    bool loop = false;
    float pitch = 1.0f; // playback speed factor; a backend that cannot change it plays at 1
    float pan = 0.0f;   // -1 left .. 0 centre .. 1 right
    float gain = 1.0f;  // 0 .. 1

    bool operator==(const EffectParams&) const = default;
};

// A sound device as the audio engine drives it.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Readies the effect (by full path) for playing: decoded now or at its first play, as the backend
    // chooses; false when it is known now that the file cannot be decoded.
    virtual bool preloadEffect(const std::string& path) = 0;
    // Starts the effect under `id`; false when nothing plays (undecodable file, no free voice).
    virtual bool playEffect(int id, const std::string& path, const EffectParams& params) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void pauseEffect(int id) = 0;
    virtual void resumeEffect(int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;

    virtual bool preloadMusic(const std::string& path) = 0;
    // Replaces the current track; false when the file cannot be decoded (the current track goes on).
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void setMusicVolume(float volume) = 0; // 0 .. 1
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    // A track is playing and not paused (a track played once ends by itself).
    virtual bool isMusicPlaying() const = 0;
};

} // namespace engine
