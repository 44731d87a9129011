#pragma once
// A fresh run for the front end's tests: types registered, an in-memory preference store that
// outlives the worlds (so one test can launch the game several times), the log captured, the
// invariant culture, a local time server that the time service's host points at (plain http,
// replies awaited at the next frame), and a launcher that only records the URLs it is given.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/text/DateTimeText.h"
#include "tests/server/TestServer.h"

namespace frontendtest {

/// 0.02 s frames: waits of 0.05 s end in the third frame after they begin.
constexpr double kFrame = 0.02;

class FrontendTest : public ::testing::Test {
public:
    FrontendTest();
    ~FrontendTest() override;

    /// A new world (a new run); the old one and everything in it go first.
    engine::World& NewWorld();
    engine::World& world() { return *world_; }
    void Frames(int count);

    /// Texts of the log lines at `level` since the last Clear.
    std::vector<std::string> Lines(engine::LogLevel level) const { return log.Texts(level); }

    static engine::DateTime At(int y, int mo, int d, int h, int mi, int s);

    engine::LogCapture log;
    testkit::TestServer server;
    std::vector<std::string> openedUrls;

private:
    std::unique_ptr<engine::World> world_;
};

} // namespace frontendtest
