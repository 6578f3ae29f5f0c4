/*
 * Plays sound effects and one music track through SDL_mixer, whose functions are looked up at run
 * time in a shared library instead of being linked. A backend comes into being only through open,
 * which checks the library and then brings up SDL audio and the mixer in turn; the destructor
 * undoes those steps in reverse. Effects and tracks are loaded on first use into maps keyed by
 * path, which own them until destruction. An effect id is tied to a mixer channel when it starts,
 * and later calls for that id search the channel table and do nothing once the sound has ended.
 */
#include "engine/audio/MixerAudioBackend.h"

#include "engine/platform/SharedLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <algorithm>

namespace engine {

namespace {

// The functions of SDL_mixer the backend calls, opened when a device is first asked for (headless runs
// and tests with the silent backend never open it).
struct Mixer {
    SharedLibrary library{"libSDL2_mixer-2.0.so.0", "the game plays silently"};
    // Taking only the type of each function from SDL_mixer's header creates no link dependency, so
    // the program starts even where the library is not installed.
    decltype(&Mix_AllocateChannels) allocateChannels;
    decltype(&Mix_CloseAudio) closeAudio;
    decltype(&Mix_FreeChunk) freeChunk;
    decltype(&Mix_FreeMusic) freeMusic;
    decltype(&Mix_HaltChannel) haltChannel;
    decltype(&Mix_HaltMusic) haltMusic;
    decltype(&Mix_Init) init;
    decltype(&Mix_LoadMUS) loadMUS;
    decltype(&Mix_LoadWAV) loadWAV;
    decltype(&Mix_OpenAudio) openAudio;
    decltype(&Mix_Pause) pause;
    decltype(&Mix_PauseMusic) pauseMusic;
    decltype(&Mix_PausedMusic) pausedMusic;
    decltype(&Mix_PlayChannel) playChannel;
    decltype(&Mix_PlayMusic) playMusic;
    decltype(&Mix_Playing) playing;
    decltype(&Mix_PlayingMusic) playingMusic;
    decltype(&Mix_Quit) quit;
    decltype(&Mix_Resume) resume;
    decltype(&Mix_ResumeMusic) resumeMusic;
    decltype(&Mix_SetPanning) setPanning;
    decltype(&Mix_Volume) volume;
    decltype(&Mix_VolumeMusic) volumeMusic;

