// SoundManager: the game's music and sound effects over the engine's audio player.
//
// Two looping music tracks (map and game) and 46 one-shot effects addressed by
// SoundEffect, whose value indexes szEffectFiles. The on/off switches and the volumes are
// kept in the settings store ("bgMusicOn", "effectsOn", "bgMusicVolume", "effectsVolume");
// they are read once at start-up, changed by the settings and pause dialogs, and saved by
// the two toggles. A set of static operations: there is no instance.
//
//   pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
#pragma once

namespace engine {
class Node;
}

namespace pro {

class SoundManager {
public:
    enum class MusicKind : int { Game = 0, Map = 1 };
    static constexpr int kMusicCount = 2;

    // Named after the files' stems; the value is the index in szEffectFiles.
    enum class SoundEffect : int {
        Button = 0,
        Drop,
        BigBomb,
        BlockBomb,
        Bomb,
        bomb_3,
        Bomb_RainbowShot,
        Booster,
        clear_lev1,
        clear_lev2,
        clear_lev3,
        clear_lev4,
        clear_lev5,
        clear_lev6,
        clear_lev7,
        clear_lev8,
        clear_normal,
        Clear_Rock,
        create_1,
        create_2,
        create_3,
        CreateCream,
        DiamondDrop,
        EatCream,
        EatHex,
        Excellent,
        Game_Star_1,
        Game_Star_2,
        Game_Star_3,
        GameFailed,
        GetDiamond,
        Jelly,
        Last_Hilarity,
        Last_moves_5,
        LineBomb,
        misoperation,
        Mission_Board_in,
        Mission_Board_out,
        move,
        opencomic,
        Showtime,
        XBomb,
        MossSpread,      // moss creeps into a cell
        RelicOut,        // a relic leaves the board at an exit
        CountdownTick,   // the countdown gems count one down
        CountdownAlarm,  // a countdown gem reached zero
    };
    static constexpr int kEffectCount = 46;

    static const char* const szMusicFiles[kMusicCount];
    static const char* const szEffectFiles[kEffectCount];

    // Loads the four settings (with their defaults) and applies the volumes: a switched-off
    // channel plays at volume 0.
    static void readSettings();
    // Stores the four settings and flushes the store.
    static void saveSettings();
    // Preloads both tracks, then every effect in value order.
    static void preloadSounds();

    // Starts a track looping; with music off it is paused at once, so that switching music
    // on later resumes the right track.
    static void playBgMusic(MusicKind kind);
    static void pauseBgMusic();
    static void resumeBgMusic();  // only when music is on

    // Clamp to 0..1 and apply; neither saves nor looks at the switches.
    static void setBgMusicVolume(float volume);
    static void setEffectsVolume(float volume);

    // Flip a switch and save the settings.
    static void toggleBgMusicOn();
    static void toggleEffectsOn();  // switching off stops the effects still sounding

    static const char* getEffectFileName(SoundEffect effect);  // "" for an invalid value
    static const char* getMusicFileName(MusicKind kind);

    // Plays once when effects are on and the value is valid.
    static void playEffectSound(SoundEffect effect);
    // After `delay` seconds, run by `node` (lost if the node goes first); a delay of 0 or
    // less plays at once; with a positive delay and no node nothing plays.
    static void playEffectSoundDelay(SoundEffect effect, float delay, engine::Node* node);

    static bool _bgMusicOn;
    static bool _effectsOn;
    static float _bgMusicVolume;
    static float _effectsVolume;
};

}  // namespace pro
