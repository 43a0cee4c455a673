/*
 * Records sound requests as plain state instead of playing them, then replays that state on
 * another device. Each play, pause or stop edits the kept track or effect list, so just what still
 * matters at the hand-over is replayed.
 */
#include "engine/platform/HeldAudio.h"

#include <algorithm>

namespace engine {
namespace {

void addOnce(std::vector<std::string>& list, const std::string& path) {
    if (std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

}  // namespace

bool HeldAudio::preloadMusic(const std::string& path) {
    addOnce(_musicPreloads, path);
    return true;
}

bool HeldAudio::playMusic(const std::string& path, bool loop) {
    // A new track replaces the kept one and starts unpaused, even if the old one was paused.
    _music = Music{path, loop, false};
    return true;
}

void HeldAudio::pauseMusic() {
    if (_music)
        _music->paused = true;
}

void HeldAudio::resumeMusic() {
    if (_music)
        _music->paused = false;
}

bool HeldAudio::preloadEffect(const std::string& path) {
    addOnce(_effectPreloads, path);
    return true;
}

void HeldAudio::unloadEffect(const std::string& path) {
    _effectPreloads.erase(std::remove(_effectPreloads.begin(), _effectPreloads.end(), path),
                          _effectPreloads.end());
    _effects.erase(std::remove_if(_effects.begin(), _effects.end(),
                                  [&](const Effect& e) { return e.path == path; }),
                   _effects.end());
}

// A one-shot effect also stays in the list until it is stopped or unloaded, as nothing here tells
// when it would have ended.
int HeldAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    const int id = _nextId++;
    _effects.push_back({id, path, loop, pitch, pan, gain});
    return id;
}

void HeldAudio::stopEffect(int id) {
    _effects.erase(std::remove_if(_effects.begin(), _effects.end(),
                                  [id](const Effect& e) { return e.id == id; }),
                   _effects.end());
}

std::map<int, int> HeldAudio::handOver(AudioDevice& device) const {
    for (const std::string& path : _musicPreloads)
        device.preloadMusic(path);
    for (const std::string& path : _effectPreloads)
        device.preloadEffect(path);
    // A paused track is started first, so that the device has a track to pause and can resume it
    // later.
    if (_music) {
        device.playMusic(_music->path, _music->loop);
        if (_music->paused)
            device.pauseMusic();
    }
    std::map<int, int> ids;
    for (const Effect& e : _effects) {
        const int id = device.playEffect(e.path, e.loop, e.pitch, e.pan, e.gain);
        // An effect the device did not start gets no entry, so callers must expect ids missing
        // from the map.
        if (id > 0)
            ids[e.id] = id;
    }
    // Pausing comes after the effects are started, so that it covers them too.
    if (_effectsPaused)
        device.pauseAllEffects();
    return ids;
}

}  // namespace engine
