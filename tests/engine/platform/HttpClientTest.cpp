/*
 * Runs the client against a local test server and checks what each callback receives. A request
 * goes in through send, and its outcome, success or failure, comes out only while the test calls
 * poll. pollUntil plays the part of the frame loop, so callbacks run on the test's own thread and
 * can write to local variables without locks.
 */
#include "engine/platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "support/HttpTestServer.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using namespace std::chrono_literals;

namespace {

// Polls like a frame loop (every 5 ms) until `done` holds or the limit passes.
template <typename Done>
bool pollUntil(HttpClient& client, Done done, std::chrono::milliseconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so one met by the last poll still counts as
    // success.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        client.poll();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}  // namespace

TEST(HttpClient, RepliesAndFailuresReachTheirCallbacks) {
    HttpTestServer server;
    server.setReply("/feed", {200, R"([{"link":"x"}])"});
    // Never answered while the test runs: only the client's timeout can end that request.
    server.setReply("/slow", {200, "late", 600s});
    server.setReply("/big", {200, std::string(5000, 'z')});
    server.setReply("/moved", {302, "", 0ms, {{"Location", "/feed"}}});
    const std::string refused = "http://127.0.0.1:" + std::to_string(HttpTestServer::refusedPort());

    struct Case {
        std::string what, url;
        bool succeeded;
        long code;
        std::string body, error;  // error: a part of the error text
    };
    // Error parts such as "onnect" and "imed out" leave out the first letter, so its case does not
    // matter. The empty part in the TLS row matches any text, because find returns 0 for it.
    const std::vector<Case> cases = {
        {"success", server.url("/feed?v=7"), true, 200, R"([{"link":"x"}])", ""},
        {"redirect", server.url("/moved"), true, 200, R"([{"link":"x"}])", ""},
        {"not found", server.url("/nothing"), false, 404, "not found", "404"},
        {"refused", refused + "/feed", false, 0, "", "onnect"},
        {"timeout", server.url("/slow"), false, 0, "", "imed out"},
        {"body too large", server.url("/big"), false, 200, "", "larger than 1000 bytes"},
        {"other scheme", "ftp://127.0.0.1/file", false, 0, "", "only http and https"},
        {"file scheme", "file:///etc/passwd", false, 0, "", "only http and https"},
        {"malformed", "http://", false, 0, "", "malformed URL"},
        {"https to a server without TLS", "https://127.0.0.1:" + std::to_string(server.port()),
         false, 0, "", ""},
    };

    HttpClient client;
    // Long enough for the quick requests on a loaded machine under the sanitizers.
    client.setTimeout(1.5);
    // The 5000 bytes of /big exceed this limit after the status has arrived: the code is 200, yet
    // the request fails with an empty body.
    client.setMaxBodySize(1000);
    // Sized before sending, so each callback writes its own slot by index; an empty optional means
    // that no reply came.
    std::vector<std::optional<HttpResponse>> replies(cases.size());
    const auto mainThread = std::this_thread::get_id();
    for (size_t i = 0; i < cases.size(); ++i) {
        client.send({cases[i].url, cases[i].what, [&replies, i, mainThread](const HttpResponse& r) {
                         EXPECT_EQ(std::this_thread::get_id(), mainThread);
                         EXPECT_FALSE(replies[i]) << "a callback runs once";
                         replies[i] = r;
                     }});
    }
    ASSERT_TRUE(pollUntil(client, [&] { return client.pendingCount() == 0; }))
        << "every request ends, the unanswered one by the client's timeout";

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(replies[i]);
        const HttpResponse& r = *replies[i];
        EXPECT_EQ(r.tag, c.what);
        // For the redirect too, this is the address that was asked for, not the one it led to.
        EXPECT_EQ(r.url, c.url);
        EXPECT_EQ(r.succeeded, c.succeeded) << r.errorText;
        EXPECT_EQ(r.responseCode, c.code);
        EXPECT_EQ(r.bodyText(), c.body);
        if (c.succeeded)
            EXPECT_EQ(r.errorText, "");
        else
            EXPECT_NE(r.errorText.find(c.error), std::string::npos) << r.errorText;
    }
    // One request comes from the success row and one from the redirect; the count disregards the
    // query ?v=7.
    EXPECT_EQ(server.requestCount("/feed"), 2) << "the redirect was followed once";
    EXPECT_EQ(server.requestCount("/moved"), 1);
    EXPECT_EQ(server.requestCount("/nothing"), 1);
}

TEST(HttpClient, CallbacksRunOnlyFromPoll) {
    HttpTestServer server;
    server.setReply("/consent", {200, R"({"is_request_in_eea_or_unknown":true})"});
    HttpClient client;
    int calls = 0;
    client.send({server.url("/consent"), "EEALogic", [&](const HttpResponse&) { ++calls; }});
    client.send({"gopher://x", "bad", [&](const HttpResponse&) { ++calls; }});
    // Gives the local server time to answer; with no poll in between, both outcomes must wait.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(calls, 0) << "nothing is delivered between polls, not even an immediate failure";
    ASSERT_TRUE(pollUntil(client, [&] { return calls == 2; }));
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST(HttpClient, CallbackMaySendTheNextRequest) {
    HttpTestServer server;
    server.setReply("/api/blocklinker.php", {200, "[]"});
    server.setReply("/a.zip", {200, "PK"});
    HttpClient client;
    std::string archive;
    client.send({server.url("/api/blocklinker.php?v=7"), "json", [&](const HttpResponse& r) {
                     ASSERT_TRUE(r.succeeded);
                     // Sent from inside a callback, while poll is still delivering, so the client
                     // must accept new requests at that point.
                     client.send({server.url("/a.zip"), "",
                                  [&](const HttpResponse& zip) { archive = zip.bodyText(); }});
                 }});
    ASSERT_TRUE(pollUntil(client, [&] { return !archive.empty(); }));
    EXPECT_EQ(archive, "PK");
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/api/blocklinker.php?v=7", "/a.zip"}));
}

TEST(HttpClient, DestroyingTheClientCancelsRequestsWithoutCallingBack) {
    HttpTestServer server;
    server.setReply("/slow", {200, "late", 2000ms});
    // Declared outside the block, so it outlives the client and its callbacks.
    bool called = false;
    {
        HttpClient client;
        client.send({server.url("/slow"), "t", [&](const HttpResponse&) { called = true; }});
        // Waits until the request has reached the server, so the client is destroyed with one
        // request in flight. The ftp request below stays pending as well, since no poll follows to
        // deliver its failure.
        pollUntil(
            client, [&] { return server.requestCount("/slow") == 1; }, 2s);
        client.send({"ftp://x", "t", [&](const HttpResponse&) { called = true; }});
        EXPECT_EQ(client.pendingCount(), 2u);
    }
    EXPECT_FALSE(called);
}

TEST(HttpClient, TimeoutIsASettingWithASaneDefault) {
    HttpClient client;
    EXPECT_EQ(client.getTimeout(), 15.0);
    EXPECT_EQ(client.getMaxBodySize(), 64u << 20);
    // Set to 3 first, so an ignored value can be told from a return to the default of 15.
    client.setTimeout(3);
    client.setTimeout(0);   // ignored with a log line
    client.setTimeout(-1);  // ignored
    EXPECT_EQ(client.getTimeout(), 3.0);
}
