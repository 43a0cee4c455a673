// Consent reply: the bytes are the body of the consent service's answer. Each run builds a
// fresh GDPRManager (so one request is sent, as at start-up), serves the bytes over loopback
// HTTP through the engine's HTTP client, and asks what the loading screen asks.
#include <chrono>
#include <thread>

#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"
#include "fuzz/harness/LoopbackServer.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/OnlineSettings.h"

namespace fuzz {

void fuzzConsentReply(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    LoopbackServer& server = LoopbackServer::getInstance();
    static const bool s_configured = [&server] {
        OnlineSettings* settings = OnlineSettings::getInstance();
        settings->set(OnlineSettings::kConsentUrl, server.baseUrl());
        settings->set(OnlineSettings::kPublisherId, "pub-0000000000000001");
        engine::HttpClient::getInstance()->setTimeout(10);
        return true;
    }();
    (void)s_configured;
    // An earlier acceptance would skip the request.
    engine::UserDefault::getInstance()->deleteValueForKey(GDPRManager::kAcceptKey);

    server.setBody(asText(data, size));
    GDPRManager::destroyInstance();
    GDPRManager* consent = GDPRManager::getInstance();
    engine::HttpClient* http = engine::HttpClient::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (consent->getState() == 0 && std::chrono::steady_clock::now() < deadline) {
        http->poll();
        if (consent->getState() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    consent->needsConsentDialog();
    consent->isInEEA();
    GDPRManager::destroyInstance();
}

}  // namespace fuzz
