#pragma once
// A fresh world for the three services: types registered, the three SDKs reset to quick
// settings made here, analytics events written into a temporary folder, the device at its
// defaults with a fixed network, and the log captured.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "packages/ad_mediation/AdMediation.h"
#include "tests/testkit/TempDir.h"

namespace game {
class AdManager;
}

namespace servicestest {

constexpr double kFrame = 1.0 / 60.0;
using Journal = std::vector<std::string>;

class ServicesTest : public ::testing::Test {
public:
    ServicesTest();
    ~ServicesTest() override;

    /// Throws the world away and starts again with freshly reset SDKs and log (the constructor
    /// does it once; table loops do it before each case).
    void Fresh();
    engine::World& world() { return *world_; }

    /// One frame, then a wait until the ad SDK's delivery thread (if any) has run what it was
    /// handed, so that the next frame's hand-over finds it.
    void Frame();
    /// Frames until `seconds` of engine time have passed.
    void Run(double seconds);

    /// A facade made the way a scene load makes it: `configure` fills its settings before any hook.
    game::AdManager& MakeFacade(const std::function<void(game::AdManager&)>& configure = {});
    /// The manager that the facade built (the SDK's newest).
    packages::ad_mediation::MediationManager& Manager();
    /// The facade's views as the SDK sees them: banner first, then MREC.
    std::vector<std::shared_ptr<packages::ad_mediation::AdView>> Views();

    /// Log lines since the last Clear, as "I text", "W text" or "E text".
    Journal Lines() const;

    testkit::TempDir temp;
    engine::LogCapture log;
    /// Initialisation at 0.5 s, loads of 0.25 s, ads of 1 s; reports inline unless a test says otherwise.
    std::shared_ptr<packages::ad_mediation::AdMediationSettings> adSettings;

private:
    std::unique_ptr<engine::World> world_;
};

} // namespace servicestest
