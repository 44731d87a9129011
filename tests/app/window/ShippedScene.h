#pragma once
// The shipped scenes in the window, offscreen at 640 x 360 (half the 720-line reference
// layout), with the preference store in the test's temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/Window.h"
#include "tests/testkit/TempDir.h"

namespace windowtest {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

/// What a window on the shipped assets at `buildIndex` starts from: offscreen, silent, the
/// store in `prefs`.
app::WindowOptions Offscreen(int buildIndex, const std::filesystem::path& prefs);

/// Whether a pixel (0..255 each) is one a test looks for.
using PixelTest = std::function<bool(int r, int g, int b)>;

class ShippedScene : public ::testing::Test {
protected:
    /// Opens the window on a build index; a window that does not open fails the test.
    void Start(int buildIndex);
    /// Frames of 1/60 s, each with the window's events first and drawn after.
    void Frames(int count);
    /// Frames of 1/60 s with the window's events first; only the last is drawn.
    void Simulate(int count);
    /// Frames of 1/60 s with the window's events first; none is drawn (for tests that read no
    /// pixels).
    void Run(int count);
    /// Pixels of the last drawn frame in a rect of window pixels for which `test` holds.
    int Count(int x0, int y0, int x1, int y1, const PixelTest& test);
    /// The same for a rect given in 720-line reference pixels.
    int CountAtReference(int x0, int y0, int x1, int y1, const PixelTest& test) {
        return Count(x0 / 2, y0 / 2, x1 / 2, y1 / 2, test);
    }

    testkit::TempDir dir;
    std::unique_ptr<app::Session> session;
};

} // namespace windowtest
