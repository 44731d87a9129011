// Anchored rects: placement, scaling with the screen, drawing order and what a pointer reaches.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"

namespace {

using engine::Rect;
using engine::RectLayout;
using engine::Vec2;

// Checks how anchored rects turn into pixels, in which order they are drawn and which one a
// pointer hits. PlaceCase rows feed RectLayout::Place directly, while the LayoutWorld tests build
// object trees through Ui and use ScreenRect for one object or LayoutScreen for the whole screen.
// FindPointerTarget then works on the list that LayoutScreen returned. Coordinates start at the
// top left and y grows downward.
struct PlaceCase {
    const char* name;
    Vec2 anchorMin, anchorMax, position, size, pivot;
    Vec2 screen;
    Vec2 min, max;
};

// Worked by hand from: anchors = parent × anchor fractions; size = span + size × scale;
// pivot at = anchors.min + span × pivot + position × scale; min = pivot at − size × pivot.
const PlaceCase kPlaceCases[] = {
    {"the defaults sit in the middle",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 30},
     {0.5f, 0.5f},
     {1280, 720},
     {590, 345},
     {690, 375}},
    {"a top-left panel", {0, 0}, {0, 0}, {16, 16}, {260, 56}, {0, 0}, {1280, 720}, {16, 16}, {276, 72}},
    {"a bottom-right button",
     {1, 1},
     {1, 1},
     {-24, -48},
     {160, 64},
     {1, 1},
     {1280, 720},
     {1096, 608},
     {1256, 672}},
    {"a stretched rect with margins",
     {0, 0},
     {1, 1},
     {0, 0},
     {-20, -10},
     {0.5f, 0.5f},
     {1280, 720},
     {10, 5},
     {1270, 715}},
    {"a strip along the top", {0, 0}, {1, 0}, {0, 10}, {0, 40}, {0.5f, 0}, {1280, 720}, {0, 10}, {1280, 50}},
    {"the bottom-right button on a half-size screen",
     {1, 1},
     {1, 1},
     {-24, -48},
     {160, 64},
     {1, 1},
     {640, 360},
     {548, 304},
     {628, 336}},
};

TEST(Layout, RectsArePlacedByAnchorsPivotPositionAndSize) {
    for (const auto& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        RectLayout l;
        l.anchorMin = c.anchorMin;
        l.anchorMax = c.anchorMax;
        l.position = c.position;
        l.size = c.size;
        l.pivot = c.pivot;
        // The parent is the whole screen. For the 640 by 360 case the scale is 0.5, so the offset
        // becomes (-12, -24) and the size 80 by 32: the corner goes from (640, 360) to (628, 336),
        // and the minimum is (548, 304).
        Rect r = l.Place({{0, 0}, c.screen}, engine::UiScale(c.screen));
        EXPECT_EQ(r.min, c.min);
        EXPECT_EQ(r.max, c.max);
    }
}

// The scale is the height divided by 720, so 360 gives 0.5 and 1080 gives 1.5 whatever the width.
TEST(Layout, ReferencePixelsScaleWithTheScreenHeight) {
    EXPECT_EQ(engine::UiScale({1280, 720}), 1.0f);
    EXPECT_EQ(engine::UiScale({640, 360}), 0.5f);
    EXPECT_EQ(engine::UiScale({2560, 1080}), 1.5f) << "width does not matter";
}

class LayoutWorld : public ::testing::Test {
protected:
    // Creates an object with a RectLayout; a null parent makes it a root. The world owns the
    // object, so the returned reference is good only while the object lives there.
    engine::GameObject& Ui(const char* name, engine::Transform* parent, Vec2 amin, Vec2 amax, Vec2 pos,
                           Vec2 size, Vec2 pivot) {
        auto& g = world.CreateObject(name, parent);
        auto& l = g.AddComponent<RectLayout>();
        l.anchorMin = amin;
        l.anchorMax = amax;
        l.position = pos;
        l.size = size;
        l.pivot = pivot;
        return g;
    }
    engine::World world;
};

TEST_F(LayoutWorld, AChildIsPlacedInItsParentsRectAndPlainObjectsPassTheirParentsOn) {
    auto& canvas = world.CreateObject("Canvas");
    auto& panel = Ui("Panel", &canvas.GetTransform(), {0, 0}, {0, 0}, {16, 16}, {260, 56}, {0, 0});
    auto& group = world.CreateObject("Group", &panel.GetTransform());
    // Group has no rect, so the text is stretched over the panel's (16, 16) to (276, 72). A size
    // of (-24, -8) around a middle pivot takes 12 off the left and right and 4 off the top and
    // bottom, giving (28, 20) to (264, 68).
    auto& text = Ui("Text", &group.GetTransform(), {0, 0}, {1, 1}, {0, 0}, {-24, -8}, {0.5f, 0.5f});
    Rect r = engine::ScreenRect(text, {1280, 720});
    EXPECT_EQ(r.min, (Vec2{28, 20}));
    EXPECT_EQ(r.max, (Vec2{264, 68}));
    Rect whole = engine::ScreenRect(canvas, {1280, 720});
    EXPECT_EQ(whole.max, (Vec2{1280, 720})) << "a root without a rect is the whole screen";
}

