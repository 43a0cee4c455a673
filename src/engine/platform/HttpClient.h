// HttpClient: asynchronous HTTP GET whose replies are delivered on the main thread.
//
// send() starts a request at once (libcurl's multi interface); the transfer advances and its
// callback runs only inside poll(), which the app calls once a frame from its frame loop on
// the main thread. So a reply handler runs between frames, like any other game code, and may
// send further requests. Only http and https addresses are accepted; anything else fails
// without touching the network (still reported from the next poll()). HTTPS always checks the
// certificate and the host name, and redirects never leave http/https (nor https for http).
// A reply counts as succeeded only when the transfer completed with a 2xx status; bodies are
// capped (64 MB by default) so a hostile server cannot exhaust memory. Requests still in
// flight when the client is destroyed are cancelled without calling back.
//
//   HttpClient::getInstance()->send({url, "json", [](const HttpResponse& r) { ... }});
//   // every frame:  HttpClient::getInstance()->poll();
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpResponse {
    std::string tag;        // the request's tag
    std::string url;        // the address that was requested
    long responseCode = 0;  // HTTP status, 0 when no reply came
    std::vector<std::uint8_t> body;
    bool succeeded = false;  // transfer complete with a 2xx status
    std::string errorText;   // why it failed; empty on success
    std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

struct HttpRequest {
    std::string url;
    std::string tag;
    HttpCallback callback;  // may be empty
};

class HttpClient {
public:
    static HttpClient* getInstance();
    static void destroyInstance();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET; its callback runs from a later poll().
    void send(HttpRequest request);
    // Advances every transfer and runs the callbacks of the finished ones. Main thread, once
    // a frame; callbacks may call send() but must not destroy the client.
    void poll();
    // Requests sent whose callbacks have not run yet.
    std::size_t pendingCount() const { return _transfers.size() + _rejected.size(); }

    // Whole-request time limit in seconds for requests sent from now on (15 by default).
    void setTimeout(double seconds);
    double getTimeout() const { return _timeoutSeconds; }
    // Largest body accepted, in bytes (64 MB by default); a longer reply fails.
    void setMaxBodySize(std::size_t bytes) { _maxBodySize = bytes; }
    std::size_t getMaxBodySize() const { return _maxBodySize; }

private:
    struct Transfer;
    void finish(Transfer& transfer, int curlCode);

    void* _multi = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> _transfers;
    std::vector<std::unique_ptr<Transfer>> _rejected;  // failed before reaching libcurl
    double _timeoutSeconds = 15.0;
    std::size_t _maxBodySize = 64u << 20;
    bool _polling = false;

    static HttpClient* _instance;
};

}  // namespace engine
