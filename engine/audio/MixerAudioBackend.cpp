/*
 * Turns effect ids into SDL_mixer channels and asset paths into cached chunks and tracks. Playing
 * an effect looks up or loads its chunk, lets the mixer choose a channel, and notes the id in
 * channelOwners_; stopping, pausing and resuming go back from id to channel through channelOf.
 * Nothing clears an owner when its sound ends, so the lookup also asks the mixer whether the
 * channel is still active. Instances come from open(), which starts the audio subsystem before the
 * mixer, and the destructor takes both down in reverse.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <algorithm>

namespace engine {

void MixerAudioBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
void MixerAudioBackend::MusicDeleter::operator()(Mix_Music* music) const { Mix_FreeMusic(music); }

namespace {

constexpr int kOutputChannels = 2;  // stereo
constexpr int kBufferFrames = 1024; // about 23 ms at 44.1 kHz
constexpr int kAnyChannel = -1;
constexpr int kAllChannels = -1;
constexpr int kLoopForever = -1;
constexpr Uint8 kFullPan = 255;

int mixerVolume(float unit) {
    return static_cast<int>(std::clamp(unit, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// Pan -1..1 to the left and right levels SDL_mixer takes; centre leaves both full.
void setPan(int channel, float pan) {
    // Only the side away from the pan is lowered: 0.5 gives left 127 and right 255, and -1 gives
    // left 255 and right 0. The clamp keeps both products within a Uint8.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(kFullPan * (p > 0 ? 1.0f - p : 1.0f));
    const auto right = static_cast<Uint8>(kFullPan * (p < 0 ? 1.0f + p : 1.0f));
    Mix_SetPanning(channel, left, right);
}

// ALSA prints its own lines on stderr when there is no sound card; SDL's error says enough.
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

} // namespace

// The ALSA handler goes in first because opening the device is what makes ALSA print. Each failure
// copies its error text before the shutdown calls, which could replace it.
std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string& error) {
    snd_lib_error_set_handler(ignoreAlsaMessage);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG); // a format it cannot decode fails later, at load
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(Mix_AllocateChannels(kVoices)));
}

MixerAudioBackend::MixerAudioBackend(int channels) : channelOwners_(static_cast<std::size_t>(channels), -1) {}

// Playback halts first, then the caches are emptied while the mixer is still open, since chunks
// and music must be freed before Mix_CloseAudio.
MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(kAllChannels);
    Mix_HaltMusic();
    effects_.clear();
    tracks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A null slot stands for both a new path and an earlier failure. The map owns the chunk, so
// callers must not free the pointer.
Mix_Chunk* MixerAudioBackend::effect(const std::string& path) {
    auto& slot = effects_[path];
    if (!slot) slot.reset(Mix_LoadWAV(path.c_str()));
    return slot.get(); // a failed load is tried again next time: the file may have been fixed
}

Mix_Music* MixerAudioBackend::track(const std::string& path) {
    auto& slot = tracks_[path];
    if (!slot) slot.reset(Mix_LoadMUS(path.c_str()));
    return slot.get();
}

// Finding the id is not enough, as an ended effect leaves its id behind until another effect takes
// the channel. Once that happens the old id is no longer found, so it cannot stop the newcomer.
int MixerAudioBackend::channelOf(int id) const {
    const auto it = std::find(channelOwners_.begin(), channelOwners_.end(), id);
    if (it == channelOwners_.end()) return -1;
    const int channel = static_cast<int>(it - channelOwners_.begin());
    return Mix_Playing(channel) ? channel : -1; // paused counts as playing
}

bool MixerAudioBackend::preloadEffect(const std::string& path) {
    return effect(path) != nullptr;
}

bool MixerAudioBackend::playEffect(int id, const std::string& path, const EffectParams& params) {
    Mix_Chunk* chunk = effect(path);
    if (!chunk) return false;
    // The count here is of extra repeats, so 0 plays the effect once.
    const int channel = Mix_PlayChannel(kAnyChannel, chunk, params.loop ? kLoopForever : 0);
    if (channel < 0 || channel >= static_cast<int>(channelOwners_.size())) return false;
    channelOwners_[static_cast<std::size_t>(channel)] = id;
    // Pan and volume stay with a channel after its sound ends, so both are set on each play, even
    // at their defaults.
    setPan(channel, params.pan);
    Mix_Volume(channel, mixerVolume(params.gain));
    return true;
}

void MixerAudioBackend::stopEffect(int id) {
    if (const int channel = channelOf(id); channel >= 0) Mix_HaltChannel(channel);
}

void MixerAudioBackend::pauseEffect(int id) {
    if (const int channel = channelOf(id); channel >= 0) Mix_Pause(channel);
}

void MixerAudioBackend::resumeEffect(int id) {
    if (const int channel = channelOf(id); channel >= 0) Mix_Resume(channel);
}

void MixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(kAllChannels);
}
void MixerAudioBackend::pauseAllEffects() {
    Mix_Pause(kAllChannels);
}
void MixerAudioBackend::resumeAllEffects() {
    Mix_Resume(kAllChannels);
}

bool MixerAudioBackend::preloadMusic(const std::string& path) {
    return track(path) != nullptr;
}

bool MixerAudioBackend::playMusic(const std::string& path, bool loop) {
    Mix_Music* music = track(path);
    // Unlike the effect count, this one is the number of plays, so 1 means once through.
    return music && Mix_PlayMusic(music, loop ? kLoopForever : 1) == 0;
}

void MixerAudioBackend::setMusicVolume(float volume) {
    Mix_VolumeMusic(mixerVolume(volume));
}
void MixerAudioBackend::pauseMusic() {
    Mix_PauseMusic();
}
void MixerAudioBackend::resumeMusic() {
    Mix_ResumeMusic();
}
void MixerAudioBackend::stopMusic() {
    Mix_HaltMusic();
}
bool MixerAudioBackend::isMusicPlaying() const {
    // Mix_PlayingMusic stays true for a paused track, hence the second test.
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}

} // namespace engine
