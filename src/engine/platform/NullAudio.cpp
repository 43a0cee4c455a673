/*
 * Plays nothing: commands are appended to a list and update the small state that a test can query.
 * record() fills in the name, file and volume, and methods with more to tell complete the newest
 * entry through _calls.back(). Pausing changes a flag and leaves the current track and the set of
 * sounding ids alone, so resuming finds them as they were.
 */
#include "engine/platform/NullAudio.h"

namespace engine {

void NullAudio::record(const char* what, const std::string& file, float volume) {
    Call call;
    call.what = what;
    call.file = file;
    call.volume = volume;
    _calls.push_back(std::move(call));
}

bool NullAudio::preloadMusic(const std::string& path) {
    record("preloadMusic", path, _musicVolume);
    return true;
}

bool NullAudio::playMusic(const std::string& path, bool loop) {
    record("playMusic", path, _musicVolume);
    // Must follow record() directly, which has just pushed the entry for this call.
    _calls.back().loop = loop;
    _music = path;
    _musicPaused = false;
    return true;
}

void NullAudio::stopMusic() {
    record("stopMusic", "", _musicVolume);
    _music.clear();
    _musicPaused = false;
}

void NullAudio::pauseMusic() {
    record("pauseMusic", _music, _musicVolume);
    // Without a track there is nothing to pause, though the call is still recorded, with an empty
    // file.
    if (!_music.empty())
        _musicPaused = true;
}

void NullAudio::resumeMusic() {
    record("resumeMusic", _music, _musicVolume);
    _musicPaused = false;
}

void NullAudio::setMusicVolume(float volume) {
    _musicVolume = volume;
    record("setMusicVolume", "", volume);
}

bool NullAudio::preloadEffect(const std::string& path) {
    record("preloadEffect", path, _effectsVolume);
    return true;
}

void NullAudio::unloadEffect(const std::string& path) {
    record("unloadEffect", path, _effectsVolume);
}

int NullAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    // Ids count up from 1, so stopping an old id cannot silence a later sound.
    int id = _nextId++;
    record("playEffect", path, _effectsVolume);
    Call& call = _calls.back();
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.id = id;
    _sounding.insert(id);
    return id;
}

void NullAudio::stopEffect(int id) {
    record("stopEffect", "", _effectsVolume);
    _calls.back().id = id;
    _sounding.erase(id);
}

void NullAudio::stopAllEffects() {
    record("stopAllEffects", "", _effectsVolume);
    _sounding.clear();
}

void NullAudio::pauseAllEffects() {
    record("pauseAllEffects", "", _effectsVolume);
    _effectsPaused = true;
}

void NullAudio::resumeAllEffects() {
    record("resumeAllEffects", "", _effectsVolume);
    _effectsPaused = false;
}

void NullAudio::setEffectsVolume(float volume) {
    _effectsVolume = volume;
    record("setEffectsVolume", "", volume);
}

bool NullAudio::fileMatches(const std::string& file, const std::string& name) {
    if (file == name)
        return true;
    // The size test comes first because the subtraction is unsigned and would wrap. For
    // "assets/sounds/Button.mp3" and "sounds/Button.mp3" the sizes are 24 and 17, so the character
    // at index 6 must be '/'. "BigButton.mp3" does not match "Button.mp3": it has 'g' there.
    return file.size() > name.size() && file[file.size() - name.size() - 1] == '/' &&
           file.compare(file.size() - name.size(), name.size(), name) == 0;
}

int NullAudio::count(const std::string& what, const std::string& file) const {
    int n = 0;
    for (const Call& call : _calls)
        if (call.what == what && (file.empty() || fileMatches(call.file, file)))
            ++n;
    return n;
}

std::vector<std::string> NullAudio::whats() const {
    std::vector<std::string> out;
    for (const Call& call : _calls)
        out.push_back(call.what);
    return out;
}

}  // namespace engine
