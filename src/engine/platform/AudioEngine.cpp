/*
 * Turns asset names and loosely checked numbers into calls on one replaceable sound backend.
 * Playing and preloading first ask whether the file is still pending, then resolve the name to a
 * full path, and only then reach the backend through device(), which creates it on demand.
 * Requests that come too early are kept here: a single waiting track that update() starts, and a
 * queue of effects that loadDeferredEffects() drains. Volumes and pause flags live here too,
 * because they have to outlast or be reset with the backend.
 */
#include "engine/platform/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/platform/FileUtils.h"
#include "engine/platform/HeldAudio.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/platform/NullAudio.h"
#include "engine/platform/SdlMixerAudio.h"

namespace engine {
namespace {

constexpr const char* kTag = "Audio";

// NaN needs its own test because std::clamp would pass it through; it becomes 0, so 1.7 gives 1,
// -0.2 gives 0 and NaN gives silence.
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// The file of `name` is still to arrive: no fault, nothing to log.
bool notHereYet(const std::string& name) {
    return LateAssets::getInstance()->isPending(name);
}

}  // namespace

AudioEngine* AudioEngine::_instance = nullptr;

AudioEngine* AudioEngine::getInstance() {
    if (!_instance)
        _instance = new AudioEngine();
    return _instance;
}

// Pointers from getInstance() dangle after this; clearing the static lets the next getInstance()
// build a fresh engine.
void AudioEngine::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

std::unique_ptr<AudioDevice> AudioEngine::createDefaultDevice() {
    std::string error;
    if (std::unique_ptr<AudioDevice> sdl = SdlMixerAudio::open(&error))
        return sdl;
    logf(LogLevel::Warn, kTag, "no audio device (%s); playing silently", error.c_str());
    return std::make_unique<NullAudio>();
}

// Accepts null, which leaves no backend until device() next needs one. The pause flags describe
// the old backend's sounds, so they are cleared with it.
void AudioEngine::setDevice(std::unique_ptr<AudioDevice> device) {
    if (_device) {
        _device->stopAllEffects();
        _device->stopMusic();
    }
    _device = std::move(device);
    _pausedAll = false;
    _musicPausedByPauseAll = false;
    if (_device) {
        _device->setMusicVolume(_musicVolume);
        _device->setEffectsVolume(_effectsVolume);
    }
}

NullAudio* AudioEngine::useNullAudio() {
    auto null = std::make_unique<NullAudio>();
    // The engine owns the object, so the returned pointer is valid only until the backend is
    // replaced or the engine destroyed.
    NullAudio* raw = null.get();
    setDevice(std::move(null));
    return raw;
}

AudioDevice& AudioEngine::device() {
    if (!_device) {
        if (_opensLater)
            setDevice(std::make_unique<HeldAudio>());
        else
            setDevice(createDefaultDevice());
    }
    return *_device;
}

void AudioEngine::openHeldDevice(std::unique_ptr<AudioDevice> device) {
    _opensLater = false;
    if (!dynamic_cast<HeldAudio*>(_device.get()))
        return;
    // Taking the held device out first means setDevice() finds no old backend, so its stop calls
    // do not hit the held one before handOver() reads what it kept.
    std::unique_ptr<AudioDevice> held = std::move(_device);
    // What the held device kept includes the pause of a game sent to the background.
    const bool pausedAll = _pausedAll, musicPausedByPauseAll = _musicPausedByPauseAll;
    setDevice(device ? std::move(device) : createDefaultDevice());
    // setDevice() has just cleared both flags; without restoring them, resumeAll() would return
    // early and leave the handed-over sounds paused.
    _pausedAll = pausedAll;
    _musicPausedByPauseAll = musicPausedByPauseAll;
    _heldIds = static_cast<HeldAudio*>(held.get())->handOver(*_device);
}

AudioDevice* AudioEngine::getDevice() {
    return &device();
}

NullAudio* AudioEngine::getNullAudio() {
    return dynamic_cast<NullAudio*>(&device());
}

std::string AudioEngine::resolve(const std::string& name) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(name);
    if (full.empty() || !FileUtils::getInstance()->isFileExist(full)) {
        // insert() reports true only for a name not yet in the set, which limits the warning to
        // one per name.
        if (_missingLogged.insert(name).second)
            logf(LogLevel::Warn, kTag, "%s: sound file not found; skipped", name.c_str());
        return "";
    }
    return full;
}

void AudioEngine::preloadBackgroundMusic(const std::string& name) {
    if (notHereYet(name))
        return;  // loaded when it is played
    std::string path = resolve(name);
    if (!path.empty())
        device().preloadMusic(path);
}

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    if (notHereYet(name)) {
        device().stopMusic();  // the new track replaces the old one now, and sounds later
        // There is one slot, so a later request for a pending track overwrites an earlier one.
        _waitingMusic = WaitingMusic{name, loop, false};
        _musicPausedByPauseAll = false;
        return;
    }
    std::string path = resolve(name);
    if (path.empty())
        return;
    _waitingMusic.reset();
    device().playMusic(path, loop);
    _musicPausedByPauseAll = false;
}

