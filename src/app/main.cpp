// gemlore: the game's entry point. Parses the command line and runs the game.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "game/bridge/OnlineSettings.h"
#include "host/Host.h"

int main(int argc, char** argv) {
    CLI::App app{"Gemlore, a match-3 puzzle game"};
    bool version = false;
    app.add_flag("--version", version, "Print the version and exit");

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
    CLI11_PARSE(app, argc, argv);
    std::printf("gemlore %s\n", GEMLORE_VERSION);
    if (version)
        return 0;

    // gemlore.ini in the writable folder first, then the command line over it.
    OnlineSettings* settings = OnlineSettings::getInstance();
    settings->loadDefaultFile();
    for (auto& [key, option] : online)
        if (option->count() > 0)
            settings->set(key, option->as<std::string>());
    std::unique_ptr<host::Host> host = host::createHost(hostName);
    // The frame loop calls host->update(dt) and draws host->adOverlay() while it has a value.
    return 0;
}
