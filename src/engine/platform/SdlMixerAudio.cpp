/*
 * Plays music and sound effects by calling SDL2_mixer through a table of function pointers that is
 * filled once, on first use. open() starts the SDL audio subsystem, the decoders and the output
 * device in that order, and the destructor stops playback, frees the cached sounds and shuts the
 * same things down. Play and preload calls fetch their sound through a cache keyed by path, and a
 * path that failed to load is remembered and not tried again. Effects are tracked in two arrays
 * indexed by mixer channel, one for the id that last started there and one for its gain, and these
 * connect the ids given to callers with the channels the mixer knows.
 */
#include "engine/platform/SdlMixerAudio.h"

// SDL2_mixer is opened when the first sound device is, not linked: Debian's build links every
// decoder it knows (fluidsynth with glib, JACK and libinstpatch, modplug, FLAC, opus...), a
// dozen libraries and their start-up work that the game's first frame does without. The web
// build links it (the page has no dynamic loader).
#include <SDL.h>
#include <SDL_mixer.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Audio";
constexpr int kChannels = 32;
// Set at the end of a successful open() and cleared by the destructor. Only the assert in open()
// reads it.
bool s_open = false;

// The single list from which the pointer fields, the linked assignments and the dlsym lookups are
// generated, so a newly needed function is added here once. Mix_GetError is absent because it is a
// macro for SDL_GetError.
#define GEMLORE_MIXER_FUNCTIONS(X) \
    X(Mix_AllocateChannels)        \
    X(Mix_CloseAudio)              \
    X(Mix_FreeChunk)               \
    X(Mix_FreeMusic)               \
    X(Mix_GetChunk)                \
    X(Mix_HaltChannel)             \
    X(Mix_HaltMusic)               \
    X(Mix_HasMusicDecoder)         \
    X(Mix_Init)                    \
    X(Mix_LoadMUS)                 \
    X(Mix_LoadWAV_RW)              \
    X(Mix_OpenAudio)               \
    X(Mix_Pause)                   \
    X(Mix_PauseMusic)              \
    X(Mix_PausedMusic)             \
    X(Mix_PlayChannel)             \
    X(Mix_PlayMusic)               \
    X(Mix_Playing)                 \
    X(Mix_PlayingMusic)            \
    X(Mix_Quit)                    \
    X(Mix_Resume)                  \
    X(Mix_ResumeMusic)             \
    X(Mix_SetPanning)              \
    X(Mix_Volume)                  \
    X(Mix_VolumeMusic)

// The functions of SDL2_mixer the device calls, looked up once.
struct Mixer {
// decltype takes the exact signature from the SDL_mixer header without evaluating the name, so the
// field creates no link-time dependency on the library.
#define GEMLORE_MIXER_FIELD(name) decltype(&::name) name = nullptr;
    GEMLORE_MIXER_FUNCTIONS(GEMLORE_MIXER_FIELD)
#undef GEMLORE_MIXER_FIELD
    bool loaded = false;
    std::string error;  // why not, when not loaded
};

Mixer openMixer() {
    Mixer m;
#ifdef __EMSCRIPTEN__
#define GEMLORE_MIXER_LINKED(name) m.name = &::name;
    GEMLORE_MIXER_FUNCTIONS(GEMLORE_MIXER_LINKED)
#undef GEMLORE_MIXER_LINKED
#else
    constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";
    // Local: its symbols stay out of the global scope that every later library searches.
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, and building a std::string from a null pointer is undefined,
        // hence the fallback text.
        const char* e = dlerror();
        m.error = std::string("cannot load ") + kLibrary + ": " + (e ? e : "unknown error");
        return m;
    }
// Lookups continue after a missing symbol, but only the first missing name is kept for the error.
// One missing function is enough to leave `loaded` false.
#define GEMLORE_MIXER_LOOKUP(name)                                      \
    m.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (!m.name && m.error.empty())                                     \
        m.error = std::string(kLibrary) + " has no " #name;
    GEMLORE_MIXER_FUNCTIONS(GEMLORE_MIXER_LOOKUP)
#undef GEMLORE_MIXER_LOOKUP
    if (!m.error.empty())
        return m;
#endif
    m.loaded = true;
    return m;
}

// SDL2_mixer, opened on first use; check loaded before calling through it.
const Mixer& mix() {
    // The static is initialised once, even with several threads calling. A failure is kept as
    // well: later open() calls report the same error without trying the library again.
    static const Mixer s_mixer = openMixer();
    return s_mixer;
}

