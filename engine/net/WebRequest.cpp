/*
 * Performs HTTP GETs with libcurl, either blocking through HttpGet or on a worker thread per
 * WebRequest. Get copies the current settings into a shared State and starts a worker, which runs
 * HttpGet, stores the reply and then sets `finished`. The main thread picks the reply up through
 * Collect, which joins the worker before the reply is read. Cancelling sets an atomic flag that
 * curl's progress callback polls, and State's destructor sets it and joins, so the worker never
 * outlives the data it writes.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace engine {

namespace {

// Atomic because workers read it in HttpGet while the main thread may change it.
std::atomic<bool> plainHttpAllowed{false};

// A value that fails its check is ignored and the default stays.
WebSettings FromEnvironment() {
    WebSettings s;
    if (const char* host = std::getenv("DELIVERY_TIME_HOST"); host && IsValidHost(host))
        s.timeServiceHost = host;
    if (const char* timeout = std::getenv("DELIVERY_WEB_TIMEOUT")) {
        std::string_view t(timeout);
        double seconds = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds);
        // The whole text must be a number: "2.5" is taken, "5s" is not because parsing stops
        // before the end. NaN fails both range comparisons.
        if (ec == std::errc() && end == t.data() + t.size() && seconds >= 0.05 && seconds <= 600)
            s.timeoutSeconds = seconds;
    }
    return s;
}

WebSettings& Settings() {
    static WebSettings settings = FromEnvironment();
    return settings;
}

// Runs curl's process-wide setup once, whichever thread comes first.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Handed to both curl callbacks as their user pointer; it lives on HttpGet's stack for the length
// of the transfer.
struct Transfer {
    std::string body;
    std::size_t cap = 0;
    bool overflow = false;
    const std::atomic<bool>* cancelled = nullptr;
};

// Curl may deliver the body in many pieces, so the cap is checked against the sum. With a cap of
// 65536 and 65000 bytes stored, a piece of 536 still fits and one of 537 stops the transfer.
// `overflow` lets HttpGet tell this from other write errors.
std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (t->body.size() + bytes > t->cap) {
        t->overflow = true;
        return 0; // stops the transfer
    }
    t->body.append(data, bytes);
    return bytes;
}

// A non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->cancelled && t->cancelled->load() ? 1 : 0;
}

} // namespace

WebSettings& WebSettings::Current() { return Settings(); }

void WebSettings::Reset() {
    Settings() = FromEnvironment();
    plainHttpAllowed = false;
}

void WebSettings::AllowPlainHttpForTests(bool allow) { plainHttpAllowed = allow; }

bool WebSettings::PlainHttpAllowed() { return plainHttpAllowed; }

std::string WebSettings::TimeServiceUrl(const std::string& path) const {
    // HttpGet refuses the empty URL, so a bad host ends as a ConnectionError. `path` is appended
    // unchanged and must bring its own leading slash.
    if (!IsValidHost(timeServiceHost)) return {};
    return std::string(plainHttpAllowed ? "http://" : "https://") + timeServiceHost + path;
}

bool IsValidHost(const std::string& host) {
    // 253 is the longest host name and 6 the length of ":65535".
    if (host.empty() || host.size() > 253 + 6) return false;
    std::string_view name = host;
    std::string_view port;
    // Bracketed form: "[::1]:8080" gives the address "::1" and port "8080". Only the characters
    // are checked, not the address's structure; "[]" is refused.
    if (name.front() == '[') {
        auto close = name.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        for (char c : name.substr(1, close - 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        std::string_view rest = name.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        // Splits at the first colon, so an IPv6 address without brackets fails: "::1" leaves an
        // empty name.
        if (auto colon = name.find(':'); colon != std::string_view::npos) {
            port = name.substr(colon + 1);
            name = name.substr(0, colon);
            if (port.empty()) return false;
        }
        if (name.empty() || name.size() > 253 || name.front() == '-' || name.front() == '.') return false;
        // Keeps out characters such as '/', '@' and '?', which would change how the finished URL
        // is split.
        for (char c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    }
    if (!port.empty()) {
        int p = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
        // Needs the whole port to be digits in range: "80x" leaves a rest, "70000" is out of
        // range, and a number too big for int sets `ec`.
        if (ec != std::errc() || end != port.data() + port.size() || p < 1 || p > 65535) return false;
    }
    return true;
}

const char* WebResultName(WebResult result) {
    switch (result) {
    case WebResult::InProgress:
        return "InProgress";
    case WebResult::Success:
        return "Success";
    case WebResult::ConnectionError:
        return "ConnectionError";
    case WebResult::ProtocolError:
        return "ProtocolError";
    case WebResult::DataProcessingError:
        return "DataProcessingError";
    }
    return "Unknown";
}

WebReply HttpGet(const std::string& url, const WebSettings& settings, const std::atomic<bool>* cancelled) {
    WebReply reply;
    // Read once, so the scheme check and curl's protocol list agree even if the flag changes
    // meanwhile.
    const bool plain = WebSettings::PlainHttpAllowed();
    if (!StartsWith(url, "https://") && !(plain && StartsWith(url, "http://"))) {
        reply.result = WebResult::ConnectionError;
        reply.error = "'" + url + "': refused, only https URLs are requested";
        return reply;
    }
    GlobalInit();
    CURL* h = curl_easy_init();
    if (!h) {
        reply.result = WebResult::ConnectionError;
        reply.error = "'" + url + "': no transfer could be made";
        return reply;
    }
    Transfer t;
    t.cap = settings.maxReplyBytes;
    t.cancelled = cancelled;
    const char* protocols = plain ? "http,https" : "https";
    // Curl takes milliseconds: 10 s becomes 10000. The lower bound matters because curl reads a
    // time-out of 0 as no limit of its own.
    auto timeoutMs = static_cast<long>(std::clamp(settings.timeoutSeconds, 0.05, 600.0) * 1000);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    // Redirects are not followed, so a 3xx answer ends as a ProtocolError.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Keeps curl from using signals for time-outs, which does not work with transfers on several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "delivery");
    // Refuses a reply whose announced length is too large; OnData covers replies that announce
    // none.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxReplyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    // Curl calls OnProgress only with this switched off; without it `cancelled` would go
    // unnoticed.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    CURLcode code = curl_easy_perform(h);
    // Must come before the cleanup, which frees the handle.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(h);

    // CURLE_OK only means that an answer arrived, so a 404 lands here too and the status decides.
    // Overflow is tested ahead of the other codes because curl reports it as a plain write error,
    // which would otherwise count as a ConnectionError.
    if (code == CURLE_OK) {
        if (reply.status >= 200 && reply.status < 300) {
            reply.result = WebResult::Success;
            reply.body = std::move(t.body);
        } else {
            reply.result = WebResult::ProtocolError;
            reply.error = "'" + url + "': the server answered with status " + std::to_string(reply.status);
        }
    } else if (t.overflow || code == CURLE_FILESIZE_EXCEEDED) {
        reply.result = WebResult::DataProcessingError;
        reply.error =
            "'" + url + "': the reply is larger than " + std::to_string(settings.maxReplyBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        reply.result = WebResult::ConnectionError;
        reply.error = "'" + url + "': cancelled";
    } else if (code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_BAD_CONTENT_ENCODING) {
        reply.result = WebResult::DataProcessingError;
        reply.error = "'" + url + "': " + curl_easy_strerror(code);
    } else {
        reply.result = WebResult::ConnectionError;
        reply.error = "'" + url + "': " + curl_easy_strerror(code);
    }
    return reply;
}

// ---- requests on worker threads ----

struct WebRequest::State {
    std::string url;
    // A copy, so later changes to the current settings do not touch a running request.
    WebSettings settings;
    std::thread worker;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    bool delivered = false; // main thread: the worker is joined and `reply` may be read
    WebReply reply;         // written by the worker until `finished`

    // Main thread: true once the reply is here; with `block`, waits for the worker first.
    bool Collect(bool block) {
        if (delivered) return true;
        // The acquire pairs with the worker's release store, making the finished reply visible
        // here. When blocking, the join gives the same guarantee.
        if (!block && !finished.load(std::memory_order_acquire)) return false;
        if (worker.joinable()) worker.join();
        delivered = true;
        return true;
    }

    ~State() {
        // Set before the join, so the wait ends soon after curl's next poll and not at the
        // time-out. Destroying a thread that is still joinable would end the program.
        cancelled = true;
        if (worker.joinable()) worker.join();
    }
};

WebRequest::WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}
WebRequest::WebRequest(WebRequest&&) noexcept = default;
WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    // Without this check a self-move would cancel its own request. Otherwise the old transfer is
    // cancelled, and releasing its state joins the worker unless a task's wait still holds it.
    if (this != &other) {
        if (state_) state_->cancelled = true;
        state_ = std::move(other.state_);
    }
    return *this;
}

WebRequest::~WebRequest() {
    if (!state_) return;
    // Stop the transfer now; the last owner (this, or a task's wait) joins the worker.
    if (!state_->delivered) state_->cancelled = true;
}

WebRequest WebRequest::Get(std::string url) {
    GlobalInit();
    auto state = std::make_shared<State>();
    state->url = std::move(url);
    state->settings = WebSettings::Current();
    // A raw pointer on purpose: if the worker held a shared owner it could be the last one, and
    // State's destructor would then join its own thread.
    State* s = state.get();
    // The worker touches only its own state, which lives until the worker is joined.
    state->worker = std::thread([s] {
        WebReply r = HttpGet(s->url, s->settings, &s->cancelled);
        s->reply = std::move(r);
        // Comes last, since the main thread may read `reply` as soon as it sees this flag.
        s->finished.store(true, std::memory_order_release);
    });
    return WebRequest(std::move(state));
}

WaitUntil WebRequest::Done() const {
    // The wait shares ownership, so it stays valid when the request is moved or destroyed; a
    // destroyed one is cancelled, and the wait ends with it. A moved-from request has no state and
    // counts as done at once.
    std::shared_ptr<State> s = state_;
    return WaitUntil{[s] { return !s || s->Collect(s->settings.waitForReplies); }};
}

// Not a pure query: the first call after the worker finishes also joins it. A moved-from request
// gives false.
bool WebRequest::IsDone() const { return state_ && state_->Collect(false); }

const WebReply& WebRequest::Reply() const {
    static const WebReply pending;
    // Until delivery the caller gets the shared InProgress reply, never the one the worker may be
    // writing. The reference to a real reply is valid only while the state lives.
    return IsDone() ? state_->reply : pending;
}

const std::string& WebRequest::Url() const {
    static const std::string none;
    return state_ ? state_->url : none;
}

} // namespace engine
