// Sound output on SDL's dummy device: plays start voices, stops and destruction end them.

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/output/AudioOutput.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"

namespace {

// A test gets its own world and its own output. The two meet only in output->Update(world), so a
// Play or Stop shows in the voice count after the next Update and not before.
class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Open, because SDL reads the variable when it picks its audio driver.
        // The 1 overwrites a value already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const char* root = std::getenv("DELIVERY_SOURCE_DIR");
        // Without the variable, the assets are looked for below the current directory.
        engine::AssetDatabase::SetRoot(std::filesystem::path(root ? root : ".") / "assets");
        output = engine::AudioOutput::Open();
        // A fatal failure in SetUp skips the test body, so the tests use output without checking
        // it again.
        ASSERT_TRUE(output->IsOpen());
    }
    // The asset database is reached through static calls and outlives the fixture, so it is
    // emptied between tests.
    void TearDown() override { engine::AssetDatabase::Clear(); }

    // The path is stored without a check, which lets a test build a source for a missing file. The
    // length is set to 1 s whatever the file holds.
    engine::AudioSource& Source(const char* name, const char* sound, bool loop) {
        auto& s = world.CreateObject(name).AddComponent<engine::AudioSource>();
        auto clip = std::make_shared<engine::AudioClip>();
        clip->sound = sound;
        clip->length = 1.0f;
        s.clip = clip;
        s.loop = loop;
        return s;
    }

    engine::World world;
    std::unique_ptr<engine::AudioOutput> output;
};

TEST_F(AudioOutputTest, AClipIsDecodedAtTheOutputRate) {
    // click.wav: 662 samples at 22050 Hz = 0.03002 s.
    auto click = output->Load("audio/click.wav");
    ASSERT_TRUE(click);
    // Dividing by the output's own rate makes the check independent of the device: at 48000 Hz the
    // 662 samples would become about 1441 frames, still 0.030 s.
    double seconds = static_cast<double>(click->Frames()) / output->Rate();
    EXPECT_NEAR(seconds, 662.0 / 22050.0, 0.001);
    // The pointers are compared, so the second Load must hand back the same decoded sound, not an
    // equal one.
    EXPECT_EQ(output->Load("audio/click.wav"), click) << "decoded once";
    EXPECT_EQ(output->Load("audio/none.wav"), nullptr);
}

TEST_F(AudioOutputTest, APlayStartsAVoiceAndAStopEndsIt) {
    auto& engineSound = Source("Car", "audio/engine.wav", true);
    engineSound.Play();
    output->Update(world);
    EXPECT_EQ(output->ActiveVoices(), 1);
    engineSound.Play(); // a restart replaces the voice
    output->Update(world);
    EXPECT_EQ(output->ActiveVoices(), 1);
    engineSound.Stop();
    output->Update(world);
    EXPECT_EQ(output->ActiveVoices(), 0);
}

TEST_F(AudioOutputTest, ADestroyedSourceFallsSilentAndAMissingFilePlaysNothing) {
    auto& horn = Source("Horn", "audio/engine.wav", true);
    auto& broken = Source("Broken", "audio/none.wav", true);
    horn.Play();
    broken.Play();
    output->Update(world);
    EXPECT_EQ(output->ActiveVoices(), 1);
    world.Destroy(horn.GetGameObject());
    // Destroy takes effect at the end of a frame, so without this step the looping horn would
    // still exist at the next Update.
    world.Step(0.02);
    output->Update(world);
    EXPECT_EQ(output->ActiveVoices(), 0);
}

TEST_F(AudioOutputTest, TheSecondOfTwoSourcesWithTheSameNameIsHeard) {
    // Clones keep their template's name: two objects called "Car", only the second one plays.
    auto& first = Source("Car", "audio/engine.wav", true);
    auto& second = Source("Car", "audio/horn.wav", true);
    // A lookup by name would find the first Car, which is not playing, and end this voice by
    // mistake.
    second.Play();
    output->Update(world);
    EXPECT_EQ(output->ActiveVoices(), 1);
    EXPECT_FALSE(first.IsPlaying());
    second.Stop();
    output->Update(world);
    EXPECT_EQ(output->ActiveVoices(), 0) << "the voice followed the second source, not the first";
    first.Play();
    second.Play();
    output->Update(world);
    EXPECT_EQ(output->ActiveVoices(), 2) << "both are heard";
}

TEST_F(AudioOutputTest, PlaysNobodyTakesAreDroppedAtTheNextFrame) {
    // Footsteps for an hour without an output: the queue holds one frame's plays at most.
    auto& steps = Source("Walker", "audio/footstep.wav", false);
    // No Update runs in this loop, so the step has to empty the queue. If it did not, the size
    // would grow by two a frame, to 1200.
    for (int frame = 0; frame < 600; ++frame) {
        steps.Play();
        steps.Play();
        EXPECT_EQ(engine::AudioQueue::Of(world).Size(), 2u);
        world.Step(1.0 / 60);
    }
    EXPECT_EQ(engine::AudioQueue::Of(world).Size(), 0u);
    // 600 frames of two plays: the count includes plays that no output took.
    EXPECT_EQ(steps.PlayCount(), 1200);
    // Played twice in one frame: one voice, restarted.
    steps.Play();
    steps.Play();
    // Both plays are still queued, since no step came between, and they belong to the same source.
    output->Update(world);
    EXPECT_EQ(output->ActiveVoices(), 1);
}

} // namespace
