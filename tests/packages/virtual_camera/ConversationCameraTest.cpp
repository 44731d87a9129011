// The conversation camera: it frames its tracking target from in front and takes over the view
// while its object is on.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/View.h"
#include "packages/virtual_camera/ConversationCamera.h"

using namespace engine;
using packages::virtual_camera::ConversationCamera;

namespace {

TEST(ConversationCamera, ItStandsInFrontOfItsTargetLookingAtTheHeadAndTakesTheViewWhileOn) {
    World w;
    auto& game = w.CreateObject("GameCamera").AddComponent<Camera>();
    game.depth = 0;
    GameObject& talkObject = w.CreateObject("TalkCamera");
    auto& talkCamera = talkObject.AddComponent<Camera>();
    talkCamera.depth = 5;
    auto& cam = talkObject.AddComponent<ConversationCamera>();
    // The offset is read in the speaker's own frame: turned 90 degrees, its 2 along z becomes 2
    // along +x, so a speaker at (10, 0, 5) puts the camera at (12, 1.5, 5).
    cam.offset = {0, 1.5f, 2};
    // Equal to the offset's height, so the line of sight is level and the forward vector's y comes
    // out 0.
    cam.lookHeight = 1.5f;
    // Switched off, the camera of depth 5 is passed over and the one of depth 0 is found.
    talkObject.SetActive(false);
    EXPECT_EQ(FindActiveCamera(w), &game) << "off, the game's own camera draws";

    Transform& speaker = w.CreateObject("Speaker").GetTransform();
    speaker.SetPosition({10, 0, 5});
    speaker.SetRotation(math::Euler(Vec3(0, 90, 0))); // facing +x
    cam.SetTrackingTarget(&speaker);
    talkObject.SetActive(true);
    w.Step(1.0 / 60);
    EXPECT_EQ(FindActiveCamera(w), &talkCamera);
    Vec3 p = talkObject.GetTransform().Position();
    EXPECT_NEAR(p.x, 12, 1e-4) << "two metres in front of a speaker facing +x";
    EXPECT_NEAR(p.y, 1.5, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    Vec3 f = talkObject.GetTransform().Forward();
    EXPECT_NEAR(f.x, -1, 1e-4) << "looking back at the speaker's head";
    EXPECT_NEAR(f.y, 0, 1e-4);

    speaker.SetPosition({0, 0, 0});
    w.Step(1.0 / 60);
    EXPECT_NEAR(talkObject.GetTransform().Position().x, 2, 1e-4) << "it keeps framing a moving speaker";
    // The target is cleared before the speaker jumps, so a rig still following would show up at x
    // = 52 instead of 2.
    cam.SetTrackingTarget(nullptr);
    speaker.SetPosition({50, 0, 0});
    w.Step(1.0 / 60);
    EXPECT_NEAR(talkObject.GetTransform().Position().x, 2, 1e-4) << "without a target it stays put";
}

} // namespace
