// The desktop hosts: the methods they offer, links, exit, level events and demo adverts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "game/bridge/AdsControl.h"
#include "game/bridge/AdsController.h"
#include "game/bridge/GGBridge.h"
#include "game/services/GameData.h"
#include "host/DemoHost.h"
#include "host/Host.h"
#include "host/NoneHost.h"
#include "host/UrlOpener.h"
#include "support/TempDir.h"

namespace {

// A missing file reads as empty text, so a comparison with expected content fails instead of
// throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the writable path at a temporary folder before any host is made, so that hosts write
// their files there. TearDown drops the singletons, the fixed clock and the reward callbacks.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override { engine::FileUtils::getInstance()->setWritablePath(_dir.path()); }
    void TearDown() override {
        // The tests install callbacks that capture their local variables by reference; left in
        // place, they would dangle once the test has returned.
        RewardRouting::reset();
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::Clock::clearOverride();
        engine::FileUtils::destroyInstance();
    }
    TempDir _dir;
};

// Calls every operation of GGBridge once.
void callEveryOperation() {
    GGBridge::sendUMEvent(1, 0);
    // The only call here whose link should reach the link opener; the test compares the list of
    // opened links with exactly this one.
    GGBridge::openGooglePlayApp("https://store.test/app");
    GGBridge::hasInterstitialAd();
    GGBridge::hasRewardVideoAds();
    GGBridge::showRewardVideoAds(1);
    // Goes through AdsControl, because that is the caller of the delayed-advert method with these
    // two arguments.
    AdsControl::delayFullAds(0, 0);
    GGBridge::rateApp();
    GGBridge::shareThisApp("");
    GGBridge::exitCP();
    GGBridge::showPopWindow();
    GGBridge::restartApp();
    GGBridge::isSignUser();
    GGBridge::submitScore(1, 1);
    GGBridge::showLeaderBoard(1);
    GGBridge::signUser();
    GGBridge::showMessage("m");
    GGBridge::loadRewardVideoAds();
    GGBridge::showInterstitialAd();
    GGBridge::showRewardVideoAds("p", 1);
    GGBridge::delayShowInterstitialAd(1.0f);
    GGBridge::showBanner();
    GGBridge::hideBanner();
    GGBridge::getVersion();
}

}  // namespace

TEST_F(HostFixture, BothHostsOfferEveryMethodAndOnlyTheDemoHasAdverts) {
    for (const char* name : {"none", "demo"}) {
        SCOPED_TRACE(name);
        // The host lives for one round of the loop, so the first one's methods are gone before the
        // second registers its own.
        auto h = host::createHost(name);
        ASSERT_TRUE(h);
        // The cast is unchecked and relies on both hosts being NoneHost or derived from it.
        auto* none = static_cast<host::NoneHost*>(h.get());
        std::vector<std::string> opened;
        // The opener and the exit prompt are replaced before any operation runs, so the test opens
        // no browser and waits for no answer.
        none->setLinkOpener([&](const std::string& link) {
            opened.push_back(link);
            return true;
        });
        none->setExitPrompt([](std::function<void()>) {});
        engine::LogCapture log;
        callEveryOperation();
        EXPECT_EQ(log.count("not found"), 0) << "the host leaves no method of the contract out";
        EXPECT_EQ(opened, std::vector<std::string>{"https://store.test/app"});
        bool demo = std::string(name) == "demo";
        EXPECT_EQ(GGBridge::hasInterstitialAd(), demo);
        EXPECT_EQ(GGBridge::hasRewardVideoAds(), demo);
        EXPECT_EQ(GGBridge::getVersion(), GEMLORE_VERSION);
    }
    EXPECT_EQ(host::createHost("android"), nullptr);
    engine::LogCapture log;
    // Both hosts are destroyed by now. The call still has to return, with false and a single log
    // line.
    EXPECT_FALSE(GGBridge::hasInterstitialAd());
    EXPECT_EQ(log.count("not found"), 1) << "a destroyed host's methods are gone";
}