TEST_F(LayoutWorld, ElementsComeInDrawingOrderWithoutInactiveBranches) {
    auto& canvas = world.CreateObject("Canvas");
    Vec2 c{0.5f, 0.5f};
    auto& a = Ui("A", &canvas.GetTransform(), c, c, {0, 0}, {10, 10}, c);
    auto& b = Ui("B", &canvas.GetTransform(), c, c, {0, 0}, {10, 10}, c);
    Ui("B1", &b.GetTransform(), c, c, {0, 0}, {10, 10}, c);
    Ui("C", &canvas.GetTransform(), c, c, {0, 0}, {10, 10}, c);
    // Created last but expected right after A: the order follows the tree, parent before children
    // and siblings in turn, and not the order of creation.
    Ui("A1", &a.GetTransform(), c, c, {0, 0}, {10, 10}, c);
    world.CreateObject("NoRect", &canvas.GetTransform());
    // Switching B off drops B1 with it, although B1 itself is still active. NoRect is missing from
    // the result because it has no RectLayout.
    b.SetActive(false);
    std::vector<std::string> names;
    for (const auto& e : engine::LayoutScreen(world, {1280, 720}))
        names.push_back(e.object->name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "C"}));
}

TEST_F(LayoutWorld, APointerReachesTheTopmostShownElementAndItsButton) {
    Vec2 zero{0, 0}, one{1, 1}, mid{0.5f, 0.5f};
    auto& panel = Ui("Panel", nullptr, zero, one, zero, zero, mid); // the whole screen
    panel.AddComponent<engine::Image>();
    auto& use = Ui("Use", &panel.GetTransform(), mid, mid, zero, {200, 100}, mid); // (540, 310)-(740, 410)
    auto& button = use.AddComponent<engine::Button>();
    // The label fills the button and is drawn over it, so it is what the pointer hits. The button
    // is then found from the label through its parents.
    auto& label = Ui("Text", &use.GetTransform(), zero, one, zero, zero, mid);
    label.AddComponent<engine::Label>();
    auto& frame = Ui("Frame", &panel.GetTransform(), zero, zero, zero, {1280, 720}, zero);
    (void)frame; // a rect with nothing to show lets the pointer through
    // Drawn after the panel and with an image of its own, so it takes the pointer in the top left
    // 100 by 100 pixels.
    auto& cover = Ui("Cover", &panel.GetTransform(), {0, 0}, {0, 0}, {0, 0}, {100, 100}, {0, 0});
    auto& coverImage = cover.AddComponent<engine::Image>();
    auto& field =
        Ui("Field", &panel.GetTransform(), {0, 1}, {0, 1}, {0, 0}, {300, 48}, {0, 1}); // (0,672)-(300,720)
    auto& input = field.AddComponent<engine::InputField>();

    struct Case {
        const char* name;
        Vec2 point;
        const char* hit;
        engine::Button* button;
        engine::InputField* field;
    };
    // The top left edge belongs to a rect: x = 540 still hits the button's label, while 539 falls
    // through to the panel.
    const Case cases[] = {
        {"the label inside the button", {640, 360}, "Text", &button, nullptr},
        {"the button's edge", {540, 310}, "Text", &button, nullptr},
        {"just outside the button", {539, 360}, "Panel", nullptr, nullptr},
        {"an image on top hides what is under it", {50, 50}, "Cover", nullptr, nullptr},
        {"the input field", {10, 700}, "Field", nullptr, &input},
    };
    auto elements = engine::LayoutScreen(world, {1280, 720});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PointerTarget t = engine::FindPointerTarget(elements, c.point);
        // A null hit must end the test here, because the next check reads its name.
        ASSERT_NE(t.hit, nullptr);
        EXPECT_EQ(t.hit->name, c.hit);
        EXPECT_EQ(t.button, c.button);
        EXPECT_EQ(t.inputField, c.field);
    }

    // The elements are not laid out again after this change or the next one, so FindPointerTarget
    // has to read the widgets' present state and not a copy from layout time.
    button.interactable = false;
    EXPECT_EQ(engine::FindPointerTarget(elements, {640, 360}).button, &button)
        << "a button that is not interactable still catches the pointer";
    coverImage.SetEnabled(false);
    EXPECT_EQ(engine::FindPointerTarget(elements, {50, 50}).hit->name, "Panel")
        << "a disabled image shows nothing";
}

} // namespace
