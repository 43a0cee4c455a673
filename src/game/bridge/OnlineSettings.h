// OnlineSettings: the addresses and identifiers of the online services, read from
// "gemlore.ini" in the writable folder and overridable from the command line.
//
//   # gemlore.ini
//   consent_url  = https://consent.example.org     consent service (EEA check)
//   publisher_id = pub-0000000000000000            advertising account for that check
//   privacy_url  = https://example.org/privacy     privacy-policy page
//   feed_url     = https://promo.example.org       cross-promotion feed
//   consent_debug_geo = off                        test switch of the consent check
//
// Everything starts unset, so nothing is contacted unless configured. Service addresses must
// be https (plain http is accepted only for the loopback host, which tests use); the privacy
// page may be http or https. A bad line or value is logged with the file and line and
// ignored. Main thread only.
#pragma once

#include <string>

class OnlineSettings {
public:
    static constexpr const char* kFileName = "gemlore.ini";
    static constexpr const char* kConsentUrl = "consent_url";
    static constexpr const char* kPublisherId = "publisher_id";
    static constexpr const char* kPrivacyUrl = "privacy_url";
    static constexpr const char* kFeedUrl = "feed_url";
    static constexpr const char* kConsentDebugGeo = "consent_debug_geo";

    static OnlineSettings* getInstance();
    static void destroyInstance();

    // Reads key=value lines ('#' or ';' start a comment line); a missing file changes
    // nothing. Later values replace earlier ones.
    void loadFile(const std::string& path);
    // Reads "gemlore.ini" from the writable folder.
    void loadDefaultFile();
    // Sets one key (command line, tests). False, with a log line naming `origin`, when the
    // key is unknown or the value is refused; the key then keeps its earlier value.
    bool set(const std::string& key, const std::string& value,
             const std::string& origin = "command line");

    // Empty when unset.
    const std::string& consentUrl() const { return _consentUrl; }
    const std::string& publisherId() const { return _publisherId; }
    const std::string& privacyUrl() const { return _privacyUrl; }
    const std::string& feedUrl() const { return _feedUrl; }
    // Whether the consent request carries the service's test switch "debug_geo=1" (on
    // unless set to off or 0; an empty value turns it back on).
    bool consentDebugGeo() const { return _consentDebugGeo; }

    // https://host..., or http:// to 127.0.0.1, localhost or [::1]; no user info.
    static bool isServiceAddress(const std::string& url);
    // http:// or https:// with a host, no control characters or blanks.
    static bool isWebLink(const std::string& url);
    // Percent-encodes everything but unreserved characters (RFC 3986), for query values.
    static std::string encodeQueryValue(const std::string& text);
    // `base` without its trailing '/' followed by `pathAndQuery` (which starts with '/').
    static std::string joinAddress(const std::string& base, const std::string& pathAndQuery);

private:
    OnlineSettings() = default;

    std::string _consentUrl;
    std::string _publisherId;
    std::string _privacyUrl;
    std::string _feedUrl;
    bool _consentDebugGeo = true;
    static OnlineSettings* _instance;
};
