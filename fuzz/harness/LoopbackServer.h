// LoopbackServer: the smallest HTTP server that lets a harness hand bytes to the game's real
// network reply path. It listens on 127.0.0.1 from its first use to the end of the process
// and answers every connection with "200 OK" and the current body, one connection at a time.
#pragma once

#include <string>

namespace fuzz {

class LoopbackServer {
public:
    static LoopbackServer& getInstance();
    // "http://127.0.0.1:<port>" (no trailing slash).
    std::string baseUrl() const;
    // The body of every reply from now on.
    void setBody(std::string body);

private:
    LoopbackServer();
    void serve();
    int _listenFd = -1;
    int _port = 0;
};

}  // namespace fuzz
