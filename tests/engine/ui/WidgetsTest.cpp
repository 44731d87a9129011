// Widget state the game reads back: clamped fills and slider values.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

// Checks that widgets keep their state within bounds however it is set. Images and sliders are
// given values outside their range and read back, and input fields are typed into with limits,
// control characters and multi-byte text. A field whose object is inactive or which is not
// interactable must refuse input.
TEST(Widgets, AnImageFillIsClampedWhenSetAndReadsBackClamped) {
    struct Case {
        const char* name;
        float set, read;
    };
    const Case cases[] = {{"a fill inside the range is kept", 0.4f, 0.4f},
                          {"a fill above one reads as one", 1.7f, 1.0f},
                          {"a negative fill reads as zero", -0.2f, 0.0f},
                          {"exactly one is full", 1.0f, 1.0f}};
    World w;
    auto& image = w.CreateObject("Gauge").AddComponent<Image>();
    for (const auto& c : cases) {
        image.SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(image.FillAmount(), c.read) << c.name;
    }
}

TEST(Widgets, ASliderKeepsItsValueWithinItsRange) {
    World w;
    auto& slider = w.CreateObject("Bar").AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.SetValue(12);
    EXPECT_FLOAT_EQ(slider.Value(), 10);
    slider.SetValue(-3);
    EXPECT_FLOAT_EQ(slider.Value(), 0);
    slider.SetValue(2.5f);
    // The range is a plain field, so changing it does not touch the stored 2.5. Value() therefore
    // has to clamp when read, which gives 2.
    slider.maxValue = 2;
    EXPECT_FLOAT_EQ(slider.Value(), 2) << "a narrowed range clamps the value read back";
}

} // namespace

namespace {

TEST(Widgets, TypingIntoAFieldKeepsWholeCharactersWithinItsLimit) {
    struct Case {
        const char* name;
        int limit;
        std::string typed;
        std::string expected;
    };
    // Each case starts from the text 12, and a limit of 0 means no limit. A limit of 4 leaves room
    // for two of the three accented letters, counted as characters and not as bytes. The face
    // counts as one, so it fills a limit of 3 and the x is dropped.
    const Case cases[] = {
        {"text is appended as typed", 0, "500", "12500"},
        {"control characters are not typed", 0, "5\n0\t0", "12500"},
        {"the limit keeps whole characters", 4, "\xC3\xA9\xC3\xA9\xC3\xA9", "12\xC3\xA9\xC3\xA9"},
        {"a character outside the basic plane counts once", 3,
         "\xF0\x9F\x98\x80"
         "x",
         "12\xF0\x9F\x98\x80"},
        {"a full field takes nothing more", 2, "9", "12"},
    };
    World w;
    auto& field = w.CreateObject("Offer").AddComponent<InputField>();
    for (const auto& c : cases) {
        field.text = "12";
        field.characterLimit = c.limit;
        // The result tells whether the field takes typing at all, not whether the text changed: a
        // full field returns true as well.
        EXPECT_TRUE(field.Type(c.typed)) << c.name;
        EXPECT_EQ(field.text, c.expected) << c.name;
    }
}

TEST(Widgets, AHiddenOrLockedFieldTakesNoTyping) {
    World w;
    auto& field = w.CreateObject("Offer").AddComponent<InputField>();
    field.interactable = false;
    EXPECT_FALSE(field.Type("1"));
    EXPECT_FALSE(field.Backspace());
    field.interactable = true;
    field.GetGameObject().SetActive(false);
    EXPECT_FALSE(field.Type("1"));
    field.GetGameObject().SetActive(true);
    EXPECT_TRUE(field.Type("1\xC3\xA9"));
    EXPECT_TRUE(field.Backspace());
    // This also shows that the refused calls above added nothing, or more than a single 1 would be
    // left.
    EXPECT_EQ(field.text, "1") << "backspace drops the whole last character";
}

} // namespace
