/*
 * Decides whether the consent dialog is due by combining a stored acceptance flag with a web
 * service's answer about the player's location. Construction either settles the state from the
 * stored flag or sends a request, whose reply later sets the state and the location together.
 * Acceptance is read from the settings store each time, so accepting or withdrawing takes effect
 * at once without touching the manager's state.
 */
#include "game/bridge/GDPRManager.h"

#include <rapidjson/document.h>

#include "engine/platform/HttpClient.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "game/bridge/OnlineSettings.h"
#include "game/bridge/ReplyLog.h"

namespace {
constexpr const char* kLogTag = "GDPR";
}

int GDPRManager::DEBUG_GEO = -1;
GDPRManager* GDPRManager::_instance = nullptr;
// Static, so numbering continues after destroyInstance(): the first manager gets 1, its successor
// 2.
int GDPRManager::s_nextSerial = 1;

GDPRManager* GDPRManager::getInstance() {
    if (!_instance)
        _instance = new GDPRManager();
    return _instance;
}

void GDPRManager::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

GDPRManager::GDPRManager() : _serial(s_nextSerial++) {
    if (isAcceptedPolicy()) {
        _state = 1;
        // Without the test setting the location stays false here, as no request is made; a
        // withdrawal later in the run therefore does not make needsConsentDialog() true.
        _inEEA = DEBUG_GEO == 1;
    } else {
        loadEEAFromAdmob();
    }
}

bool GDPRManager::isAcceptedPolicy() {
    return engine::UserDefault::getInstance()->getBoolForKey(kAcceptKey, false);
}

void GDPRManager::acceptPolicy() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setBoolForKey(kAcceptKey, true);
    store->flush();
}

void GDPRManager::undoAcceptPolicy() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setBoolForKey(kAcceptKey, false);
    store->flush();
}

std::string GDPRManager::getPrivacyPolicyUrl() {
    return OnlineSettings::getInstance()->privacyUrl();
}

bool GDPRManager::isConsentServiceConfigured() {
    const OnlineSettings* settings = OnlineSettings::getInstance();
    // Both values are needed, matching the two checks in loadEEAFromAdmob() that must pass before
    // a request goes out.
    return !settings->consentUrl().empty() && !settings->publisherId().empty();
}

void GDPRManager::loadEEAFromAdmob() {
    _state = 0;
    OnlineSettings* settings = OnlineSettings::getInstance();
    if (settings->consentUrl().empty() && settings->publisherId().empty()) {
        // No service configured is the normal set-up: said once a process, for information.
        _state = 2;
        static bool s_said = false;
        if (!s_said)
            engine::logf(engine::LogLevel::Info, kLogTag,
                         "%s not sent: no consent service configured (consent_url and "
                         "publisher_id in %s)",
                         kRequestTag, OnlineSettings::kFileName);
        s_said = true;
        return;
    }
    // Both empty was handled above, so exactly one is missing here: a half-finished configuration,
    // hence a warning each time.
    if (settings->consentUrl().empty() || settings->publisherId().empty()) {
        _state = 2;
        engine::logf(engine::LogLevel::Warn, kLogTag,
                     "%s not sent: consent_url and publisher_id must be set in %s", kRequestTag,
                     OnlineSettings::kFileName);
        return;
    }
    // The publisher id is encoded so that it stays one query value whatever it holds.
    std::string query =
        "/getconfig/pubvendors?pubs=" + OnlineSettings::encodeQueryValue(settings->publisherId()) +
        "&es=2&plat=android&v=" + kVersion;
    // The default -1 adds nothing; 1 appends "&debug_geo=1".
    if (DEBUG_GEO >= 0)
        query += "&debug_geo=" + std::to_string(DEBUG_GEO);
    int serial = _serial;
    engine::HttpClient::getInstance()->send(
        {OnlineSettings::joinAddress(settings->consentUrl(), query), kRequestTag,
         [serial](const engine::HttpResponse& response) {
             // The callback holds a number instead of `this`, since the manager may be deleted
             // before the reply comes. If manager 1 was replaced by manager 2, a reply carrying
             // serial 1 is dropped.
             if (_instance && _instance->_serial == serial)
                 _instance->onReply(response);
         }});
}

void GDPRManager::onReply(const engine::HttpResponse& response) {
    // Set first so that every early return below leaves "no usable answer"; only a reply that
    // passes all checks reaches state 1.
    _state = 2;
    if (!logHttpReply(kLogTag, response))
        return;
    rapidjson::Document doc;
    std::string body = response.bodyText();
    engine::JsonError error;
    if (!engine::parseJson(doc, body, &error)) {
        engine::logf(engine::LogLevel::Warn, kLogTag,
                     "%s: reply is not a JSON object (not valid JSON at byte %zu: %s)", kRequestTag,
                     error.offset, error.reason.c_str());
        return;
    }
    if (!doc.IsObject()) {
        engine::logf(engine::LogLevel::Warn, kLogTag, "%s: reply is not a JSON object",
                     kRequestTag);
        return;
    }
    // FindMember needs an object and GetBool a boolean, so both are checked beforehand; a value
    // such as 1 or "true" is refused.
    auto member = doc.FindMember("is_request_in_eea_or_unknown");
    if (member == doc.MemberEnd() || !member->value.IsBool()) {
        engine::logf(engine::LogLevel::Warn, kLogTag,
                     "%s: reply lacks the boolean \"is_request_in_eea_or_unknown\"", kRequestTag);
        return;
    }
    _inEEA = member->value.GetBool();
    _state = 1;
}
