/*
 * Runs an app session offscreen for the scene tests. One call opens it on a build index, the
 * stepping calls advance it in fixed 1/60 s frames, and the pixel count reads the picture back.
 * The session has to be started before it is stepped, and drawn before its pixels mean anything.
 */
#include "tests/app/window/ShippedScene.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/window/Window.h"
#include "tests/testkit/Run.h"

namespace windowtest {

app::WindowOptions Offscreen(int buildIndex, const std::filesystem::path& prefs) {
    app::WindowOptions o;
    o.buildIndex = buildIndex;
    o.assets = testkit::Source("assets");
    o.width = kWidth;
    o.height = kHeight;
    o.offscreen = true;
    o.sound = false;
    o.prefs = prefs.string();
    return o;
}

void ShippedScene::Start(int buildIndex) {
    std::string error;
    session = app::Session::Start(Offscreen(buildIndex, dir.File("prefs.db")), error);
    // A failed ASSERT returns from this function only, so a SetUp that calls it wraps it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(session) << error;
}

void ShippedScene::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        session->HandleEvents();
        session->Simulate(1.0 / 60.0);
        session->Draw();
    }
}

void ShippedScene::Simulate(int count) {
    Run(count);
    session->Draw();
}

void ShippedScene::Run(int count) {
    for (int i = 0; i < count; ++i) {
        session->HandleEvents();
        session->Simulate(1.0 / 60.0);
    }
}

int ShippedScene::Count(int x0, int y0, int x1, int y1, const PixelTest& test) {
    std::vector<std::uint8_t> px = session->GetWindow().ReadPixels();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Four bytes a pixel, row by row: (10, 2) starts at (2 × 640 + 10) × 4 = 5160.
            std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
            n += test(px[i], px[i + 1], px[i + 2]);
        }
    return n;
}

} // namespace windowtest
