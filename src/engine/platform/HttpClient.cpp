/*
 * Runs GET requests on one libcurl multi handle. send() wraps each request in a heap-allocated
 * Transfer, which goes into _transfers once libcurl has taken it, or into _rejected when it failed
 * before that. poll() lets libcurl work, has finish() turn each result into a success or an error
 * text, and gathers ended and rejected transfers in a local list from which the callbacks run. An
 * easy handle must leave the multi handle before it is cleaned up, so both poll() and the
 * destructor detach first.
 */
#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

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

// libcurl's global set-up has to precede its other calls. The constructor is public, so several
// clients may exist; the once flag keeps the set-up to a single run.
void globalInit() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The lower-case scheme of a well-formed http or https URL with a host; otherwise "" with
// `error` set.
std::string checkedScheme(const std::string& url, std::string* error) {
    CURLU* u = curl_url();
    std::string scheme;
    char* part = nullptr;
    CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc == CURLUE_OK)
        rc = curl_url_get(u, CURLUPART_SCHEME, &part, 0);
    if (rc == CURLUE_OK) {
        scheme = part;
        curl_free(part);
        part = nullptr;
        for (char& c : scheme)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != "http" && scheme != "https") {
            *error = "unsupported URL scheme \"" + scheme + "\" (only http and https)";
            scheme.clear();
        } else {
            // Only the return code matters here: a missing host leaves an error in rc, which is
            // reported after the handle is freed.
            rc = curl_url_get(u, CURLUPART_HOST, &part, 0);
            if (part)
                curl_free(part);
        }
    }
    curl_url_cleanup(u);
    if (rc != CURLUE_OK) {
        *error = std::string("malformed URL: ") + curl_url_strerror(rc);
        scheme.clear();
    }
    return scheme;
}

}  // namespace

// libcurl holds raw pointers to this object and its errorBuffer, so it must not change address
// during a transfer. The lists therefore hold unique_ptrs, which can move while the object stays
// put.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    HttpRequest request;
    HttpResponse response;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
    }

    // Called by libcurl for each piece of the body. The limit is tested before appending, so the
    // body never exceeds it: with maxBody 1000 and 900 bytes held, a piece of 100 fits and one of
    // 200 is refused.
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

HttpClient::HttpClient() {
    globalInit();
    _multi = curl_multi_init();
    assert(_multi && "libcurl must start");
}

HttpClient::~HttpClient() {
    assert(!_polling && "an HTTP callback must not destroy its client");
    // Detach first, then free the easy handles through the Transfer destructors, and clean up the
    // multi handle last.
    for (auto& t : _transfers)
        curl_multi_remove_handle(static_cast<CURLM*>(_multi), t->easy);
    _transfers.clear();  // cancelled: no callbacks
    _rejected.clear();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void HttpClient::setTimeout(double seconds) {
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with zero and negative values.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        logf(LogLevel::Warn, kTag, "timeout %g s ignored; keeping %g s", seconds, _timeoutSeconds);
        return;
    }
    _timeoutSeconds = seconds;
}

void HttpClient::send(HttpRequest request) {
    auto t = std::make_unique<Transfer>();
    // Copied before the move below, which leaves the strings in `request` unspecified.
    t->response.tag = request.tag;
    t->response.url = request.url;
    t->request = std::move(request);
    t->maxBody = _maxBodySize;

    std::string error;
    std::string scheme = checkedScheme(t->request.url, &error);
    if (error.empty() && !(t->easy = curl_easy_init()))
        error = "cannot start a transfer";
    if (!error.empty()) {
        logf(LogLevel::Warn, kTag, "%s: %s", t->request.url.c_str(), error.c_str());
        t->response.errorText = error;
        // Kept for the next poll() so that the callback never runs inside send(). The easy handle
        // is null here, which the Transfer destructor allows.
        _rejected.push_back(std::move(t));
        return;
    }

    CURL* e = t->easy;
    // A request begun on http may be redirected to either scheme, one begun on https only to
    // https.
    const char* protocols = scheme == "https" ? "https" : "http,https";
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Keeps libcurl from using signals for its timeouts, since signals affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::lround(_timeoutSeconds * 1000)));
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);  // no https -> http downgrade
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(_maxBodySize));
    const AppDescriptor& app = appDescriptor();
    // libcurl copies string options, so this temporary may end with the statement.
    curl_easy_setopt(e, CURLOPT_USERAGENT, (app.name + "/" + app.version).c_str());
    CURLMcode rc = curl_multi_add_handle(static_cast<CURLM*>(_multi), e);
    if (rc != CURLM_OK) {
        t->response.errorText = curl_multi_strerror(rc);
        logf(LogLevel::Warn, kTag, "%s: %s", t->request.url.c_str(), t->response.errorText.c_str());
        _rejected.push_back(std::move(t));
        return;
    }
    _transfers.push_back(std::move(t));
}

void HttpClient::finish(Transfer& t, int curlCode) {
    HttpResponse& r = t.response;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
    // Tested first because a refused write also arrives as a curl error, whose general text would
    // hide the real reason. Only this case drops the body; a 404, for example, keeps its body and
    // gets "HTTP status 404".
    if (t.tooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        r.errorText = "reply body larger than " + std::to_string(t.maxBody) + " bytes";
        r.body.clear();
    } else if (curlCode != CURLE_OK) {
        r.errorText = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(CURLcode(curlCode));
    } else if (r.responseCode < 200 || r.responseCode > 299) {
        r.errorText = "HTTP status " + std::to_string(r.responseCode);
    } else {
        r.succeeded = true;
    }
}

void HttpClient::poll() {
    assert(!_polling && "HttpClient::poll must not be re-entered from a callback");
    _polling = true;
    std::vector<std::unique_ptr<Transfer>> done;
    // Taking the list over leaves _rejected empty, so a request refused while a callback runs
    // waits for the next poll() instead of changing the list being walked.
    done.swap(_rejected);

    CURLM* multi = static_cast<CURLM*>(_multi);
    if (!_transfers.empty()) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            auto it = std::find_if(_transfers.begin(), _transfers.end(),
                                   [&](const auto& t) { return t->easy == msg->easy_handle; });
            assert(it != _transfers.end() && "libcurl reported an unknown transfer");
            // The result must be read before the handle is removed, because removal invalidates
            // the memory `msg` points to.
            finish(**it, msg->data.result);
            curl_multi_remove_handle(multi, (*it)->easy);
            done.push_back(std::move(*it));
            _transfers.erase(it);
        }
    }
    // Callbacks run last, so one that sends a new request finds the client in order.
    for (auto& t : done)
        if (t->request.callback)
            t->request.callback(t->response);
    _polling = false;
}

}  // namespace engine
