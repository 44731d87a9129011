/*
 * Runs small HTTP and HTTPS servers inside the test process, each accepting on a thread of its
 * own. The time and route handlers of the plain server copy their reply while holding the mutex
 * and send it after letting go, so the test thread can change clock, routes and replies between
 * requests. Delayed and held answers sleep on one condition variable, which Release and the
 * destructor signal. The HTTPS server makes its key and certificate before it binds, and borrows
 * the plain server's time reply text.
 */
#include "tests/server/TestServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace testkit {

struct TestServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // Guards the fields below it, which handler threads and the test thread both use.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // Stays true once set, so a later "/hold" request is answered at once.
    bool released = false;
    int requests = 0;
    engine::DateTime clock{1710007542}; // 2024-03-09 18:05:42 UTC
    int offsetHours = 1;
    std::optional<Reply> timeReply;
    std::map<std::string, Reply> routes;

    // Sleeps up to `seconds`, or until the server stops; false when it stops.
    bool Delay(double seconds) {
        std::unique_lock lock(mutex);
        // wait_for returns the predicate's value: false after the full time, true on a stop, hence
        // the negation. The predicate also keeps a spurious wake-up from ending the delay early.
        return !wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
    }

    // Must be called without the mutex held, because Delay locks it. When the server stops during
    // a delay, the response is left unfilled.
    void Answer(httplib::Response& res, const Reply& r) {
        if (r.delaySeconds > 0 && !Delay(r.delaySeconds)) return;
        res.status = r.status;
        res.set_content(r.body, r.contentType.c_str());
    }
};

TestServer::TestServer() : impl_(std::make_unique<Impl>()) {
    // The handlers keep this reference; it stays valid because the Impl is on the heap and the
    // destructor joins the thread before freeing it.
    Impl& s = *impl_;
    s.server.Get("/api/ip", [&s](const httplib::Request&, httplib::Response& res) {
        Reply reply;
        {
            std::lock_guard lock(s.mutex);
            ++s.requests;
            reply = s.timeReply ? *s.timeReply : Reply{200, TimeReply(s.clock, s.offsetHours)};
        }
        s.Answer(res, reply);
    });
    s.server.Get("/hold", [&s](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(s.mutex);
        ++s.requests;
        // Waiting lets go of the mutex, so other requests, Release and the destructor can go on
        // meanwhile.
        s.wake.wait(lock, [&s] { return s.released || s.stopping; });
        res.set_content("released", "text/plain");
    });
    s.server.Get(R"(/route/.*)", [&s](const httplib::Request& req, httplib::Response& res) {
        Reply reply{404, "no route"};
        {
            std::lock_guard lock(s.mutex);
            ++s.requests;
            // The key is the full request path, so a route is found only when it was registered
            // with its "/route/" prefix.
            if (auto it = s.routes.find(req.path); it != s.routes.end()) reply = it->second;
        }
        s.Answer(res, reply);
    });
    s.port = s.server.bind_to_any_port("127.0.0.1");
    if (s.port <= 0) throw std::runtime_error("TestServer: no free port on 127.0.0.1");
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // Accepting connections needs no wait: the socket is bound and listening already; this only
    // waits for the accept loop so that stop() finds it running.
    while (!s.server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    {
        std::lock_guard lock(impl_->mutex);
        // Set before stop() and join(): a handler still waiting would otherwise keep the server's
        // thread from finishing.
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int TestServer::Port() const { return impl_->port; }

std::string TestServer::Host() const { return "127.0.0.1:" + std::to_string(impl_->port); }

std::string TestServer::Url(const std::string& path) const { return "http://" + Host() + path; }

std::string TestServer::TimeReply(engine::DateTime utc, int offsetHours) {
    std::string iso = engine::text::IsoDateTime(utc); // ...T18:05:42Z
    // For 18:05:42 UTC and offset 1 this gives 19:05:42; the LL keeps the product in 64 bits.
    std::string local = engine::text::IsoDateTime({utc.seconds + offsetHours * 3600LL});
    char zone[16];
    // The sign is written apart from the number because %02d would turn -5 into "-5", not "-05".
    std::snprintf(zone, sizeof zone, "%c%02d:00", offsetHours < 0 ? '-' : '+',
                  offsetHours < 0 ? -offsetHours : offsetHours);
    // The first 19 characters end at the seconds, which drops the Z before the fraction and zone
    // are added.
    local = local.substr(0, 19) + ".513201" + zone;
    std::string utcText = iso.substr(0, 19) + ".513201+00:00";
    return "{\"abbreviation\":\"CET\",\"client_ip\":\"127.0.0.1\",\"datetime\":\"" + local +
           "\",\"day_of_week\":6,\"dst\":false,\"raw_offset\":" + std::to_string(offsetHours * 3600) +
           ",\"timezone\":\"Europe/Somewhere\",\"unixtime\":" + std::to_string(utc.seconds) +
           ",\"utc_datetime\":\"" + utcText + "\",\"utc_offset\":\"" + zone + "\"}";
}

void TestServer::SetClock(engine::DateTime utc, int offsetHours) {
    std::lock_guard lock(impl_->mutex);
    impl_->clock = utc;
    impl_->offsetHours = offsetHours;
    impl_->timeReply.reset();
}

void TestServer::SetTimeReply(Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->timeReply = std::move(reply);
}

void TestServer::Route(const std::string& path, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(reply);
}

void TestServer::Release() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->released = true;
    }
    impl_->wake.notify_all();
}

int TestServer::RequestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

// ---- the self-signed HTTPS server ----

struct TlsTestServer::Impl {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    std::atomic<int> requests{0};

    Impl() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        if (!key || !cert) throw std::runtime_error("TlsTestServer: no key or certificate");
        // X.509 counts versions from zero, so 2 means version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Subject and issuer being the same makes it self-signed. Signing comes last because the
        // signature covers the fields set above.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
        server = std::make_unique<httplib::SSLServer>(cert, key);
        if (!server->is_valid()) throw std::runtime_error("TlsTestServer: the TLS context was refused");
    }
    ~Impl() {
        // The server goes first, while the certificate and key it was built from still exist.
        server.reset();
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

TlsTestServer::TlsTestServer() : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.server->Get("/api/ip", [&s](const httplib::Request&, httplib::Response& res) {
        ++s.requests;
        res.set_content(TestServer::TimeReply(engine::DateTime{1710007542}, 1), "application/json");
    });
    s.port = s.server->bind_to_any_port("127.0.0.1");
    if (s.port <= 0) throw std::runtime_error("TlsTestServer: no free port on 127.0.0.1");
    s.thread = std::thread([&s] { s.server->listen_after_bind(); });
    while (!s.server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsTestServer::~TlsTestServer() {
    // No handler here waits for anything, so stopping needs no wake-up.
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string TlsTestServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(impl_->port) + path;
}

int TlsTestServer::RequestCount() const { return impl_->requests; }

} // namespace testkit
