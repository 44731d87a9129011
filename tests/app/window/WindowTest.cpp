// The window, offscreen on the software renderer: the picture of a test town, clicks, keys,
// look drags, typing and screenshots, all through SDL's own event queue.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Window.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RainEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Widgets.h"
#include "engine/window/Window.h"
#include "packages/hud_markers/HudMarkers.h"
#include "packages/outline/Outline.h"
#include "tests/testkit/TempDir.h"

namespace {

using engine::Input;
using engine::Vec2;

// Without the environment variable the paths are relative to the working directory, so the tests
// then have to run from the source root.
std::string Source(const std::string& relative) {
    const char* root = std::getenv("DELIVERY_SOURCE_DIR");
    return (std::filesystem::path(root ? root : ".") / relative).string();
}

// A colour of 0 to 255 a channel; the alpha byte of a pixel is left out.
struct Rgb {
    int r, g, b;
};

// Each test gets its own session on the test town and steps it by hand. Input is queued on the
// window and takes effect at the next HandleEvents, either inside Frame or called directly when a
// test needs no step and no picture.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::WindowOptions o;
        o.sceneFile = Source("tests/data/window-town.json");
        o.assets = Source("tests/data");
        o.width = 640;
        o.height = 360;
        o.offscreen = true;
        o.sound = false;
        // The button that the E key clicks; EClicksTheInteractionButton depends on this path.
        o.interact = "Canvas/Use";
        o.prefs = dir.File("prefs.db").string();
        std::string error;
        session = app::Session::Start(o, error);
        ASSERT_TRUE(session) << error;
    }

    // Steps a frame and draws it: events first, as the window's loop does.
    void Frame() {
        session->HandleEvents();
        session->Simulate(1.0 / 60.0);
        session->Draw();
    }
    // Keeps a copy of the last drawn frame. At and Count read this copy, so a change to the scene
    // shows in them only after Frame and then Picture.
    void Picture() { pixels = session->GetWindow().ReadPixels(); }
    // Row by row from the top, four bytes a pixel: (320, 50) starts at (50 × 640 + 320) × 4 =
    // 129280. The 640 has to match the width set in SetUp.
    Rgb At(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Pixels within `tolerance` of a colour inside a rect.
    int Count(int x0, int y0, int x1, int y1, Rgb c, int tolerance) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgb p = At(x, y);
                // Each channel has to be within the tolerance on its own; the whole test is a bool
                // that adds 0 or 1.
                n += std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                     std::abs(p.b - c.b) <= tolerance;
            }
        return n;
    }
    engine::GameObject& Object(const char* path) {
        engine::GameObject* g = session->GetWorld().FindObject(path);
        EXPECT_NE(g, nullptr) << path;
        return *g;
    }
    // Press and release go through one HandleEvents, so the click has had its effect when this
    // returns, with no frame stepped. The point is in window pixels, not in the UI's reference
    // layout.
    void Click(Vec2 at) {
        session->GetWindow().QueueMouseButton(1, true, at);
        session->GetWindow().QueueMouseButton(1, false, at);
        session->HandleEvents();
    }

    // Declared before the session, so it is destroyed after it: the session that uses prefs.db
    // goes first, then the folder.
    testkit::TempDir dir;
    std::unique_ptr<app::Session> session;
    std::vector<std::uint8_t> pixels;
};

