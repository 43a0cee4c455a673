/*
 * Keeps the player's sound switches and volumes in static fields and forwards playback to the
 * engine's audio player. readSettings fills the fields from the settings store and sets the engine
 * volumes, so it has to run before playback for saved choices to count. The fields hold the chosen
 * volumes even while a channel is off, which lets a toggle bring the old level back. Music is
 * switched off by pausing the track, effects by refusing to start new ones.
 */
#include "game/services/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Node.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/UserDefault.h"

namespace pro {
namespace {

// Saved settings are found under these keys; renaming one makes existing players fall back to its
// default.
constexpr const char* kMusicOnKey = "bgMusicOn";
constexpr const char* kEffectsOnKey = "effectsOn";
constexpr const char* kMusicVolumeKey = "bgMusicVolume";
constexpr const char* kEffectsVolumeKey = "effectsVolume";
constexpr float kDefaultVolume = 0.7f;

engine::AudioEngine& audio() {
    return *engine::AudioEngine::getInstance();
}

// A stored volume that is not a number reads as the default; others are clamped.
float clampVolume(float v) {
    // Needs its own test, because every comparison with NaN is false and std::clamp would hand it
    // back unchanged.
    if (std::isnan(v))
        return kDefaultVolume;
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// Indexed by MusicKind, so the order must match the enum: Game is 0, Map is 1.
const char* const SoundManager::szMusicFiles[kMusicCount] = {
    "sounds/GameMusic.ogg",
    "sounds/MapMusic.ogg",
};

// Indexed by SoundEffect, so a new sound needs its file and its enum value at the same position,
// and kEffectCount raised. clear_lev1, for example, is entry 8 in both. An entry short would leave
// a null pointer at the end for preloadSounds to pass on.
const char* const SoundManager::szEffectFiles[kEffectCount] = {
    "sounds/Button.mp3",
    "sounds/Drop.mp3",
    "sounds/BigBomb.mp3",
    "sounds/BlockBomb.mp3",
    "sounds/Bomb.mp3",
    "sounds/bomb_3.mp3",
    "sounds/Bomb_RainbowShot.mp3",
    "sounds/Booster.mp3",
    "sounds/clear_lev1.mp3",
    "sounds/clear_lev2.mp3",
    "sounds/clear_lev3.mp3",
    "sounds/clear_lev4.mp3",
    "sounds/clear_lev5.mp3",
    "sounds/clear_lev6.mp3",
    "sounds/clear_lev7.mp3",
    "sounds/clear_lev8.mp3",
    "sounds/clear_normal.mp3",
    "sounds/Clear_Rock.mp3",
    "sounds/create_1.mp3",
    "sounds/create_2.mp3",
    "sounds/create_3.mp3",
    "sounds/CreateCream.mp3",
    "sounds/DiamondDrop.mp3",
    "sounds/EatCream.mp3",
    "sounds/EatHex.mp3",
    "sounds/Excellent.mp3",
    "sounds/Game_Star_1.mp3",
    "sounds/Game_Star_2.mp3",
    "sounds/Game_Star_3.mp3",
    "sounds/GameFailed.ogg",
    "sounds/GetDiamond.ogg",
    "sounds/Jelly.mp3",
    "sounds/Last_Hilarity.mp3",
    "sounds/Last_moves_5.mp3",
    "sounds/LineBomb.mp3",
    "sounds/misoperation.mp3",
    "sounds/Mission_Board_in.mp3",
    "sounds/Mission_Board_out.mp3",
    "sounds/move.mp3",
    "sounds/opencomic.ogg",
    "sounds/Showtime.ogg",
    "sounds/XBomb.mp3",
    "sounds/MossSpread.mp3",
    "sounds/RelicOut.mp3",
    "sounds/CountdownTick.mp3",
    "sounds/CountdownAlarm.mp3",
};

// These values hold until readSettings runs, and match the defaults it uses for missing keys.
bool SoundManager::_bgMusicOn = true;
bool SoundManager::_effectsOn = true;
float SoundManager::_bgMusicVolume = kDefaultVolume;
float SoundManager::_effectsVolume = kDefaultVolume;

void SoundManager::readSettings() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    _bgMusicOn = store->getBoolForKey(kMusicOnKey, true);
    _effectsOn = store->getBoolForKey(kEffectsOnKey, true);
    _bgMusicVolume = clampVolume(store->getFloatForKey(kMusicVolumeKey, kDefaultVolume));
    _effectsVolume = clampVolume(store->getFloatForKey(kEffectsVolumeKey, kDefaultVolume));
    // The engine gets 0 for a switched-off channel while the field keeps the stored level: with
    // 0.4 saved and music off, the field stays 0.4 for toggleBgMusicOn to apply later.
    audio().setBackgroundMusicVolume(_bgMusicOn ? _bgMusicVolume : 0.0f);
    audio().setEffectsVolume(_effectsOn ? _effectsVolume : 0.0f);
}

// Writes the fields, not the engine's current volumes, so saving while a channel is off does not
// overwrite its level with 0. A volume set through the setters reaches the store only here.
void SoundManager::saveSettings() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setBoolForKey(kMusicOnKey, _bgMusicOn);
    store->setBoolForKey(kEffectsOnKey, _effectsOn);
    store->setFloatForKey(kMusicVolumeKey, _bgMusicVolume);
    store->setFloatForKey(kEffectsVolumeKey, _effectsVolume);
    store->flush();
}

void SoundManager::preloadSounds() {
    for (const char* file : szMusicFiles)
        audio().preloadBackgroundMusic(file);
    for (const char* file : szEffectFiles)
        audio().preloadEffect(file);
}

void SoundManager::playBgMusic(MusicKind kind) {
    const char* file = getMusicFileName(kind);
    // An invalid kind gives an empty name; returning here leaves the current track as it is.
    if (file[0] == '\0')
        return;
    audio().playBackgroundMusic(file, true);
    if (!_bgMusicOn)
        audio().pauseBackgroundMusic();
}

// A temporary pause: the switch is untouched, so resumeBgMusic can tell it from music the player
// turned off.
void SoundManager::pauseBgMusic() {
    audio().pauseBackgroundMusic();
}

void SoundManager::resumeBgMusic() {
    if (_bgMusicOn)
        audio().resumeBackgroundMusic();
}

void SoundManager::setBgMusicVolume(float volume) {
    // NaN means silence here, unlike in clampVolume, where it falls back to the default.
    _bgMusicVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    audio().setBackgroundMusicVolume(_bgMusicVolume);
}

void SoundManager::setEffectsVolume(float volume) {
    _effectsVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    audio().setEffectsVolume(_effectsVolume);
}

// The old state picks the engine call, and the save comes after the flip so that the new state is
// stored.
void SoundManager::toggleBgMusicOn() {
    const bool wasOn = _bgMusicOn;
    _bgMusicOn = !_bgMusicOn;
    if (wasOn) {
        audio().pauseBackgroundMusic();
    } else {
        // Music that started switched off runs at volume 0 (readSettings); bring the
        // volume back with it, or switching on would stay silent.
        audio().setBackgroundMusicVolume(_bgMusicVolume);
        audio().resumeBackgroundMusic();
    }
    saveSettings();
}

void SoundManager::toggleEffectsOn() {
    const bool wasOn = _effectsOn;
    _effectsOn = !_effectsOn;
    // Switching off leaves the engine volume alone; playEffectSound blocks new effects by checking
    // the switch.
    if (wasOn)
        audio().stopAllEffects();
    else
        audio().setEffectsVolume(_effectsVolume);  // as for the music: not silent when on
    saveSettings();
}

// Returns an empty string, not null, for a value outside the table, so callers can test the first
// character as playBgMusic does.
const char* SoundManager::getEffectFileName(SoundEffect effect) {
    const int i = static_cast<int>(effect);
    return i >= 0 && i < kEffectCount ? szEffectFiles[i] : "";
}

const char* SoundManager::getMusicFileName(MusicKind kind) {
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kMusicCount ? szMusicFiles[i] : "";
}

void SoundManager::playEffectSound(SoundEffect effect) {
    const int i = static_cast<int>(effect);
    // The range check must come before the table is indexed, since an enum class can hold a cast
    // value outside its list.
    if (!_effectsOn || i < 0 || i >= kEffectCount)
        return;
    audio().playEffect(szEffectFiles[i], false, 1.0f, 0.0f, 1.0f);
}

void SoundManager::playEffectSoundDelay(SoundEffect effect, float delay, engine::Node* node) {
    if (delay <= 0.0f) {
        playEffectSound(effect);
        return;
    }
    if (!node)
        return;
    // The effect is captured by value because the callback runs after this function has returned.
    // The switch is checked when the delay ends, so effects turned off in the meantime stay
    // silent.
    node->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay),
                                 engine::CallFunc::create([effect] { playEffectSound(effect); })));
}

}  // namespace pro
