/*
 * Stands between the game and one sound backend, which is silent until openDevice succeeds. File
 * paths go through resolve first, so the backend is handed only full paths of files that exist.
 * Effects are known here just by the number play2d returns, while music has state of its own:
 * file, loop flag, pause flag and volume. An empty musicFile_ means there is no track to act on,
 * and pausing, resuming and stopping music then do nothing.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/assets/FileUtils.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/platform/Trace.h"

#include <algorithm>

namespace engine {

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

AudioEngine::AudioEngine() : AudioEngine(std::make_unique<SilentAudioBackend>()) {}

AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

AudioEngine::~AudioEngine() = default;

bool AudioEngine::openDevice(std::string* whyNot) {
    std::string error;
    auto device = MixerAudioBackend::open(error);
    // The current backend is replaced only after the device has opened, so a failure leaves it in
    // use.
    if (!device) {
        if (whyNot) *whyNot = error;
        return false;
    }
    backend_ = std::move(device);
    hasDevice_ = true;
    // The new backend has not started any track, so the old name must go, or a later pause or
    // resume would act on music it does not have. The chosen volume is kept and handed over.
    musicFile_.clear();
    backend_->setMusicVolume(musicVolume_);
    return true;
}

void AudioEngine::useSilentBackend() {
    backend_ = std::make_unique<SilentAudioBackend>();
    hasDevice_ = false;
    musicFile_.clear();
}

std::optional<std::string> AudioEngine::resolve(const std::string& path) {
    const FileUtils& files = FileUtils::getInstance();
    if (path.empty() || !files.isFileExist(path)) return std::nullopt;
    return files.fullPathForFilename(path);
}

void AudioEngine::preload(const std::string& path) {
    if (const auto full = resolve(path)) backend_->preloadEffect(*full);
}

int AudioEngine::play2d(const std::string& path, bool loop, float pitch, float pan, float gain) {
    const auto full = resolve(path);
    if (!full) return kInvalidId;
    const int id = nextId_;
    // Pan and gain are brought into the backend's range, so a pan of 1.5 goes out as 1 and a gain
    // of -0.2 as 0; pitch is passed on unchanged.
    if (!backend_->playEffect(id, *full,
                              {loop, pitch, std::clamp(pan, -1.0f, 1.0f), std::clamp(gain, 0.0f, 1.0f)})) {
        return kInvalidId;
    }
    // An id is used up only when the effect starts: if 7 fails to play, the next attempt gets 7
    // again.
    ++nextId_;
    Trace::emit("sound", {{"file", path}, {"loop", loop}});
    return id;
}

void AudioEngine::stop(int id) {
    if (id != kInvalidId) backend_->stopEffect(id);
}

void AudioEngine::pause(int id) {
    if (id != kInvalidId) backend_->pauseEffect(id);
}

void AudioEngine::resume(int id) {
    if (id != kInvalidId) backend_->resumeEffect(id);
}

void AudioEngine::stopAll() {
    backend_->stopAllEffects();
}
void AudioEngine::pauseAll() {
    backend_->pauseAllEffects();
}
void AudioEngine::resumeAll() {
    backend_->resumeAllEffects();
}

void AudioEngine::preloadMusic(const std::string& path) {
    if (const auto full = resolve(path)) backend_->preloadMusic(*full);
}

bool AudioEngine::playMusic(const std::string& path, bool loop) {
    const auto full = resolve(path);
    // On failure the fields below stay untouched, because they still describe the track that goes
    // on playing.
    if (!full || !backend_->playMusic(*full, loop)) return false;
    musicFile_ = path;
    musicLoop_ = loop;
    musicPaused_ = false;
    traceMusic("play");
    return true;
}

void AudioEngine::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::pauseMusic() {
    // A repeated pause stops here, so the trace gets one event per real change.
    if (musicFile_.empty() || musicPaused_) return;
    backend_->pauseMusic();
    musicPaused_ = true;
    traceMusic("pause");
}

void AudioEngine::resumeMusic() {
    if (musicFile_.empty() || !musicPaused_) return;
    backend_->resumeMusic();
    musicPaused_ = false;
    traceMusic("resume");
}

void AudioEngine::stopMusic() {
    if (musicFile_.empty()) return;
    backend_->stopMusic();
    // Traced before the name is cleared, because traceMusic reads it from musicFile_.
    traceMusic("stop");
    musicFile_.clear();
    musicPaused_ = false;
}

bool AudioEngine::isMusicPlaying() const {
    // musicFile_ stays set when a track played once runs out, so the backend has to be asked as
    // well.
    return !musicFile_.empty() && !musicPaused_ && backend_->isMusicPlaying();
}

void AudioEngine::traceMusic(const char* action) const {
    Trace::emit("music", {{"action", action}, {"file", musicFile_}, {"loop", musicLoop_}});
}

} // namespace engine