// A failure is reported at a line in this helper, so `where` is what tells which sample was wrong.
void ExpectColor(Rgb got, Rgb want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

TEST_F(WindowTest, ThePictureHasSkyAboveGroundBelowAndTheCashText) {
    for (int i = 0; i < 3; ++i)
        Frame();
    Picture();
    // At and the loop below index by this size, 921600 bytes, so a wrong one ends the test here.
    ASSERT_EQ(pixels.size(), 640u * 360 * 4);
    // The sky is its material's colour (0.4, 0.6, 0.8) times exposure 1.
    ExpectColor(At(320, 50), {102, 153, 204}, 1, "sky above the street");
    // The grey ground (0.5) under ambient 0.2 and a sun of 0.6 at 60 degrees:
    // 0.5 × (0.2 + 0.6 × sin 60°) = 0.360 → 92.
    ExpectColor(At(25, 300), {92, 92, 92}, 1, "ground at the bottom left");
    // Each colour is packed into one integer, red in the high bits, so the set's size is the
    // number of different colours. A blank or flat picture would give one or very few.
    std::set<int> colours;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    EXPECT_GT(colours.size(), 100u) << "not one colour";

    // The cash label (yellow, (1, 0.9, 0.3)) inside its panel at (14, 10)-(132, 34).
    Rgb yellow{255, 230, 77};
    // A tolerance of 40 takes blue from 37 to 117 and green from 190 up. The count of 0 after the
    // text is cleared shows that the panel behind it does not fall in that range.
    int text = Count(14, 10, 132, 34, yellow, 40);
    EXPECT_GT(text, 20);
    Object("Canvas/CashPanel/Cash").GetComponent<engine::Label>()->text = "";
    Frame();
    Picture();
    EXPECT_EQ(Count(14, 10, 132, 34, yellow, 40), 0) << "the yellow came from the label";
}

TEST_F(WindowTest, TheSkyFollowsItsMaterialsExposure) {
    // Halving the exposure halves each channel: 0.4 × 0.5 × 255 = 51, 0.6 × 0.5 × 255 = 76.5 and
    // 0.8 × 0.5 × 255 = 102. The tolerance of 1 covers the rounding of the middle one.
    engine::RenderSettings::Find(session->GetWorld())->skybox->SetFloat("_Exposure", 0.5f);
    Frame();
    Picture();
    ExpectColor(At(320, 50), {51, 77, 102}, 1, "half the day sky");
}

TEST_F(WindowTest, RainDrawsPaleStreaksOverThePictureWhileItsObjectIsOn) {
    // A streak (0.9, 0.9, 0.95) at alpha 0.8 over the sky (102, 153, 204) raises its red by
    // about 0.8 × (230 − 102) = 102. No gloom, so the rest of the picture keeps its colours.
    Frame();
    Picture();
    // A copy, because the next Picture overwrites `pixels`.
    const std::vector<std::uint8_t> dry = pixels;
    // Counts the pixels whose red rose by more than `by` since the dry picture. It reads `pixels`
    // by reference, so each call judges the latest picture; only red is compared, where a streak
    // stands out most from the blue sky.
    auto paler = [&](int by) {
        int n = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i] - dry[i] > by;
        return n;
    };
    auto& g = session->GetWorld().CreateObject("Rain");
    auto& rain = g.AddComponent<engine::RainEffect>();
    rain.color = {0.9f, 0.9f, 0.95f, 0.8f};
    rain.gloom = 0;
    Frame();
    Picture();
    // A rise of 60 is well under the 102 expected over the sky, yet far more than rounding could
    // cause. The upper bound below is a tenth of the picture, 23040 pixels.
    EXPECT_GT(paler(60), 1000) << "streaks";
    EXPECT_LT(paler(60), 640 * 360 / 10) << "streaks, not a veil";
    g.SetActive(false);
    Frame();
    Picture();
    EXPECT_EQ(paler(0), 0) << "off with its object";
}

TEST_F(WindowTest, AnEnabledOutlineDrawsAroundItsObject) {
    Frame();
    Picture();
    Rgb outline{255, 217, 51}; // (1, 0.85, 0.2)
    // The whole picture is searched, which works because nothing else in the town has this colour:
    // the count falls to 0 once the outline is off.
    EXPECT_GT(Count(0, 0, 640, 360, outline, 3), 30);
    Object("Computer").GetComponent<packages::outline::Outline>()->SetEnabled(false);
    Frame();
    Picture();
    EXPECT_EQ(Count(0, 0, 640, 360, outline, 3), 0);
}

// The zone's marker: the zone's centre (0, 1, 40) seen from the eye at (0, 2, 0) through a 60°
// field of view lies 1 / 40 / tan 30° = 0.043 of the half-height below the middle: (320, 188);
// the pin's head is 1.4 × its 4.5-pixel radius above that.
TEST_F(WindowTest, AHudMarkerShowsOverItsObjectWhileEnabled) {
    Frame();
    Picture();
    Rgb magenta{255, 0, 255};
    // The head's centre is 1.4 × 4.5 = 6.3 pixels above row 188, so it spans about rows 177 to
    // 186, inside this box. The next check leaves rows 150 to 209 uncounted and wants no magenta
    // above or below them.
    EXPECT_GT(Count(310, 170, 330, 192, magenta, 2), 10);
    EXPECT_EQ(Count(0, 0, 640, 150, magenta, 2) + Count(0, 210, 640, 360, magenta, 2), 0) << "only there";
    Object("Zone").GetComponent<packages::hud_markers::HudMarker>()->SetEnabled(false);
    Frame();
    Picture();
    EXPECT_EQ(Count(0, 0, 640, 360, magenta, 2), 0);
}