void AudioEngine::stopBackgroundMusic() {
    _waitingMusic.reset();
    device().stopMusic();
    _musicPausedByPauseAll = false;
}

void AudioEngine::pauseBackgroundMusic() {
    if (_waitingMusic)
        _waitingMusic->paused = true;
    device().pauseMusic();
    // A pause asked for by the game takes the music out of resumeAll()'s hands.
    _musicPausedByPauseAll = false;
}

void AudioEngine::resumeBackgroundMusic() {
    if (_waitingMusic)
        _waitingMusic->paused = false;
    device().resumeMusic();
}

void AudioEngine::update() {
    if (!_waitingMusic || _waitingMusic->paused || _pausedAll || notHereYet(_waitingMusic->name))
        return;
    // A copy is needed because playBackgroundMusic() resets _waitingMusic, which would destroy the
    // name it was passed by reference.
    const WaitingMusic music = *_waitingMusic;
    playBackgroundMusic(music.name, music.loop);
}

bool AudioEngine::isBackgroundMusicPlaying() {
    return device().isMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    _musicVolume = clamp01(volume);
    device().setMusicVolume(_musicVolume);
}

void AudioEngine::preloadEffect(const std::string& name) {
    if (notHereYet(name)) {
        _deferredEffects.push_back(name);  // loaded after it arrives
        return;
    }
    std::string path = resolve(name);
    if (path.empty())
        return;
    if (_deferPreloads)
        _deferredEffects.push_back(name);
    else
        device().preloadEffect(path);
}

// The budget is checked before each effect, never during one. With 0.002 s and a first effect
// taking 0.005 s, that effect still loads and the second stays queued. Pending names are stepped
// over and do not count as the first.
size_t AudioEngine::loadDeferredEffects(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool first = true;
    for (auto it = _deferredEffects.begin(); it != _deferredEffects.end();) {
        if (notHereYet(*it)) {
            ++it;  // a later call, once it is there
            continue;
        }
        if (!first && std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds)
            break;
        first = false;
        // The path is resolved before erase(), which invalidates the reference to the queued name.
        const std::string path = resolve(*it);
        it = _deferredEffects.erase(it);
        if (!path.empty())
            device().preloadEffect(path);  // once more is a cache hit
    }
    return _deferredEffects.size();
}

void AudioEngine::unloadEffect(const std::string& name) {
    // Removes every queued copy of the name, so a later loadDeferredEffects() does not load it
    // again.
    _deferredEffects.erase(std::remove(_deferredEffects.begin(), _deferredEffects.end(), name),
                           _deferredEffects.end());
    std::string full = FileUtils::getInstance()->fullPathForFilename(name);
    if (full.empty())
        return;
    device().unloadEffect(full);
}

int AudioEngine::playEffect(const std::string& name, bool loop, float pitch, float pan,
                            float gain) {
    if (notHereYet(name))
        return -1;  // skipped until its file arrives
    std::string path = resolve(name);
    if (path.empty())
        return -1;
    // Written as a negation so that NaN, as well as zero and negative pitches, falls back to 1.
    if (!(pitch > 0))
        pitch = 1.0f;
    pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    return device().playEffect(path, loop, pitch, pan, clamp01(gain));
}

void AudioEngine::stopEffect(int id) {
    if (id >= HeldAudio::kFirstId && !dynamic_cast<HeldAudio*>(_device.get())) {
        // An effect played while the device was held: it sounds under another id now.
        auto it = _heldIds.find(id);
        if (it == _heldIds.end())
            return;
        id = it->second;
        // Each translated id is good for one stop; a second stop with the same held id finds no
        // entry and returns.
        _heldIds.erase(it);
    }
    if (id > 0)
        device().stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    device().stopAllEffects();
}

void AudioEngine::setEffectsVolume(float volume) {
    _effectsVolume = clamp01(volume);
    device().setEffectsVolume(_effectsVolume);
}

void AudioEngine::pauseAll() {
    // A second pause would find the music already silent and overwrite the flag with false, so
    // resumeAll() would not bring the track back.
    if (_pausedAll)
        return;
    _pausedAll = true;
    // Only music that was sounding comes back on resumeAll; a track the game paused stays so.
    _musicPausedByPauseAll = device().isMusicPlaying();
    if (_musicPausedByPauseAll)
        device().pauseMusic();
    device().pauseAllEffects();
}

void AudioEngine::resumeAll() {
    if (!_pausedAll)
        return;
    _pausedAll = false;
    if (_musicPausedByPauseAll)
        device().resumeMusic();
    _musicPausedByPauseAll = false;
    device().resumeAllEffects();
}

}  // namespace engine
