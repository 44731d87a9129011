#pragma once
// Web requests: a GET runs on a worker thread of its own; the reply is handed to the main
// thread, where a task waits for it (co_await request.Done()). HTTPS only, with the server's
// certificate and host name checked; plain http exists for local test servers only.
// No curl type appears here.
//
//   engine::WebRequest request =
//   engine::WebRequest::Get(engine::WebSettings::Current().TimeServiceUrl("/api/ip")); co_await
//   request.Done(); if (request.Reply().result == engine::WebResult::Success) ...
//
// Threads: Get, Done, IsDone and Reply are main-thread calls. Destroying a request that is
// still running stops the transfer and waits for its worker, so no worker outlives the request
// it reports to.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Task.h"

namespace engine {

/// Settings of every web request (main thread).
struct WebSettings {
    /// Whole-request time-out (s), connecting included; 0.05 to 600.
    double timeoutSeconds = 10;
    /// Largest reply body accepted (bytes); a longer one fails.
    std::size_t maxReplyBytes = 64 * 1024;
    /// The world-time service: host, optionally with ":port".
    std::string timeServiceHost = "worldtimeapi.org";
    /// The main thread waits for running requests at the next frame's task phase, so a reply
    /// always reaches its task in the frame after the request was sent (headless runs).
    bool waitForReplies = false;

    /// The settings in force. At first use the host and time-out come from the environment
    /// settings DELIVERY_TIME_HOST and DELIVERY_WEB_TIMEOUT (seconds) when they are valid.
    static WebSettings& Current();
    /// Back to the defaults and the environment (between tests); plain http is refused again.
    static void Reset();

    /// "https://" + the time service's host + `path`; empty when the host is not a plain
    /// host name or address with an optional port.
    std::string TimeServiceUrl(const std::string& path) const;

    /// Lets http:// URLs through, and makes TimeServiceUrl use http: for tests against a
    /// local server only. The game never calls it.
    static void AllowPlainHttpForTests(bool allow);
    static bool PlainHttpAllowed();
};

/// A host name, IPv4 address or bracketed IPv6 address, with an optional ":port" (1..65535).
bool IsValidHost(const std::string& host);

/// How a request ended.
enum class WebResult {
    InProgress,
    Success,             ///< a 2xx status with a body within the cap
    ConnectionError,     ///< no connection, refused URL, certificate refused, time-out
    ProtocolError,       ///< the server answered with a status outside 2xx
    DataProcessingError, ///< the reply could not be taken in (too large, broken transfer)
};

/// "Success", "ConnectionError", ...
const char* WebResultName(WebResult result);

struct WebReply {
    WebResult result = WebResult::InProgress;
    /// HTTP status (0 when no answer came).
    long status = 0;
    /// The reply body (complete only on success).
    std::string body;
    /// What went wrong, naming the URL and the status or reason; empty on success.
    std::string error;
};

/// One GET, blocking, on the calling thread (the workers use it). `cancelled` (may be null) is
/// polled during the transfer; when it turns true the transfer stops with a connection error.
WebReply HttpGet(const std::string& url, const WebSettings& settings,
                 const std::atomic<bool>* cancelled = nullptr);

class WebRequest {
public:
    /// Starts a GET of `url` on a worker thread with the current settings.
    static WebRequest Get(std::string url);

    WebRequest(WebRequest&&) noexcept;
    WebRequest& operator=(WebRequest&&) noexcept;
    ~WebRequest();

    /// Waits (in a task) until the reply has reached the main thread: resumes in the task phase
    /// of the first frame after the worker has finished (with waitForReplies, the next frame).
    WaitUntil Done() const;
    /// True once the reply is here (main thread).
    bool IsDone() const;
    /// The reply; result InProgress until IsDone.
    const WebReply& Reply() const;
    const std::string& Url() const;

private:
    struct State;
    explicit WebRequest(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

} // namespace engine
