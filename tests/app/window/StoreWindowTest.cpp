// The garage store in the shipped game scene, offscreen: the panel opens from the HUD with the
// first upgrade highlighted, and typing into the name field previews the name on the garage sign.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "engine/window/Window.h"
#include "tests/app/window/ShippedScene.h"

namespace {

class StoreWindow : public windowtest::ShippedScene {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(3));
        Frames(2);
    }
    /// A click at a point given in 720-line reference pixels.
    void ClickAt(float x, float y) {
        session->GetWindow().QueueMouseButton(1, true, {x / 2, y / 2});
        session->GetWindow().QueueMouseButton(1, false, {x / 2, y / 2});
        Frames(1);
    }
};

// The highlight colour (0.95, 0.6, 0.15).
bool Orange(int r, int g, int b) { return r > 220 && g > 130 && g < 175 && b < 70; }

TEST_F(StoreWindow, TheStoreOpensFromTheHudAndTheNameFieldPreviewsOnTheSign) {
    engine::World& world = session->GetWorld();
    ClickAt(80, 156); // the HUD's STORE button
    ASSERT_TRUE(world.FindObject("Canvas/StorePanel")->ActiveSelf());
    EXPECT_GT(CountAtReference(320, 195, 620, 259, Orange), 3000) << "the first upgrade is highlighted";
    EXPECT_EQ(CountAtReference(320, 267, 620, 331, Orange), 0);

    ClickAt(825, 375); // the name field
    session->GetWindow().QueueText("Ace");
    Frames(2);
    EXPECT_EQ(world.FindObject("Canvas/StorePanel/NameField")->GetComponent<engine::InputField>()->text,
              "Ace");
    EXPECT_EQ(world.FindObject("Garage/GarageSign")->GetComponent<engine::WorldText>()->text, "Ace");
    EXPECT_TRUE(world.FindObject("Canvas/StorePanel/Save")->GetComponent<engine::Button>()->interactable);
}

} // namespace
