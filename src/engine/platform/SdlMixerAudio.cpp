/*
 * Plays music and effects through SDL2_mixer, whose state is global. open() starts the SDL
 * subsystem, the decoders, the device and the channels in that order; the destructor stops
 * playback, frees the loaded sounds and then shuts the layers down in reverse. Play and preload
 * calls go through music() or chunk(), which load a path on first use and remember failures. For
 * effects, _owner and _gain run parallel to the mixer's channels and tie the ids given to callers
 * to the channels they play on.
 */
#include "engine/platform/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Audio";
constexpr int kChannels = 32;
bool s_open = false;

// Maps 0..1 to the mixer's 0..128, rounded to nearest: 0.7 gives 90.1, cut to 90. The clamp also
// keeps out negative values, which the mixer would take as a query and not as a setting.
int mixVolume(float volume) {
    return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

std::unique_ptr<SdlMixerAudio> SdlMixerAudio::open(std::string* error) {
    assert(!s_open && "only one SdlMixerAudio may be open at a time");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    const int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    int started = Mix_Init(wanted);
    // A missing decoder is only a warning; the device still opens without it.
    if ((started & wanted) != wanted) {
        logf(LogLevel::Warn, kTag, "%s%s decoding unavailable: %s",
             started & MIX_INIT_MP3 ? "" : "mp3 ", started & MIX_INIT_OGG ? "" : "ogg ",
             Mix_GetError());
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error)
            *error = std::string("SDL_mixer: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int channels = Mix_AllocateChannels(kChannels);
    std::unique_ptr<SdlMixerAudio> audio(new SdlMixerAudio());
    audio->_decoders = started;
    // Sized by what the mixer reports, since the loops below use this size as the channel count.
    audio->_owner.assign(size_t(channels), 0);
    audio->_gain.assign(size_t(channels), 1.0f);
    s_open = true;
    return audio;
}

SdlMixerAudio::~SdlMixerAudio() {
    // Playback stops before anything is freed, and the sounds are freed while the mixer is still
    // open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : _chunks)
        Mix_FreeChunk(chunk);
    for (auto& [path, music] : _musics)
        Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_open = false;
}

bool SdlMixerAudio::hasDecoder(const char* name) const {
    if (std::strcmp(name, "MP3") == 0)
        return _decoders & MIX_INIT_MP3;
    if (std::strcmp(name, "OGG") == 0)
        return _decoders & MIX_INIT_OGG;
    return Mix_HasMusicDecoder(name) == SDL_TRUE;
}

Mix_Music* SdlMixerAudio::music(const std::string& path) {
    auto it = _musics.find(path);
    if (it != _musics.end())
        return it->second;
    // A failed path is not tried again, so a bad file costs one load and one warning however often
    // it is asked for.
    if (_failed.count(path))
        return nullptr;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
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
    // The 0 leaves the stream open for the close below. A file that cannot be opened takes the
    // same failure branch as one that cannot be decoded.
    Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 0) : nullptr;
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
    // Mix_PlayMusic counts plays, so 1 means once; Mix_PlayChannel in playEffect() counts repeats,
    // so there 0 means once.
    if (Mix_PlayMusic(track, loop ? -1 : 1) != 0) {
        logf(LogLevel::Warn, kTag, "%s: cannot play music: %s", path.c_str(), Mix_GetError());
        return false;
    }
    return true;
}

void SdlMixerAudio::stopMusic() {
    Mix_HaltMusic();
}
void SdlMixerAudio::pauseMusic() {
    Mix_PauseMusic();
}
void SdlMixerAudio::resumeMusic() {
    Mix_ResumeMusic();
}
bool SdlMixerAudio::isMusicPlaying() const {
    // The mixer still reports paused music as playing, so both are asked.
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}
void SdlMixerAudio::setMusicVolume(float volume) {
    Mix_VolumeMusic(mixVolume(volume));
}

bool SdlMixerAudio::preloadEffect(const std::string& path) {
    return chunk(path) != nullptr;
}

void SdlMixerAudio::unloadEffect(const std::string& path) {
    auto it = _chunks.find(path);
    if (it == _chunks.end())
        return;
    // A chunk must not be freed while a channel still plays it.
    for (int channel = 0; channel < int(_owner.size()); ++channel)
        if (Mix_GetChunk(channel) == it->second)
            Mix_HaltChannel(channel);
    Mix_FreeChunk(it->second);
    _chunks.erase(it);
}

void SdlMixerAudio::applyChannelVolume(int channel) {
    Mix_Volume(channel, mixVolume(_effectsVolume * _gain[size_t(channel)]));
}

int SdlMixerAudio::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                              float gain) {
    Mix_Chunk* sound = chunk(path);
    if (!sound)
        return -1;
    int channel = Mix_PlayChannel(-1, sound, loop ? -1 : 0);
    if (channel < 0 || channel >= int(_owner.size()))
        return -1;  // every channel is busy
    int id = _nextId++;
    // Overwriting the owner retires the id of the sound that last used this channel.
    _owner[size_t(channel)] = id;
    _gain[size_t(channel)] = gain;
    applyChannelVolume(channel);
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Only the side away from the pan is lowered: 0.5 gives left 127 and right 255, while 0 gives
    // 255 on both.
    auto left = Uint8(255 * std::min(1.0f, 1.0f - pan));
    auto right = Uint8(255 * std::min(1.0f, 1.0f + pan));
    Mix_SetPanning(channel, left, right);
    return id;
}

// A finished sound keeps its id in _owner until the channel is reused, so the mixer has the last
// word. A paused sound still counts as playing.
bool SdlMixerAudio::isEffectPlaying(int id) const {
    for (int channel = 0; channel < int(_owner.size()); ++channel)
        if (_owner[size_t(channel)] == id)
            return Mix_Playing(channel) != 0;
    return false;
}

void SdlMixerAudio::stopEffect(int id) {
    for (int channel = 0; channel < int(_owner.size()); ++channel) {
        // 0 marks a free channel and -1 is what a failed playEffect() returns, so neither may
        // match.
        if (id > 0 && _owner[size_t(channel)] == id) {
            Mix_HaltChannel(channel);
            _owner[size_t(channel)] = 0;
        }
    }
}

void SdlMixerAudio::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(_owner.begin(), _owner.end(), 0);
}

void SdlMixerAudio::pauseAllEffects() {
    Mix_Pause(-1);
}
void SdlMixerAudio::resumeAllEffects() {
    Mix_Resume(-1);
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    // Reapplied with each channel's own gain, so sounds already playing follow the change.
    _effectsVolume = volume;
    for (int channel = 0; channel < int(_owner.size()); ++channel)
        applyChannelVolume(channel);
}

}  // namespace engine
