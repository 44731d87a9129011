// Mixing voices: volumes add up, the sum is clamped, short voices end, loops wrap.

#include <gtest/gtest.h>

#include "engine/audio/output/Mixer.h"

namespace {

using engine::Mixer;
using engine::SoundData;

// Samples lie as left and right by turns, so a sound of 8 frames holds 16 floats.
std::shared_ptr<const SoundData> Constant(float left, float right, int frames) {
    auto s = std::make_shared<SoundData>();
    for (int i = 0; i < frames; ++i) { // two pushes: GCC 12 -O3 misreads an insert of {left, right}
        s->samples.push_back(left);
        s->samples.push_back(right);
    }
    return s;
}

TEST(Mixer, VoicesAddTimesTheirVolumesAndTheSumIsClamped) {
    Mixer m;
    m.Start(Constant(0.5f, -0.5f, 8), 0.5f, false);
    float out[4];
    // Mix counts frames, not floats: 2 frames fill the four entries of out.
    m.Mix(out, 2);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], -0.25f);
    m.Start(Constant(0.9f, -0.9f, 8), 1.0f, false);
    // The first voice has used 2 of its 8 frames, so it still sounds here; the unclamped sum would
    // be 1.15.
    m.Mix(out, 2);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "0.25 + 0.9 is held at 1";
    EXPECT_FLOAT_EQ(out[1], -1.0f);
}

TEST(Mixer, AShortVoicePlaysToItsEndThenSilenceAndIsDropped) {
    Mixer m;
    Mixer::VoiceId v = m.Start(Constant(0.5f, 0.5f, 3), 1.0f, false);
    float out[10];
    // Three frames give six floats of sound, then four of silence. The buffer starts
    // uninitialised, so Mix has to write the zeros itself.
    m.Mix(out, 5);
    EXPECT_EQ(std::vector<float>(out, out + 10),
              (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0}));
    EXPECT_FALSE(m.IsPlaying(v));
    EXPECT_EQ(m.VoiceCount(), 0);
}

TEST(Mixer, ALoopWrapsUntilStopped) {
    Mixer m;
    auto s = std::make_shared<SoundData>();
    s->samples = {0.1f, 0.1f, 0.2f, 0.2f};
    Mixer::VoiceId v = m.Start(s, 1.0f, true);
    float out[6];
    // Three frames from a sound of two: 0.1, 0.2, then 0.1 from the start again.
    m.Mix(out, 3);
    EXPECT_FLOAT_EQ(out[0], 0.1f);
    EXPECT_FLOAT_EQ(out[2], 0.2f);
    EXPECT_FLOAT_EQ(out[4], 0.1f);
    EXPECT_TRUE(m.IsPlaying(v));
    // Changes the running voice without restarting it: the next frame is 0.2 times 0.5, or 0.1,
    // where a restart would give 0.05.
    m.SetVolume(v, 0.5f);
    m.Mix(out, 1);
    EXPECT_FLOAT_EQ(out[0], 0.1f) << "the loop went on at its second frame, at half volume";
    m.Stop(v);
    m.Mix(out, 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FALSE(m.IsPlaying(v));
}

// Start still returns an id for an empty or null sound, and asking about that id answers false,
// even for a loop.
TEST(Mixer, AnEmptySoundNeverStarts) {
    Mixer m;
    EXPECT_FALSE(m.IsPlaying(m.Start(std::make_shared<SoundData>(), 1.0f, true)));
    EXPECT_FALSE(m.IsPlaying(m.Start(nullptr, 1.0f, false)));
}

} // namespace
