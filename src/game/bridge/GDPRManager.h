// GDPRManager: whether the player must be asked for consent before personalised advertising.
//
// Built at start-up (getInstance). If the player accepted the privacy policy earlier, the
// answer is known at once; otherwise one request per run asks the consent service whether the
// player is in the European Economic Area (or unknown). The reply arrives on the main thread
// from the HTTP client's poll(). The dialog is wanted when needsConsentDialog() is true at the
// end of loading; a reply that has not arrived by then shows no dialog in this run.
//
// state: -1 nothing known, 0 request sent, 1 known, 2 no usable answer (also when the
// service's address or the publisher id is not configured in gemlore.ini).
// The acceptance is the settings-store bool "EEA_POLICY_ACCEPT_NAME", flushed on every change.
#pragma once

#include <string>

namespace engine {
struct HttpResponse;
}

class GDPRManager {
public:
    static constexpr const char* kAcceptKey = "EEA_POLICY_ACCEPT_NAME";
    static constexpr const char* kRequestTag = "EEALogic";
    static constexpr const char* kVersion = "1.0.4";

    // A test setting: when 0 or more it is sent as "debug_geo"; when 1 an earlier acceptance
    // also counts as being in the EEA.
    static int DEBUG_GEO;

    static GDPRManager* getInstance();
    // Drops the singleton; a reply still on its way is then ignored (tests).
    static void destroyInstance();

    static bool isAcceptedPolicy();
    static void acceptPolicy();
    static void undoAcceptPolicy();
    // The privacy-policy page (the "privacy_url" setting), "" when not configured.
    static std::string getPrivacyPolicyUrl();
    // Whether a consent service is configured (consent_url and publisher_id): only then is
    // there a consent to ask for or withdraw.
    static bool isConsentServiceConfigured();

    // Sends the consent request (state 0), or fails at once (state 2) when not configured.
    void loadEEAFromAdmob();

    int getState() const { return _state; }
    bool isInEEA() const { return _inEEA; }
    // The service placed the player in the EEA and the policy is not accepted yet.
    bool needsConsentDialog() const { return _state == 1 && _inEEA && !isAcceptedPolicy(); }

private:
    GDPRManager();
    void onReply(const engine::HttpResponse& response);

    int _state = -1;
    bool _inEEA = false;
    int _serial;  // tells a reply which manager sent it

    static GDPRManager* _instance;
    static int s_nextSerial;
};