// At 640 × 360 the UI scale is 0.5: "Use" (anchored bottom-right, 160 × 64 at (-24, -48)) covers
// (548, 304)-(628, 336); "Locked" (at (-200, -48), not interactable) covers (460, 304)-(540, 336).
TEST_F(WindowTest, AClickAtAButtonsRectReachesItAndRespectsInteractable) {
    Frame();
    engine::GameObject& hint = Object("Canvas/Hint");
    engine::GameObject& lockedHint = Object("Canvas/LockedHint");
    Click({300, 150}); // the street: no button
    // The middle of "Locked".
    Click({500, 320});
    EXPECT_FALSE(lockedHint.ActiveSelf()) << "a button that is not interactable does not click";
    // Click uses one point for both events, so this pair is queued by hand: down at the middle of
    // "Use", up on the street.
    session->GetWindow().QueueMouseButton(1, true, {588, 320});
    session->GetWindow().QueueMouseButton(1, false, {300, 150});
    session->HandleEvents();
    EXPECT_FALSE(hint.ActiveSelf()) << "pressed on the button, released elsewhere: no click";
    // One pixel inside the top left corner: the right edge is 640 − 24 / 2 = 628 and the bottom
    // 360 − 48 / 2 = 336, less 80 and 32 for the size. This click comes last because it turns the
    // hint on, and the checks before it need the hint still off.
    Click({549, 305});
    EXPECT_TRUE(hint.ActiveSelf()) << "a click inside the rect's corner";
}

TEST_F(WindowTest, EClicksTheInteractionButton) {
    Frame();
    session->GetWindow().QueueKey("E", true);
    session->GetWindow().QueueKey("E", false);
    // No frame is stepped: the key's click has to happen while the events are handled.
    session->HandleEvents();
    EXPECT_TRUE(Object("Canvas/Hint").ActiveSelf());
}

TEST_F(WindowTest, KeysThroughTheWindowDriveTheFacade) {
    struct Case {
        const char* key;
        const char* axis;
        float value;
    };
    const Case cases[] = {
        {"W", "Vertical", 1},
        {"S", "Vertical", -1},
        {"A", "Horizontal", -1},
        {"D", "Horizontal", 1},
        {"UpArrow", "Vertical", 1},
        {"DownArrow", "Vertical", -1},
        {"LeftArrow", "Horizontal", -1},
        {"RightArrow", "Horizontal", 1},
        {"Space", "Jump", 1},
    };
    // Each key is released and its axis seen back at 0 before the next case, so that opposite keys
    // such as W and S never overlap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        session->GetWindow().QueueKey(c.key, true);
        session->HandleEvents();
        EXPECT_EQ(Input::GetAxisRaw(c.axis), c.value);
        session->GetWindow().QueueKey(c.key, false);
        session->HandleEvents();
        EXPECT_EQ(Input::GetAxisRaw(c.axis), 0);
    }
    session->GetWindow().QueueKey("LeftShift", true);
    // A whole frame, so the press has to stay readable after Simulate and Draw, not just after the
    // events.
    Frame();
    EXPECT_TRUE(Input::KeyboardWentDown("LeftShift")) << "Left Shift is the keyboard's own key";
    EXPECT_TRUE(Input::KeyboardHeld("LeftShift"));
}

TEST_F(WindowTest, TheMechanismAndRigKeysReachTheFacadeHeldAndPressedOnce) {
    const char* const keys[] = {"PageUp", "PageDown", "Home", "End", "L", "K", "O", "C", "1", "5", "9", "R"};
    // Three frames a key: the first brings the press, the second no event at all, the third the
    // release. The press flag has to last through the first frame and be gone after the second,
    // while the held state stays until the release.
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        session->GetWindow().QueueKey(key, true);
        Frame();
        EXPECT_TRUE(Input::GetKey(key));
        EXPECT_TRUE(Input::GetKeyDown(key)) << "pressed in this frame";
        Frame();
        EXPECT_TRUE(Input::GetKey(key)) << "still held";
        EXPECT_FALSE(Input::GetKeyDown(key)) << "pressed once per press";
        session->GetWindow().QueueKey(key, false);
        Frame();
        EXPECT_FALSE(Input::GetKey(key));
    }
}

