// HttpTestServer: a small HTTP/1.1 server on 127.0.0.1 for tests of online code.
//
// It listens on an ephemeral loopback port from construction until stop() (or destruction),
// answering each connection on its own thread with a canned reply chosen by request target:
//   HttpTestServer server;
//   server.setReply("/api/feed.php", {200, R"([{"link": "x"}])"});
//   client.send({server.url("/api/feed.php?v=7"), "json", onReply});
// A target with a query ("/a?b=1") matches a reply set for exactly that target first, else
// the reply of its path; an unknown path gets 404. Replies may carry a delay (to provoke
// client timeouts) and extra headers. Every wait is bounded, and stop() returns promptly even
// while delayed replies are pending. Only GET is understood (other methods are answered the
// same way).
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpTestReply {
    using Headers = std::vector<std::pair<std::string, std::string>>;
    HttpTestReply() = default;
    HttpTestReply(int status, std::string body, std::chrono::milliseconds delay = {},
                  Headers headers = {}, std::string contentType = "application/octet-stream")
        : status(status),
          body(std::move(body)),
          delay(delay),
          headers(std::move(headers)),
          contentType(std::move(contentType)) {}

    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};  // wait before answering
    Headers headers;
    std::string contentType = "application/octet-stream";
};

class HttpTestServer {
public:
    HttpTestServer();  // throws std::runtime_error when no loopback port can be bound
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // The reply for a path ("/feed") or an exact target with query ("/feed?v=7").
    void setReply(const std::string& target, HttpTestReply reply);
    int port() const { return _port; }
    // "http://127.0.0.1:<port>" + target.
    std::string url(const std::string& target) const;
    // Requests received for a path (the query is ignored).
    int requestCount(const std::string& path) const;
    // Every request target received, in order of arrival.
    std::vector<std::string> requests() const;
    // Stops listening, drops pending replies and joins every thread.
    void stop();

    // A loopback port where nothing listens (a connection there is refused).
    static int refusedPort();

private:
    void acceptLoop();
    void serve(int fd);

    int _listenFd = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _acceptThread;
    mutable std::mutex _mutex;
    std::map<std::string, HttpTestReply> _replies;
    std::map<std::string, int> _counts;
    std::vector<std::string> _requests;
    std::vector<std::thread> _connections;
};
