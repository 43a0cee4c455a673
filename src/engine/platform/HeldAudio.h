// HeldAudio: the sound device of a game whose real device opens later (the windowed game
// opens it after its first frame, so that loading the mixer and opening the sound card do
// not hold that frame up). It plays nothing and keeps what was asked of it: the track
// (playing, paused or stopped), the music and effects preloaded, the effects played and not
// stopped since, and whether effects are paused. handOver() gives all of that to the real
// device, so a player hears the title's music and first sounds a moment late rather than
// never. The volumes need no keeping: AudioEngine applies its own to every new device.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/AudioDevice.h"

namespace engine {

class HeldAudio : public AudioDevice {
public:
    // Ids this device gives out start here, above any the real device will use, so an id
    // from before the hand-over never stops a sound started after it.
    static constexpr int kFirstId = 1 << 30;

    const char* name() const override { return "held"; }

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override { _music.reset(); }
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return _music && !_music->paused; }
    void setMusicVolume(float) override {}

    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int id) override;
    void stopAllEffects() override { _effects.clear(); }
    void pauseAllEffects() override { _effectsPaused = true; }
    void resumeAllEffects() override { _effectsPaused = false; }
    void setEffectsVolume(float) override {}

    // Asks `device` for everything kept, in the order a listener expects (preloads, the
    // track, the effects); returns, for each effect id given out here that now sounds on
    // `device`, the id it has there.
    std::map<int, int> handOver(AudioDevice& device) const;

private:
    struct Music {
        std::string path;
        bool loop = true;
        bool paused = false;
    };
    struct Effect {
        int id;
        std::string path;
        bool loop;
        float pitch, pan, gain;
    };
    std::vector<std::string> _musicPreloads;
    std::vector<std::string> _effectPreloads;
    std::optional<Music> _music;
    std::vector<Effect> _effects;
    bool _effectsPaused = false;
    int _nextId = kFirstId;
};

}  // namespace engine
