// gemlore: the game's entry point. Parses the command line and runs the game.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "app/RenderCommands.h"
#include "engine/platform/FileUtils.h"
#include "game/bot/AutoplayCommand.h"
#include "game/bridge/OnlineSettings.h"
#include "host/Host.h"

int main(int argc, char** argv) {
    CLI::App app{"Gemlore, a match-3 puzzle game"};
    bool version = false;
    std::string screenshot, renderLayout, out, data, window = "720x1280";
    app::RenderOptions render;
    app.add_flag("--version", version, "Print the version and exit");
    app.add_option("--screenshot", screenshot, "Render offscreen and save a frame as PNG");
    app.add_option("--frames", render.frames, "Frames to run before the screenshot");
    app.add_option("--render-layout", renderLayout, "Draw one layout file (use with --out)");
    app.add_option("--out", out, "PNG file written by --render-layout");
    app.add_option("--data", data, "Asset folder");
    app.add_option("--window", window, "Window (or offscreen frame) size, WxH pixels");
    bool headless = false;
    app.add_flag("--headless", headless, "Run without a window (offscreen renders always are)");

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
    app.add_option("--seed", bot.seed, "Seed of the bot's runs");
    app.add_flag("--json", bot.json, "The bot's report as one JSON object");
    app.add_option("--policy", bot.policy, "The bot's choice of swap: best, random or mixed");
    CLI11_PARSE(app, argc, argv);
    if (version) {
        std::printf("gemlore %s\n", GEMLORE_VERSION);
        return 0;
    }
    if (std::sscanf(window.c_str(), "%dx%d", &render.width, &render.height) != 2 ||
        render.width <= 0 || render.height <= 0 || render.width > 8192 || render.height > 8192) {
        std::fprintf(stderr, "gemlore: --window wants WxH, e.g. 720x1280\n");
        return 2;
    }
    std::string assets = engine::FileUtils::findAssetFolder(data, argv[0]);
    if (!assets.empty())
        engine::FileUtils::getInstance()->setSearchPaths({assets});
    if (autoplay)
        return runAutoplayCommandLine(bot);
    if (!renderLayout.empty()) {
        if (out.empty()) {
            std::fprintf(stderr, "gemlore: --render-layout needs --out PNG\n");
            return 2;
        }
        return app::renderLayout(renderLayout, out, render);
    }
    if (!screenshot.empty())
        return app::renderScreenshot(screenshot, render);
    // gemlore.ini in the writable folder first, then the command line over it.
    OnlineSettings* settings = OnlineSettings::getInstance();
    settings->loadDefaultFile();
    for (auto& [key, option] : online)
        if (option->count() > 0)
            settings->set(key, option->as<std::string>());
    std::unique_ptr<host::Host> host = host::createHost(hostName);
    // The frame loop calls host->update(dt), draws host->adOverlay() and
    // GGBridge::updateBlockLinker() once a frame.
    return 0;
}
