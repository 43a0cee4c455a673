/*
 * Exercises the static SoundManager against a silent audio engine that records each call, with its
 * settings in a throwaway store. A test first puts the settings it needs into the store, then
 * calls start() to load them and empty the record, and afterwards compares the recorded calls, the
 * engine's volumes and paused state, and the stored values. SoundManager keeps its switches and
 * volumes in static members that outlive a test, so a test that skips start() would run on
 * whatever the one before it left.
 */
#include "game/services/SoundManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/NullAudio.h"
#include "game/services/StoreFixture.h"

using pro::SoundManager;
using Effect = pro::SoundManager::SoundEffect;
using Music = pro::SoundManager::MusicKind;

namespace {

class SoundManagerTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The audio engine skips names with no file, so every sound gets a stand-in file.
        for (const char* f : SoundManager::szMusicFiles)
            writeAsset(f, "music");
        for (const char* f : SoundManager::szEffectFiles)
            writeAsset(f, "effect");
        _audio = engine::AudioEngine::getInstance()->useNullAudio();
    }
    void TearDown() override {
        // Goes before the base TearDown, so the audio engine is gone before the file utilities it
        // looks files up with.
        engine::AudioEngine::destroyInstance();
        StoreFixture::TearDown();
    }
    // Reading the settings also sends the volumes to the engine. Clearing afterwards makes counts
    // start at 0 but keeps those volumes, which is why musicVolume() can be checked right after
    // start().
    void start() {
        SoundManager::readSettings();
        _audio->clearCalls();
    }
    // Borrowed from the audio engine: the fixture never deletes it and fetches it anew in each
    // SetUp, since TearDown destroys the engine.
    engine::NullAudio* _audio = nullptr;
};

}  // namespace

