/*
 * Answers each request as a device that never fails would: the call goes into a bounded queue
 * through record(), and requests that can fail report success without looking at the path. Two
 * flags, changed only by playing, pausing, resuming and stopping music, are what isMusicPlaying()
 * reads.
 */
#include "engine/audio/SilentAudioBackend.h"

namespace engine {

void SilentAudioBackend::record(AudioCall call) {
    // Dropping the oldest before adding means the 4097th call pushes out the first, and the size
    // never passes the limit.
    if (calls_.size() == kMaxRecordedCalls) calls_.pop_front();
    calls_.push_back(std::move(call));
}

bool SilentAudioBackend::preloadEffect(const std::string& path) {
    record({AudioCallKind::PreloadEffect, path});
    return true;
}

bool SilentAudioBackend::playEffect(int id, const std::string& path, const EffectParams& params) {
    record({AudioCallKind::PlayEffect, path, id, params});
    return true;
}

void SilentAudioBackend::stopEffect(int id) {
    record({AudioCallKind::StopEffect, {}, id});
}
void SilentAudioBackend::pauseEffect(int id) {
    record({AudioCallKind::PauseEffect, {}, id});
}
void SilentAudioBackend::resumeEffect(int id) {
    record({AudioCallKind::ResumeEffect, {}, id});
}
void SilentAudioBackend::stopAllEffects() {
    record({AudioCallKind::StopAllEffects});
}
void SilentAudioBackend::pauseAllEffects() {
    record({AudioCallKind::PauseAllEffects});
}
void SilentAudioBackend::resumeAllEffects() {
    record({AudioCallKind::ResumeAllEffects});
}

bool SilentAudioBackend::preloadMusic(const std::string& path) {
    record({AudioCallKind::PreloadMusic, path});
    return true;
}

bool SilentAudioBackend::playMusic(const std::string& path, bool loop) {
    // A track has no effect id, so -1 is recorded, and the loop flag travels in the EffectParams.
    record({AudioCallKind::PlayMusic, path, -1, EffectParams{loop, 1.0f, 0.0f, 1.0f}});
    musicLoaded_ = true;
    // A new track starts unpaused even when the one before it was paused.
    musicPaused_ = false;
    return true;
}

void SilentAudioBackend::setMusicVolume(float volume) {
    record({AudioCallKind::SetMusicVolume, {}, -1, {}, volume});
}

void SilentAudioBackend::pauseMusic() {
    record({AudioCallKind::PauseMusic});
    musicPaused_ = true;
}

void SilentAudioBackend::resumeMusic() {
    record({AudioCallKind::ResumeMusic});
    musicPaused_ = false;
}

void SilentAudioBackend::stopMusic() {
    record({AudioCallKind::StopMusic});
    musicLoaded_ = false;
    musicPaused_ = false;
}

bool SilentAudioBackend::isMusicPlaying() const {
    // Pausing with no track loaded sets only the pause flag, so both flags are needed for the
    // answer.
    return musicLoaded_ && !musicPaused_;
}

} // namespace engine
