// AudioDevice: the sound backend behind AudioEngine, one music track plus many effects.
//
// Two implementations live beside this interface: SdlMixerAudio plays through SDL2_mixer
// (mp3 and ogg, also on SDL's "dummy" driver for headless runs), NullAudio plays nothing and
// records every call so tests can assert which sounds were asked for. Paths reaching a device
// are full paths of files that exist (AudioEngine resolves them through FileUtils); a device
// may still fail to decode one, logs that once per file and carries on. Volumes are 0..1.
#pragma once

#include <string>

namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* name() const = 0;

    // Music: one track at a time; playing a track replaces the current one.
    virtual bool preloadMusic(const std::string& path) = 0;
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // True while a track is sounding: started, not finished, not paused.
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    // Effects: short sounds mixed over the music, each play has its own id (> 0).
    virtual bool preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // Returns the id of the playing sound, or -1 when it could not be played.
    virtual int playEffect(const std::string& path, bool loop, float pitch, float pan,
                           float gain) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace engine
