#pragma once
// SilentAudioBackend: plays nothing and records every call, so headless runs and tests can see what
// would have sounded. Music state (playing, paused) is kept as a device would keep it; effects never end
// by themselves. The record keeps the latest kMaxRecordedCalls calls, so a long run stays bounded.
// Main thread only.

#include "engine/audio/AudioBackend.h"

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace engine {

enum class AudioCallKind {
    PreloadEffect,
    PlayEffect,
    StopEffect,
    PauseEffect,
    ResumeEffect,
    StopAllEffects,
    PauseAllEffects,
    ResumeAllEffects,
    PreloadMusic,
    PlayMusic,
    SetMusicVolume,
    PauseMusic,
    ResumeMusic,
    StopMusic,
};

// One call as the silent backend saw it; fields that the call does not carry keep their defaults.
struct AudioCall {
    AudioCall(AudioCallKind kind_, std::string path_ = {}, int id_ = -1, EffectParams params_ = {},
              float volume_ = 0.0f)
        : kind(kind_), path(std::move(path_)), id(id_), params(params_), volume(volume_) {}

    AudioCallKind kind;
    std::string path;
    int id;
    EffectParams params;
    float volume;

    bool operator==(const AudioCall&) const = default;
};

// The backend used when no sound device is open.
class SilentAudioBackend final : public AudioBackend {
public:
    static constexpr std::size_t kMaxRecordedCalls = 4096;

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

    const std::deque<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

private:
    void record(AudioCall call);

    std::deque<AudioCall> calls_;
    bool musicLoaded_ = false;
    bool musicPaused_ = false;
};

} // namespace engine
