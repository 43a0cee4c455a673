// AudioEngine: the sound facade the game calls — one background track and short effects.
//
// Names are asset names ("sounds/Button.mp3") resolved through FileUtils' search paths; a name
// that resolves to no file is logged once and skipped (no device sees it, on any backend).
// The backend is an AudioDevice: the app (or a test) installs one with setDevice() or
// useNullAudio() before the first sound; otherwise the first call opens SdlMixerAudio and,
// when no audio device can be opened, falls back to NullAudio with one warning.
// Volumes are clamped to 0..1 and survive a change of backend. A sound whose file has not
// arrived yet (LateAssets: the web page's second package) is no fault and logs nothing: its
// effects are skipped until it is there, a preloaded effect loads after it arrives, and a
// track asked for starts once it has (update()), unless it was stopped or paused meanwhile.
// A game may open its real device late (setOpensDeviceLater): until openHeldDevice(), a
// HeldAudio stands in and keeps what was asked, and the real device gets it when it opens.
// Main thread only.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/platform/AudioDevice.h"

namespace engine {

class NullAudio;

class AudioEngine {
public:
    static AudioEngine* getInstance();
    static void destroyInstance();

    // SdlMixerAudio when an audio device opens, else NullAudio (with one warning).
    static std::unique_ptr<AudioDevice> createDefaultDevice();
    // Replaces the backend (stopping the old one's sounds) and applies the current volumes.
    void setDevice(std::unique_ptr<AudioDevice> device);
    // Installs a fresh NullAudio and returns it, for tests and headless runs.
    NullAudio* useNullAudio();
    // With this on, the first sound call finds a HeldAudio instead of opening the real
    // device (loading SDL2_mixer, opening the sound card): the windowed game's first frame
    // does not wait for them.
    void setOpensDeviceLater(bool later) { _opensLater = later; }
    // Opens the real device now (or installs `device`) and hands it what the HeldAudio
    // kept; later sound calls go to it. Nothing when no HeldAudio stands in.
    void openHeldDevice(std::unique_ptr<AudioDevice> device = nullptr);
    AudioDevice* getDevice();
    // The backend as NullAudio, or null when another backend runs.
    NullAudio* getNullAudio();

    void preloadBackgroundMusic(const std::string& name);
    // Starts a track, replacing the current one; loops by default. A track whose file has not
    // arrived replaces the current one at once and starts when it arrives.
    void playBackgroundMusic(const std::string& name, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while the track sounds (started, not finished, not paused).
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return _musicVolume; }

    void preloadEffect(const std::string& name);
    // With deferring on, preloadEffect() only notes the effect and loadDeferredEffects()
    // decodes the noted ones later (a few a frame, after the first frame); an effect played
    // before that decodes when played, as any effect not preloaded. The windowed game defers
    // so that decoding its sounds does not hold up its first frame.
    void setDeferPreloads(bool defer) { _deferPreloads = defer; }
    // Decodes noted effects until `budgetSeconds` have passed (at least one that is there);
    // returns how many remain noted, those whose file has not arrived included.
    size_t loadDeferredEffects(double budgetSeconds);
    // Starts the track asked for before its file arrived, once it has (called every frame
    // while files are still to come).
    void update();
    void unloadEffect(const std::string& name);
    // Plays an effect once (or looping); pitch 1 is unchanged, pan -1 left .. 1 right,
    // gain 0..1 scales the effects volume. Returns its id, or -1 when nothing plays.
    int playEffect(const std::string& name, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    void stopEffect(int id);
    void stopAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return _effectsVolume; }

    // Pause everything (the app goes to the background) and bring back what was sounding.
    void pauseAll();
    void resumeAll();

private:
    AudioEngine() = default;
    AudioDevice& device();
    // The full path of an existing sound file, or "" (logged once per name).
    std::string resolve(const std::string& name);

    std::unique_ptr<AudioDevice> _device;
    std::set<std::string> _missingLogged;
    float _musicVolume = 1.0f;
    float _effectsVolume = 1.0f;
    bool _deferPreloads = false;
    std::deque<std::string> _deferredEffects;  // asset names
    struct WaitingMusic {
        std::string name;
        bool loop = true;
        bool paused = false;
    };
    std::optional<WaitingMusic> _waitingMusic;  // asked for before its file arrived
    bool _pausedAll = false;
    bool _musicPausedByPauseAll = false;
    bool _opensLater = false;
    std::map<int, int> _heldIds;  // effect ids a HeldAudio gave out -> the real device's

    static AudioEngine* _instance;
};

}  // namespace engine
