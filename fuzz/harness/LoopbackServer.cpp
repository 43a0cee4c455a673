/*
 * Serves one stored body over HTTP on a loopback port that the kernel picks. The first
 * getInstance() call binds the socket and starts a detached thread, which stays in serve() and
 * finishes one connection before accepting the next. That thread and setBody() share s_body under
 * s_mutex, so a caller sets the body before it sends the request that should receive it.
 */
#include "fuzz/harness/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <thread>

namespace fuzz {

namespace {
std::mutex s_mutex;
std::string s_body;

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the bytes, so the loop resumes at done. MSG_NOSIGNAL turns
        // a client that hung up into an error return; otherwise SIGPIPE would end the process.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}
}  // namespace

LoopbackServer& LoopbackServer::getInstance() {
    // Never destroyed: its thread serves until the process ends.
    static LoopbackServer* s_server = new LoopbackServer();
    return *s_server;
}

LoopbackServer::LoopbackServer() {
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which makes bind() choose a free one; getsockname() then writes the chosen
    // port back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (_listenFd < 0 || ::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(_listenFd, 16) != 0 ||
        ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();  // no loopback networking: the consent harness cannot run at all
    _port = ntohs(address.sin_port);
    std::thread([this] { serve(); }).detach();
}

std::string LoopbackServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

void LoopbackServer::setBody(std::string body) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_body = std::move(body);
}

void LoopbackServer::serve() {
    for (;;) {
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Read the request head (bounded); its contents do not matter.
        std::string head;
        char buffer[2048];
        // Searching all of head finds a blank line split across two reads. The size is tested
        // before each read, so head can reach 65535 + 2048 = 67583 bytes.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, size_t(n));
        }
        std::string body;
        {
            // Copied under the lock, so a slow client never blocks setBody() during the send.
            std::lock_guard<std::mutex> lock(s_mutex);
            body = s_body;
        }
        writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        ::close(fd);
    }
}

}  // namespace fuzz
