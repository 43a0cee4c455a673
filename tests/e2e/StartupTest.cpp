// Start-up: the title screen's first frame pays only for what it shows, and nothing the
// player sees afterwards is drawn before its picture is ready. The frames are drawn by a
// renderer that asks every texture for its pixels, as the GL renderer does when it uploads.
// The web page's two asset packages are checked against the game too: the title draws
// nothing of the second (so web/first-package.txt still fits the title), nothing on its way
// is a fault, and Play waits for it.
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "GameFlowFixture.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Widgets.h"
#include "game/scenes/StartScene.h"

namespace {

// Draws nothing, like the NullRenderer, but takes each texture's pixels as an upload would
// and notes what it could not draw, and what it was handed before its file arrived (which
// the GL renderer leaves out).
class PixelCheckingRenderer : public engine::NullRenderer {
public:
    PixelCheckingRenderer() { _needsGeometry = true; }  // handed everything, as GL is
    void drawQuads(engine::Texture2D* t, engine::BlendMode b, const engine::Quad* q,
                   int n) override {
        check(t);
        NullRenderer::drawQuads(t, b, q, n);
    }
    void drawTriangles(engine::Texture2D* t, engine::BlendMode b, const engine::Vertex* v, int vn,
                       const uint16_t* i, int in) override {
        check(t);
        NullRenderer::drawTriangles(t, b, v, vn, i, in);
    }
    std::set<std::string> drawn;     // files of the textures drawn
    std::set<std::string> problems;  // textures drawn without real pixels
    std::set<std::string> waiting;   // files drawn before they arrived

private:
    void check(engine::Texture2D* t) {
        if (!t)
            return;  // a plain colour (a fade): GL draws it with its white texture
        if (t->isWaitingForFile()) {
            waiting.insert(t->getPath());
            return;
        }
        const size_t size = t->getPixels().size();
        if (size != size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh()) * 4)
            problems.insert(t->getPath() + " has no pixels of its size");
        drawn.insert(t->getPath());
    }
};

class Startup : public GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        engine::TextureCache::destroyInstance();  // nothing decoded by an earlier test
        engine::Director* d = engine::Director::getInstance();
        d->setFrameSize(720, 1280);
        d->setRenderer(&renderer);
    }
    void TearDown() override {
        engine::Director::getInstance()->setRenderer(nullptr);
        GameFlowFixture::TearDown();
        engine::TextureCache::destroyInstance();
        engine::LateAssets::destroyInstance();
    }
    static bool decoded(const char* file) {
        engine::Texture2D* t = engine::TextureCache::getInstance()->getTextureForKey(file);
        return t && t->isDecoded();
    }
    // Lines about pictures that could not be found or decoded.
    static int pictureProblems(const engine::LogCapture& log) {
        int n = 0;
        for (const auto& line : log.lines())
            if (line.tag == "SpriteFrameCache" || line.tag == "Image" ||
                line.tag == "TextureCache" || line.tag == "Texture2D")
                ++n;
        return n;
    }
    // The list of the web page's second package, as the web build writes it.
    std::string lateManifest() {
        const std::string source = GEMLORE_SOURCE_DIR;
        const std::string out = _dir.path() + "late-assets.txt";
        const std::string command = "python3 '" + source + "/web/split-assets.py' '" + source +
                                    "/assets' '" + source + "/web/first-package.txt' --manifest '" +
                                    out + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return engine::FileUtils::getInstance()->getStringFromFile(out);
    }
    // Frames as the page runs them: the deferred loading after each but the first.
    void pageFrames(int n) {
        for (int i = 0; i < n; ++i) {
            step();
            if (engine::Director::getInstance()->getTotalFrames() > 1)
                GameApplication::loadDeferred(0.004, false);
        }
    }
    PixelCheckingRenderer renderer;
};

}  // namespace

TEST_F(Startup, TitleScreenDecodesOnlyWhatItShowsAndTheRestOnRequest) {
    launch();
    step();
    EXPECT_TRUE(renderer.problems.empty()) << *renderer.problems.begin();
    EXPECT_TRUE(renderer.drawn.count("images/start_bg.png")) << "the title screen was drawn";
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    ASSERT_NE(cache->getTextureForKey("images/img_play_atlas.png"), nullptr)
        << "the atlas of the pieces' sheets is registered at start-up";
    EXPECT_FALSE(decoded("images/img_play_atlas.png"))
        << "but its pixels wait until after the first frame";
    EXPECT_GT(cache->getDeferredCount(), 0u);

    GameApplication::loadEverything();
    EXPECT_EQ(cache->getDeferredCount(), 0u);
    EXPECT_TRUE(decoded("images/img_play_atlas.png")) << "loadEverything leaves nothing for later";
}

TEST_F(Startup, LevelStartedAtOnceIsFullyDrawnFromItsFirstFrame) {
    engine::LogCapture log;
    GameOptions options;
    options.startLevel = 1;
    launch(options);
    ASSERT_TRUE(game()) << "level 1 starts over the map";
    // Through the fade from the map into the level and the level's first frames.
    for (int frame = 0; frame < 90; ++frame) {
        step();
        ASSERT_TRUE(renderer.problems.empty())
            << "frame " << frame << ": " << *renderer.problems.begin();
    }
    EXPECT_TRUE(renderer.drawn.count("images/img_play_atlas.png")) << "the pieces were drawn";
    EXPECT_EQ(pictureProblems(log), 0) << "every picture of the map and the level was found";
}