// Splits the exit into asking and leaving. The host hands the prompt a callback, and only calling
// it may close the window.
TEST_F(HostFixture, ExitAlertClosesTheWindowOnlyWhenThePlayerConfirms) {
    host::NoneHost h;
    int closed = 0;
    h.setCloseWindow([&] { ++closed; });
    std::function<void()> pendingLeave;
    h.setExitPrompt([&](std::function<void()> leave) { pendingLeave = std::move(leave); });

    GGBridge::exitCP();
    ASSERT_TRUE(pendingLeave) << "the exit asks first";
    EXPECT_EQ(closed, 0) << "asking alone never closes the window";
    // Dropping the callback uncalled stands for staying; a second exit must then ask again.
    pendingLeave = nullptr;  // the player chose to stay
    EXPECT_EQ(closed, 0);

    GGBridge::exitCP();
    ASSERT_TRUE(pendingLeave);
    pendingLeave();
    EXPECT_EQ(closed, 1);
}

TEST_F(HostFixture, LevelEventsAreAppendedAsJsonLines) {
    host::NoneHost h;
    // A fixed clock makes the time stamps exact: 1766455200 for the first event, and 95 seconds
    // more, 1766455295, for the other three.
    engine::Clock::setNow(1766455200);
    GGBridge::sendUMEvent(12, 0);
    engine::Clock::advance(95);
    GGBridge::sendUMEvent(12, 1);
    GGBridge::sendUMEvent(13, 2);
    // A number without a name is still recorded, with its value kept and \"unknown\" as the name.
    GGBridge::sendUMEvent(13, 7);
    EXPECT_EQ(readFile(_dir.path() + "level-events.jsonl"),
              "{\"time\":1766455200,\"level\":12,\"event\":0,\"name\":\"started\"}\n"
              "{\"time\":1766455295,\"level\":12,\"event\":1,\"name\":\"passed\"}\n"
              "{\"time\":1766455295,\"level\":13,\"event\":2,\"name\":\"failed\"}\n"
              "{\"time\":1766455295,\"level\":13,\"event\":7,\"name\":\"unknown\"}\n");
}

// A level-events.jsonl that is not a regular file is refused with one line and the game goes
// on: a FIFO no one reads used to block the game at its first level event, for ever. Each case
// runs in a child that an alarm ends should it hang.
TEST_F(HostFixture, LevelEventsRefuseAFileThatIsNotARegularFile) {
    struct Case {
        const char* what;
        // Makes the obstacle at the given path. The lambdas in the table capture nothing, so they
        // convert to this plain function pointer.
        void (*make)(const std::string& path);
        const char* kind;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "a FIFO"},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "a folder"},
        {"a link to a device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); },
         "a character device"},
    };
    host::NoneHost h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = _dir.path() + "level-events.jsonl";
        // Removes the previous case's obstacle. For a symbolic link that is the link itself, not
        // the device it leads to.
        std::filesystem::remove_all(path);
        c.make(path);
        // The child inherits the host made above, so sendUMEvent reaches it without further
        // set-up. The parent only waits and judges.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The alarm's signal ends the child after ten seconds by default. The parent sees that
            // as death by signal, which tells a hang from a wrong log.
            alarm(10);
            engine::LogCapture capture;
            for (int event = 0; event < 3; ++event)
                GGBridge::sendUMEvent(12, event);
            // Three events but one line in all: the refusal is reported once and not repeated for
            // each event. The link case must name the kind of its target, not of the link.
            const bool oneLine =
                capture.lines().size() == 1 &&
                capture.count(std::string("is ") + c.kind + ", not a regular file") == 1;
            // Leaves at once, without exit handlers or destructors. Returning instead would let
            // the child carry on as a second copy of the test program.
            _exit(oneLine ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFSIGNALED(status))
            << "the level event hung (signal " << WTERMSIG(status) << ")";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "three events give one line naming the kind of file";
    }
}

