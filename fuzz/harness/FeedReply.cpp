// Cross-promotion feed: the bytes are the body of the feed's answer, served over loopback
// HTTP to the real reply handler (GGBridge::initADsForZy). Once the handler has run, the
// downloads it queued are cancelled before they touch the network, and every entry it kept
// is checked: its folder name must be one plain name inside the writable folder and its
// archive address an https (or loopback) address, and its link an http or https address. A
// breach aborts: that is a finding.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "engine/platform/HttpClient.h"
#include "engine/platform/Log.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"
#include "fuzz/harness/LoopbackServer.h"
#include "game/bridge/GGBridge.h"
#include "game/bridge/OnlineSettings.h"

namespace fuzz {

namespace {

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

void fuzzFeedReply(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    LoopbackServer& server = LoopbackServer::getInstance();
    static const bool s_configured = [&server] {
        OnlineSettings::getInstance()->set(OnlineSettings::kFeedUrl, server.baseUrl());
        return true;
    }();
    (void)s_configured;

    bool handled = false;
    const int sink = engine::addLogSink(
        [&handled](engine::LogLevel, std::string_view tag, std::string_view message) {
            if (tag == "BlockLinker" && message == "json completed")
                handled = true;
        });
    server.setBody(asText(data, size));
    GGBridge::BlockLinker.clear();
    GGBridge::initADsForZy();
    engine::HttpClient* http = engine::HttpClient::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The reply handler runs inside poll(); stop polling at once after it, so the archive
    // downloads it sent never start.
    while (!handled && std::chrono::steady_clock::now() < deadline) {
        http->poll();
        if (!handled)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    engine::removeLogSink(sink);
    engine::HttpClient::destroyInstance();  // cancels the downloads without calling back

    for (const BlockLink& entry : GGBridge::BlockLinker) {
        if (!isPlainName(entry.imageName) || !OnlineSettings::isServiceAddress(entry.imageUrl) ||
            !OnlineSettings::isWebLink(entry.link)) {
            std::fprintf(stderr,
                         "feed kept an unsafe entry: folder \"%s\", address \"%s\", link \"%s\"\n",
                         entry.imageName.c_str(), entry.imageUrl.c_str(), entry.link.c_str());
            std::abort();
        }
    }
    GGBridge::BlockLinker.clear();
}

}  // namespace fuzz
