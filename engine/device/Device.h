#pragma once
// Device services: the frame-rate target, the screen sleep time-out, network reachability and
// opening web pages. Main thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// How the device reaches the network; the numbers are what scenes and settings store.
enum class Reachability { None = 0, Carrier = 1, LocalNetwork = 2 };

class Device {
public:
    /// Screen sleep time-out value: the screen never dims.
    static constexpr int kNeverSleep = -1;
    /// Screen sleep time-out value: the system's own setting (the default).
    static constexpr int kSystemSleep = -2;

    /// Frames per second the windowed loop paces to (-1: platform default). Forwarded to the
    /// current world's time settings when a world exists.
    static void SetTargetFrameRate(int framesPerSecond);
    static int TargetFrameRate();

    /// Screen sleep time-out (s), or kNeverSleep / kSystemSleep. A stored value: the window
    /// keeps the screen awake while it is kNeverSleep.
    static void SetSleepTimeout(int seconds);
    static int SleepTimeout();

    /// The network reachability now. Order of precedence: the override (tests, tools), then the
    /// environment setting DELIVERY_NETWORK ("none", "carrier" or "local"), then the probe. The
    /// probe runs at most once per second of the current world's real time and is cached between.
    static Reachability NetworkReachability();
    /// A fixed answer for NetworkReachability, or nothing to go back to the setting and probe.
    static void SetReachabilityOverride(std::optional<Reachability> reachability);
    /// Replaces the platform probe (tests); an empty function restores ProbeNetwork.
    static void SetNetworkProbe(std::function<Reachability()> probe);

    /// Starts a program that shows a web page, given the URL; true when it started.
    using UrlLauncher = std::function<bool(const std::string& url)>;
    /// Opens `url` with the desktop's opener, started directly (no shell). Only http and https
    /// URLs of at most kMaxUrlLength characters without blanks or control characters are
    /// opened; anything else is refused with a warning. True when the launcher started.
    static bool OpenURL(const std::string& url);
    /// Replaces the launcher (tests start nothing); an empty function restores the desktop's
    /// opener (xdg-open).
    static void SetUrlLauncher(UrlLauncher launcher);
    static constexpr std::size_t kMaxUrlLength = 2048;

    /// Restores every default and forgets the cached probe (between tests).
    static void Reset();
};

/// The platform probe: a default route in /proc/net/route (its interface decides between
/// carrier and local network), else any non-loopback interface that is up and running.
Reachability ProbeNetwork();

/// The interface of the first default route that is up in a /proc/net/route table, if any.
std::optional<std::string> DefaultRouteInterface(std::string_view routeTable);
/// Carrier for cellular-modem interfaces ("wwan0", "rmnet0", "ppp0", "ccmni0"), else local network.
Reachability ReachabilityOfInterface(std::string_view interfaceName);
/// Whether OpenURL would hand `url` to the launcher.
bool IsOpenableUrl(std::string_view url);
/// "none", "carrier" or "local" (case-insensitive) to a reachability; nothing for anything else.
std::optional<Reachability> ParseReachability(std::string_view text);

} // namespace engine
