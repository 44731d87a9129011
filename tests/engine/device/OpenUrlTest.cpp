// Opening web pages: only http and https addresses reach the launcher, whole and unchanged;
// everything else is refused with a warning. Tests inject the launcher, so nothing starts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/Device.h"

using engine::Device;

namespace {

// Checks which addresses Device::OpenURL passes on and what it reports when it refuses. The
// fixture swaps the launcher for a lambda that records each address and returns a result the test
// controls. A case is then judged by three things together: the return value, the recorded
// addresses and the number of warnings. Standard error is off while a test runs, and the captured
// log is read instead.
class OpenUrl : public ::testing::Test {
protected:
    OpenUrl() {
        engine::Log::SetStandardError(false);
        Device::Reset();
        Device::SetUrlLauncher([this](const std::string& url) {
            launched.push_back(url);
            return launcherWorks;
        });
    }
    // Members are destroyed after this body, so the reset happens while the fields used by the
    // launcher still exist.
    ~OpenUrl() override {
        Device::Reset();
        engine::Log::SetStandardError(true);
    }

    std::vector<std::string> launched;
    // Read when the launcher is called, so a test can change it after the fixture is set up.
    bool launcherWorks = true;
    engine::LogCapture log;
};

TEST_F(OpenUrl, OnlyWebAddressesReachTheLauncher) {
    struct Case {
        const char* name;
        std::string url;
        bool opened;
    };
    // The last address is 20 characters plus 2048, or 2068, so it is refused for its length
    // although its scheme is accepted.
    const Case cases[] = {
        {"an https address", "https://example.org/privacy", true},
        {"an http address", "http://example.org/store?id=1&ref=menu", true},
        {"the scheme in capitals", "HTTPS://example.org/", true},
        {"a shell command is only text, never run", "https://example.org/$(touch%20x);ls", true},
        {"a file address", "file:///etc/passwd", false},
        {"a script address", "javascript:alert(1)", false},
        {"a custom scheme", "market://details?id=x", false},
        {"an option for the opener", "--help", false},
        {"a scheme with nothing after it", "https://", false},
        {"a blank inside", "https://example.org/a b", false},
        {"a line break inside", "https://example.org/\nrm", false},
        {"nothing", "", false},
        {"longer than 2048 characters", "https://example.org/" + std::string(2048, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the records of the previous case have to go before the
        // next is counted.
        launched.clear();
        log.Clear();
        EXPECT_EQ(Device::OpenURL(c.url), c.opened);
        EXPECT_EQ(launched, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), c.opened ? 0u : 1u);
    }
}

TEST_F(OpenUrl, ALauncherThatFailsIsReported) {
    // The address itself is acceptable; the failure comes from the launcher and must still give
    // false and exactly one warning.
    launcherWorks = false;
    EXPECT_FALSE(Device::OpenURL("https://example.org/"));
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"Device: could not start the opener for 'https://example.org/'"});
}

} // namespace
