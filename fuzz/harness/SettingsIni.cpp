// The online settings file: the bytes are a whole "gemlore.ini", read the way the game reads
// it at start. Every value it kept must pass its own check: service addresses https (or
// loopback http), the privacy page http or https, and no value holding a control character;
// anything else aborts (a finding). The settings other harnesses configured are put back.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/FileUtils.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"
#include "game/bridge/OnlineSettings.h"

namespace fuzz {

namespace {

bool hasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

void check(bool good, const char* what, const std::string& value) {
    if (good)
        return;
    std::fprintf(stderr, "gemlore.ini kept %s \"%s\"\n", what, value.c_str());
    std::abort();
}

}  // namespace

void fuzzSettingsIni(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    OnlineSettings* settings = OnlineSettings::getInstance();
    const OnlineSettings saved = *settings;
    const std::string path = fuzzScratchFolder() + "settings.ini";
    if (!engine::FileUtils::getInstance()->writeStringToFile(asText(data, size), path))
        return;
    for (const char* key : {OnlineSettings::kConsentUrl, OnlineSettings::kPublisherId,
                            OnlineSettings::kPrivacyUrl, OnlineSettings::kFeedUrl})
        settings->set(key, "");
    settings->loadFile(path);

    const std::string& consent = settings->consentUrl();
    const std::string& feed = settings->feedUrl();
    const std::string& privacy = settings->privacyUrl();
    const std::string& publisher = settings->publisherId();
    check(consent.empty() || OnlineSettings::isServiceAddress(consent), "consent_url", consent);
    check(feed.empty() || OnlineSettings::isServiceAddress(feed), "feed_url", feed);
    check(privacy.empty() || OnlineSettings::isWebLink(privacy), "privacy_url", privacy);
    check(!hasControl(publisher), "publisher_id", publisher);
    *settings = saved;
}

}  // namespace fuzz
