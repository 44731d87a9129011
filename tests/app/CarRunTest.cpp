// delivery-headless, run in-process, on the car scene: the input script enters the car, drives
// it into the delivery zone 30 m ahead and holds it there until the parking gauge fills.

#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Headless.h"
#include "engine/io/Json.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

using testkit::ReadFile;
using testkit::RunResult;
using testkit::Source;

testkit::RunResult Headless(std::vector<std::string> args) {
    return testkit::RunMain(app::RunHeadless, "delivery-headless", std::move(args));
}

// The search resumes one character after the last match, so overlapping matches count too.
int Count(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

TEST(CarRun, TheScriptDrivesTheCarIntoTheZoneAndTheDeliveryCompletes) {
    testkit::TempDir dir;
    // 450 frames of 0.02 s give the script 9 s of game time. The preferences file lies in a new
    // temporary folder, so no earlier run can have marked the tutorial as done.
    RunResult r = Headless({"--scene-file", Source("tests/data/car-scene.json"), "--input",
                            Source("tests/data/car-input.json"), "--dt", "0.02", "--frames", "450", "--prefs",
                            dir.File("p.db").string(), "--dump-state", dir.File("state.json").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // These are the offsets of the first occurrences in the log, so comparing them compares the
    // order in which the lines were first written.
    const std::size_t entered = r.out.find("Input script: click 'Canvas/UseCar'");
    const std::size_t hint = r.out.find("[info] Secretary: Use minimap to drive to destination");
    const std::size_t complete = r.out.find("[info] Secretary: Delivery complete");
    const std::size_t zoneEvent = r.out.find("[info] Zone: order delivered");
    // The searches must be known to have succeeded before their order is compared: npos is the
    // largest offset, and a missing later line would otherwise pass as coming last.
    ASSERT_NE(entered, std::string::npos) << r.out;
    ASSERT_NE(hint, std::string::npos) << r.out;
    ASSERT_NE(complete, std::string::npos) << r.out;
    ASSERT_NE(zoneEvent, std::string::npos) << r.out;
    EXPECT_LT(entered, hint) << "the first entry runs the tutorial";
    EXPECT_LT(hint, complete);
    EXPECT_LT(complete, zoneEvent) << "the hint comes before the zone's events";
    // The offsets above say nothing about repeats; this catches a delivery that completes twice.
    EXPECT_EQ(Count(r.out, "Delivery complete"), 1);
    EXPECT_EQ(Count(r.out, "[error]"), 0) << r.out;

    std::string error;
    auto state = engine::json::Parse(ReadFile(dir.File("state.json")), error);
    ASSERT_TRUE(state) << error;
    // The map holds pointers into the parsed state, so the state has to stay alive and unchanged
    // while the map is used.
    std::map<std::string, const engine::Value*> byPath;
    for (const auto& o : state->Find("objects")->AsArray())
        byPath[o.Find("path")->AsString()] = &o;
    // at() throws for a path that is not in the dump, so a renamed object fails the test instead
    // of reading as inactive.
    auto active = [&](const std::string& path) { return byPath.at(path)->Find("activeSelf")->AsBool(); };
    EXPECT_FALSE(active("DeliveryZone")) << "the car switched the zone off";
    EXPECT_TRUE(active("RewardBanner")) << "the zone's second completion event";
    EXPECT_FALSE(active("Canvas/ParkingIcon"));
    EXPECT_FALSE(active("Walker")) << "still driving";
    // Positions are dumped as x, y, z; index 2 is the z the car drives along.
    const auto& car = byPath.at("Car")->Find("position")->AsArray();
    EXPECT_GT(car[2].AsNumber(), 27.0) << "inside the zone (z 27 to 33)";
    EXPECT_LT(car[2].AsNumber(), 33.0);
}

} // namespace