TEST_F(HostFixture, DemoVideoCountsDownThreeSecondsThenPaysItsTag) {
    host::DemoHost h;
    std::vector<int> rewards;
    RewardRouting::outOfMoves = [&] { rewards.push_back(2); };
    int coins = GameData::getInstance()->_coin;

    GGBridge::showRewardVideoAds(2);
    GGBridge::showRewardVideoAds(1);  // refused: one advertisement at a time
    std::vector<int> countdown;
    // At 1/60 s a frame, 179 updates come to about 2.98 s, just short of the end. The two frames
    // after the loop pass 3 s with some room for rounding.
    for (int frame = 0; frame < 179; ++frame) {
        auto overlay = h.adOverlay();
        ASSERT_TRUE(overlay) << "the overlay stays for the whole 3 s, frame " << frame;
        EXPECT_EQ(overlay->kind, host::AdOverlay::Kind::RewardedVideo);
        EXPECT_EQ(overlay->tag, 2);
        // Notes the number only when it changes. It runs 3, 2, 1 and never shows 0 while the
        // overlay is up, so a started second counts as whole: 2.5 s left reads as 3.
        if (countdown.empty() || countdown.back() != overlay->secondsLeft)
            countdown.push_back(overlay->secondsLeft);
        h.update(1.0f / 60);
    }
    EXPECT_EQ(countdown, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(rewards.empty()) << "no reward before the video has run its 3 s";
    h.update(2.0f / 60);
    EXPECT_FALSE(h.adOverlay());
    EXPECT_EQ(rewards, std::vector<int>{2});

    GGBridge::showRewardVideoAds(1);
    h.update(3.0f);
    EXPECT_EQ(rewards, std::vector<int>{2});
    // Exactly 50 more than at the start, so neither the tag 2 video nor the refused request added
    // coins.
    EXPECT_EQ(GameData::getInstance()->_coin, coins + 50) << "the shop video's 50 coins";
}

TEST_F(HostFixture, DemoInterstitialWaitsItsDelayAndPaysNothing) {
    host::DemoHost h;
    int rewards = 0;
    int coins = GameData::getInstance()->_coin;
    // Both reward routes are set to count, so a payout for an interstitial would show whichever
    // way it went.
    RewardRouting::shop = [&] { ++rewards; };
    RewardRouting::outOfMoves = [&] { ++rewards; };
    AdsControl::delayFullAds(0.5f, 0);
    // 0.4 s falls short of the 0.5 s delay; the next 0.2 s bring the sum to 0.6 s and the advert
    // appears.
    h.update(0.4f);
    EXPECT_FALSE(h.adOverlay()) << "still waiting for its delay";
    h.update(0.2f);
    auto overlay = h.adOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->kind, host::AdOverlay::Kind::Interstitial);
    EXPECT_EQ(overlay->secondsLeft, 3);
    h.update(3.0f);
    EXPECT_FALSE(h.adOverlay());
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(GameData::getInstance()->_coin, coins);
}

TEST_F(HostFixture, OnlyWebLinksAreOpenedAndEachReachesTheOpenerAsOneArgument) {
    // A stand-in for xdg-open that writes how many arguments it got and the first one.
    std::string opener = _dir.path() + "fake-open";
    // The script writes to a second name and then renames it, so the loop below never sees this
    // file half written.
    std::string out = _dir.path() + "args.txt";
    // The unnamed stream is closed by the end of the statement; a script still open for writing
    // could fail to start.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << ".tmp'\n"
                          << "mv '" << out << ".tmp' '" << out << "'\n";
    ::chmod(opener.c_str(), 0755);

    // Holds characters a shell would act on. ${IFS} would expand to blanks there, since a real
    // space would have the link refused. Run by a shell, the link would create the file pwn.
    const std::string link =
        "https://store.test/app?id=1&x=a'b;$(touch${IFS}" + _dir.path() + "pwn)";
    ASSERT_TRUE(host::openUrl(link, opener));
    // openUrl does not wait for the program it starts, so the result is polled for, with a limit
    // that turns a missing result into a failure instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFile(out), "1|" + link) << "the link arrives whole, as a single argument";
    EXPECT_FALSE(std::filesystem::exists(_dir.path() + "pwn")) << "no shell ran the link";

    // Besides other schemes, the list holds a text the opener would take for an option, an address
    // without a host and one with a space.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "--help",
                                "ftp://files.test/a", "", "https://", "http://a b"}) {
        SCOPED_TRACE(refused);
        engine::LogCapture log;
        EXPECT_FALSE(host::openUrl(refused, opener));
        EXPECT_TRUE(log.contains("only http and https"));
    }
    EXPECT_FALSE(host::openUrl("http://store.test/", _dir.path() + "no-such-opener"))
        << "a missing opener is reported, not ignored";
}

// Sets no window closer, so a confirmed exit has to fall back on asking the Director to end its
// loop.
TEST_F(HostFixture, AConfirmedExitEndsTheDirectorsMainLoop) {
    host::NoneHost h;
    h.setExitPrompt([](std::function<void()> leave) { leave(); });
    GGBridge::exitCP();
    EXPECT_TRUE(engine::Director::getInstance()->isEndRequested());
    // The end request lives in the Director singleton and would stop a later test's main loop.
    engine::Director::destroyInstance();
}
