#pragma once
// MixerAudioBackend: sound through SDL_mixer on the default audio device.
//
// Effects are decoded once per path (Mix_LoadWAV), at their first play, and kept for the run; a
// preload decodes nothing: most effects of a run are never heard, and decoding the game's fifteen at
// the loading screen took 7.6 ms and 2.3 MiB, where a first play costs about 0.5 ms. Each plays on a
// free mixer channel, with its pan and gain set on that channel. Pitch is not supported by SDL_mixer: effects play
// at their own speed. Music is decoded once per path (Mix_LoadMUS), one track at a time.
// What it does not do: pick a device, mix more than kVoices effects at once (a further effect plays
// nothing), or unload anything before it is destroyed.
// Main thread only. SDL_mixer's own thread does the mixing and calls back nothing here.

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// SDL_mixer's own types, declared here so that SDL stays out of the engine's public headers.
struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

// The backend of a real sound device.
class MixerAudioBackend final : public AudioBackend {
public:
    static constexpr int kFrequency = 44100; // samples per second
    static constexpr int kVoices = 32;       // effects that can sound together

    // Opens the default device; null (and `error`) when none opens, e.g. on a machine without sound.
    static std::unique_ptr<MixerAudioBackend> open(std::string& error);
    ~MixerAudioBackend() override;

    bool preloadEffect(const std::string& path) override;
    bool playEffect(int id, const std::string& path, const EffectParams& params) override;
    void stopEffect(int id) override;
    void pauseEffect(int id) override;
    void resumeEffect(int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void setMusicVolume(float volume) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicPlaying() const override;

private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    struct MusicDeleter {
        void operator()(_Mix_Music* music) const;
    };

    explicit MixerAudioBackend(int channels);
    Mix_Chunk* effect(const std::string& path);
    _Mix_Music* track(const std::string& path);
    // The channel still sounding effect `id`, or -1 once it has ended.
    int channelOf(int id) const;

    std::unordered_map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> effects_;
    std::unordered_map<std::string, std::unique_ptr<_Mix_Music, MusicDeleter>> tracks_;
    std::vector<int> channelOwners_; // effect id last started on each channel, -1 for none
};

} // namespace engine
