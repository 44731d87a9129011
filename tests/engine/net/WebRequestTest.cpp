// Web requests against a local server: results and statuses, the size cap, the time-out, the
// refused schemes, the hand-over to a waiting task, and stopping a request that is in flight.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/net/WebRequest.h"
#include "tests/server/TestServer.h"

using engine::WebReply;
using engine::WebRequest;
using engine::WebResult;
using engine::WebSettings;
using testkit::TestServer;

namespace {

// Gives each test its own local server and freshly reset settings. WebSettings keeps state shared
// by the whole process, so a test that changes it would otherwise affect the next one.
class Web : public ::testing::Test {
protected:
    Web() {
        WebSettings::Reset();
        WebSettings::AllowPlainHttpForTests(true);
    }
    // Also undoes what a test body set, such as waitForReplies, even when an ASSERT ended that
    // test early.
    ~Web() override { WebSettings::Reset(); }

    TestServer server;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The result kind and the status are separate. A 404 or 500 is a ProtocolError with its status
// kept, an oversized body is a DataProcessingError that still reports 200, and a time-out is a
// ConnectionError with status 0 because no reply arrived.
TEST_F(Web, GetsEndAsTheirStatusSizeAndTimeSay) {
    struct Case {
        const char* name;
        TestServer::Reply reply;
        std::size_t cap;
        double timeout;
        WebResult result;
        long status;
        const char* errorPart; // in the error text; "" = no error
    };
    const std::string big(70 * 1024, 'x');
    // 64 * 1024 = 65536 bytes, equal to the cap, so this body shows that the cap itself is still
    // allowed.
    const std::string exact(64 * 1024, 'y');
    const Case cases[] = {
        {"a 200 reply gives its body", {200, "{\"a\":1}"}, 65536, 10, WebResult::Success, 200, ""},
        {"a 404 is a protocol error naming the status",
         {404, "missing"},
         65536,
         10,
         WebResult::ProtocolError,
         404,
         "status 404"},
        {"a 500 is a protocol error", {500, "oops"}, 65536, 10, WebResult::ProtocolError, 500, "status 500"},
        {"a reply one byte over the cap is refused as data",
         {200, big},
         65536,
         10,
         WebResult::DataProcessingError,
         200,
         "larger than 65536 bytes"},
        {"a reply of exactly the cap is taken", {200, exact}, 65536, 10, WebResult::Success, 200, ""},
        {"a reply slower than the time-out is a connection error",
         {200, "late", 2.0},
         65536,
         0.2,
         WebResult::ConnectionError,
         0,
         "/route/case"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows reuse one path, each replacing the reply set before. That works because HttpGet
        // returns only once its request has ended, so no two rows overlap.
        server.Route("/route/case", c.reply);
        WebSettings settings;
        settings.maxReplyBytes = c.cap;
        settings.timeoutSeconds = c.timeout;
        WebReply r = engine::HttpGet(server.Url("/route/case"), settings);
        EXPECT_EQ(r.result, c.result) << engine::WebResultName(r.result) << ": " << r.error;
        EXPECT_EQ(r.status, c.status);
        // An empty errorPart marks a row that must succeed: no error text and the body complete.
        // Otherwise the error has to contain both the given part and the full URL.
        if (*c.errorPart) {
            EXPECT_TRUE(Contains(r.error, c.errorPart)) << r.error;
            EXPECT_TRUE(Contains(r.error, server.Url("/route/case")))
                << "the error names the URL: " << r.error;
        } else {
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.body, c.reply.body);
        }
    }
    server.Release();
}

// The file and ftp rows run with plain http allowed, so that permission must not open up other
// schemes. A refusal comes back as an ordinary reply with ConnectionError and a text, not as an
// exception.
TEST_F(Web, OnlyHttpsIsRequestedUnlessPlainHttpIsAllowedForTests) {
    struct Case {
        const char* name;
        std::string url;
        bool allowPlain;
        bool reachesServer;
    };
    const Case cases[] = {
        {"plain http reaches the local server while tests allow it", server.Url("/api/ip"), true, true},
        {"plain http is refused otherwise", server.Url("/api/ip"), false, false},
        {"a file URL is refused", "file:///etc/passwd", true, false},
        {"an ftp URL is refused", "ftp://127.0.0.1/", true, false},
        {"https to a server without TLS fails the handshake", "https://" + server.Host() + "/api/ip", true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every row, because the switch is shared and would otherwise keep the
        // previous row's value.
        WebSettings::AllowPlainHttpForTests(c.allowPlain);
        WebReply r = engine::HttpGet(c.url, WebSettings{});
        EXPECT_EQ(r.result, c.reachesServer ? WebResult::Success : WebResult::ConnectionError) << r.error;
        if (!c.reachesServer) {
            EXPECT_FALSE(r.error.empty());
        }
    }
}

// The certificate is checked during the TLS handshake, before any HTTP request is sent. So the
// handler's count stays 0 and there is no body.
TEST_F(Web, AServerWhoseCertificateNoStoreTrustsIsRefused) {
    testkit::TlsTestServer tls;
    WebReply r = engine::HttpGet(tls.Url("/api/ip"), WebSettings{});
    EXPECT_EQ(r.result, WebResult::ConnectionError);
    EXPECT_TRUE(Contains(r.error, "certificate")) << r.error;
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(tls.RequestCount(), 0) << "the request never reached the handler";
}

TEST_F(Web, NothingListeningIsAConnectionError) {
    std::string url;
    {
        // Lives only for this block: it supplies a real local URL and is destroyed before the
        // request, leaving nothing to answer there. The url string is declared outside so that it
        // outlasts the server.
        TestServer gone;
        url = gone.Url("/api/ip");
    }
    WebReply r = engine::HttpGet(url, WebSettings{});
    EXPECT_EQ(r.result, WebResult::ConnectionError);
    EXPECT_TRUE(Contains(r.error, url)) << r.error;
}

TEST(WebHosts, TheTimeServiceHostMustBeAPlainHostWithAnOptionalPort) {
    struct Case {
        const char* name;
        const char* host;
        bool valid;
    };
    const Case cases[] = {
        {"a host name", "time.example.org", true},
        {"an address with a port", "127.0.0.1:8080", true},
        {"a bracketed IPv6 address with a port", "[::1]:99", true},
        {"a path is not a host", "example.org/evil", false},
        {"user information is not a host", "user@example.org", false},
        {"a query is not a host", "example.org?x", false},
        {"a port past 65535", "example.org:65536", false},
        {"an empty port", "example.org:", false},
        {"a blank", "exa mple.org", false},
        {"nothing", "", false},
    };
    // This test does not use the Web fixture, so it resets the shared settings itself.
    WebSettings::Reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::IsValidHost(c.host), c.valid);
        WebSettings s;
        s.timeServiceHost = c.host;
        EXPECT_EQ(s.TimeServiceUrl("/api/ip"), c.valid ? std::string("https://") + c.host + "/api/ip" : "");
    }
    WebSettings defaults;
    EXPECT_EQ(defaults.timeoutSeconds, 10);
    EXPECT_EQ(defaults.maxReplyBytes, 64u * 1024u);
}

// ---- the hand-over to a task ----

class Asker : public engine::Behaviour {
public:
    std::string url;
    // Empty until the task has resumed, which is how the tests tell that the reply was handed
    // over.
    std::optional<WebReply> reply;
    std::uint64_t frame = 0;

