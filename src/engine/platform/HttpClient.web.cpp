// The web build's HttpClient: the browser's fetch() does the transfer (the desktop uses
// libcurl). Same contract: only http and https, a 2xx status counts as success, a whole-request
// time limit, a body cap, replies delivered only from poll() on the main thread, and
// cancellation without callbacks when the client goes. The browser verifies certificates and
// host names itself; a request begun on https that is redirected to http fails.
#include <emscripten.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "engine/platform/HttpClient.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "HttpClient";

// Why `url` may not be requested (a string to free()), or null when it is an http or https
// address with a host.
// clang-format off
EM_JS(char*, web_http_url_problem, (const char* url), {
    var text = UTF8ToString(url);
    var problem = null;
    try {
        var u = new URL(text);
        var scheme = u.protocol.replace(/:$/, "").toLowerCase();
        if (scheme !== "http" && scheme !== "https")
            problem = 'unsupported URL scheme "' + scheme + '" (only http and https)';
        else if (!u.hostname)
            problem = "malformed URL: no host name";
    } catch (e) {
        problem = "malformed URL: " + text;
    }
    if (problem === null)
        return 0;
    var size = lengthBytesUTF8(problem) + 1;
    var out = _malloc(size);
    stringToUTF8(problem, out, size);
    return out;
});
// clang-format on

// Starts a fetch whose outcome is kept under `id` until web_http_take reads it.
// clang-format off
EM_JS(void, web_http_start, (int id, const char* url, double timeoutMs, double maxBody), {
    var http = Module.gemloreHttp || (Module.gemloreHttp = {transfers : {}});
    var address = UTF8ToString(url);
    var https = /^https:/i.test(address);
    var t = {done : false, status : 0, error : "", body : null, aborter : new AbortController()};
    http.transfers[id] = t;
    var timer = setTimeout(function() {
        t.timedOut = true;
        t.aborter.abort();
    }, timeoutMs);
    function end(error) {
        clearTimeout(timer);
        if (error)
            t.error = error;
        t.done = true;
    }
    fetch(address, {credentials : "omit", redirect : "follow", signal : t.aborter.signal})
        .then(function(reply) {
            t.status = reply.status;
            if (https && /^http:/i.test(reply.url))
                return end("redirected from https to http");
            var length = Number(reply.headers.get("Content-Length"));
            if (length > maxBody)
                return end("reply body larger than " + maxBody + " bytes");
            return reply.arrayBuffer().then(function(buffer) {
                if (buffer.byteLength > maxBody)
                    return end("reply body larger than " + maxBody + " bytes");
                t.body = new Uint8Array(buffer);
                end("");
            });
        })
        .catch(function(e) {
            end(t.timedOut ? "timed out after " + timeoutMs / 1000 + " s"
                           : "request failed: " + (e && e.message ? e.message : e));
        });
});
// clang-format on

// When the transfer `id` has ended: its status, body (copied to a malloc'ed buffer) and error
// (a malloc'ed string, or null) are written out and the transfer is forgotten; returns 1.
// Returns 0 while it runs.
// clang-format off
EM_JS(int, web_http_take, (int id, int* status, unsigned char** body, int* bodySize, char** error), {
    var http = Module.gemloreHttp;
    var t = http && http.transfers[id];
    if (!t || !t.done)
        return 0;
    delete http.transfers[id];
    HEAP32[status >> 2] = t.status;
    var size = t.body ? t.body.length : 0;
    var copy = size ? _malloc(size) : 0;
    if (size)
        HEAPU8.set(t.body, copy);
    HEAP32[body >> 2] = copy;
    HEAP32[bodySize >> 2] = size;
    var message = 0;
    if (t.error) {
        var n = lengthBytesUTF8(t.error) + 1;
        message = _malloc(n);
        stringToUTF8(t.error, message, n);
    }
    HEAP32[error >> 2] = message;
    return 1;
});
// clang-format on

// Stops the transfer `id` and forgets it, without any outcome.
// clang-format off
EM_JS(void, web_http_cancel, (int id), {
    var http = Module.gemloreHttp;
    var t = http && http.transfers[id];
    if (!t)
        return;
    delete http.transfers[id];
    t.aborter.abort();
});
// clang-format on

int nextTransferId = 1;

}  // namespace

struct HttpClient::Transfer {
    int id = 0;
    HttpRequest request;
    HttpResponse response;
};

HttpClient* HttpClient::_instance = nullptr;

HttpClient* HttpClient::getInstance() {
    if (!_instance)
        _instance = new HttpClient();
    return _instance;
}

void HttpClient::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    assert(!_polling && "an HTTP callback must not destroy its client");
    for (auto& t : _transfers)
        web_http_cancel(t->id);
    _transfers.clear();  // cancelled: no callbacks
    _rejected.clear();
}

void HttpClient::setTimeout(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        logf(LogLevel::Warn, kTag, "timeout %g s ignored; keeping %g s", seconds, _timeoutSeconds);
        return;
    }
    _timeoutSeconds = seconds;
}

void HttpClient::send(HttpRequest request) {
    auto t = std::make_unique<Transfer>();
    t->response.tag = request.tag;
    t->response.url = request.url;
    t->request = std::move(request);
    if (char* problem = web_http_url_problem(t->request.url.c_str())) {
        t->response.errorText = problem;
        std::free(problem);
        logf(LogLevel::Warn, kTag, "%s: %s", t->request.url.c_str(), t->response.errorText.c_str());
        _rejected.push_back(std::move(t));
        return;
    }
    t->id = nextTransferId++;
    web_http_start(t->id, t->request.url.c_str(), _timeoutSeconds * 1000, double(_maxBodySize));
    _transfers.push_back(std::move(t));
}

void HttpClient::poll() {
    assert(!_polling && "HttpClient::poll must not be re-entered from a callback");
    _polling = true;
    std::vector<std::unique_ptr<Transfer>> done;
    done.swap(_rejected);
    for (auto it = _transfers.begin(); it != _transfers.end();) {
        int status = 0, bodySize = 0;
        unsigned char* body = nullptr;
        char* error = nullptr;
        if (!web_http_take((*it)->id, &status, &body, &bodySize, &error)) {
            ++it;
            continue;
        }
        HttpResponse& r = (*it)->response;
        r.responseCode = status;
        if (error) {
            r.errorText = error;
        } else if (status < 200 || status > 299) {
            r.errorText = "HTTP status " + std::to_string(status);
        } else {
            r.body.assign(body, body + bodySize);
            r.succeeded = true;
        }
        std::free(body);
        std::free(error);
        done.push_back(std::move(*it));
        it = _transfers.erase(it);
    }
    // Callbacks run last, so one that sends a new request finds the client in order.
    for (auto& t : done)
        if (t->request.callback)
            t->request.callback(t->response);
    _polling = false;
}

}  // namespace engine
