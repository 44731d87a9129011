// Device services: frame-rate target, screen sleep, and network reachability with its
// override, environment setting, probe and the desktop probe's parsing.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"

using engine::Device;
using engine::Reachability;

namespace {

// Exercises the static Device services without touching real hardware or a real network.
// Reachability comes from the first source that has an answer: the override, then the
// DELIVERY_NETWORK variable, then the probe. The route table and interface name helpers are tested
// on plain strings. Device state and the environment belong to the whole process, so the fixture
// clears both before and after each test. Tests that depend on time or on the world's frame rate
// create their own World and step it.
class DeviceServices : public ::testing::Test {
protected:
    DeviceServices() {
        Device::Reset();
        // A value set in the shell that runs the tests would otherwise outrank the injected
        // probes.
        unsetenv("DELIVERY_NETWORK");
    }
    ~DeviceServices() override {
        Device::Reset();
        unsetenv("DELIVERY_NETWORK");
    }
};

// The column line of the Linux route table. The cases append tab-separated rows to it, so a parser
// has to skip this line before it looks at routes.
constexpr const char* kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST_F(DeviceServices, TheDefaultRouteIsFoundInTheRouteTable) {
    struct Case {
        const char* name;
        std::string table;
        std::optional<std::string> expected;
    };
    // A default route has an all-zero destination, and the lowest bit of the hexadecimal flags
    // says that it is up: 0003 has it, 0002 does not. The subnet row is up but has a destination
    // of its own, so it does not count. In the last case the search has to go on past both the
    // subnet and the broken line to reach wwan0.
    const Case cases[] = {
        {"a table with no routes", kHeader, std::nullopt},
        {"a default route that is up",
         std::string(kHeader) + "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "eth0"},
        {"a default route that is down",
         std::string(kHeader) + "eth0\t00000000\t0101A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n",
         std::nullopt},
        {"only a local subnet",
         std::string(kHeader) + "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n",
         std::nullopt},
        {"a subnet, a broken line, then a default route over the modem",
         std::string(kHeader) + "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\ngarbage\n" +
             "wwan0\t00000000\t01000A0A\t0003\t0\t0\t700\t00000000\t0\t0\t0\n",
         "wwan0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::DefaultRouteInterface(c.table), c.expected);
    }
}

TEST_F(DeviceServices, ModemInterfacesCountAsCarrierDataAndTheRestAsLocalNetwork) {
    struct Case {
        const char* iface;
        Reachability expected;
    };
    // The carrier names come with numbers and suffixes, as in rmnet_data0 and ccmni1, so comparing
    // whole names would not be enough.
    const Case cases[] = {{"eth0", Reachability::LocalNetwork},   {"enp3s0", Reachability::LocalNetwork},
                          {"wlp2s0", Reachability::LocalNetwork}, {"wwan0", Reachability::Carrier},
                          {"rmnet_data0", Reachability::Carrier}, {"ppp0", Reachability::Carrier},
                          {"ccmni1", Reachability::Carrier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iface);
        EXPECT_EQ(engine::ReachabilityOfInterface(c.iface), c.expected);
    }
}

TEST_F(DeviceServices, TheReachabilitySettingIsReadCaseBlind) {
    struct Case {
        const char* text;
        std::optional<Reachability> expected;
    };
    // An unknown word and an empty text give no value at all, which differs from
    // Reachability::None: the first means that nothing was set, the second that there is no
    // network.
    const Case cases[] = {{"none", Reachability::None},
                          {"Carrier", Reachability::Carrier},
                          {"LOCAL", Reachability::LocalNetwork},
                          {"wifi", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::ParseReachability(c.text), c.expected);
    }
}

TEST_F(DeviceServices, TheOverrideBeatsTheSettingWhichBeatsTheProbe) {
    // Probe, setting and override each give a different answer, so every result below shows which
    // source was used.
    Device::SetNetworkProbe([] { return Reachability::LocalNetwork; });
    EXPECT_EQ(Device::NetworkReachability(), Reachability::LocalNetwork);
    setenv("DELIVERY_NETWORK", "none", 1);
    EXPECT_EQ(Device::NetworkReachability(), Reachability::None);
    Device::SetReachabilityOverride(Reachability::Carrier);
    EXPECT_EQ(Device::NetworkReachability(), Reachability::Carrier);
    // Clearing the override uncovers the setting again, and as its new text is not recognised, the
    // answer falls through to the probe.
    Device::SetReachabilityOverride(std::nullopt);
    setenv("DELIVERY_NETWORK", "satellite", 1); // not a setting: ignored
    EXPECT_EQ(Device::NetworkReachability(), Reachability::LocalNetwork);
}

TEST_F(DeviceServices, TheProbeRunsAtMostOncePerSecondOfRealTime) {
    engine::World world;
    int probes = 0;
    Reachability answer = Reachability::LocalNetwork;
    // Captures by reference, so the test can count the calls and change the answer midway.
    Device::SetNetworkProbe([&] {
        ++probes;
        return answer;
    });
    std::vector<Reachability> seen;
    // 150 frames are 2.5 s. The first query probes, the next probes come 60 frames apart, and a
    // fourth would not be due before frame 181.
    for (int frame = 1; frame <= 150; ++frame) {
        world.Step(1.0 / 60);
        // Changed long before the second probe, so frames 30 to 60 show that the stored answer is
        // reused.
        if (frame == 30) answer = Reachability::None;
        // Frame n is stored at index n - 1, hence seen[59] for frame 60.
        seen.push_back(Device::NetworkReachability());
    }
    EXPECT_EQ(probes, 3) << "at frames 1, 61 and 121";
    EXPECT_EQ(seen[59], Reachability::LocalNetwork) << "frame 60 still has the first answer";
    EXPECT_EQ(seen[60], Reachability::None) << "frame 61 probes again";
}

TEST_F(DeviceServices, FrameRateAndSleepAreStoredAndTheFrameRateReachesTheWorld) {
    EXPECT_EQ(Device::SleepTimeout(), Device::kSystemSleep);
    Device::SetSleepTimeout(Device::kNeverSleep);
    EXPECT_EQ(Device::SleepTimeout(), -1);
    Device::SetTargetFrameRate(90);
    EXPECT_EQ(Device::TargetFrameRate(), 90) << "stored without a world";
    engine::World world;
    // Set while a world exists, so the value can be read back through Time as well as from Device.
    Device::SetTargetFrameRate(120);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 120);
}

} // namespace