    // Each string must name the same function as its field's type: the compiler cannot compare
    // them, and a mismatch would call a function through the wrong signature.
    Mixer() {
        library.bind(allocateChannels, "Mix_AllocateChannels");
        library.bind(closeAudio, "Mix_CloseAudio");
        library.bind(freeChunk, "Mix_FreeChunk");
        library.bind(freeMusic, "Mix_FreeMusic");
        library.bind(haltChannel, "Mix_HaltChannel");
        library.bind(haltMusic, "Mix_HaltMusic");
        library.bind(init, "Mix_Init");
        library.bind(loadMUS, "Mix_LoadMUS");
        library.bind(loadWAV, "Mix_LoadWAV");
        library.bind(openAudio, "Mix_OpenAudio");
        library.bind(pause, "Mix_Pause");
        library.bind(pauseMusic, "Mix_PauseMusic");
        library.bind(pausedMusic, "Mix_PausedMusic");
        library.bind(playChannel, "Mix_PlayChannel");
        library.bind(playMusic, "Mix_PlayMusic");
        library.bind(playing, "Mix_Playing");
        library.bind(playingMusic, "Mix_PlayingMusic");
        library.bind(quit, "Mix_Quit");
        library.bind(resume, "Mix_Resume");
        library.bind(resumeMusic, "Mix_ResumeMusic");
        library.bind(setPanning, "Mix_SetPanning");
        library.bind(volume, "Mix_Volume");
        library.bind(volumeMusic, "Mix_VolumeMusic");
        library.reportIfUnusable();
    }
};

// The library is opened by the first call and shared by every backend. Only open tests isUsable;
// the other methods call the pointers unchecked, relying on an instance existing only after that
// test.
const Mixer& mix() {
    static const Mixer mixer;
    return mixer;
}

} // namespace

void MixerAudioBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const { mix().freeChunk(chunk); }
void MixerAudioBackend::MusicDeleter::operator()(Mix_Music* music) const { mix().freeMusic(music); }

namespace {

constexpr int kOutputChannels = 2;  // stereo
constexpr int kBufferFrames = 1024; // about 23 ms at 44.1 kHz
constexpr int kAnyChannel = -1;
constexpr int kAllChannels = -1;
constexpr int kLoopForever = -1;
constexpr Uint8 kFullPan = 255;

// Scales 0..1 to SDL_mixer's 0..128, clamping first and rounding to nearest: 0.7 gives 89.6 + 0.5,
// cut to 90.
int mixerVolume(float unit) {
    return static_cast<int>(std::clamp(unit, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// Pan -1..1 to the left and right levels SDL_mixer takes; centre leaves both full.
void setPan(int channel, float pan) {
    // Only the side away from the pan is lowered: 0.5 gives left 127 and right 255, while -1 gives
    // left 255 and right 0.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(kFullPan * (p > 0 ? 1.0f - p : 1.0f));
    const auto right = static_cast<Uint8>(kFullPan * (p < 0 ? 1.0f + p : 1.0f));
    mix().setPanning(channel, left, right);
}

// ALSA prints its own lines on stderr when there is no sound card; SDL's error says enough.
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

} // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string& error) {
    if (!mix().library.isUsable()) {
        error = mix().library.error();
        return nullptr;
    }
    // Installed before SDL opens the device, since ALSA would print while probing. The handler
    // applies to the whole process.
    snd_lib_error_set_handler(ignoreAlsaMessage);
    // SDL counts subsystem starts, so this one is matched by exactly one quit, either in the
    // failure path below or in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    mix().init(MIX_INIT_MP3 | MIX_INIT_OGG); // a format it cannot decode fails later, at load
    if (mix().openAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) {
        // Copied before the cleanup calls, which may change SDL's error text. Mix_GetError is a
        // macro for SDL_GetError, so it needs no entry in Mixer.
        error = Mix_GetError();
        mix().quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The table gets the number of channels the mixer reports, so every channel it hands out has a
    // slot.
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(mix().allocateChannels(kVoices)));
}

MixerAudioBackend::MixerAudioBackend(int channels) : channelOwners_(static_cast<std::size_t>(channels), -1) {}

MixerAudioBackend::~MixerAudioBackend() {
    mix().haltChannel(kAllChannels);
    mix().haltMusic();
    // Cleared by hand because members are destroyed only after this body, when the mixer would
    // already be closed; chunks and music must be freed before that, and after playback has
    // halted.
    effects_.clear();
    tracks_.clear();
    mix().closeAudio();
    mix().quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::effect(const std::string& path) {
    auto& slot = effects_[path];
    if (!slot) slot.reset(mix().loadWAV(path.c_str()));
    return slot.get(); // a failed load is tried again next time: the file may have been fixed
}

Mix_Music* MixerAudioBackend::track(const std::string& path) {
    auto& slot = tracks_[path];
    if (!slot) slot.reset(mix().loadMUS(path.c_str()));
    return slot.get();
}

// Slots are not reset when a sound ends, so a matching id alone proves nothing; the playing test
// rejects ended effects. Once a channel is reused, its slot holds the new id and the old one is no
// longer found.
int MixerAudioBackend::channelOf(int id) const {
    const auto it = std::find(channelOwners_.begin(), channelOwners_.end(), id);
    if (it == channelOwners_.end()) return -1;
    const int channel = static_cast<int>(it - channelOwners_.begin());
    return mix().playing(channel) ? channel : -1; // paused counts as playing
}

bool MixerAudioBackend::preloadEffect(const std::string&) {
    return true; // decoded by its first play instead (see the header)
}

bool MixerAudioBackend::playEffect(int id, const std::string& path, const EffectParams& params) {
    Mix_Chunk* chunk = effect(path);
    if (!chunk) return false;
    // The loop argument counts extra repeats, so 0 plays the effect once. The result is -1 when
    // all channels are busy.
    const int channel = mix().playChannel(kAnyChannel, chunk, params.loop ? kLoopForever : 0);
    if (channel < 0 || channel >= static_cast<int>(channelOwners_.size())) return false;
    channelOwners_[static_cast<std::size_t>(channel)] = id;
    // Pan and volume are set on every start: a channel keeps its volume from the previous effect,
    // and SDL_mixer drops panning when a channel finishes.
    setPan(channel, params.pan);
    mix().volume(channel, mixerVolume(params.gain));
    return true;
}

void MixerAudioBackend::stopEffect(int id) {
    if (const int channel = channelOf(id); channel >= 0) mix().haltChannel(channel);
}

void MixerAudioBackend::pauseEffect(int id) {
    if (const int channel = channelOf(id); channel >= 0) mix().pause(channel);
}

void MixerAudioBackend::resumeEffect(int id) {
    if (const int channel = channelOf(id); channel >= 0) mix().resume(channel);
}

void MixerAudioBackend::stopAllEffects() {
    mix().haltChannel(kAllChannels);
}
void MixerAudioBackend::pauseAllEffects() {
    mix().pause(kAllChannels);
}
void MixerAudioBackend::resumeAllEffects() {
    mix().resume(kAllChannels);
}

bool MixerAudioBackend::preloadMusic(const std::string& path) {
    return track(path) != nullptr;
}

bool MixerAudioBackend::playMusic(const std::string& path, bool loop) {
    Mix_Music* music = track(path);
    // Unlike for effects, the number here counts whole plays, so 1 means once. A track that fails
    // to load returns before the mixer is called, leaving the current music untouched.
    return music && mix().playMusic(music, loop ? kLoopForever : 1) == 0;
}

void MixerAudioBackend::setMusicVolume(float volume) {
    mix().volumeMusic(mixerVolume(volume));
}
void MixerAudioBackend::pauseMusic() {
    mix().pauseMusic();
}
void MixerAudioBackend::resumeMusic() {
    mix().resumeMusic();
}
void MixerAudioBackend::stopMusic() {
    mix().haltMusic();
}
bool MixerAudioBackend::isMusicPlaying() const {
    // SDL_mixer reports paused music as playing, hence the second test.
    return mix().playingMusic() && !mix().pausedMusic();
}

} // namespace engine
