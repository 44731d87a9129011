// The connectivity overlay, loaded from a scene text as a designer would place it: the overlay
// follows the device's reachability frame by frame, and the watch-ad panel takes its text.

#include <gtest/gtest.h>

#include <optional>

#include "engine/device/Device.h"
#include "engine/io/SceneFile.h"
#include "engine/ui/Widgets.h"
#include "game/services/connectionChecker.h"
#include "tests/game/services/ServicesFixture.h"
#include "tests/testkit/Recorder.h"

using engine::Reachability;
using game::connectionChecker;
using servicestest::ServicesTest;

namespace {

// Both panels start inactive, so one that a test finds active was switched on after the load. The
// numeric refs point at ids in this same text, and an entry with "component" asks for that
// component on the referenced object instead of the object itself.
constexpr const char* kScene = R"({ "objects": [
  { "id": 1, "name": "Connectivity",
    "components": [ { "type": "connectionChecker", "NoInternetCanvas": {"ref": 2}, "WatchAdPanel": {"ref": 3},
                      "rewardAdText": {"ref": 4, "component": "Label"}, "watchButton": {"ref": 5, "component": "Button"} } ],
    "children": [
      { "id": 2, "name": "NoInternet", "active": false },
      { "id": 3, "name": "WatchAd", "active": false, "children": [
          { "id": 4, "name": "Reward", "components": [ { "type": "Label", "text": "reward" } ] },
          { "id": 5, "name": "Watch", "components": [ { "type": "Button" } ] } ] } ] } ] })";

// Overlay and panel are raw pointers into the current world. Fresh destroys that world, so Load
// has to run again before either is used.
class Checker : public ServicesTest {
public:
    connectionChecker& Load() {
        engine::LoadResult r = engine::SceneFile::LoadText(world(), kScene, "checker.json");
        // EXPECT is used because the ASSERT macros need a function returning void, and this one
        // returns the checker.
        EXPECT_TRUE(r.ok) << r.error;
        overlay = world().FindObject("Connectivity/NoInternet");
        panel = world().FindObject("Connectivity/WatchAd");
        return *world().FindObjectOfType<connectionChecker>(true);
    }
    engine::GameObject* overlay = nullptr;
    engine::GameObject* panel = nullptr;
};

// Each step sets the reachability, runs one frame and checks the overlay, so a checker lagging by
// one frame would fail.
TEST_F(Checker, TheOverlayFollowsReachabilityFrameByFrameAndIsCorrectedWhenSetFromElsewhere) {
    struct Step {
        Reachability reachability;
        bool overlayAfter;              // after this frame
        // Empty leaves the overlay alone. A value is applied after this frame's check, so the
        // checker first meets it in the next step.
        std::optional<bool> setByScene; // then something else sets the overlay
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Changes made through setByScene are not included; the loop counts those separately.
        int switches; // times the checker changes the overlay
    };
    const auto N = Reachability::None, C = Reachability::Carrier, L = Reachability::LocalNetwork;
    // In the first case the overlay goes off, on, on, off, on, off, which is 4 changes. In the
    // case hidden by the scene the recorder sees on, off, on: 3 entries, less the scene's 1,
    // leaves 2.
    const Case cases[] = {
        {"losing the network shows it in the first offline frame; either kind of reachability hides it",
         {{L, false, {}}, {N, true, {}}, {N, true, {}}, {C, false, {}}, {N, true, {}}, {L, false, {}}},
         4},
        {"a device that stays online never shows it", {{L, false, {}}, {C, false, {}}, {L, false, {}}}, 0},
        {"offline from the first frame shows it in the first frame", {{N, true, {}}, {N, true, {}}}, 1},
        {"a scene hiding it while offline is corrected in the next frame",
         {{N, true, false}, {N, true, {}}, {N, true, {}}},
         2},
        {"a scene showing it while online is corrected in the next frame",
         {{L, false, true}, {L, false, {}}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Load();
        // The result is dropped on purpose: entries left from an earlier case must not be counted
        // in this one.
        testkit::Recorder::Take();
        testkit::AddRecorder(*overlay, "O");
        int frame = 0;
        int switchedByScene = 0;
        for (const Step& s : c.steps) {
            ++frame;
            engine::Device::SetReachabilityOverride(s.reachability);
            Frame();
            EXPECT_EQ(overlay->ActiveSelf(), s.overlayAfter) << "frame " << frame;
            if (s.setByScene) {
                overlay->SetActive(*s.setByScene);
                ++switchedByScene;
            }
        }
        // The subtraction below holds because every setByScene in the table flips the overlay's
        // current state and so adds exactly one entry. A row that set the state it already had
        // would make the count wrong.
        int switches = 0;
        for (const std::string& entry : testkit::Recorder::Take())
            if (entry == "O:Enable" || entry == "O:Disable") ++switches;
        EXPECT_EQ(switches - switchedByScene, c.switches) << "the flag is written only on a change";
    }
}

// The second call comes while the panel is already shown, so it checks that the text is replaced
// and not just set when the panel opens.
TEST_F(Checker, TheWatchPanelShowsTheLatestRewardTextAndStaysShown) {
    connectionChecker& checker = Load();
    auto* text = world().FindObject("Connectivity/WatchAd/Reward")->GetComponent<engine::Label>();
    checker.ShowWatchPanelButton("+100 cash");
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(text->text, "+100 cash");
    checker.ShowWatchPanelButton("+5 gear");
    EXPECT_EQ(text->text, "+5 gear");
    // Half a second is 30 frames, in which the checker has every chance to hide the panel again.
    Run(0.5);
    EXPECT_TRUE(panel->ActiveSelf()) << "nothing in the checker hides it";
    EXPECT_EQ(checker.watchButton->onClick.RuntimeListenerCount(), 0u) << "the checker wires nothing to it";
}

TEST_F(Checker, TheCheckerAndItsOverlayLiveOnAcrossASceneUnload) {
    connectionChecker& checker = Load();
    Frame();
    world().UnloadScene();
    EXPECT_EQ(connectionChecker::Instance.Get(), &checker);
    // The fixture starts online, so the overlay is still hidden at the unload. Going offline only
    // now means that the overlay can appear only if the checker still runs and still reaches its
    // child object.
    engine::Device::SetReachabilityOverride(Reachability::None);
    Frame();
    EXPECT_TRUE(world().FindObject("Connectivity/NoInternet")->ActiveSelf());
}

} // namespace