    // Runs up to co_await when started, then waits until a later World::Step resumes it. The
    // request is a local of the coroutine, so dropping a waiting task destroys the request too.
    // Set url before starting it.
    engine::Task Ask() {
        WebRequest request = WebRequest::Get(url);
        co_await request.Done();
        reply = request.Reply();
        frame = engine::Time::FrameCount();
    }
};

TEST_F(Web, TheReplyReachesTheWaitingTaskOnTheMainThreadInTheNextFrameWhenRepliesAreAwaited) {
    // With this on, the next frame waits for the running request, so the reply arrives in a known
    // frame, however slow the server is.
    WebSettings::Current().waitForReplies = true;
    engine::World world;
    world.Step(0.02); // frame 1
    auto& asker = world.CreateObject("Asker").AddComponent<Asker>();
    asker.url = server.Url("/api/ip");
    asker.StartTask(asker.Ask());
    EXPECT_FALSE(asker.reply) << "the first pass only sends the request";
    world.Step(0.02); // frame 2
    ASSERT_TRUE(asker.reply);
    EXPECT_EQ(asker.reply->result, WebResult::Success) << asker.reply->error;
    EXPECT_TRUE(Contains(asker.reply->body, "utc_datetime"));
    // The request was sent after frame 1, so 2 means the reply came in the very next frame.
    EXPECT_EQ(asker.frame, 2u);
}

TEST_F(Web, WithoutAwaitingFramesGoOnUntilTheReplyIsThere) {
    server.Route("/route/slow", {200, "late", 0.3});
    engine::World world;
    auto& asker = world.CreateObject("Asker").AddComponent<Asker>();
    asker.url = server.Url("/route/slow");
    asker.StartTask(asker.Ask());
    world.Step(0.02);
    EXPECT_FALSE(asker.reply) << "a frame does not wait for a running request";
    // Each round sleeps at least 1 ms, giving the 0.3 s reply at least 2 s to arrive. The bound
    // turns a lost reply into a failed ASSERT below instead of an endless loop.
    for (int i = 0; i < 2000 && !asker.reply; ++i) {
        world.Step(0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(asker.reply);
    EXPECT_EQ(asker.reply->body, "late");
}

TEST_F(Web, ARequestDroppedInFlightStopsItsWorker) {
    // The server holds the reply until released, after the request is gone: a worker that kept
    // running would block the destruction until then (the test would never end).
    {
        WebRequest request = WebRequest::Get(server.Url("/hold"));
        // Waits until the server has counted the request, so that it is dropped in flight and not
        // before it was sent.
        for (int i = 0; i < 2000 && server.RequestCount() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(request.IsDone());
        EXPECT_EQ(request.Reply().result, WebResult::InProgress);
    }
    server.Release();

    // A task dropped with its owner while waiting: its request goes with it.
    engine::World world;
    auto& asker = world.CreateObject("Asker").AddComponent<Asker>();
    asker.url = server.Url("/route/never");
    // The route must exist before StartTask, which sends the request at once. Its 30 s delay keeps
    // the task waiting when its owner is destroyed.
    server.Route("/route/never", {200, "late", 30.0});
    asker.StartTask(asker.Ask());
    world.Destroy(asker.GetGameObject());
    world.Step(0.02);
    // Reaching this line is the check for the second half: the owner, its task and the request
    // were dropped without an assertion of their own.
    SUCCEED();
}

} // namespace
