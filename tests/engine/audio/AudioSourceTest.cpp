/*
 * Activates a horn twice with a deactivation between, and checks that its source starts once per
 * activation when asked to and not at all otherwise.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"

using namespace engine;

TEST(AudioSource, PlaysOnEachEnableOnlyWhenAskedTo) {
    for (bool playOnEnable : {true, false}) {
        World world;
        auto& horn = world.CreateObject("Horn");
        // Inactive before the source is added and set up, so both activations happen with the
        // settings in place.
        horn.SetActive(false);
        auto& source = horn.AddComponent<AudioSource>();
        source.clip = std::make_shared<AudioClip>();
        source.playOnEnable = playOnEnable;
        horn.SetActive(true);
        horn.SetActive(false);
        horn.SetActive(true);
        EXPECT_EQ(source.PlayCount(), playOnEnable ? 2 : 0) << (playOnEnable ? "asked" : "not asked");
        EXPECT_EQ(source.IsPlaying(), playOnEnable);
    }
}
