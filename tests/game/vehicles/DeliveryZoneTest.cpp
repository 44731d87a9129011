// The parking gauge of delivery zones: one fill per stay report at the physics step's time,
// completion in its five steps, leaving early, re-entering, other tags, a switched-off zone.

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "tests/game/vehicles/CarScene.h"

using namespace engine;
using cartest::CarScene;
using cartest::SceneOptions;

namespace {

const char* const kComplete = "Secretary: Delivery complete";

/// Counts the stay reports of its object, to show that a pair did report.
class StayCounter : public Behaviour {
public:
    int stays = 0;

protected:
    void OnTriggerStay(Collider&) override { ++stays; }
};

void PutCarAt(CarScene& s, float z) {
    s.car.object->GetTransform().SetPosition({0, cartest::kRideHeight, z});
}

/// A second solid collider of the car, on a child object (a cabin on the body).
void AddCabin(CarScene& s) {
    auto& cabin = s.world.CreateObject("Cabin", &s.car.object->GetTransform());
    cabin.GetTransform().SetLocalPosition({0, 0.6f, -0.3f});
    cabin.AddComponent<BoxCollider>().SetSize({1.6f, 0.6f, 2.0f});
}

/// Physics steps from now until the delivery completes (at most `limit`), or -1.
int StepsToComplete(CarScene& s, int limit = 400) {
    for (int i = 1; i <= limit; ++i) {
        s.Frames(1);
        if (s.Said(kComplete) > 0) return i;
    }
    return -1;
}

TEST(DeliveryZone, TheGaugeFillsByTheStepTimeOfEachStayReport) {
    struct Case {
        const char* name;
        float duration;
        bool twoColliders;
        int steps; // duration / 0.02 s / colliders; single-precision sums may need one more
    };
    const Case cases[] = {
        {"3 s with one car collider take 150 reports", 3, false, 150},
        {"3 s with two car colliders inside take half as many steps", 3, true, 75},
        {"4 s with two car colliders are full after 2 s of staying", 4, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneOptions o;
        o.parkingDuration = c.duration;
        CarScene s(o);
        if (c.twoColliders) AddCabin(s);
        PutCarAt(s, 30);
        s.Frames(c.steps - 1);
        const float reports = static_cast<float>((c.steps - 1) * (c.twoColliders ? 2 : 1));
        EXPECT_NEAR(s.hub->currentParkingDuration, reports * 0.02f, 1e-3f);
        EXPECT_NEAR(s.parkingFill->FillAmount(), reports * 0.02f / c.duration, 1e-3f);
        EXPECT_TRUE(s.parkingIcon->ActiveSelf()) << "shown from the entry on";
        EXPECT_EQ(s.Said(kComplete), 0);
        const int more = StepsToComplete(s, 3);
        EXPECT_GE(more, 1);
        EXPECT_LE(more, 2);
    }
}

TEST(DeliveryZone, AFullGaugeCompletesTheDeliveryOnceAndSwitchesTheZoneOff) {
    CarScene s;
    PutCarAt(s, 30);
    ASSERT_GT(StepsToComplete(s), 0);
    EXPECT_EQ(s.hub->currentParkingDuration, 0) << "the gauge is reset";
    EXPECT_EQ(s.parkingFill->FillAmount(), 0);
    EXPECT_FALSE(s.parkingIcon->ActiveSelf());
    EXPECT_EQ(s.secretaryText->text, "Delivery complete");
    EXPECT_EQ(s.Fired(*s.zone), 1);
    EXPECT_FALSE(s.zone->ActiveSelf());
    // A switched-off zone neither fills nor completes again.
    s.Frames(200);
    EXPECT_EQ(s.hub->currentParkingDuration, 0);
    EXPECT_EQ(s.Said(kComplete), 1);
    EXPECT_EQ(s.Fired(*s.zone), 1);
    // Switched on again by the scene, it is a zone like before.
    s.zone->SetActive(true);
    s.Frames(1);
    EXPECT_TRUE(s.parkingIcon->ActiveSelf());
    EXPECT_NEAR(s.hub->currentParkingDuration, 0.02f, 1e-6f);
}

TEST(DeliveryZone, TwoCarCollidersCompleteOnceInTheStepTheGaugeFills) {
    CarScene s;
    AddCabin(s);
    PutCarAt(s, 30);
    ASSERT_GT(StepsToComplete(s), 0);
    s.Frames(1);
    EXPECT_EQ(s.Said(kComplete), 1) << "the second collider's report of that step is dropped";
    EXPECT_EQ(s.Fired(*s.zone), 1);
}

TEST(DeliveryZone, AZoneWithoutAnEventPasserCompletesAllTheSame) {
    CarScene s;
    s.zone->SetActive(false);
    GameObject& bare = s.world.CreateObject("BareZone");
    bare.tag = "Finish";
    bare.GetTransform().SetPosition({0, 1.5f, -30});
    auto& box = bare.AddComponent<BoxCollider>();
    box.SetSize({6, 3, 6});
    box.SetTrigger(true);
    PutCarAt(s, -30);
    ASSERT_GT(StepsToComplete(s), 0);
    EXPECT_FALSE(bare.ActiveSelf());
}

TEST(DeliveryZone, LeavingEarlyHidesTheIconKeepsTheGaugeAndReEnteringResetsIt) {
    CarScene s;
    PutCarAt(s, 30);
    s.Frames(50);
    const float kept = s.hub->currentParkingDuration;
    EXPECT_NEAR(kept, 1.0f, 1e-3f);
    PutCarAt(s, 0);
    s.Frames(1);
    EXPECT_FALSE(s.parkingIcon->ActiveSelf());
    s.Frames(20);
    EXPECT_EQ(s.hub->currentParkingDuration, kept);
    EXPECT_NEAR(s.parkingFill->FillAmount(), kept / 3, 1e-6f);
    PutCarAt(s, 30);
    s.Frames(1);
    EXPECT_TRUE(s.parkingIcon->ActiveSelf());
    EXPECT_NEAR(s.hub->currentParkingDuration, 0.02f, 1e-6f) << "reset at the entry, then one report";
}

TEST(DeliveryZone, EnteringWithAGaugeHalfFullFromAnotherZoneStartsAgainFromZero) {
    CarScene s;
    s.hub->currentParkingDuration = 1.5f;
    s.parkingFill->SetFillAmount(0.5f);
    PutCarAt(s, 30);
    s.Frames(1);
    EXPECT_NEAR(s.hub->currentParkingDuration, 0.02f, 1e-6f);
    EXPECT_NEAR(s.parkingFill->FillAmount(), 0.02f / 3, 1e-6f);
}

TEST(DeliveryZone, OtherTriggersLeaveTheGaugeAndTheIconAlone) {
    struct Case {
        const char* name;
        const char* tag;
        bool trigger;
    };
    const Case cases[] = {
        {"a level-step zone with another tag", "LevelStep", true},
        {"a tag that differs only in letter case", "finish", true},
        {"a solid object tagged Finish under a trigger of the car", "Finish", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarScene s;
        s.zone->SetActive(false);
        // The solid one hangs 5 m up, where only a sensor on the car reaches it.
        GameObject& other = c.trigger
                                ? s.MakeZone("Other", c.tag, {0, 1.5f, -30})
                                : s.MakeZone("Other", c.tag, {0, cartest::kRideHeight + 5, -30}, {1, 1, 1});
        if (!c.trigger) {
            other.GetComponent<BoxCollider>()->SetTrigger(false);
            auto& sensor = s.world.CreateObject("Sensor", &s.car.object->GetTransform());
            sensor.GetTransform().SetLocalPosition({0, 5, 0});
            sensor.AddComponent<BoxCollider>().SetTrigger(true);
        }
        auto& reports = other.AddComponent<StayCounter>();
        s.hub->currentParkingDuration = 0.7f;
        PutCarAt(s, -30);
        s.Frames(200);
        EXPECT_EQ(s.hub->currentParkingDuration, 0.7f);
        EXPECT_FALSE(s.parkingIcon->ActiveSelf());
        EXPECT_EQ(s.Fired(other), 0);
        EXPECT_TRUE(other.ActiveSelf());
        EXPECT_GT(reports.stays, 100) << "the pair did report";
    }
}

TEST(DeliveryZone, TheFillIsClampedToOneWhileTheTimeKeepsCounting) {
    CarScene s;
    s.hub->parkingDuration = 0.01f; // shorter than one step
    s.hub->ResetParkingFill();
    // Outside a physics step the caller sees the last frame's time, 0.02 s.
    EXPECT_EQ(s.hub->DoParkingFill(), 1.0f);
    EXPECT_NEAR(s.hub->currentParkingDuration, 0.02f, 1e-6f);
}

} // namespace
