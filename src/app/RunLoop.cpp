#include "app/RunLoop.h"

#include <GLES2/gl2.h>
#include <algorithm>

#if defined(__GLIBC__)
#include <link.h>
#endif

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "app/WinLoop.h"
#include "engine/core/Director.h"
#include "engine/core/WindowInput.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlWindow.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/ForwardingRenderer.h"
#include "engine/render/GLES2Renderer.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/DesktopControls.h"
#include "game/services/Localization.h"
#include "host/Host.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/WebPage.h"
#endif

namespace app {
namespace {

using namespace engine;

constexpr const char* kTag = "RunLoop";
constexpr const char* kFont = "fonts/DejaVuSans-Bold.ttf";
constexpr double kDeferredBudget = 0.004;  // seconds a frame for loading deferred assets

// The host's advertisement drawn over the game: a dark screen, what it is and the seconds
// left. Built when the first advertisement shows (not at start-up: its labels cost a font
// and two renders the first frame does not need), then updated every frame from the host.
class AdOverlayView {
public:
    AdOverlayView() = default;
    ~AdOverlayView() {
        if (_root)
            _root->release();
    }
    AdOverlayView(const AdOverlayView&) = delete;
    AdOverlayView& operator=(const AdOverlayView&) = delete;

    void update(const std::optional<host::AdOverlay>& ad) {
        if (!ad) {
            if (_root)
                _root->setVisible(false);
            return;
        }
        if (!_root)
            build();
        _root->setVisible(true);
        _title->setString(pro::Localization::getInstance()->getString(
            ad->kind == host::AdOverlay::Kind::RewardedVideo ? "ad_rewarded" : "ad_interstitial"));
        _count->setString(std::to_string(std::max(0, ad->secondsLeft)));
    }
    bool isShown() const { return _root && _root->isVisible(); }
    Node* root() const { return _root; }

private:
    void build() {
        _root = Node::create();
        _root->retain();
        _root->addChild(LayerColor::create(Color4B(10, 10, 20, 235), 720, 1280));
        _title = Label::createWithTTF("", kFont, 48, Size::ZERO, TextHAlignment::Center);
        _title->setPosition(360, 760);
        _root->addChild(_title);
        _count = Label::createWithTTF("3", kFont, 120, Size::ZERO, TextHAlignment::Center);
        _count->setPosition(360, 600);
        _root->addChild(_count);
    }

    Node* _root = nullptr;
    Label* _title = nullptr;
    Label* _count = nullptr;
};

// Passes every call to the real renderer and draws the overlay last in each frame. Over the
// null renderer of a headless run it needs no geometry either, as that renderer does.
class OverlayRenderer : public ForwardingRenderer {
public:
    OverlayRenderer(Renderer* inner, AdOverlayView* overlay)
        : ForwardingRenderer(inner), _overlay(overlay) {}

