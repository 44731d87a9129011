#pragma once
// A local HTTP server for web-request tests: listens on 127.0.0.1 on a free port chosen when it
// starts, and answers "/api/ip" the way the world-time service does, from a clock the test sets.
// Other paths can be given fixed replies; "/hold" answers only once Release is called.

#include <memory>
#include <string>

#include "engine/text/DateTimeText.h"

namespace testkit {

class TestServer {
public:
    /// A fixed answer.
    struct Reply {
        int status = 200;
        std::string body;
        /// Time before the answer (s of real time).
        double delaySeconds = 0;
        std::string contentType = "application/json";
    };

    /// Starts listening; throws when no port can be had.
    TestServer();
    /// Stops, waking any held or delayed answer.
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const;
    /// "127.0.0.1:port", for the time service's host setting.
    std::string Host() const;
    /// "http://127.0.0.1:port" + path.
    std::string Url(const std::string& path) const;

    /// The time "/api/ip" reports, as UTC; its "datetime" is that time in the zone `offsetHours`.
    void SetClock(engine::DateTime utc, int offsetHours = 1);
    /// What "/api/ip" would answer for a clock (the service's shape).
    static std::string TimeReply(engine::DateTime utc, int offsetHours);
    /// Replaces "/api/ip"'s clock reply by a fixed one (until SetClock).
    void SetTimeReply(Reply reply);
    /// Answers `path` with `reply` from now on.
    void Route(const std::string& path, Reply reply);
    /// Lets the held "/hold" requests answer (status 200, "released").
    void Release();
    /// Requests that reached the server so far.
    int RequestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// An HTTPS server on 127.0.0.1 (a free port) whose certificate is self-signed, made when it
/// starts: no certificate store trusts it. Answers "/api/ip" as TestServer does.
class TlsTestServer {
public:
    TlsTestServer();
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    /// "https://127.0.0.1:port" + path.
    std::string Url(const std::string& path) const;
    int RequestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace testkit
