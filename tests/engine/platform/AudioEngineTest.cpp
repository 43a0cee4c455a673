/*
 * Checks the audio engine against two backends: one that records calls instead of making sound,
 * and SDL2_mixer on a driver with no real output. A test asks the engine for effects or music by
 * relative name, and the engine finds the file through the search path and hands the work to its
 * current device. The recording backend's call list and state then show what got through, and a
 * log capture shows what was reported. Engine, file lookup and list of late files are shared
 * singletons, so each has to be destroyed before the next test. A device is chosen or held back
 * before the first sound is asked for.
 */
#include "engine/platform/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/platform/NullAudio.h"
#include "engine/platform/SdlMixerAudio.h"
#include "support/TempDir.h"

using engine::AudioEngine;
using engine::FileUtils;
using engine::LogCapture;
using engine::NullAudio;
using engine::SdlMixerAudio;

namespace {

// A mono 16-bit PCM WAV file of a quiet sine tone.
std::string sineWav(double seconds) {
    // The sample count is seconds times rate, so 3.0 s gives 66150 samples and 132300 bytes of
    // data.
    const int rate = 22050;
    const int samples = int(seconds * rate);
    std::string pcm;
    for (int i = 0; i < samples; ++i) {
        // An amplitude of 2000 out of 32767 keeps the tone quiet; at 440 Hz one wave spans about
        // 50 samples.
        auto s = std::int16_t(2000 * std::sin(i * 2 * M_PI * 440 / rate));
        pcm.append(reinterpret_cast<const char*>(&s), 2);
    }
    // Copies the number's bytes in the machine's own order, which fits WAV's little-endian fields
    // on a little-endian host.
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, hence 36 plus
    // the data, or 132336 for the 3-second file. The format fields are PCM, one channel, the rate,
    // bytes per second (rate times 2), 2 bytes per sample frame and 16 bits.
    return "RIFF" + u32(36 + std::uint32_t(pcm.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
           u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(std::uint32_t(pcm.size())) +
           pcm;
}

// An asset folder with a few sound files, installed as the only search path.
class AudioFixture : public ::testing::Test {
protected:
    // The paths are joined without a separator, so assets.path() has to end in one. A failed
    // ASSERT here makes gtest skip the test body but still run TearDown.
    void SetUp() override {
        FileUtils* fu = FileUtils::getInstance();
        // NullAudio never decodes, so the game's names can hold any bytes; SDL2_mixer picks
        // music decoders by extension, so its tests use WAV files under .wav names.
        ASSERT_TRUE(fu->writeStringToFile("", assets.path() + "sounds/Button.mp3"));
        ASSERT_TRUE(fu->writeStringToFile("", assets.path() + "sounds/MapMusic.ogg"));
        ASSERT_TRUE(fu->writeStringToFile("", assets.path() + "sounds/GameMusic.ogg"));
        ASSERT_TRUE(fu->writeStringToFile(sineWav(0.3), assets.path() + "sounds/Tone.wav"));
        ASSERT_TRUE(fu->writeStringToFile(sineWav(3.0), assets.path() + "sounds/Long.wav"));
        // This file exists but holds no audio, so it gets past the lookup and fails only in the
        // decoder, unlike a name that is missing altogether.
        ASSERT_TRUE(fu->writeStringToFile("not a sound", assets.path() + "sounds/Broken.ogg"));
        fu->setSearchPaths({assets.path()});
    }
    // Without this the device, the volumes and the search path of one test would carry over into
    // the next.
    void TearDown() override {
        AudioEngine::destroyInstance();
        FileUtils::destroyInstance();
    }
    // gtest builds a new fixture object for each test, so sound files that one test adds are not
    // in the next one's folder.
    TempDir assets;
};

using AudioEngineNull = AudioFixture;

// The real backend on SDL's "dummy" driver, which mixes in real time into nothing.
class AudioEngineSdl : public AudioFixture {
protected:
    void SetUp() override {
        // Has to be set before SDL opens its audio. The last argument overwrites an earlier value,
        // such as the bad driver name that the fallback test leaves in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioFixture::SetUp();
    }
};

}  // namespace

TEST_F(AudioEngineNull, RecordsWhatWasPlayedAndSkipsMissingFilesWithOneLine) {
    AudioEngine* audio = AudioEngine::getInstance();
    NullAudio* null = audio->useNullAudio();
    EXPECT_EQ(audio->getNullAudio(), null);
    LogCapture capture;

    audio->setEffectsVolume(0.7f);
    int id = audio->playEffect("sounds/Button.mp3", false, 1.0f, 0.0f, 1.0f);
    EXPECT_GT(id, 0);
    // Two plays and a preload of the same missing name share a single log line, so the engine has
    // to remember what it has already reported.
    EXPECT_EQ(audio->playEffect("sounds/Missing.mp3"), -1);
    EXPECT_EQ(audio->playEffect("sounds/Missing.mp3"), -1);
    audio->preloadEffect("sounds/Missing.mp3");

    EXPECT_EQ(null->count("playEffect", "sounds/Button.mp3"), 1);
    EXPECT_EQ(null->count("playEffect"), 1) << "a missing file never reaches the device";
    EXPECT_EQ(capture.count("sounds/Missing.mp3"), 1) << "a missing file is reported once";
    const NullAudio::Call& call = null->calls().back();
    EXPECT_EQ(call.volume, 0.7f);
    EXPECT_EQ(call.id, id);
    // A name matches the end of the stored path only from the start of a folder or file name:
    // "ounds/Button.mp3" is also an ending of the text, but is refused.
    EXPECT_TRUE(NullAudio::fileMatches(call.file, "sounds/Button.mp3"));
    EXPECT_FALSE(NullAudio::fileMatches(call.file, "Button.mp3x"));
    EXPECT_FALSE(NullAudio::fileMatches(call.file, "ounds/Button.mp3"));
}

TEST_F(AudioEngineNull, VolumesAndEffectParametersAreClamped) {
    AudioEngine* audio = AudioEngine::getInstance();
    NullAudio* null = audio->useNullAudio();
    struct Case {
        float in, out;
    };
    // NAN needs its own case because every ordered comparison with it is false, so a plain min/max
    // clamp could let it through. The 0.25 case comes last because that volume is expected again
    // on the new backend at the end.
    for (Case c : {Case{1.5f, 1.0f}, Case{-1.0f, 0.0f}, Case{NAN, 0.0f}, Case{0.25f, 0.25f}}) {
        audio->setEffectsVolume(c.in);
        audio->setBackgroundMusicVolume(c.in);
        EXPECT_EQ(audio->getEffectsVolume(), c.out) << "effects volume " << c.in;
        EXPECT_EQ(null->effectsVolume(), c.out);
        EXPECT_EQ(null->musicVolume(), c.out);
    }
    // The arguments after the loop flag are pitch, pan and gain. Pan 3 and gain 9 come down to
    // their upper limit of 1, while pitch -2 goes to the normal pitch of 1 and not to zero.
    audio->playEffect("sounds/Button.mp3", true, -2.0f, 3.0f, 9.0f);
    const NullAudio::Call& call = null->calls().back();
    EXPECT_TRUE(call.loop);
    EXPECT_EQ(call.pitch, 1.0f);
    EXPECT_EQ(call.pan, 1.0f);
    EXPECT_EQ(call.gain, 1.0f);

    // Volumes belong to the engine and carry over to a new backend.
    NullAudio* fresh = audio->useNullAudio();
    EXPECT_EQ(fresh->effectsVolume(), 0.25f);
}

TEST_F(AudioEngineNull, MusicPausedByTheGameStaysPausedAfterResumeAll) {
    AudioEngine* audio = AudioEngine::getInstance();
    NullAudio* null = audio->useNullAudio();

    audio->playBackgroundMusic("sounds/MapMusic.ogg");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(null->calls().back().loop) << "music loops by default";
    audio->pauseAll();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(null->effectsPaused());
    // resumeAll() restarts only what pauseAll() silenced, so the engine has to keep its own pause
    // apart from one the game asked for.
    audio->resumeAll();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "music that sounded comes back";

    audio->playBackgroundMusic("sounds/GameMusic.ogg");
    audio->pauseBackgroundMusic();  // music switched off by the player
    audio->pauseAll();
    audio->resumeAll();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying()) << "music the game paused stays paused";
    // Pausing keeps the track as the current one, so a later resume has something to continue;
    // only the stop below clears it.
    EXPECT_TRUE(NullAudio::fileMatches(null->currentMusic(), "sounds/GameMusic.ogg"));
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_EQ(null->currentMusic(), "");
}

TEST_F(AudioEngineNull, StopEffectStopsOnlyItsOwnSound) {
    AudioEngine* audio = AudioEngine::getInstance();
    NullAudio* null = audio->useNullAudio();
    int a = audio->playEffect("sounds/Button.mp3");
    int b = audio->playEffect("sounds/Button.mp3");
    // The same file played twice gets two ids, which is what lets one copy be stopped while the
    // other sounds on.
    ASSERT_NE(a, b);
    audio->stopEffect(a);
    EXPECT_EQ(null->sounding(), std::set<int>{b});
    audio->stopEffect(-1);  // the id of a sound that never played
    // The count stays at 1, from stopping the first sound: -1 is what a failed play returns, and
    // the engine drops it before the device.
    EXPECT_EQ(null->count("stopEffect"), 1);
    audio->stopAllEffects();
    EXPECT_TRUE(null->sounding().empty());
}

TEST_F(AudioEngineSdl, PlaysOnTheDummyDriverWithMp3AndOggDecoders) {
    std::string error;
    // Opened by hand instead of by the engine, so that a failure shows SDL's error text and does
    // not turn into a silent fallback.
    std::unique_ptr<SdlMixerAudio> device = SdlMixerAudio::open(&error);
    ASSERT_TRUE(device) << "SDL2_mixer did not open: " << error;
    EXPECT_TRUE(device->hasDecoder("MP3")) << "the game's effects are mp3 files";
    EXPECT_TRUE(device->hasDecoder("OGG")) << "the game's music is ogg files";
    // Taken before the move, since `device` is empty afterwards; the engine owns the object from
    // then on.
    SdlMixerAudio* sdl = device.get();
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setDevice(std::move(device));
    EXPECT_EQ(audio->getNullAudio(), nullptr);

    // The file lasts 3 seconds, so the sound should not run out between the checks on a driver
    // that mixes in real time.
    audio->playBackgroundMusic("sounds/Long.wav");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    audio->preloadEffect("sounds/Long.wav");
    int first = audio->playEffect("sounds/Long.wav", false, 1.0f, -0.5f, 0.8f);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(sdl->isEffectPlaying(first));
    audio->stopEffect(first);
    EXPECT_FALSE(sdl->isEffectPlaying(first));
    int second = audio->playEffect("sounds/Long.wav");  // may reuse the freed channel
    // `first` is already stopped. If ids were bare channel numbers, this call would cut off
    // `second` whenever it got the same channel.
    audio->stopEffect(first);
    EXPECT_TRUE(sdl->isEffectPlaying(second)) << "an old id must not stop a newer sound";
    audio->stopAllEffects();
    EXPECT_FALSE(sdl->isEffectPlaying(second));
}

TEST_F(AudioEngineSdl, UndecodableFileIsLoggedOnceAndSkipped) {
    AudioEngine* audio = AudioEngine::getInstance();
    std::string error;
    std::unique_ptr<SdlMixerAudio> device = SdlMixerAudio::open(&error);
    ASSERT_TRUE(device) << error;
    audio->setDevice(std::move(device));
    LogCapture capture;
    EXPECT_EQ(audio->playEffect("sounds/Broken.ogg"), -1);
    EXPECT_EQ(audio->playEffect("sounds/Broken.ogg"), -1);
    // Music goes through the same bookkeeping as effects: this third failure on the file adds no
    // line to the one counted below.
    audio->playBackgroundMusic("sounds/Broken.ogg");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(capture.count("sounds/Broken.ogg: cannot decode sound"), 1);
    EXPECT_GE(audio->playEffect("sounds/Tone.wav"), 1) << "other sounds still play";
}

TEST_F(AudioEngineSdl, FallsBackToNullAudioWhenNoDeviceOpens) {
    // Replaces the "dummy" value from SetUp before the engine exists. The test sets no device, so
    // the engine has to open one itself, and fails.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture capture;
    AudioEngine* audio = AudioEngine::getInstance();
    audio->playEffect("sounds/Button.mp3");
    NullAudio* null = audio->getNullAudio();
    ASSERT_NE(null, nullptr) << "the engine plays silently instead of failing";
    // The effect that was asked for while no device would open is not lost; it is played on the
    // replacement.
    EXPECT_EQ(null->count("playEffect", "sounds/Button.mp3"), 1);
    EXPECT_EQ(capture.count("no audio device"), 1);
}

TEST_F(AudioEngineNull, DeferredPreloadsReachTheDeviceOnlyWhenLoaded) {
    AudioEngine* audio = AudioEngine::getInstance();
    NullAudio* null = audio->useNullAudio();
    audio->setDeferPreloads(true);
    audio->preloadEffect("sounds/Button.mp3");
    audio->preloadEffect("sounds/Tone.wav");
    audio->preloadEffect("sounds/Long.wav");
    // Unloading a noted effect takes it off the waiting list, which leaves Button and Long.
    audio->unloadEffect("sounds/Tone.wav");
    EXPECT_EQ(null->count("preloadEffect"), 0) << "start-up notes effects without decoding them";

    // The result is the number of effects still waiting: Button is loaded, Long remains. Loading
    // at least one per call means that repeated calls make progress however small the budget.
    EXPECT_EQ(audio->loadDeferredEffects(0.0), 1u) << "a zero budget still loads one effect";
    EXPECT_EQ(null->count("preloadEffect", "sounds/Button.mp3"), 1);
    EXPECT_EQ(audio->loadDeferredEffects(10.0), 0u);
    EXPECT_EQ(null->count("preloadEffect", "sounds/Long.wav"), 1);
    EXPECT_EQ(null->count("preloadEffect", "sounds/Tone.wav"), 0)
        << "an unloaded effect is dropped";
    // With the list empty another call does nothing, so the device's total stays at two preloads.
    EXPECT_EQ(audio->loadDeferredEffects(10.0), 0u);
    EXPECT_EQ(null->count("preloadEffect"), 2);
}

// Sounds of the web page's second package are listed before they exist: until they arrive
// nothing about them is an error (no log line, nothing reaches the device), preloaded
// effects load once they are there, and a track asked for starts then, unless it was
// stopped or paused meanwhile.
TEST_F(AudioEngineNull, SoundsStillToArriveAreSkippedQuietlyAndUsedOnceThere) {
    engine::LateAssets* late = engine::LateAssets::getInstance();
    // The manifest is one path per line. None of the three files exists on disk at this point.
    late->parse("sounds/Late.mp3\nsounds/LateMusic.ogg\nsounds/Other.ogg\n", "manifest");
    AudioEngine* audio = AudioEngine::getInstance();
    NullAudio* null = audio->useNullAudio();
    LogCapture log;
    audio->preloadEffect("sounds/Late.mp3");
    EXPECT_EQ(audio->playEffect("sounds/Late.mp3"), -1) << "an effect not there yet is skipped";
    audio->playBackgroundMusic("sounds/MapMusic.ogg");
    audio->playBackgroundMusic("sounds/LateMusic.ogg");
    EXPECT_EQ(null->currentMusic(), "") << "the track asked for replaces the old one at once";
    // A large budget does not help while the file is pending, so a caller that looped until this
    // returned 0 would never finish.
    EXPECT_EQ(audio->loadDeferredEffects(10.0), 1u) << "the effect waits for its file";
    audio->update();
    EXPECT_EQ(null->count("preloadEffect"), 0);
    EXPECT_EQ(null->count("playEffect"), 0);
    // front() on an empty list would be invalid, but gtest evaluates the streamed message only
    // when the check fails, and then there is a line.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;

    FileUtils* fu = FileUtils::getInstance();
    // The files have to be on disk before arrived(), which looks for each pending one. Other.ogg
    // is left out on purpose.
    ASSERT_TRUE(fu->writeStringToFile("", assets.path() + "sounds/Late.mp3"));
    ASSERT_TRUE(fu->writeStringToFile("", assets.path() + "sounds/LateMusic.ogg"));
    late->arrived();
    EXPECT_EQ(late->pendingCount(), 1u) << "a file that did not come stays pending";
    ASSERT_EQ(log.lines().size(), 1u) << "the missing file is named in one line";
    EXPECT_EQ(log.lines()[0].tag, "LateAssets");
    EXPECT_TRUE(log.contains("sounds/Other.ogg"));
    // The waiting track is started from update(), not by arrived() alone, so the game has to keep
    // calling it each frame.
    audio->update();
    EXPECT_EQ(null->currentMusic(), assets.path() + "sounds/LateMusic.ogg")
        << "the track starts once it is there";
    // The loop setting from the original request is kept through the wait.
    EXPECT_TRUE(null->calls().back().loop);
    EXPECT_EQ(audio->loadDeferredEffects(10.0), 0u);
    EXPECT_EQ(null->count("preloadEffect", "sounds/Late.mp3"), 1);
    EXPECT_GT(audio->playEffect("sounds/Late.mp3"), 0);

    // A track stopped, or paused, while it waits does not start by itself.
    audio->playBackgroundMusic("sounds/Other.ogg");
    audio->stopBackgroundMusic();
    ASSERT_TRUE(fu->writeStringToFile("", assets.path() + "sounds/Other.ogg"));
    // arrived() may be called again: Other.ogg was still pending from the first time and is found
    // now.
    late->arrived();
    audio->update();
    EXPECT_EQ(null->currentMusic(), "");
    late->parse("sounds/Paused.ogg\n", "manifest");
    audio->playBackgroundMusic("sounds/Paused.ogg");
    audio->pauseBackgroundMusic();
    ASSERT_TRUE(fu->writeStringToFile("", assets.path() + "sounds/Paused.ogg"));
    late->arrived();
    audio->update();
    EXPECT_EQ(null->currentMusic(), "") << "paused while it waited";
    // The paused request was kept, not dropped, so resuming lets the track start; after a stop
    // there would be nothing to resume.
    audio->resumeBackgroundMusic();
    audio->update();
    EXPECT_EQ(null->currentMusic(), assets.path() + "sounds/Paused.ogg");
    // The fixture's TearDown does not destroy this singleton, so the test does it itself.
    engine::LateAssets::destroyInstance();
}

// The windowed game opens its sound device after its first frame: what the title asked for
// before that (its music, a looping sound, the pause of a window sent to the background)
// reaches the device when it opens, and the ids given out meanwhile stop the right sounds.
TEST_F(AudioEngineNull, ADeviceOpenedLateGetsWhatWasAskedBeforeIt) {
    AudioEngine* audio = AudioEngine::getInstance();
    // Set before the first request, as an engine without this setting opens a device by itself.
    audio->setOpensDeviceLater(true);
    audio->setBackgroundMusicVolume(0.4f);
    audio->preloadBackgroundMusic("sounds/GameMusic.ogg");
    audio->playBackgroundMusic("sounds/MapMusic.ogg");
    // With no device to ask, the answer comes from what the engine has noted.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getNullAudio(), nullptr) << "no device opened yet";
    const int loop = audio->playEffect("sounds/Button.mp3", true);
    const int stopped = audio->playEffect("sounds/Button.mp3");
    const int shortOne = audio->playEffect("sounds/Button.mp3");
    audio->stopEffect(stopped);
    audio->pauseAll();  // the window lost its focus

    auto owned = std::make_unique<NullAudio>();
    NullAudio* null = owned.get();
    // Passing a device in takes the place of opening a real one, so the replayed requests can be
    // read from its records.
    audio->openHeldDevice(std::move(owned));
    EXPECT_EQ(null->count("preloadMusic", "sounds/GameMusic.ogg"), 1);
    EXPECT_TRUE(NullAudio::fileMatches(null->currentMusic(), "sounds/MapMusic.ogg"));
    EXPECT_EQ(null->musicVolume(), 0.4f);
    EXPECT_TRUE(null->isMusicPaused());
    EXPECT_TRUE(null->effectsPaused());
    // The two are the looping sound and `shortOne`.
    EXPECT_EQ(null->count("playEffect"), 2) << "the stopped one is not played";
    audio->resumeAll();
    EXPECT_FALSE(null->isMusicPaused()) << "the pause from before comes undone";
    EXPECT_FALSE(null->effectsPaused());

    // The ids from before the device stop what they started, and nothing else.
    const int later = audio->playEffect("sounds/Button.mp3");
    // The three are `loop`, `shortOne` and `later`. Stopping `loop` leaves two, and `stopped` must
    // change nothing, since it never reached the device and its id must not be taken for another
    // sound's.
    ASSERT_EQ(null->sounding().size(), 3u);
    audio->stopEffect(loop);
    audio->stopEffect(stopped);
    EXPECT_EQ(null->sounding().size(), 2u);
    EXPECT_EQ(null->sounding().count(later), 1u);
    audio->stopEffect(shortOne);
    EXPECT_EQ(null->sounding(), std::set<int>{later});
    audio->openHeldDevice();  // nothing held any more: the device stays
    EXPECT_EQ(audio->getNullAudio(), null);
}
