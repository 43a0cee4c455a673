/*
 * Runs HTTP GET requests side by side on one thread through libcurl's multi interface, which is
 * loaded with dlopen when first needed. send() checks the URL, sets up a Transfer and queues it;
 * poll() must be called repeatedly, as it alone moves the transfers on, collects the finished ones
 * and runs their callbacks. A request that cannot start goes to a second list, so its failure also
 * arrives through poll(). Each Transfer owns its curl handle, request and response until its
 * callback has run or the client is destroyed.
 */
#include "engine/platform/HttpClient.h"

// libcurl is opened when the first request is made, not linked: it and the dozen libraries
// it brings (TLS, Kerberos, LDAP, SSH...) are then no part of the game's start, which makes
// no request before its first frame. Its type-checking macros go with the direct calls.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <mutex>

#include "engine/platform/AppDescriptor.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "HttpClient";
constexpr const char* kCurlLibrary = "libcurl.so.4";

// This one list produces both the fields of Curl and their look-ups, so a further libcurl function
// has to be added here before it can be called through lib().
#define GEMLORE_CURL_FUNCTIONS(X) \
    X(curl_easy_cleanup)          \
    X(curl_easy_getinfo)          \
    X(curl_easy_init)             \
    X(curl_easy_setopt)           \
    X(curl_easy_strerror)         \
    X(curl_free)                  \
    X(curl_global_init)           \
    X(curl_multi_add_handle)      \
    X(curl_multi_cleanup)         \
    X(curl_multi_info_read)       \
    X(curl_multi_init)            \
    X(curl_multi_perform)         \
    X(curl_multi_remove_handle)   \
    X(curl_multi_strerror)        \
    X(curl_url)                   \
    X(curl_url_cleanup)           \
    X(curl_url_get)               \
    X(curl_url_set)               \
    X(curl_url_strerror)

// The functions of libcurl this client calls, looked up once.
struct Curl {
// decltype takes the exact type from curl's header; the leading :: names the global function
// rather than the field being declared.
#define GEMLORE_CURL_FIELD(name) decltype(&::name) name = nullptr;
    GEMLORE_CURL_FUNCTIONS(GEMLORE_CURL_FIELD)
#undef GEMLORE_CURL_FIELD
    bool loaded = false;
    std::string error;  // why not, when not loaded
};

// On success the library stays open for the rest of the process, since the returned pointers lead
// into it. If functions are missing, `error` names the last of them and `loaded` stays false.
Curl openCurl() {
    Curl c;
    // Local: its symbols stay out of the global scope that every later library searches.
    void* handle = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        c.error = std::string("cannot load ") + kCurlLibrary + ": " + (e ? e : "unknown error");
        logf(LogLevel::Error, kTag, "%s", c.error.c_str());
        return c;
    }
    bool all = true;
#define GEMLORE_CURL_LOOKUP(name)                                       \
    c.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (!c.name) {                                                      \
        all = false;                                                    \
        c.error = std::string(kCurlLibrary) + " has no " #name;         \
    }
    GEMLORE_CURL_FUNCTIONS(GEMLORE_CURL_LOOKUP)
#undef GEMLORE_CURL_LOOKUP
    if (!all) {
        logf(LogLevel::Error, kTag, "%s", c.error.c_str());
        return c;
    }
    // libcurl needs its global set-up before other calls; as lib() runs this function once, so
    // does the set-up.
    c.curl_global_init(CURL_GLOBAL_DEFAULT);
    c.loaded = true;
    return c;
}

// libcurl, opened on first use (thread-safe); check loaded before calling through it.
const Curl& lib() {
    // A failed load is kept as well: later requests get the same error without another try.
    static const Curl s_curl = openCurl();
    return s_curl;
}