    void endFrame() override {
        if (_overlay && _overlay->isShown()) {
            const Director* d = Director::getInstance();
            _overlay->root()->visit(this, AffineTransform::scale(d->getScaleX(), d->getScaleY()));
        }
        ForwardingRenderer::endFrame();
    }

private:
    AdOverlayView* _overlay;
};

// The window's events, with touches and keys held back while an advertisement shows.
class GameInput : public WindowInput {
public:
    explicit GameInput(const AdOverlayView& overlay) : _overlay(overlay) {}
    void onTouchBegan(float x, float y) override {
        if (!_overlay.isShown())
            WindowInput::onTouchBegan(x, y);
        else
            _touchHeld = true;
    }
    void onTouchMoved(float x, float y) override {
        if (!_touchHeld)
            WindowInput::onTouchMoved(x, y);
    }
    void onTouchEnded(float x, float y) override {
        if (_touchHeld)
            _touchHeld = false;
        else
            WindowInput::onTouchEnded(x, y);
    }
    void onKey(WindowKey key, bool pressed) override {
        if (!_overlay.isShown())
            WindowInput::onKey(key, pressed);
    }
    void onWheel(float x, float y, float steps) override {
        if (!_overlay.isShown())
            WindowInput::onWheel(x, y, steps);
    }

private:
    const AdOverlayView& _overlay;
    bool _touchHeld = false;  // a touch that began over the advertisement
};

// Shared objects in the process (the program, its libraries and those opened since), or -1
// where the platform cannot tell.
[[maybe_unused]] int loadedLibraries() {
#if defined(__GLIBC__)
    int count = 0;
    dl_iterate_phdr([](dl_phdr_info*, size_t, void* n) { return ++*static_cast<int*>(n), 0; },
                    &count);
    return count;
#else
    return -1;
#endif
}

// One frame of everything but the window.
void stepFrame(Director* director, host::Host* host, AdOverlayView& overlay) {
    const float dt = director->getAnimationInterval();
    overlay.update(host ? host->adOverlay() : std::nullopt);
    director->step(dt);
    HttpClient::getInstance()->poll();
    if (host)
        host->update(dt);
}

int runOffscreen(const GameOptions& game, const RunOptions& run, host::Host* host) {
    AudioEngine::getInstance()->useNullAudio();
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<NullRenderer> nullRenderer;
    if (run.mode == RunOptions::Mode::Screenshot) {
        target = OffscreenTarget::create(run.width, run.height);
        if (!target)
            return 1;
    } else {
        nullRenderer = std::make_unique<NullRenderer>();
    }
    Director* director = Director::getInstance();
    director->setKeepsDesignAspect(true);  // as the window does
    director->setFrameSize(float(run.width), float(run.height));
    AdOverlayView overlay;
    Renderer* inner = target ? static_cast<Renderer*>(target->renderer()) : nullRenderer.get();
    OverlayRenderer renderer(inner, &overlay);
    director->setRenderer(&renderer);

    int rc = 0;
    {
        GameApplication application(game);
        application.applicationDidFinishLaunching();
        WinLoop winLoop;
        for (int frame = 0; run.frames < 0 || frame < run.frames; ++frame) {
            if (Director::getInstance()->isEndRequested())
                break;
            stepFrame(Director::getInstance(), host, overlay);
            if (target)
                target->finishFrame();  // as a swap would: no frames pile up in the driver
            if (run.winLevels)
                winLoop.step();
        }
        if (target) {
            if (target->savePNG(run.screenshot))
                logf(LogLevel::Info, kTag, "wrote %s (%dx%d)", run.screenshot.c_str(),
                     target->renderer()->getFrameWidth(), target->renderer()->getFrameHeight());
            else
                rc = 1;
        }
        Director::getInstance()->setRenderer(nullptr);
    }  // the application ends: scenes and singletons go before the GL context
    Director::destroyInstance();
    return rc;
}

// The window's size and full-screen state between runs (the settings store).
constexpr const char* kWindowWidthKey = "window_width";
constexpr const char* kWindowHeightKey = "window_height";
constexpr const char* kWindowFullscreenKey = "window_fullscreen";

WindowConfig windowConfigFor(const RunOptions& run) {
    WindowConfig config;  // the product's title and default size (AppDescriptor)
    const bool ownDefault = run.defaultWidth > 0 && run.defaultHeight > 0;
    const int defaultWidth = ownDefault ? run.defaultWidth : config.width;
    const int defaultHeight = ownDefault ? run.defaultHeight : config.height;
    config.resizable = true;
    if (!run.title.empty())
        config.title = run.title;
    UserDefault* store = UserDefault::getInstance();
    config.width = run.width;
    config.height = run.height;
    if (config.width <= 0 || config.height <= 0) {
        config.width = store->getIntegerForKey(kWindowWidthKey, defaultWidth);
        config.height = store->getIntegerForKey(kWindowHeightKey, defaultHeight);
        if (config.width < 64 || config.height < 64 || config.width > 8192 ||
            config.height > 8192) {
            config.width = defaultWidth;
            config.height = defaultHeight;
        }
    }
    config.fullscreen = run.fullscreen || store->getBoolForKey(kWindowFullscreenKey, false);
    config.iconPath = FileUtils::getInstance()->fullPathForFilename("images/icon.png");
    config.iconAndPadsLater = true;  // after the first frame (runWindow)
    return config;
}

void rememberWindow(const Window& window) {
    int w = 0, h = 0;
    bool fullscreen = false;
    window.getRestoreState(w, h, fullscreen);
    UserDefault* store = UserDefault::getInstance();
    if (w > 0 && h > 0) {
        store->setIntegerForKey(kWindowWidthKey, w);
        store->setIntegerForKey(kWindowHeightKey, h);
    }
    store->setBoolForKey(kWindowFullscreenKey, fullscreen);
    store->flush();
}

int runWindow(const GameOptions& game, const RunOptions& run, host::Host* host) {
    const auto started = std::chrono::steady_clock::now();
    const WindowConfig config = windowConfigFor(run);
    // The title screen's pictures decode on the texture cache's thread while the window
    // and its GL context open (most of a bare window's start-up).
    TextureCache::getInstance()->startDecodeThread();
    struct StopDecodeThread {
        ~StopDecodeThread() { TextureCache::getInstance()->stopDecodeThread(); }
    } stopDecodeThread;  // on every way out, before the process ends
    GameApplication::prefetchFirstScreen(game);
    std::unique_ptr<SdlWindow> window = SdlWindow::create(config);
    if (!window)
        return 1;
    std::unique_ptr<GLES2Renderer> gl = GLES2Renderer::create();
    if (!gl)
        return 1;
    AdOverlayView overlay;
    OverlayRenderer renderer(gl.get(), &overlay);
    Director* director = Director::getInstance();
    // A window of any shape shows the portrait game undistorted, centred between bars.
    director->setKeepsDesignAspect(true);
    int w = 0, h = 0;
    window->getDrawableSize(w, h);
    if (w > 0 && h > 0)
        director->setFrameSize(float(w), float(h));
    director->setRenderer(&renderer);

    // The settings dialog switches full screen on this window.
    Window::setCurrent(window.get());
    {
        DesktopControls controls;  // before the first scene, which may hand it its grid
        // The title screen does not need the level pack: it is read after the first frame.
        GameOptions options = game;
        options.deferLevelPack = true;
        GameApplication application(options);
        GameInput input(overlay);
        input.onBackground = [&application] { application.applicationDidEnterBackground(); };
        input.onForeground = [&application] { application.applicationWillEnterForeground(); };
        // The first frame does not wait for the sound device nor the effects: the device
        // opens after it (what the title asked for meanwhile is kept and handed over), the
        // effects load with the sheets' pixels in the frames after it.
        AudioEngine::getInstance()->setOpensDeviceLater(true);
        AudioEngine::getInstance()->setDeferPreloads(true);
        application.applicationDidFinishLaunching();
        bool deferredLeft = true;
        double longestSlice = 0;  // seconds, the worst frame the deferred loading cost

        using Clock = std::chrono::steady_clock;
        const auto frameTime = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(director->getAnimationInterval()));
        auto next = Clock::now();
        for (int frame = 0; run.frames < 0 || frame < run.frames; ++frame) {
            window->pollEvents(input);
            Director* d = Director::getInstance();
            if (d->isEndRequested())
                break;
            controls.updateMarkers();
            stepFrame(d, host, overlay);
            window->swapBuffers();
            // A swap to an offscreen surface (SDL's offscreen driver) neither sends the
            // frame on nor waits for the one before: without a finish, frames pile up in
            // the driver whenever its rasteriser falls behind (a software one on two
            // cores holds about 90 MB of them). A presenting swap paces the frames itself.
            if (!window->presentsFrames())
                glFinish();
            const bool last = frame + 1 == run.frames;
            if (last)
                glFinish();  // the last frame is on the screen, not just queued, when we quit
            if (frame == 0)  // the start's cost at a glance (and what bench_startup waits for)
                logf(LogLevel::Info, kTag,
                     "first frame shown, %.0f ms after the window was asked for (%d shared "
                     "libraries loaded)",
                     std::chrono::duration<double, std::milli>(Clock::now() - started).count(),
                     loadedLibraries());
            if (last)
                break;
            // What start-up left for later: the other sheets decode on the thread from now
            // on (not before: the first frame has the processor to itself) and the main
            // thread uploads them and loads the sounds, a few milliseconds a frame. It is
            // all done during the title screen's loading bar, long before a level can open.
            if (frame == 0) {
                TextureCache::getInstance()->decodeAllAhead();
                AudioEngine::getInstance()->openHeldDevice();
                window->finishSetUp();  // the icon and the game controllers
            }
            if (deferredLeft) {
                const auto sliceStart = Clock::now();
                deferredLeft = !GameApplication::loadDeferred(kDeferredBudget, true);
                longestSlice = std::max(
                    longestSlice, std::chrono::duration<double>(Clock::now() - sliceStart).count());
                if (!deferredLeft)
                    logf(LogLevel::Info, kTag,
                         "deferred pictures and sounds loaded by frame %d (longest slice %.1f ms)",
                         frame + 1, longestSlice * 1000);
            }
            // At most 60 frames a second, whatever the display's rate.
            next += frameTime;
            const auto now = Clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else if (now - next > frameTime * 4)
                next = now;  // far behind (a stall): do not rush to catch up
        }
        rememberWindow(*window);
        TextureCache::getInstance()->stopDecodeThread();
        Director::getInstance()->setRenderer(nullptr);
    }
    Window::setCurrent(nullptr);
    Director::destroyInstance();
    return 0;
}

#ifdef __EMSCRIPTEN__
// The web page's loop: the browser calls frame() before each repaint. The game steps at most
// 60 times a second whatever the display's rate; the pictures and sounds start-up left for
// later load a few milliseconds a frame, as in the desktop window (there is no decoding
// thread: the web build is single-threaded), and those of the second package once the page
// has unpacked it (gemlore_assets_arrived). Everything lives on the heap because the page
// keeps running after runWindow returns to the browser.
struct WebSession {
    host::Host* host = nullptr;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GLES2Renderer> gl;
    AdOverlayView overlay;
    std::unique_ptr<OverlayRenderer> renderer;
    std::unique_ptr<DesktopControls> controls;  // mouse, keys and wheel as on the desktop
    std::unique_ptr<GameApplication> application;
    std::unique_ptr<GameInput> input;
    bool deferredLeft = true;
    int pageWidth = 0;  // CSS pixels and device pixel ratio the canvas was last given
    int pageHeight = 0;
    double pageRatio = 0;
    bool windowBackground = false;  // the window lost focus
    bool pageHidden = false;        // the page is not visible
    bool paused = false;            // the application was told it is in the background
    double lastStep = 0;            // ms, the browser's clock
    int frame = 0;
    std::unique_ptr<WinLoop> winLoop;  // a browser test's long session (onWinLevels)
    int winFrames = 0;                 // game frames a repaint while it runs

