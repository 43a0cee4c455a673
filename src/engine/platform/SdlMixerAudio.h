// SdlMixerAudio: the real audio backend, SDL2_mixer on SDL's audio subsystem.
//
// open() loads SDL2_mixer (the first time; it is opened at run time, not linked), starts SDL
// audio and the mixer (44.1 kHz stereo, 32 effect channels) and asks for the mp3 and ogg
// decoders the game's sounds need; it returns null with the reason when the library or no
// device can be opened, and AudioEngine then falls back to NullAudio. Decoded music and
// effects are cached by path for the device's lifetime. Effect ids are counted up, so an old
// id never stops a newer sound that reuses its channel. Pitch is accepted and ignored
// (SDL2_mixer cannot resample per channel). One instance at a time: the mixer is global.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/AudioDevice.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace engine {

class SdlMixerAudio : public AudioDevice {
public:
    static std::unique_ptr<SdlMixerAudio> open(std::string* error);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    const char* name() const override { return "sdl-mixer"; }

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;

    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    // True when the id's sound is still on its channel.
    bool isEffectPlaying(int id) const;
    // Decoders that SDL2_mixer could start, e.g. "MP3" and "OGG".
    bool hasDecoder(const char* name) const;

private:
    SdlMixerAudio() = default;
    _Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);
    void applyChannelVolume(int channel);

    std::map<std::string, _Mix_Music*> _musics;
    std::map<std::string, Mix_Chunk*> _chunks;
    std::set<std::string> _failed;  // files that did not decode; logged once
    std::vector<int> _owner;        // effect id per channel, 0 when free
    std::vector<float> _gain;       // gain per channel
    float _effectsVolume = 1;
    int _nextId = 1;
    int _decoders = 0;  // MIX_INIT_* flags that started
};

}  // namespace engine