TEST_F(Startup, TitleScreenPicturesDecodeAheadWhileTheWindowOpens) {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    cache->startDecodeThread();
    GameApplication::prefetchFirstScreen(GameOptions());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto ready = [&](const char* file) {
        engine::Texture2D* t = cache->getTextureForKey(file);
        return t && !t->isOnDecodingThread();
    };
    while (!(ready("images/start_bg.png") && ready("images/img_ui_splash.png")) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ready("images/start_bg.png")) << "the title's background is decoded ahead";
    EXPECT_TRUE(ready("images/img_ui_splash.png")) << "and so is the title's sheet";
    EXPECT_FALSE(ready("images/img_play_atlas.png"))
        << "the pieces wait until after the first frame";
    cache->stopDecodeThread();

    launch();
    step();
    EXPECT_TRUE(renderer.problems.empty()) << *renderer.problems.begin();
    EXPECT_TRUE(renderer.drawn.count("images/start_bg.png"));
}

TEST_F(Startup, WebTitleDrawsOnlyTheFirstPackageAndPlayWaitsForTheSecond) {
    engine::LateAssets* late = engine::LateAssets::getInstance();
    late->parse(lateManifest(), engine::LateAssets::kManifest);
    ASSERT_TRUE(late->isPending("sounds/MapMusic.ogg")) << "the sounds come later";
    ASSERT_TRUE(late->isPending("images/img_play_atlas.png")) << "and so do the pieces";

    engine::LogCapture log;
    engine::AudioEngine::getInstance()->setDeferPreloads(true);
    launch();
    pageFrames(300);  // twice the loading bar's time
    EXPECT_TRUE(renderer.waiting.empty())
        << "the title screen draws " << *renderer.waiting.begin()
        << " of the second package; keep it in the first (web/first-package.txt)";
    EXPECT_TRUE(renderer.drawn.count("images/start_bg.png")) << "the title screen was drawn";
    EXPECT_TRUE(renderer.problems.empty()) << *renderer.problems.begin();
    for (const auto& line : log.lines())
        EXPECT_LT(line.level, engine::LogLevel::Warn)
            << "nothing on its way is a fault: " << line.tag << ": " << line.message;
    engine::Node* play = find(director->getRunningScene(), "btn_play");
    ASSERT_TRUE(play);
    EXPECT_FALSE(play->isVisible()) << "Play waits for the second package";
    EXPECT_FALSE(GameApplication::loadDeferred(1.0, false)) << "so does the deferred loading";

    late->arrived();  // the files are all there in the source tree
    pageFrames(60);
    ASSERT_TRUE(play->isVisible()) << "Play shows once the second package is there";
    tap(play);
    pageFrames(120);
    ASSERT_TRUE(map()) << "play opens the map";
    EXPECT_TRUE(renderer.problems.empty()) << *renderer.problems.begin();
    EXPECT_TRUE(renderer.drawn.count("images/map/map_seg0.png")) << "with its pictures";
    EXPECT_NE(audio->currentMusic().find("sounds/MapMusic.ogg"), std::string::npos)
        << "and its music";
}

TEST_F(Startup, WebTitleBarFollowsTheSecondPackagesDownload) {
    engine::LateAssets* late = engine::LateAssets::getInstance();
    late->parse(lateManifest(), engine::LateAssets::kManifest);
    launch();
    auto* bar =
        dynamic_cast<engine::LoadingBar*>(find(director->getRunningScene(), "loadingControl"));
    ASSERT_TRUE(bar);
    pageFrames(300);
    EXPECT_EQ(bar->getPercent(), StartScene::kLoadingWaitFrom) << "nothing fetched yet";
    // A slow link: the bar moves with the bytes (never back: a retried fetch starts again
    // from nothing) and stops short of the end.
    const float from = StartScene::kLoadingWaitFrom, to = StartScene::kLoadingWaitTo;
    const struct {
        float fetched, percent;
    } steps[] = {{0.25f, from + (to - from) * 0.25f},
                 {0.5f, from + (to - from) * 0.5f},
                 {0.1f, from + (to - from) * 0.5f},
                 {1.0f, to}};
    for (const auto& s : steps) {
        late->setProgress(s.fetched);
        pageFrames(120);
        EXPECT_NEAR(bar->getPercent(), s.percent, 0.01f) << "fetched " << s.fetched;
    }
    EXPECT_EQ(bar->getPercent(), StartScene::kLoadingWaitTo) << "all fetched, not unpacked";
    EXPECT_FALSE(find(director->getRunningScene(), "btn_play")->isVisible());
    late->arrived();
    pageFrames(30);
    EXPECT_EQ(bar->getPercent(), 100.0f);
    EXPECT_TRUE(find(director->getRunningScene(), "btn_play")->isVisible());
}