// The lower-case scheme of a well-formed http or https URL with a host; otherwise "" with
// `error` set.
std::string checkedScheme(const std::string& url, std::string* error) {
    CURLU* u = lib().curl_url();
    std::string scheme;
    char* part = nullptr;
    // The flag lets the parser accept schemes libcurl does not support, so that the check below
    // can name the scheme in its own message.
    CURLUcode rc = lib().curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc == CURLUE_OK)
        rc = lib().curl_url_get(u, CURLUPART_SCHEME, &part, 0);
    if (rc == CURLUE_OK) {
        scheme = part;
        lib().curl_free(part);
        part = nullptr;
        for (char& c : scheme)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Here `rc` is still CURLUE_OK, so the "malformed URL" text further down does not
        // overwrite this message.
        if (scheme != "http" && scheme != "https") {
            *error = "unsupported URL scheme \"" + scheme + "\" (only http and https)";
            scheme.clear();
        } else {
            // The host's text is not used; asking for it makes a URL without a host fail through
            // `rc`.
            rc = lib().curl_url_get(u, CURLUPART_HOST, &part, 0);
            if (part)
                lib().curl_free(part);
        }
    }
    lib().curl_url_cleanup(u);
    if (rc != CURLUE_OK) {
        *error = std::string("malformed URL: ") + lib().curl_url_strerror(rc);
        scheme.clear();
    }
    return scheme;
}

}  // namespace

// libcurl keeps raw pointers to this object and its error buffer, so it must stay at one address
// while the transfer runs. It is therefore held by unique_ptr, and just the pointer moves between
// lists.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    HttpRequest request;
    HttpResponse response;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // `easy` is null for a request turned down before its handle was made.
    ~Transfer() {
        if (easy)
            lib().curl_easy_cleanup(easy);
    }

    // Called by libcurl from within poll() for each piece of the body. With a limit of 1000 bytes
    // and 900 held, a piece of 100 still fits, while one of 200 is refused whole and ends the
    // transfer.
    static size_t write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->response.body.size() + n > t->maxBody) {
            t->tooLarge = true;
            return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
        }
        t->response.body.insert(t->response.body.end(), data, data + n);
        return n;
    }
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

// libcurl is opened by the first request, not here: the client is made at start.
HttpClient::HttpClient() = default;

// Handles are taken out of the multi handle before they are cleaned up, and the multi handle goes
// last, the order libcurl asks for. Without any request both lists are empty and `_multi` is null,
// so libcurl is not loaded just to shut down.
HttpClient::~HttpClient() {
    assert(!_polling && "an HTTP callback must not destroy its client");
    for (auto& t : _transfers)
        lib().curl_multi_remove_handle(static_cast<CURLM*>(_multi), t->easy);
    _transfers.clear();  // cancelled: no callbacks
    _rejected.clear();
    if (_multi)
        lib().curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void HttpClient::setTimeout(double seconds) {
    // Written as a negation so that NaN is turned down too, as comparing it with 0 is false.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        logf(LogLevel::Warn, kTag, "timeout %g s ignored; keeping %g s", seconds, _timeoutSeconds);
        return;
    }
    _timeoutSeconds = seconds;
}