TEST_F(WindowTest, RightDragsAndDragsOnTheRightHalfLook) {
    struct Case {
        const char* name;
        int button;
        Vec2 from;
        float mouseX, mouseY;
    };
    // A 10 px right, 4 px up motion at 0.05 per pixel.
    const Case cases[] = {
        {"right button anywhere", 3, {100, 150}, 0.5f, 0.2f},
        {"left button on the right half", 1, {500, 150}, 0.5f, 0.2f},
        {"left button on the left half does not look", 1, {100, 150}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& w = session->GetWindow();
        w.QueueMouseButton(c.button, true, c.from);
        // The motion carries both the new position and the distance moved. Window y grows
        // downwards, so −4 is a move up and reads as 4 × 0.05 = +0.2 on Mouse Y. The right half
        // starts at x = 320, which is why 500 looks and 100 does not.
        w.QueueMouseMotion(c.from + Vec2{10, -4}, {10, -4});
        session->HandleEvents();
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), c.mouseX);
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), c.mouseY);
        // This second pass holds no motion, so the axis must be back at 0. It also leaves the
        // button up for the next case.
        w.QueueMouseButton(c.button, false, c.from + Vec2{10, -4});
        session->HandleEvents();
        EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0);
    }
}

// The garage-name field (anchored bottom-left, 300 × 48 at (16, -48)) covers (8, 312)-(158, 336).
TEST_F(WindowTest, AClickedInputFieldTakesTheTypingAndKeepsTheKeysFromWalking) {
    Frame();
    auto* field = Object("Canvas/GarageName").GetComponent<engine::InputField>();
    auto& w = session->GetWindow();
    Click({80, 324});
    w.QueueText("Depot");
    // The key event adds no letter, as only QueueText types: the field still reads "Depot"
    // afterwards. The same key must not reach the walking axis while the field has the focus.
    w.QueueKey("W", true);
    session->HandleEvents();
    EXPECT_EQ(field->text, "Depot");
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0) << "typing does not walk";
    w.QueueKey("W", false);
    // Backspace leaves "Depo", 4 characters, so 12 of the 16 queued ones fit: "t 1234567890". The
    // last four digits are dropped.
    w.QueueKey("Backspace", true);
    w.QueueText("t 12345678901234");
    session->HandleEvents();
    EXPECT_EQ(field->text, "Depot 1234567890") << "Backspace, then up to the limit of 16 characters";
    // Return and W are handled in one pass in the order queued, so the field has let go of the
    // keyboard by the time W arrives.
    w.QueueKey("Return", true);
    w.QueueKey("W", true);
    session->HandleEvents();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1) << "Return ends the typing";
}

TEST(WindowRun, AScreenshotIsThePngOfTheLastFrame) {
    testkit::TempDir dir;
    std::string shot = dir.File("town.png").string();
    std::vector<std::string> args = {"delivery",
                                     "--scene-file",
                                     Source("tests/data/window-town.json"),
                                     "--assets",
                                     Source("tests/data"),
                                     "--input",
                                     Source("tests/data/window-town-input.json"),
                                     "--frames",
                                     "3",
                                     "--width",
                                     "320",
                                     "--height",
                                     "180",
                                     "--no-sound",
                                     "--prefs",
                                     dir.File("p.db").string(),
                                     "--screenshot",
                                     shot};
    // Holds pointers into the strings of `args`, which therefore must stay alive and unchanged
    // until RunWindow returns.
    std::vector<const char*> argv;
    for (auto& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    ASSERT_EQ(app::RunWindow(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
    EXPECT_NE(out.str().find("Input script: click 'Canvas/ShowRoute'"), std::string::npos) << out.str();
    std::ifstream in(shot, std::ios::binary);
    // A PNG opens with an 8-byte signature, whose second byte is 'P', then 8 bytes of chunk length
    // and type, then the width at byte 16 and the height at byte 20. A width of 320 is stored as
    // 0, 0, 1, 64, and 1 × 256 + 64 = 320. The bytes are unsigned so that 180 does not turn
    // negative.
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_TRUE(in);
    EXPECT_EQ(head[1], 'P');
    // Width and height in the header, big-endian.
    EXPECT_EQ(head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19], 320);
    EXPECT_EQ(head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23], 180);
}

TEST(WindowRun, BadArgumentsAreRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {{"--frames", "0"}, "--frames must be 1 or more"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames N"},
        {{"--width", "2"}, "--width must be 16 to 8192 pixels"},
        {{"--scene-file", "a.json", "--build-index", "3"}, "only one of"},
        {{"--fullscreen"}, "unknown argument '--fullscreen'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // The cases list only the arguments proper; the program's name takes the first place, as
        // in a real command line.
        std::vector<const char*> argv{"delivery"};
        for (auto& a : c.args)
            argv.push_back(a.c_str());
        std::ostringstream out, err;
        // Refused arguments give 2, where a completed run gives 0, and the reason goes to the
        // error stream.
        EXPECT_EQ(app::RunWindow(static_cast<int>(argv.size()), argv.data(), out, err), 2);
        EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
    }
}

} // namespace
