// gemlore: the game's entry point. Parses the command line and runs the game (RunLoop.cpp).
// Exit codes: 0 done, 1 the game could not run, 2 a usage or set-up error (CommandLine.h).
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/CommandLine.h"
#ifdef __EMSCRIPTEN__
#include "app/EditorPage.h"
#endif
#include "app/ControlsHelp.h"
#include "app/Product.h"
#include "app/RenderCommands.h"
#include "app/RunLoop.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlWindow.h"
#include "engine/platform/SystemLocale.h"
#include "engine/platform/UserDefault.h"
#include "game/bot/AutoplayCommand.h"
#include "game/bridge/OnlineSettings.h"
#include "game/level/LevelManager.h"
#include "game/services/Localization.h"
#include "host/Host.h"

#ifdef __EMSCRIPTEN__
#include "app/WebPage.h"
#endif

namespace {

#if defined(__EMSCRIPTEN__) && !defined(GEMLORE_TEST_PAGE)
// A published web page (make web). Its address is anyone's link, so the game takes from it
// nothing that changes what a player may do: no developer keys, only a level the player has
// reached, and the online services from the publisher's settings file alone. The browser
// tests' page (GEMLORE_TEST_PAGE) keeps all of it.
constexpr bool kPublishedPage = true;
#else
constexpr bool kPublishedPage = false;
#endif

int runGemlore(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pictures decode into buffers of megabytes that live until their upload. glibc raises
    // its mmap threshold to the largest block freed, so after the first such buffer the
    // others come from the heap, whose pages stay with the process once freed: about 20 MB
    // of a level's peak. A fixed threshold hands every big buffer back when it is freed.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
    engine::setAppDescriptor(app::gemloreDescriptor());  // before any file or window opens
    engine::SdlWindow::nameWindowClass(engine::appDescriptor().desktopId);
    CLI::App app{"Gemlore, a match-3 puzzle game"};
    app.footer(app::kControlsHelp);
    bool version = false, headless = false, fullscreen = false, dev = false, map = false;
    bool winLevels = false;
    std::string screenshot, renderLayout, out, data, writable, lang, window;
    int level = 0, frames = -1;
    long seed = 0;
    app.add_flag("--version", version, "Print the version and exit");
    int verbose = 0;
    app.add_flag("-v,--verbose", verbose,
                 "Say more on standard error: -v adds what the game is doing, -vv its details "
                 "(by default only warnings and errors)");
    CLI::Option* levelOption =
        app.add_option("--level", level, "Start this level at once (the map is under it)");
    app.add_option("--screenshot", screenshot,
                   "Render the game offscreen and save a frame as PNG (title screen, the map "
                   "with --map, or the level with --level)");
    app.add_flag("--map", map, "Open on the level map instead of the title screen");
    app.add_option("--frames", frames,
                   "Frames to run (--screenshot: before the capture; otherwise: then quit, "
                   "the window too)");
    app.add_option("--render-layout", renderLayout, "Draw one layout file (use with --out)");
    app.add_option("--out", out, "PNG file written by --render-layout");
    app.add_option("--data", data, "Asset folder");
    app.add_option("--writable", writable, "Folder for saved progress, settings and downloads");
    app.add_option("--lang", lang,
                   "Language, stored for later runs: a code of the text tables (en, zh, ...); "
                   "without it the stored choice, else the system's languages");
    app.add_option("--window", window, "Window (or offscreen frame) size, WxH pixels");
    app.add_flag("--fullscreen", fullscreen, "Play full screen");
    CLI::Option* seedOption = app.add_option("--seed", seed, "Fixed random seed");
    app.add_flag("--dev", dev, "Developer keys in a level: 0 wins, 1 fails, 2 empties the moves");
    app.add_flag("--headless", headless,
                 "Run without a window or sound (offscreen renders always are); needs --frames "
                 "or --win-levels");
    app.add_flag("--win-levels", winLevels,
                 "With --headless: win level after level on the stored progress (a crash "
                 "test's load), until --frames or killed");

    // The host application's stand-in and the online services (see docs/hosts.md).
    std::string hostName = "none";
    app.add_option("--host", hostName, "Host stand-in: none (no adverts) or demo")
        ->check(CLI::IsMember({"none", "demo"}));
    std::vector<std::pair<const char*, CLI::Option*>> online;
    std::string consentUrl, publisherId, privacyUrl, feedUrl;
    online.emplace_back(OnlineSettings::kConsentUrl,
                        app.add_option("--consent-url", consentUrl, "Consent service address"));
    online.emplace_back(OnlineSettings::kPublisherId,
                        app.add_option("--publisher-id", publisherId, "Advertising publisher id"));
    online.emplace_back(OnlineSettings::kPrivacyUrl,
                        app.add_option("--privacy-url", privacyUrl, "Privacy-policy page"));
    online.emplace_back(OnlineSettings::kFeedUrl,
                        app.add_option("--feed-url", feedUrl, "Cross-promotion feed address"));
    // The autoplay bot (docs/performance.md): plays levels headless and reports on them.
    bool autoplay = false;
    AutoplayCommandLine bot;
    app.add_flag("--autoplay", autoplay, "The bot plays the levels (headless) and reports");
    app.add_option("--levels", bot.levels, "Levels the bot plays, A-B");
    app.add_option("--runs", bot.runs, "Playouts per level");
    app.add_option("--jobs", bot.jobs, "Levels played in parallel processes");
    app.add_flag("--json", bot.json, "The bot's report as one JSON object");
    app.add_option("--playouts", bot.playoutsFile,
                   "Also write one line per playout of the bot to FILE (tab-separated)");
    app.add_option("--policy", bot.policy,
                   "The bot's player model: novice, casual, mixed (the main one), best or random");
    app.add_flag("--on-screen", bot.onScreen,
                 "The bot plays in the drawn in-level screen, frame by frame (slow), instead of "
                 "on the rules alone; both give the same results");
    // The level editor (docs/editor.md).
    std::string editorFile;
    CLI::Option* editorOption =
        app.add_option("--editor", editorFile,
                       "Open the level editor, on FILE (a level file or a pack; --level N picks "
                       "the pack's level) or on the last draft")
            ->expected(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : app::kExitUsage;  // --help is no error
    }
    // A player sees warnings and errors only; what the game is doing comes with -v.
    if (verbose > 0)
        engine::setLogStderrLevel(verbose > 1 ? engine::LogLevel::Debug : engine::LogLevel::Info);
    else if (engine::logStderrLevel() < engine::LogLevel::Warn)
        engine::setLogStderrLevel(app::kDefaultLogLevel);
    if (version) {
        std::printf("gemlore %s\n", GEMLORE_VERSION);
        return 0;
    }

    const bool editor = editorOption->count() > 0;
    app::RunOptions run;
    app::RenderOptions render;
    if (!screenshot.empty() || !renderLayout.empty() || headless) {
        run.width = render.width = 720;  // offscreen frames are drawn at the design size
        run.height = render.height = 1280;
        if (editor) {
            run.width = render.width = 1600;  // the editor's own design size
        }
    }
    if (editor) {
        // A first window of the editor's shape, at a size most desktops show whole.
        run.defaultWidth = 1200;
        run.defaultHeight = 960;
        run.title = "Gemlore level editor";
    }
    if (!window.empty() && !app::parseWindowSize(window, run.width, run.height)) {
        std::fprintf(stderr, "gemlore: --window %s: wants WxH, 1 to 8192 each, e.g. 720x1280\n",
                     window.c_str());
        return app::kExitUsage;
    }
    if (headless && frames < 0 && !winLevels && !autoplay) {
        std::fprintf(stderr,
                     "gemlore: --headless needs --frames N (nothing ends a game that "
                     "no one plays) or --win-levels\n");
        return app::kExitUsage;
    }
    if (winLevels && !headless) {
        std::fprintf(stderr, "gemlore: --win-levels needs --headless\n");
        return app::kExitUsage;
    }
    render.width = run.width;
    render.height = run.height;

    // Relative folders are made absolute once, here, before anything joins them with names.
    std::string assets =
        data.empty() ? engine::FileUtils::findAssetFolder("", argv[0]) : app::absolutePath(data);
    std::string problem = assets.empty() ? "no asset folder next to the binary or in the source "
                                           "tree; use --data DIR"
                                         : app::checkAssetFolder(assets);
    if (!problem.empty()) {
        std::fprintf(stderr, "gemlore: %s\n", problem.c_str());
        return app::kExitUsage;
    }
    engine::FileUtils::getInstance()->setSearchPaths({assets});
    engine::logf(engine::LogLevel::Info, "Main", "assets: %s", assets.c_str());
    // Before anything opens gemlore.ini or the settings store.
    if (!writable.empty())
        engine::FileUtils::getInstance()->setWritablePath(app::absolutePath(writable));
    if (editor) {
        // The editor keeps its own store (its language, window, test plays' coins and
        // boosters): playing a level from it never touches the player's progress.
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(files->getWritablePath() + "editor/");
    }
    if (autoplay) {
        // One --seed serves both the game and the bot's runs.
        if (seedOption->count() > 0)
            bot.seed = static_cast<std::uint32_t>(seed);
        return runAutoplayCommandLine(bot);
    }
    // The first start (no stored choice) follows the system's languages.
    pro::Localization::setPreferredLanguages(engine::systemPreferredLocales());
    if (!lang.empty()) {
        pro::Localization* texts = pro::Localization::getInstance();
        if (!texts->findLanguage(lang) && kPublishedPage) {
            // Someone's link: the page opens in the language it would have anyway.
            engine::logf(engine::LogLevel::Warn, "Main",
                         "--lang %s: no such language (the game has %s); ignored", lang.c_str(),
                         texts->languageList().c_str());
        } else if (!texts->findLanguage(lang)) {
            std::fprintf(stderr, "gemlore: --lang %s: no such language (the game has %s)\n",
                         lang.c_str(), texts->languageList().c_str());
            return app::kExitUsage;
        } else {
            texts->selectLanguageByName(lang);
        }
    }
    if (!renderLayout.empty()) {
        if (out.empty()) {
            std::fprintf(stderr, "gemlore: --render-layout needs --out PNG\n");
            return 2;
        }
        if (frames > 0)
            render.frames = frames;
        return app::renderLayout(renderLayout, out, render);
    }

    // gemlore.ini first (a web page's comes from its publisher, in the first asset package),
    // then the command line over it.
    OnlineSettings* settings = OnlineSettings::getInstance();
#ifdef __EMSCRIPTEN__
    settings->loadFile(assets + "/" + OnlineSettings::kFileName);
#else
    settings->loadDefaultFile();
#endif
    for (auto& [key, option] : online)
        if (option->count() > 0 && !kPublishedPage)
            settings->set(key, option->as<std::string>());
    std::unique_ptr<host::Host> host = host::createHost(hostName);

    if (levelOption->count() > 0 && !editor) {
        problem = app::checkStartLevel(level, pro::LevelManager::getInstance()->getLevelCount());
        if (!problem.empty() && kPublishedPage) {
            // Someone's link: the page opens as usual.
            engine::logf(engine::LogLevel::Warn, "Main", "%s; opening the title screen",
                         problem.c_str());
            level = 0;
        } else if (!problem.empty()) {
            std::fprintf(stderr, "gemlore: %s\n", problem.c_str());
            return app::kExitUsage;
        }
    }
    GameOptions game;
    if (seedOption->count() > 0)
        game.seed = seed;
    game.startLevel = editor ? 0 : level;
    game.openMap = map;
    game.editor = editor;
#ifdef __EMSCRIPTEN__
    if (editor)
        app::web::useEditorPage();  // files are downloads and uploads there
#endif
    game.editorFile = app::absolutePath(editorFile);
    game.editorLevel = levelOption->count() > 0 ? level : 1;
    game.developerKeys = dev && !kPublishedPage;
    game.onlyReachedLevel = kPublishedPage;
#ifdef __EMSCRIPTEN__
    game.quitOffered = false;  // the browser closes the page's tab, not the game
#endif
    run.fullscreen = fullscreen;
    run.frames = frames;
    if (!screenshot.empty()) {
        run.mode = app::RunOptions::Mode::Screenshot;
        run.screenshot = screenshot;
        if (run.frames < 0)
            run.frames = 150;  // past the title screen's loading bar and the level's fade
    } else if (headless) {
        run.mode = app::RunOptions::Mode::Headless;
        run.winLevels = winLevels;
        if (winLevels && game.startLevel == 0)
            game.startLevel = 1;  // the map; the loop goes on with the top level
    } else if (std::string why; !app::displayAvailable(&why)) {
        std::fprintf(stderr, "gemlore: no display found%s%s; use --headless or --screenshot\n",
                     why.empty() ? "" : ": ", why.c_str());
        return app::kExitCannotRun;
    }
    int rc = app::runGame(game, run, host.get());
    engine::UserDefault::destroyInstance();  // closed: the store file alone is a whole save
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    const int rc = runGemlore(argc, argv);
#ifdef __EMSCRIPTEN__
    // A page stays open after the game ended: it shows why (the lines the game printed).
    if (rc != 0)
        app::web::startFailed(rc);
#endif
    return rc;
}
