/*
 * Serves canned HTTP replies on the loopback interface to clients under test. One thread accepts
 * connections and hands each to a thread of its own, which reads the request head, records it,
 * looks up the reply and sends it before closing. The mutex guards the replies, the records and
 * the list of connection threads. No wait blocks for long: loops wake every few milliseconds to
 * look at _stopping, so stop() can join all threads soon.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

// Applied twice per connection: once to reading the head and afresh to sending the reply.
constexpr auto kReadLimit = std::chrono::seconds(5);

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

int bindLoopback(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reports, so test runs side
    // by side do not collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

HttpTestServer::HttpTestServer() {
    _listenFd = bindLoopback(&_port);
    if (_listenFd < 0 || listen(_listenFd, 16) != 0)
        throw std::runtime_error("HttpTestServer: cannot listen on 127.0.0.1");
    // Started last, when the socket is already listening; a client that connects before the thread
    // runs waits in the backlog.
    _acceptThread = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    stop();
}

int HttpTestServer::refusedPort() {
    int port = 0;
    int fd = bindLoopback(&port);
    if (fd < 0)
        throw std::runtime_error("HttpTestServer: cannot bind 127.0.0.1");
    close(fd);  // bound but never listening: the port is free and refuses connections
    return port;
}

// The target may include a query or be a bare path. A later call replaces the reply, but a request
// already being answered keeps its own copy.
void HttpTestServer::setReply(const std::string& target, HttpTestReply reply) {
    std::lock_guard<std::mutex> lock(_mutex);
    _replies[target] = std::move(reply);
}

std::string HttpTestServer::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(_port) + target;
}

// Counts ignore the query: "/a?x=1" and "/a?x=2" both add to "/a", so pass the path without one.
int HttpTestServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _counts.find(path);
    return it == _counts.end() ? 0 : it->second;
}

std::vector<std::string> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

void HttpTestServer::stop() {
    // The destructor calls stop() too, so a second call must do nothing.
    if (_stopping.exchange(true))
        return;
    // Joined first: after this nobody polls the listening socket or adds connection threads, so
    // both can be dealt with.
    if (_acceptThread.joinable())
        _acceptThread.join();
    if (_listenFd >= 0)
        close(_listenFd);
    _listenFd = -1;
    // The threads are taken out under the lock but joined without it, because serve() needs the
    // same mutex and joining while holding it could wait forever.
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        connections.swap(_connections);
    }
    for (std::thread& t : connections)
        t.join();
}

void HttpTestServer::acceptLoop() {
    while (!_stopping) {
        pollfd pfd{_listenFd, POLLIN, 0};
        // The 20 ms timeout brings the loop back to the stop flag, which a blocking accept would
        // not do.
        if (::poll(&pfd, 1, 20) <= 0)
            continue;
        int fd = accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(_mutex);
        // Finished threads stay in the list until stop() joins them.
        _connections.emplace_back([this, fd] { serve(fd); });
    }
}

void HttpTestServer::serve(int fd) {
    // Read the request head (the client sends no body with GET).
    std::string head;
    auto deadline = std::chrono::steady_clock::now() + kReadLimit;
    // Reading ends at the blank line after the headers, at 64 KiB, on stop or at the deadline. The
    // head may arrive in several pieces, so the whole text is searched each time.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !_stopping &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        head.append(buffer, size_t(n));
    }
    // In "GET /a?x=1 HTTP/1.1" the target lies between the two spaces. Without both, the
    // connection closes with no reply and no record.
    size_t methodEnd = head.find(' ');
    size_t targetEnd = methodEnd == std::string::npos ? methodEnd : head.find(' ', methodEnd + 1);
    if (targetEnd == std::string::npos || _stopping) {
        close(fd);
        return;
    }
    std::string target = head.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    std::string path = target.substr(0, target.find('?'));

    HttpTestReply reply{404, "not found", {}, {}, "text/plain"};
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Recorded before the delay, so a test can see a request arrive while its reply is still
        // held back.
        ++_counts[path];
        _requests.push_back(target);
        // The full target wins over the bare path, so one query can have its own reply. The reply
        // is copied, which frees the lock before the delay.
        auto it = _replies.find(target);
        if (it == _replies.end())
            it = _replies.find(path);
        if (it != _replies.end())
            reply = it->second;
    }
    auto wakeAt = std::chrono::steady_clock::now() + reply.delay;
    // Sleeps in short slices so that a long delay does not hold up stop().
    while (!_stopping && std::chrono::steady_clock::now() < wakeAt)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!_stopping) {
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                          "\r\nContent-Type: " + reply.contentType +
                          "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                          "\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "\r\n" + reply.body;
        // A client that stops reading must not hold the server: sends wake up every 20 ms
        // to look at the stop flag and give up after the read limit.
        timeval step{0, 20000};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &step, sizeof step);
        size_t sent = 0;
        deadline = std::chrono::steady_clock::now() + kReadLimit;
        while (sent < out.size() && !_stopping && std::chrono::steady_clock::now() < deadline) {
            // send may take only part of the data, so the loop continues from what was sent.
            // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE, which would end
            // the test program.
            ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0)
                break;
            sent += size_t(n);
        }
    }
    shutdown(fd, SHUT_RDWR);
    close(fd);
}
