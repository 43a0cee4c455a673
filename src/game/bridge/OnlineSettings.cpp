/*
 * Turns "key = value" lines and single key/value pairs into stored settings. loadDefaultFile picks
 * the path, loadFile splits the lines, and set checks and stores the value, so a later call
 * replaces an earlier value of the same key. Both address checks rely on hostOf, which cuts the
 * host out of a URL. A refused line is logged and skipped, and the values already stored stay as
 * they are.
 */
#include "game/bridge/OnlineSettings.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

OnlineSettings* OnlineSettings::_instance = nullptr;

namespace {

constexpr const char* kTag = "Settings";

// The '\r' is in the set for files with Windows line endings: getline removes the '\n' but leaves
// the '\r', which set would refuse as a control character.
std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool hasControlOrBlank(const std::string& s) {
    // The unsigned type matters: where char is signed, UTF-8 bytes above 0x7F would be negative
    // and count as control characters.
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f)
            return true;
    return false;
}

// The host part of an http(s) address, or "" when the authority is malformed or names a user.
std::string hostOf(const std::string& url, std::size_t schemeLength) {
    std::size_t end = url.find_first_of("/?#", schemeLength);
    std::string authority =
        url.substr(schemeLength, end == std::string::npos ? end : end - schemeLength);
    if (authority.empty() || authority.find('@') != std::string::npos)
        return "";
    // An IPv6 literal contains colons, so it is cut after its ']' and not at the first ':'.
    // "[::1]:8080" gives "[::1]", the form that isServiceAddress compares with.
    if (authority.front() == '[') {
        std::size_t close = authority.find(']');
        return close == std::string::npos ? "" : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

}  // namespace

OnlineSettings* OnlineSettings::getInstance() {
    if (!_instance)
        _instance = new OnlineSettings();
    return _instance;
}

// References handed out by the getters dangle after this call; the next getInstance starts from
// the defaults.
void OnlineSettings::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

bool OnlineSettings::isWebLink(const std::string& url) {
    if (hasControlOrBlank(url))
        return false;
    std::size_t scheme = startsWith(url, "https://") ? 8 : startsWith(url, "http://") ? 7 : 0;
    return scheme != 0 && !hostOf(url, scheme).empty();
}

bool OnlineSettings::isServiceAddress(const std::string& url) {
    if (!isWebLink(url))
        return false;
    if (startsWith(url, "https://"))
        return true;
    std::string host = hostOf(url, 7);
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

std::string OnlineSettings::encodeQueryValue(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, so a space becomes "%20" and a two-byte UTF-8 letter becomes two escapes.
    // The unsigned type keeps both indexes into hex within 0..15.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string OnlineSettings::joinAddress(const std::string& base, const std::string& pathAndQuery) {
    std::string b = base;
    while (!b.empty() && b.back() == '/')
        b.pop_back();
    return b + pathAndQuery;
}

bool OnlineSettings::set(const std::string& key, const std::string& value,
                         const std::string& origin) {
    // No setting holds a control character; one inside an address or an id (a NUL above
    // all) would make it mean something else to each library that reads it.
    const auto control = std::find_if(value.begin(), value.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7f;
    });
    if (control != value.end()) {
        engine::logf(engine::LogLevel::Warn, kTag,
                     "%s: %s \"%s\" refused: it holds a control character (0x%02X at byte %zu)",
                     origin.c_str(), engine::printable(key).c_str(),
                     engine::printable(value).c_str(), static_cast<unsigned char>(*control),
                     size_t(control - value.begin()) + 1);
        return false;
    }
    // Words after an address or the switch are most often a comment written after the value
    // (the file has comment lines only): say so rather than blame the scheme.
    const bool blank = value.find_first_of(" \t") != std::string::npos;
    static const char* const kBlank =
        "it holds a space (a comment takes a line of its own, starting with # or ;)";
    if (key == kConsentDebugGeo) {
        // The words are matched exactly: "On" or "true" is refused and the flag keeps its value.
        if (value.empty() || value == "on" || value == "1" || value == "off" || value == "0") {
            _consentDebugGeo = !(value == "off" || value == "0");
            return true;
        }
        engine::logf(engine::LogLevel::Warn, kTag, "%s: %s \"%s\" refused: %s", origin.c_str(),
                     key.c_str(), engine::printable(value).c_str(), blank ? kBlank : "on or off");
        return false;
    }
    // The key picks the string to write and the check to run. A publisher id leaves `valid` null,
    // so it gets no test beyond the one for control characters.
    std::string* target = nullptr;
    bool (*valid)(const std::string&) = nullptr;
    if (key == kConsentUrl) {
        target = &_consentUrl;
        valid = isServiceAddress;
    } else if (key == kFeedUrl) {
        target = &_feedUrl;
        valid = isServiceAddress;
    } else if (key == kPrivacyUrl) {
        target = &_privacyUrl;
        valid = isWebLink;
    } else if (key == kPublisherId) {
        target = &_publisherId;
    } else {
        engine::logf(engine::LogLevel::Warn, kTag, "%s: unknown setting \"%s\" ignored",
                     origin.c_str(), engine::printable(key).c_str());
        return false;
    }
    // An empty value unsets the key; anything else must pass its check.
    if (!value.empty() && valid && !valid(value)) {
        engine::logf(engine::LogLevel::Warn, kTag, "%s: %s \"%s\" refused: %s", origin.c_str(),
                     key.c_str(), engine::printable(value).c_str(),
                     blank                       ? kBlank
                     : valid == isServiceAddress ? "a service address must be https (http only "
                                                   "to the loopback host)"
                                                 : "a web link must be http or https");
        return false;
    }
    *target = value;
    return true;
}

void OnlineSettings::loadFile(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(path))
        return;
    std::istringstream in(files->getStringFromFile(path));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in a log line matches
        // the file.
        ++number;
        std::string text = trim(line);
        if (text.empty() || text[0] == '#' || text[0] == ';')
            continue;
        std::string origin = path + ":" + std::to_string(number);
        std::size_t eq = text.find('=');
        if (eq == std::string::npos) {
            engine::logf(engine::LogLevel::Warn, kTag, "%s: expected key = value, line ignored",
                         origin.c_str());
            continue;
        }
        set(trim(text.substr(0, eq)), trim(text.substr(eq + 1)), origin);
    }
}

// The name is appended directly, so the writable path has to end in a separator.
void OnlineSettings::loadDefaultFile() {
    loadFile(engine::FileUtils::getInstance()->getWritablePath() + kFileName);
}
