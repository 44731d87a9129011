#pragma once
// Game time. The frame loop fills it; game code reads it through the Time facade.

#include <cstdint>

namespace engine {

struct TimeState {
    // Settings.
    float timeScale = 1.0f;               ///< multiplies the frame time; 0 stops timers and physics
    float fixedDeltaTime = 0.02f;         ///< physics step (s of scaled time)
    float maximumDeltaTime = 1.0f / 3.0f; ///< cap on the scaled frame time (s)
    int targetFrameRate = -1;             ///< pacing target of the windowed loop; -1 = platform default

    // State, written by the frame loop.
    float deltaTime = 0;          ///< scaled frame time (s)
    float unscaledDeltaTime = 0;  ///< real frame time (s)
    double time = 0;              ///< scaled time since start (s), at the start of this frame
    double realTime = 0;          ///< real time since start (s)
    std::uint64_t frameCount = 0; ///< number of the current frame (1 = first); 0 before any
    std::uint64_t physicsStepCount = 0;
    bool inPhysicsStep = false;
};

/// Read-only view of the current world's time, plus the time scale and frame-rate settings.
class Time {
public:
    /// Scaled frame time (s); inside physics-step callbacks, the physics step (s).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    /// Scaled time since start (s).
    static double Elapsed();
    static double RealTime();
    static std::uint64_t FrameCount();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static bool InPhysicsStep();
};

} // namespace engine
