// OnlineFixture: a writable folder, a settings store and a loopback HTTP server per test,
// with the online settings pointing at that server, and a frame pump for replies.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/OnlineSettings.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

class OnlineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setWritablePath(_dir.path() + "write/");
        engine::HttpClient::getInstance()->setTimeout(10);
        OnlineSettings* s = OnlineSettings::getInstance();
        ASSERT_TRUE(s->set(OnlineSettings::kConsentUrl, _server.url("/")));
        ASSERT_TRUE(s->set(OnlineSettings::kPublisherId, "pub-42"));
        ASSERT_TRUE(s->set(OnlineSettings::kFeedUrl, _server.url("")));
        GDPRManager::DEBUG_GEO = -1;
    }
    void TearDown() override {
        GDPRManager::destroyInstance();
        GDPRManager::DEBUG_GEO = -1;
        engine::HttpClient::destroyInstance();
        _server.stop();
        OnlineSettings::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
    }

    // Runs frames (HTTP poll plus `frame`) until `done` or 20 s have passed.
    bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& frame = {}) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            engine::HttpClient::getInstance()->poll();
            if (frame)
                frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::string writable() const { return _dir.path() + "write/"; }

    TempDir _dir;
    HttpTestServer _server;
};