// What the player hears: every effect and track sounds a shipped file of its own, and the
// table lines up with the effects' numbers (a shifted or repeated entry fails here).
TEST_F(SoundManagerTest, EveryEffectAndTrackSoundsAShippedFileOfItsOwn) {
    engine::FileUtils::getInstance()->setSearchPaths(
        {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
    start();
    std::set<std::string> heard;
    for (int i = 0; i < SoundManager::kEffectCount; ++i) {
        SoundManager::playEffectSound(static_cast<Effect>(i));
        // Asserted, not expected, because the next line takes the last recorded call. Effect 0
        // must bring the count to 1, effect 1 to 2, and so on.
        ASSERT_EQ(_audio->count("playEffect"), i + 1) << "effect " << i << " sounds nothing";
        heard.insert(_audio->calls().back().file);
    }
    EXPECT_EQ(heard.size(), size_t(SoundManager::kEffectCount)) << "two effects share a file";
    EXPECT_EQ(_audio->count("playEffect", "sounds/Button.mp3"), 1);
    EXPECT_EQ(_audio->count("playEffect", "sounds/GameFailed.ogg"), 1);
    // The last call came from effect kEffectCount - 1, so this pins the end of the table.
    const auto& last = _audio->calls().back();
    EXPECT_TRUE(engine::NullAudio::fileMatches(last.file, "sounds/CountdownAlarm.mp3"))
        << last.file;
    SoundManager::playEffectSound(static_cast<Effect>(SoundManager::kEffectCount));
    EXPECT_EQ(_audio->count("playEffect"), SoundManager::kEffectCount) << "past the table";

    SoundManager::playBgMusic(Music::Game);
    SoundManager::playBgMusic(Music::Map);
    ASSERT_EQ(_audio->count("playMusic"), 2);
    EXPECT_EQ(_audio->count("playMusic", "sounds/GameMusic.ogg"), 1);
    EXPECT_EQ(_audio->count("playMusic", "sounds/MapMusic.ogg"), 1);
}

TEST_F(SoundManagerTest, SettingsDefaultClampAndSwitchedOffChannelsPlayAtZero) {
    start();
    EXPECT_TRUE(SoundManager::_bgMusicOn);
    EXPECT_TRUE(SoundManager::_effectsOn);
    EXPECT_FLOAT_EQ(SoundManager::_bgMusicVolume, 0.7f);
    EXPECT_FLOAT_EQ(SoundManager::_effectsVolume, 0.7f);
    EXPECT_FLOAT_EQ(_audio->musicVolume(), 0.7f);
    EXPECT_FLOAT_EQ(_audio->effectsVolume(), 0.7f);

    // Changes only the store; SoundManager sees these values when start() reads them again.
    store().setBoolForKey("bgMusicOn", false);
    store().setFloatForKey("bgMusicVolume", 0.4f);
    store().setFloatForKey("effectsVolume", 3.0f);
    start();
    EXPECT_FALSE(SoundManager::_bgMusicOn);
    EXPECT_FLOAT_EQ(SoundManager::_bgMusicVolume, 0.4f);
    // The switch silences the engine but leaves the chosen 0.4 in _bgMusicVolume, so it isn't lost
    // while music is off.
    EXPECT_FLOAT_EQ(_audio->musicVolume(), 0.0f) << "music off plays at volume 0";
    EXPECT_FLOAT_EQ(SoundManager::_effectsVolume, 1.0f) << "a stored volume above 1 is clamped";

    // Both ends are clamped to the range 0 to 1: 1.5 becomes 1 and -1 becomes 0.
    SoundManager::setEffectsVolume(1.5f);
    EXPECT_FLOAT_EQ(SoundManager::_effectsVolume, 1.0f);
    SoundManager::setEffectsVolume(-1.0f);
    EXPECT_FLOAT_EQ(SoundManager::_effectsVolume, 0.0f);
    EXPECT_FLOAT_EQ(_audio->effectsVolume(), 0.0f);
    SoundManager::setBgMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(_audio->musicVolume(), 0.25f) << "the volume setters ignore the switch";
    EXPECT_FLOAT_EQ(store().getFloatForKey("effectsVolume"), 3.0f) << "setters do not save";

    SoundManager::saveSettings();
    EXPECT_FALSE(store().hasPendingChanges());
    // Drops the store object without flushing, so the values below can only come from what
    // saveSettings() wrote to the file.
    reopenStore();
    // The fallback is the opposite of the expected value, here and on the next line, so a missing
    // key fails instead of passing by default.
    EXPECT_FALSE(store().getBoolForKey("bgMusicOn", true));
    EXPECT_TRUE(store().getBoolForKey("effectsOn", false));
    EXPECT_FLOAT_EQ(store().getFloatForKey("bgMusicVolume"), 0.25f);
    EXPECT_FLOAT_EQ(store().getFloatForKey("effectsVolume"), 0.0f);
}

TEST_F(SoundManagerTest, PreloadsBothTracksThenEveryEffectInOrder) {
    start();
    SoundManager::preloadSounds();
    std::vector<std::string> files;
    // Cuts each path down to start at "sounds/", so the comparison doesn't depend on the folder
    // the file was found in.
    for (const auto& call : _audio->calls())
        files.push_back(call.what + " " + call.file.substr(call.file.rfind("sounds/")));
    ASSERT_EQ(files.size(), size_t(2 + SoundManager::kEffectCount));
    EXPECT_EQ(files[0], "preloadMusic sounds/GameMusic.ogg");
    EXPECT_EQ(files[1], "preloadMusic sounds/MapMusic.ogg");
    // The two tracks take places 0 and 1, so effect i is at 2 + i.
    for (int i = 0; i < SoundManager::kEffectCount; ++i)
        EXPECT_EQ(files[2 + i], std::string("preloadEffect ") + SoundManager::szEffectFiles[i]);
}

TEST_F(SoundManagerTest, MusicSwitchedOffStartsPausedAndTheToggleResumesTheRightTrack) {
    store().setBoolForKey("bgMusicOn", false);
    start();
    SoundManager::playBgMusic(Music::Map);
    // The track is started even with music off and paused at once, so the engine already holds the
    // right one when the switch is turned on.
    EXPECT_EQ(_audio->whats(), (std::vector<std::string>{"playMusic", "pauseMusic"}));
    EXPECT_TRUE(engine::NullAudio::fileMatches(_audio->currentMusic(), "sounds/MapMusic.ogg"));
    EXPECT_TRUE(_audio->calls()[0].loop);
    SoundManager::resumeBgMusic();
    EXPECT_TRUE(_audio->isMusicPaused()) << "resume keeps switched-off music paused";
    SoundManager::pauseBgMusic();

    SoundManager::toggleBgMusicOn();
    EXPECT_TRUE(SoundManager::_bgMusicOn);
    EXPECT_FALSE(_audio->isMusicPaused());
    EXPECT_TRUE(engine::NullAudio::fileMatches(_audio->currentMusic(), "sounds/MapMusic.ogg"));
    // start() sent volume 0 because music was off, so the toggle has to send 0.7 again as well as
    // resume.
    EXPECT_FLOAT_EQ(_audio->musicVolume(), 0.7f) << "switching on is not silent";
    EXPECT_FALSE(store().hasPendingChanges()) << "the toggle saves the settings";
    EXPECT_TRUE(store().getBoolForKey("bgMusicOn", false));

    SoundManager::toggleBgMusicOn();
    EXPECT_TRUE(_audio->isMusicPaused());
    // Changing track while switched off replaces the current music but must not make it audible.
    SoundManager::playBgMusic(Music::Game);
    EXPECT_TRUE(engine::NullAudio::fileMatches(_audio->currentMusic(), "sounds/GameMusic.ogg"));
    EXPECT_TRUE(_audio->isMusicPaused());
}

TEST_F(SoundManagerTest, EffectsPlayOnceAtUnitPitchAndGainOnlyWhenOnAndValid) {
    start();
    SoundManager::playEffectSound(Effect::Button);
    ASSERT_EQ(_audio->count("playEffect"), 1);
    const auto& call = _audio->calls().back();
    EXPECT_TRUE(engine::NullAudio::fileMatches(call.file, "sounds/Button.mp3"));
    EXPECT_FALSE(call.loop);
    EXPECT_FLOAT_EQ(call.pitch, 1.0f);
    EXPECT_FLOAT_EQ(call.pan, 0.0f);
    EXPECT_FLOAT_EQ(call.gain, 1.0f);

    // One past the last effect, then a negative number: both are ignored, so the count stays at
    // the 1 from Button.
    SoundManager::playEffectSound(static_cast<Effect>(SoundManager::kEffectCount));
    SoundManager::playEffectSound(static_cast<Effect>(-1));
    SoundManager::playEffectSoundDelay(Effect::Drop, 0.5f, nullptr);  // no node: lost
    EXPECT_EQ(_audio->count("playEffect"), 1);
    SoundManager::playEffectSoundDelay(Effect::Drop, 0.0f, nullptr);  // no delay: at once
    EXPECT_EQ(_audio->count("playEffect", "sounds/Drop.mp3"), 1);
}

TEST_F(SoundManagerTest, SwitchingEffectsOffStopsThemAndOnDoesNotReplay) {
    start();
    SoundManager::playEffectSound(Effect::Showtime);
    SoundManager::playEffectSound(Effect::Bomb);
    EXPECT_EQ(_audio->sounding().size(), 2u);

    SoundManager::toggleEffectsOn();
    EXPECT_FALSE(SoundManager::_effectsOn);
    EXPECT_TRUE(_audio->sounding().empty());
    SoundManager::playEffectSound(Effect::Bomb);
    EXPECT_TRUE(_audio->sounding().empty()) << "no effects while switched off";
    EXPECT_FALSE(store().getBoolForKey("effectsOn", true));

    SoundManager::toggleEffectsOn();
    EXPECT_TRUE(_audio->sounding().empty()) << "switching on does not replay stopped effects";
    // The 2 are Showtime and the first Bomb; the Bomb asked for while switched off never reached
    // the engine.
    EXPECT_EQ(_audio->count("playEffect"), 2);
    EXPECT_FALSE(store().hasPendingChanges());
}

TEST_F(SoundManagerTest, DelayedEffectsWaitOnTheirNodeAndDieWithIt) {
    start();
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    engine::Node* keeper = engine::Node::create();
    engine::Node* leaver = engine::Node::create();
    scene->addChild(keeper);
    scene->addChild(leaver);

    SoundManager::playEffectSoundDelay(Effect::Drop, 0.5f, keeper);
    SoundManager::playEffectSoundDelay(Effect::Jelly, 0.5f, leaver);
    // Halfway through the 0.5 second wait, so both effects are still pending when leaver is
    // removed.
    engine::Director::getInstance()->step(0.25f);
    EXPECT_EQ(_audio->count("playEffect"), 0) << "nothing before the delay";
    leaver->removeFromParent();
    // Brings the total to 0.55 seconds, past the delay, so only the effect waiting on keeper
    // sounds.
    engine::Director::getInstance()->step(0.3f);
    EXPECT_EQ(_audio->count("playEffect", "sounds/Drop.mp3"), 1);
    EXPECT_EQ(_audio->count("playEffect", "sounds/Jelly.mp3"), 0) << "lost with its node";
    // The fixture's TearDown doesn't touch the director, so the test ends it here; otherwise the
    // running scene would outlast the test.
    engine::Director::destroyInstance();
}
