// NullAudio: the silent audio backend of tests and the autoplay bot.
//
// It keeps the state a listener would hear (which track is on, paused or not, which effects
// are sounding) and records every call in order as (what, file, volume, ...), where `what` is
// the AudioDevice method name ("playEffect", "pauseMusic", ...) and `volume` the music or
// effects volume in force at the call. Nothing ends by itself: music and effects sound
// until stopped. Tests assert on the record:
//   EXPECT_EQ(audio->count("playEffect", "sounds/Button.mp3"), 1);
// A file matches a name when it equals it or ends with "/" + name.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/platform/AudioDevice.h"

namespace engine {

class NullAudio : public AudioDevice {
public:
    struct Call {
        std::string what;
        std::string file;  // empty for calls without a file
        float volume = 0;  // music volume for music calls, effects volume for the rest
        bool loop = false;
        float pitch = 1, pan = 0, gain = 1;
        int id = 0;  // the effect id for playEffect and stopEffect
    };

    const char* name() const override { return "null"; }

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return !_music.empty() && !_musicPaused; }
    void setMusicVolume(float volume) override;

    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    // The record, oldest first.
    const std::vector<Call>& calls() const { return _calls; }
    void clearCalls() { _calls.clear(); }
    // Number of recorded calls of `what`, only those on `file` when it is given.
    int count(const std::string& what, const std::string& file = "") const;
    // The `what` names of the record in order, e.g. {"playMusic", "pauseMusic"}.
    std::vector<std::string> whats() const;

    const std::string& currentMusic() const { return _music; }  // "" when stopped
    bool isMusicPaused() const { return _musicPaused; }
    float musicVolume() const { return _musicVolume; }
    float effectsVolume() const { return _effectsVolume; }
    // Ids of the effects still sounding.
    const std::set<int>& sounding() const { return _sounding; }
    bool effectsPaused() const { return _effectsPaused; }

    static bool fileMatches(const std::string& file, const std::string& name);

private:
    void record(const char* what, const std::string& file, float volume);

    std::vector<Call> _calls;
    std::string _music;
    bool _musicPaused = false;
    bool _effectsPaused = false;
    float _musicVolume = 1, _effectsVolume = 1;
    std::set<int> _sounding;
    int _nextId = 1;
};

}  // namespace engine
