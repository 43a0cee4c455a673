/*
 * Checks how the reply to a consent request becomes a state, an EEA flag and the decision to show
 * the dialog. Creating the manager sends the request, so replies, settings and DEBUG_GEO have to
 * be in place before getInstance(); the tests then pump until the state leaves 0. State 1 is a
 * settled answer and 2 a check that failed, while a stored acceptance gives 1 with no request at
 * all. Tests that need a second request destroy the manager in between.
 */
#include "game/bridge/GDPRManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/Log.h"
#include "game/bridge/OnlineFixture.h"

namespace {

// The query string is left out: setReply() and requestCount() go by the path alone, while
// requests() shows the whole line.
const char* kPath = "/getconfig/pubvendors";

class GDPRConsent : public OnlineFixture {
protected:
    // Sends the request only if no manager exists yet; otherwise it just waits for the one under
    // way. A timeout is recorded as a failure, but the manager is still returned.
    GDPRManager* startAndWait() {
        GDPRManager* m = GDPRManager::getInstance();
        EXPECT_TRUE(pumpUntil([m] { return m->getState() != 0; })) << "the reply never came";
        return m;
    }
};

}  // namespace

TEST_F(GDPRConsent, TheReplyDecidesTheStateOnlyWhenItsFlagIsABoolean) {
    struct Case {
        const char* name;
        HttpTestReply reply;
        int state;
        bool inEEA;
        // True for the HTTP error alone: a 200 reply with unusable JSON also ends in state 2, yet
        // logs no failed response.
        bool failed;  // "response failed" logged
    };
    const Case cases[] = {
        {"in the EEA", {200, R"({"is_request_in_eea_or_unknown": true, "x": 1})"}, 1, true, false},
        {"outside", {200, R"({"is_request_in_eea_or_unknown": false})"}, 1, false, false},
        {"flag as a string", {200, R"({"is_request_in_eea_or_unknown": "true"})"}, 2, false, false},
        {"flag as a number", {200, R"({"is_request_in_eea_or_unknown": 1})"}, 2, false, false},
        {"flag missing", {200, R"({"other": true})"}, 2, false, false},
        {"an array", {200, R"([true])"}, 2, false, false},
        {"invalid JSON", {200, R"({"is_request_in_eea_or_unknown": tru)"}, 2, false, false},
        {"server error", {500, R"({"is_request_in_eea_or_unknown": true})"}, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _server.setReply(kPath, c.reply);
        engine::LogCapture log;
        GDPRManager* m = GDPRManager::getInstance();
        // Nothing has been pumped since the request went out, so no reply has been handled.
        EXPECT_EQ(m->getState(), 0) << "the request is on its way";
        m = startAndWait();
        EXPECT_EQ(m->getState(), c.state);
        EXPECT_EQ(m->isInEEA(), c.inEEA);
        // A dialog needs both a settled answer and the EEA flag: "outside" has state 1 but no
        // flag, and state 2 never asks.
        EXPECT_EQ(m->needsConsentDialog(), c.state == 1 && c.inEEA);
        EXPECT_EQ(log.count("EEALogic completed"), 1);
        EXPECT_TRUE(log.contains("response code: " + std::to_string(c.reply.status)));
        EXPECT_EQ(log.contains("response failed"), c.failed);
        EXPECT_EQ(log.contains("error buffer: "), c.failed);
        // Without this the next case would get the same manager, already settled by the previous
        // reply.
        GDPRManager::destroyInstance();
    }
}

TEST_F(GDPRConsent, TheRequestCarriesPublisherVersionAndDebugGeo) {
    // A raw ampersand would end the pubs value after "pub-4". Encoded as %26 and followed by the
    // 2, it gives the "pub-4%262" expected below.
    OnlineSettings::getInstance()->set(OnlineSettings::kPublisherId, "pub-4&2");
    GDPRManager::DEBUG_GEO = 1;
    _server.setReply(kPath, {200, R"({"is_request_in_eea_or_unknown": true})"});
    startAndWait();
    ASSERT_EQ(_server.requests().size(), 1u);
    EXPECT_EQ(_server.requests()[0],
              "/getconfig/pubvendors?pubs=pub-4%262&es=2&plat=android&v=1.0.4&debug_geo=1")
        << "the publisher id stays one query value";

    GDPRManager::destroyInstance();
    // With -1 the debug_geo parameter is left out altogether. The manager was destroyed first
    // because the value is used when a request is built.
    GDPRManager::DEBUG_GEO = -1;
    startAndWait();
    EXPECT_EQ(_server.requests().back(),
              "/getconfig/pubvendors?pubs=pub-4%262&es=2&plat=android&v=1.0.4");
}

TEST_F(GDPRConsent, AnEarlierAcceptanceSendsNoRequestAndShowsNoDialog) {
    GDPRManager::acceptPolicy();
    engine::UserDefault::destroyInstance();  // a restart: the flag was flushed
    for (int geo : {-1, 1}) {
        GDPRManager::DEBUG_GEO = geo;
        GDPRManager* m = GDPRManager::getInstance();
        EXPECT_EQ(m->getState(), 1);
        EXPECT_EQ(m->isInEEA(), geo == 1)
            << "only DEBUG_GEO 1 places an accepted player in the EEA";
        EXPECT_FALSE(m->needsConsentDialog());
        GDPRManager::destroyInstance();
    }
    EXPECT_EQ(_server.requestCount(kPath), 0);
}

TEST_F(GDPRConsent, WithdrawalIsStoredSoTheNextStartAsksAgain) {
    GDPRManager::acceptPolicy();
    GDPRManager::undoAcceptPolicy();
    engine::UserDefault::destroyInstance();
    EXPECT_FALSE(GDPRManager::isAcceptedPolicy()) << "the withdrawal was flushed";
    _server.setReply(kPath, {200, R"({"is_request_in_eea_or_unknown": true})"});
    GDPRManager* m = startAndWait();
    EXPECT_EQ(_server.requestCount(kPath), 1);
    EXPECT_TRUE(m->needsConsentDialog());
    // The same manager answers false right after the acceptance, with no new request or instance.
    GDPRManager::acceptPolicy();
    EXPECT_FALSE(m->needsConsentDialog());
}

TEST_F(GDPRConsent, WithoutConfigurationTheCheckFailsAtOnceAndSaysSo) {
    // Each round fills in both values and then blanks one, which shows that neither is enough
    // alone. The blanking has to come last, or the normal value would overwrite it.
    for (const char* key : {OnlineSettings::kConsentUrl, OnlineSettings::kPublisherId}) {
        SCOPED_TRACE(key);
        OnlineSettings::destroyInstance();
        OnlineSettings* s = OnlineSettings::getInstance();
        s->set(OnlineSettings::kConsentUrl, _server.url("/"));
        s->set(OnlineSettings::kPublisherId, "pub-42");
        s->set(key, "");
        engine::LogCapture log;
        GDPRManager* m = GDPRManager::getInstance();
        EXPECT_EQ(m->getState(), 2);
        EXPECT_FALSE(m->isInEEA());
        EXPECT_TRUE(
            log.contains("EEALogic not sent: consent_url and publisher_id must be set in "
                         "gemlore.ini"));
        // State 2 was reached without any pumping, and no request is left waiting either.
        EXPECT_EQ(engine::HttpClient::getInstance()->pendingCount(), 0u);
        GDPRManager::destroyInstance();
    }
    EXPECT_TRUE(_server.requests().empty());

    // Neither set is the normal set-up: one information line a process, not a warning.
    engine::LogCapture log;
    for (int start = 0; start < 2; ++start) {
        OnlineSettings::destroyInstance();
        OnlineSettings::getInstance();
        EXPECT_EQ(GDPRManager::getInstance()->getState(), 2);
        GDPRManager::destroyInstance();
    }
    // At most one, not exactly one: the line appears once a process, so an earlier test may have
    // used it up.
    EXPECT_LE(log.count("no consent service configured"), 1);
    for (const auto& line : log.lines())
        EXPECT_NE(line.level, engine::LogLevel::Warn) << line.message;
}

TEST_F(GDPRConsent, AReplyForADestroyedManagerIsIgnored) {
    _server.setReply(kPath, {200, R"({"is_request_in_eea_or_unknown": true})"});
    GDPRManager::getInstance();
    GDPRManager::destroyInstance();
    // Accepting only now lets the first manager send its request, while the second settles at 1
    // without one. The only reply still to come is therefore the old one.
    GDPRManager::acceptPolicy();
    GDPRManager* fresh = GDPRManager::getInstance();  // accepted: no request of its own
    // The old reply must have been handled before the checks; looking sooner would pass even if it
    // could reach the new manager. It says true, so a mix-up would show in isInEEA().
    ASSERT_TRUE(pumpUntil([] { return engine::HttpClient::getInstance()->pendingCount() == 0; }));
    EXPECT_EQ(fresh->getState(), 1);
    EXPECT_FALSE(fresh->isInEEA()) << "the old request's answer did not reach the new manager";
}