// Does not block on the network and does not run the callback itself: even a bad URL is reported
// by a later poll(), so callers need not expect their callback inside send(). Each set-up step
// runs only while `error` is still empty.
void HttpClient::send(HttpRequest request) {
    auto t = std::make_unique<Transfer>();
    // The tag and URL are copied before the request is moved from, so the response can identify
    // its request even when it fails.
    t->response.tag = request.tag;
    t->response.url = request.url;
    t->request = std::move(request);
    t->maxBody = _maxBodySize;

    std::string error;
    std::string scheme;
    if (!lib().loaded)
        error = lib().error;
    else if (!_multi && !(_multi = lib().curl_multi_init()))
        error = "libcurl does not start";
    if (error.empty())
        scheme = checkedScheme(t->request.url, &error);
    if (error.empty() && !(t->easy = lib().curl_easy_init()))
        error = "cannot start a transfer";
    if (!error.empty()) {
        logf(LogLevel::Warn, kTag, "%s: %s", t->request.url.c_str(), error.c_str());
        t->response.errorText = error;
        _rejected.push_back(std::move(t));
        return;
    }

    CURL* e = t->easy;
    // A request that starts on http may be redirected to either scheme; one that starts on https
    // stays on https.
    const char* protocols = scheme == "https" ? "https" : "http,https";
    lib().curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    lib().curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    lib().curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    lib().curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
    lib().curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    lib().curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    lib().curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The limit covers the whole transfer, connecting included; 2.5 s becomes 2500 ms.
    lib().curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::lround(_timeoutSeconds * 1000)));
    lib().curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    lib().curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                           protocols);  // no https -> http downgrade
    lib().curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    lib().curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    lib().curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    lib().curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // This stops a reply whose announced size is too large before its body is read;
    // Transfer::write() catches one that announces no size.
    lib().curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(_maxBodySize));
    const AppDescriptor& app = appDescriptor();
    // The temporary string may go at once, since libcurl copies string options.
    lib().curl_easy_setopt(e, CURLOPT_USERAGENT, (app.name + "/" + app.version).c_str());
    CURLMcode rc = lib().curl_multi_add_handle(static_cast<CURLM*>(_multi), e);
    if (rc != CURLM_OK) {
        t->response.errorText = lib().curl_multi_strerror(rc);
        logf(LogLevel::Warn, kTag, "%s: %s", t->request.url.c_str(), t->response.errorText.c_str());
        _rejected.push_back(std::move(t));
        return;
    }
    _transfers.push_back(std::move(t));
}

// Fills in the outcome of an ended transfer. The size check comes first because a body refused by
// write() arrives here as a plain write error, which would hide the real cause.
void HttpClient::finish(Transfer& t, int curlCode) {
    HttpResponse& r = t.response;
    lib().curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
    if (t.tooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        r.errorText = "reply body larger than " + std::to_string(t.maxBody) + " bytes";
        // What was received is only a part of the body, so it is dropped.
        r.body.clear();
    } else if (curlCode != CURLE_OK) {
        r.errorText =
            t.errorBuffer[0] ? t.errorBuffer : lib().curl_easy_strerror(CURLcode(curlCode));
    } else if (r.responseCode < 200 || r.responseCode > 299) {
        // The body is kept, so a callback can still read the page sent with, say, a 404.
        r.errorText = "HTTP status " + std::to_string(r.responseCode);
    } else {
        r.succeeded = true;
    }
}

void HttpClient::poll() {
    assert(!_polling && "HttpClient::poll must not be re-entered from a callback");
    _polling = true;
    std::vector<std::unique_ptr<Transfer>> done;
    // Swapping empties the list, so a request turned down during a callback waits for the next
    // poll().
    done.swap(_rejected);

    CURLM* multi = static_cast<CURLM*>(_multi);
    if (!_transfers.empty()) {
        int running = 0;
        // Does what can be done now and returns without waiting for the network.
        lib().curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = lib().curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            auto it = std::find_if(_transfers.begin(), _transfers.end(),
                                   [&](const auto& t) { return t->easy == msg->easy_handle; });
            assert(it != _transfers.end() && "libcurl reported an unknown transfer");
            // The result is read before the handle is removed, because removal makes `msg`
            // invalid.
            finish(**it, msg->data.result);
            lib().curl_multi_remove_handle(multi, (*it)->easy);
            // Ownership moves to `done` first; erasing the emptied slot then destroys nothing the
            // callback needs.
            done.push_back(std::move(*it));
            _transfers.erase(it);
        }
    }
    // Callbacks run last, so one that sends a new request finds the client in order.
    for (auto& t : done)
        if (t->request.callback)
            t->request.callback(t->response);
    // Cleared after the last callback, so the assertions here and in the destructor cover the
    // whole time callbacks run.
    _polling = false;
}

}  // namespace engine
