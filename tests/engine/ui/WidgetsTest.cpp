// Widget state the game reads back: clamped fills and slider values.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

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
    slider.maxValue = 2;
    EXPECT_FLOAT_EQ(slider.Value(), 2) << "a narrowed range clamps the value read back";
}

} // namespace