    void updateBackground() {
        const bool background = windowBackground || pageHidden;
        if (background == paused)
            return;
        paused = background;
        if (background)
            application->applicationDidEnterBackground();
        else
            application->applicationWillEnterForeground();
    }

    // The canvas follows the page: every resize, rotation, address bar change and change of the
    // device pixel ratio (a zoom, another screen), whether or not the browser sent an event
    // SDL heard. The Director's frame is then the canvas's pixels, so drawing and input
    // (SDL scales both from the same window size) use one rectangle.
    void followPage() {
        int w = 0, h = 0;
        web::pageSize(w, h);
        const double ratio = web::pixelRatio();
        if (w <= 0 || h <= 0 || (w == pageWidth && h == pageHeight && ratio == pageRatio))
            return;
        pageWidth = w;
        pageHeight = h;
        pageRatio = ratio;
        window->setSize(w, h);
        // SDL sets the canvas's CSS size only at ratios other than 1: a size it set at
        // another ratio would stay, so the page's size is set here every time.
        web::setCanvasCssSize(w, h);
        int pw = 0, ph = 0;
        window->getDrawableSize(pw, ph);
        input->onResized(pw, ph);
    }

    void step() {
        const double now = emscripten_get_now();
        const double interval = Director::getInstance()->getAnimationInterval() * 1000.0;
        if (frame > 0 && now - lastStep < interval * 0.75)
            return;  // a faster display than 60 Hz: this repaint shows the last frame again
        lastStep = now;
        followPage();
        window->pollEvents(*input);
        controls->updateMarkers();
        stepFrame(Director::getInstance(), host, overlay);
        if (winLoop && winFrames > 0) {
            winLoop->step();
            for (int i = 1; i < winFrames; ++i) {
                stepFrame(Director::getInstance(), host, overlay);
                winLoop->step();
            }
        }
        if (deferredLeft && frame > 0)
            deferredLeft = !GameApplication::loadDeferred(kDeferredBudget, true);
        web::frameDrawn(frame, emscripten_get_now() - now);
        ++frame;
    }
};

int runWebWindow(const GameOptions& game, const RunOptions& run, host::Host* host) {
    auto* s = new WebSession();  // lives as long as the page
    s->host = host;
    WindowConfig config;
    config.title = "Gemlore";
    web::pageSize(config.width, config.height);
    if (config.width <= 0 || config.height <= 0) {
        config.width = run.width;
        config.height = run.height;
    }
    config.resizable = true;  // the canvas follows the page's size
    // The pictures and sounds the title does not need come in a second package after the
    // first frame; its list says what to wait for (web/split-assets.py writes it).
    LateAssets::getInstance()->load();
    GameApplication::prefetchFirstScreen(game);
    s->window = SdlWindow::create(config);
    if (!s->window)
        return 1;
    s->gl = GLES2Renderer::create();
    if (!s->gl)
        return 1;
    s->renderer = std::make_unique<OverlayRenderer>(s->gl.get(), &s->overlay);
    Director* director = Director::getInstance();
    director->setKeepsDesignAspect(true);
    int w = 0, h = 0;
    s->window->getDrawableSize(w, h);
    if (w > 0 && h > 0)
        director->setFrameSize(float(w), float(h));
    director->setRenderer(s->renderer.get());
    s->controls = std::make_unique<DesktopControls>();  // before the first scene, as on the desktop
    s->application = std::make_unique<GameApplication>(game);
    s->input = std::make_unique<GameInput>(s->overlay);
    s->input->onBackground = [s] {
        s->windowBackground = true;
        s->updateBackground();
    };
    s->input->onForeground = [s] {
        s->windowBackground = false;
        s->updateBackground();
    };
    web::onVisibilityChange([s](bool hidden) {
        s->pageHidden = hidden;
        s->updateBackground();
    });
    web::saveAfterEachFlush();
#ifdef GEMLORE_TEST_PAGE
    // The browser tests' long session (PageTestHooks.web.cpp); a published page has none.
    web::onWinLevels([s](int frames) {
        s->winFrames = std::max(0, frames);
        if (s->winFrames > 0 && !s->winLoop)
            s->winLoop = std::make_unique<WinLoop>();
        return s->winLoop ? s->winLoop->levelsWon() : 0;
    });
#endif
    AudioEngine::getInstance()->setDeferPreloads(true);
    s->application->applicationDidFinishLaunching();
    emscripten_set_main_loop_arg([](void* session) { static_cast<WebSession*>(session)->step(); },
                                 s, 0, 1);
    return 0;  // not reached: the browser runs the loop from here on
}
#endif

}  // namespace

int runGame(const GameOptions& game, const RunOptions& run, host::Host* host) {
#ifdef __EMSCRIPTEN__
    if (run.mode == RunOptions::Mode::Window)
        return runWebWindow(game, run, host);
#endif
    if (run.mode == RunOptions::Mode::Window)
        return runWindow(game, run, host);
    return runOffscreen(game, run, host);
}

}  // namespace app
