// delivery-headless, run in-process, on the vehicle test rig (build index 4): the scripted run
// that selects each vehicle in turn and drives it, and the restart on R.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/Headless.h"
#include "engine/io/Json.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

using engine::Value;
using testkit::ReadFile;
using testkit::RunResult;
using testkit::Source;

const char* const kVehicles[] = {"Forklift", "Van",        "Truck",       "TruckRef",   "TruckBoards",
                                 "Truck4x4", "HeavyTruck", "TruckHauler", "Telehandler"};

struct Placement {
    float x, y, z, pitch, yaw, roll;
};

// Runs the rig with a script and reads the final placements and the label from the state dump.
struct RigRun {
    RunResult result;
    std::map<std::string, Placement> at;
    std::string label;

    RigRun(const std::string& script, int frames) {
        testkit::TempDir dir;
        result =
            testkit::RunMain(app::RunHeadless, "delivery-headless",
                             {"--build-index", "4", "--assets", Source("assets"), "--input", Source(script),
                              "--frames", std::to_string(frames), "--prefs", dir.File("p.db").string(),
                              "--dump-state", dir.File("state.json").string()});
        std::string error;
        auto state = engine::json::Parse(ReadFile(dir.File("state.json")), error);
        if (!state) return;
        for (const Value& o : state->Find("objects")->AsArray()) {
            const std::string& path = o.Find("path")->AsString();
            auto n = [&](const char* key, int i) {
                return static_cast<float>(o.Find(key)->AsArray()[i].AsNumber());
            };
            at[path] = {n("position", 0), n("position", 1), n("position", 2),
                        n("rotation", 0), n("rotation", 1), n("rotation", 2)};
            if (path == "Canvas/CurrentVehicle")
                label = o.Find("widgets")->AsArray()[0].Find("text")->AsString();
        }
    }
};

// Within `limit` degrees of level (angles read back in 0..360).
bool Level(float angle, float limit) { return angle < limit || angle > 360 - limit; }

TEST(RigRun, TheScriptSelectsEachVehicleInTurnAndDrivesIt) {
    // Each vehicle: 2 s of full throttle, 1 s turning right, 2 s pulling back, then the handbrake.
    RigRun run("docs/rig-input.json", 4100);
    ASSERT_EQ(run.result.code, 0) << run.result.err;
    EXPECT_EQ(run.result.out.find("[error]"), std::string::npos) << run.result.out;
    for (const char* name : kVehicles) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(run.at.count(name));
        const Placement& p = run.at[name];
        EXPECT_GT(p.z, 5) << "it drove forward from z 0";
        EXPECT_GT(p.yaw, 5) << "and turned right";
        EXPECT_LT(p.yaw, 180);
        EXPECT_TRUE(Level(p.pitch, 5) && Level(p.roll, 5)) << "it stands on its wheels";
    }
    EXPECT_EQ(run.label, "Current vehicle: Telehandler");
}

TEST(RigRun, RRestartsTheSceneByItsBuildIndex) {
    // The van drives for 2.4 s; R is held from frame 150 to 200; the run ends at frame 260.
    RigRun drove("tests/data/rig-reset-input.json", 149);
    RigRun reset("tests/data/rig-reset-input.json", 260);
    ASSERT_EQ(reset.result.code, 0) << reset.result.err;
    EXPECT_GT(drove.at["Van"].z, 3) << "the van had driven away";
    EXPECT_NEAR(reset.at["Van"].z, 0, 0.05f) << "the reloaded van stands where the scene puts it";
    EXPECT_EQ(reset.label, "Current vehicle: Forklift") << "the rig started again with the forklift";
    EXPECT_EQ(reset.result.out.find("[error]"), std::string::npos) << reset.result.out;
}

} // namespace