// Maps 0..1 to the mixer's 0..128, rounded to nearest: 0.3 gives 38.4, then 38. The clamp matters
// below zero too, because the mixer takes a negative volume as a query and would leave the old one
// in force.
int mixVolume(float volume) {
    return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

std::unique_ptr<SdlMixerAudio> SdlMixerAudio::open(std::string* error) {
    assert(!s_open && "only one SdlMixerAudio may be open at a time");
    if (!mix().loaded) {
        if (error)
            *error = mix().error;
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    const int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    int started = mix().Mix_Init(wanted);
    // A missing decoder is only logged, since other formats can still play. If just mp3 failed,
    // the line starts with "mp3 decoding unavailable".
    if ((started & wanted) != wanted) {
        logf(LogLevel::Warn, kTag, "%s%s decoding unavailable: %s",
             started & MIX_INIT_MP3 ? "" : "mp3 ", started & MIX_INIT_OGG ? "" : "ogg ",
             Mix_GetError());
    }
    // The buffer of 1024 sample frames at 44100 Hz adds about 23 ms of latency. On failure the
    // error text is copied before the shutdown calls, which could replace it.
    if (mix().Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error)
            *error = std::string("SDL_mixer: ") + Mix_GetError();
        mix().Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The arrays are sized by the number of channels the mixer reports, not by the number
    // requested, so every valid channel has an entry.
    int channels = mix().Mix_AllocateChannels(kChannels);
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<SdlMixerAudio> audio(new SdlMixerAudio());
    audio->_decoders = started;
    audio->_owner.assign(size_t(channels), 0);
    audio->_gain.assign(size_t(channels), 1.0f);
    s_open = true;
    return audio;
}

SdlMixerAudio::~SdlMixerAudio() {
    // Everything is halted first, so no channel or music stream is still using the data freed
    // below.
    mix().Mix_HaltChannel(-1);
    mix().Mix_HaltMusic();
    for (auto& [path, chunk] : _chunks)
        mix().Mix_FreeChunk(chunk);
    for (auto& [path, music] : _musics)
        mix().Mix_FreeMusic(music);
    mix().Mix_CloseAudio();
    mix().Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_open = false;
}

bool SdlMixerAudio::hasDecoder(const char* name) const {
    // These two are answered from the flags that Mix_Init returned; any other name is passed on to
    // the mixer. The comparison is case-sensitive.
    if (std::strcmp(name, "MP3") == 0)
        return _decoders & MIX_INIT_MP3;
    if (std::strcmp(name, "OGG") == 0)
        return _decoders & MIX_INIT_OGG;
    return mix().Mix_HasMusicDecoder(name) == SDL_TRUE;
}

// Returns the cached track, or null for a path in _failed, or else loads it. The map owns the
// pointer until the destructor, so callers must not free it. _failed is shared with chunk(), so a
// path that failed in either one is refused by both.
Mix_Music* SdlMixerAudio::music(const std::string& path) {
    auto it = _musics.find(path);
    if (it != _musics.end())
        return it->second;
    if (_failed.count(path))
        return nullptr;
    Mix_Music* music = mix().Mix_LoadMUS(path.c_str());
    if (!music) {
        logf(LogLevel::Warn, kTag, "%s: cannot decode music: %s", path.c_str(), Mix_GetError());
        _failed.insert(path);
        return nullptr;
    }
    _musics.emplace(path, music);
    return music;
}

Mix_Chunk* SdlMixerAudio::chunk(const std::string& path) {
    auto it = _chunks.find(path);
    if (it != _chunks.end())
        return it->second;
    if (_failed.count(path))
        return nullptr;
    // The file is closed here rather than by the mixer: SDL2_mixer 2.6 leaks the stream of
    // a file it cannot decode when asked to close it itself.
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    // The 0 tells the mixer to leave the stream open, so the close below is the only one. If the
    // file cannot be opened, the null stream takes the same failure path as a bad sound.
    Mix_Chunk* chunk = stream ? mix().Mix_LoadWAV_RW(stream, 0) : nullptr;
    if (stream)
        SDL_RWclose(stream);
    if (!chunk) {
        logf(LogLevel::Warn, kTag, "%s: cannot decode sound: %s", path.c_str(), Mix_GetError());
        _failed.insert(path);
        return nullptr;
    }
    _chunks.emplace(path, chunk);
    return chunk;
}

bool SdlMixerAudio::preloadMusic(const std::string& path) {
    return music(path) != nullptr;
}

bool SdlMixerAudio::playMusic(const std::string& path, bool loop) {
    Mix_Music* track = music(path);
    if (!track)
        return false;
    // Here the count is the number of plays, so 1 means once. Mix_PlayChannel in playEffect counts
    // repeats instead, and there 0 means once.
    if (mix().Mix_PlayMusic(track, loop ? -1 : 1) != 0) {
        logf(LogLevel::Warn, kTag, "%s: cannot play music: %s", path.c_str(), Mix_GetError());
        return false;
    }
    return true;
}

void SdlMixerAudio::stopMusic() {
    mix().Mix_HaltMusic();
}
void SdlMixerAudio::pauseMusic() {
    mix().Mix_PauseMusic();
}
void SdlMixerAudio::resumeMusic() {
    mix().Mix_ResumeMusic();
}
bool SdlMixerAudio::isMusicPlaying() const {
    // Mix_PlayingMusic also reports paused music as playing, so the pause state has to be tested
    // separately.
    return mix().Mix_PlayingMusic() && !mix().Mix_PausedMusic();
}
void SdlMixerAudio::setMusicVolume(float volume) {
    mix().Mix_VolumeMusic(mixVolume(volume));
}

bool SdlMixerAudio::preloadEffect(const std::string& path) {
    return chunk(path) != nullptr;
}

void SdlMixerAudio::unloadEffect(const std::string& path) {
    // A path that is not cached needs no work. After unloading, the next playEffect of the same
    // path reads and decodes the file again.
    auto it = _chunks.find(path);
    if (it == _chunks.end())
        return;
    // A chunk must not be freed while a channel still plays it.
    for (int channel = 0; channel < int(_owner.size()); ++channel)
        if (mix().Mix_GetChunk(channel) == it->second)
            mix().Mix_HaltChannel(channel);
    mix().Mix_FreeChunk(it->second);
    _chunks.erase(it);
}

// Volume and gain are stored separately and multiplied here, so a later volume change starts from
// the original gain. The product is what gets clamped: a volume of 0.5 with gain 2 is full volume,
// and 0.5 with 0.5 gives 32 of 128.
void SdlMixerAudio::applyChannelVolume(int channel) {
    mix().Mix_Volume(channel, mixVolume(_effectsVolume * _gain[size_t(channel)]));
}

int SdlMixerAudio::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                              float gain) {
    Mix_Chunk* sound = chunk(path);
    if (!sound)
        return -1;
    // Channel -1 asks for the first free one.
    int channel = mix().Mix_PlayChannel(-1, sound, loop ? -1 : 0);
    if (channel < 0 || channel >= int(_owner.size()))
        return -1;  // every channel is busy
    int id = _nextId++;
    // Overwriting the owner retires the id of the sound that used this channel before, so
    // stopEffect with that old id finds nothing. The volume must be set again as well, because a
    // channel keeps the one from its previous sound.
    _owner[size_t(channel)] = id;
    _gain[size_t(channel)] = gain;
    applyChannelVolume(channel);
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: 0 gives 255 and 255, 0.5 gives 127 left and 255 right, and
    // -1 gives 255 left and 0 right.
    auto left = Uint8(255 * std::min(1.0f, 1.0f - pan));
    auto right = Uint8(255 * std::min(1.0f, 1.0f + pan));
    mix().Mix_SetPanning(channel, left, right);
    return id;
}

bool SdlMixerAudio::isEffectPlaying(int id) const {
    // _owner keeps the id after a sound ends by itself, so a match alone proves nothing and the
    // mixer is asked. A paused effect still counts as playing.
    for (int channel = 0; channel < int(_owner.size()); ++channel)
        if (_owner[size_t(channel)] == id)
            return mix().Mix_Playing(channel) != 0;
    return false;
}

void SdlMixerAudio::stopEffect(int id) {
    for (int channel = 0; channel < int(_owner.size()); ++channel) {
        // The id > 0 test keeps out 0, which marks free channels, and the -1 that playEffect
        // returns on failure.
        if (id > 0 && _owner[size_t(channel)] == id) {
            mix().Mix_HaltChannel(channel);
            _owner[size_t(channel)] = 0;
        }
    }
}

void SdlMixerAudio::stopAllEffects() {
    mix().Mix_HaltChannel(-1);
    std::fill(_owner.begin(), _owner.end(), 0);
}

void SdlMixerAudio::pauseAllEffects() {
    // Paused channels stay occupied, so playEffect will not pick them for new sounds.
    mix().Mix_Pause(-1);
}
void SdlMixerAudio::resumeAllEffects() {
    mix().Mix_Resume(-1);
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    // The value is stored unclamped; mixVolume limits the product with each gain. Sounds already
    // playing change at once, and later ones pick it up in playEffect.
    _effectsVolume = volume;
    for (int channel = 0; channel < int(_owner.size()); ++channel)
        applyChannelVolume(channel);
}

}  // namespace engine
