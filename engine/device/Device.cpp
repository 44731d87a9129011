/*
 * Keeps process-wide device settings in one static state, works out how the machine reaches the
 * network, and starts a desktop program for web addresses. A reachability query falls through from
 * the override to the environment to a probe cached per world, which reads the kernel's route
 * table and then the interface list. Opening an address checks it first, then passes it to the
 * replaceable launcher or to a spawned child process. None of the shared state is locked.
 */
#include "engine/device/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

// Handed to the spawned opener, which so inherits this process's environment.
extern char** environ;

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {

struct DeviceState {
    int targetFrameRate = -1;
    int sleepTimeout = Device::kSystemSleep;
    std::optional<Reachability> reachabilityOverride;
    std::function<Reachability()> probe;
    // Cache of the probe, keyed by the world whose real time it was taken at.
    bool probed = false;
    // Only compared by address, never dereferenced, so it may outlive the world it points to.
    const World* probedIn = nullptr;
    double probedAt = 0;
    Reachability probedValue = Reachability::None;
    Device::UrlLauncher launcher;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

constexpr double kProbeInterval = 1.0; // s of real time between probes

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

void Device::SetTargetFrameRate(int framesPerSecond) {
    State().targetFrameRate = framesPerSecond;
    // The stored copy answers while no world exists; with a world, the getter reads the world's
    // own time settings instead.
    if (World::CurrentOrNull()) Time::SetTargetFrameRate(framesPerSecond);
}

int Device::TargetFrameRate() {
    return World::CurrentOrNull() ? Time::TargetFrameRate() : State().targetFrameRate;
}

void Device::SetSleepTimeout(int seconds) { State().sleepTimeout = seconds; }
int Device::SleepTimeout() { return State().sleepTimeout; }

Reachability Device::NetworkReachability() {
    DeviceState& s = State();
    if (s.reachabilityOverride) return *s.reachabilityOverride;
    // Read again on each call. An unrecognised value does not mean "none": it falls through to the
    // probe.
    if (const char* setting = std::getenv("DELIVERY_NETWORK"))
        if (auto r = ParseReachability(setting)) return *r;

    const World* world = World::CurrentOrNull();
    double now = world ? world->GetTime().realTime : 0;
    // Without a world there is no engine time to cache by: probe every time.
    bool fresh =
        s.probed && world && s.probedIn == world && now >= s.probedAt && now - s.probedAt < kProbeInterval;
    // A probe taken at 10.0 s serves calls up to just before 11.0 s; at 11.0 s the difference is
    // no longer below the interval. A clock reading behind probedAt also counts as stale, as when
    // a new world sits at an old one's address.
    if (!fresh) {
        s.probedValue = s.probe ? s.probe() : ProbeNetwork();
        s.probed = true;
        s.probedIn = world;
        s.probedAt = now;
    }
    return s.probedValue;
}

void Device::SetReachabilityOverride(std::optional<Reachability> reachability) {
    State().reachabilityOverride = reachability;
}

void Device::SetNetworkProbe(std::function<Reachability()> probe) {
    DeviceState& s = State();
    s.probe = std::move(probe);
    // Drops the cached answer, so the next uncached query uses the new probe even within the same
    // second.
    s.probed = false;
}

void Device::Reset() { State() = DeviceState{}; }

namespace {

// Held apart from DeviceState, so that Device::Reset does not lose pids still to be waited for.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

// Openers exit quickly; their exit status is collected at the next launch.
void ReapChildren() {
    auto& kids = Children();
    // With WNOHANG, waitpid gives 0 while the child runs, and that pid stays. An exited child
    // gives its pid and an error gives -1; both leave the list.
    std::erase_if(kids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool LaunchOpener(const std::string& url) {
    ReapChildren();
    std::string program = "xdg-open";
    // argv needs writable strings, so both are copied. The address is one argument of its own, so
    // no shell splits or expands it.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number, not -1. Zero means a child was created, not that the
    // page was shown.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    Children().push_back(pid);
    return true;
}

} // namespace

bool IsOpenableUrl(std::string_view url) {
    if (url.size() > Device::kMaxUrlLength) return false;
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t rest = 0;
    if (StartsWith(lower, "https://"))
        rest = 8;
    else if (StartsWith(lower, "http://"))
        rest = 7;
    else
        return false;
    if (url.size() == rest) return false;
    // Unsigned, so bytes from 0x80 up pass; as negative chars they would compare below 0x20 and be
    // refused.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Device::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Device: not opening '" + url.substr(0, 200) + "': only http and https addresses open");
        return false;
    }
    DeviceState& s = State();
    // The check above comes first, so a replacement launcher also receives only accepted
    // addresses.
    bool started = s.launcher ? s.launcher(url) : LaunchOpener(url);
    if (!started) Log::Warning("Device: could not start the opener for '" + url + "'");
    return started;
}

void Device::SetUrlLauncher(UrlLauncher launcher) { State().launcher = std::move(launcher); }

std::optional<std::string> DefaultRouteInterface(std::string_view routeTable) {
    std::istringstream in{std::string(routeTable)};
    std::string line;
    std::getline(in, line); // the header row
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
            continue;
        // The flags column is hexadecimal: "0003" gives 3, whose lowest bit marks the route as up.
        // A zero destination with a zero mask matches any address, which makes the row a default
        // route. The first such row wins; its metric is read only to reach the mask.
        unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
        constexpr unsigned long kRouteUp = 0x1;
        if (destination == "00000000" && mask == "00000000" && (flagBits & kRouteUp)) return iface;
    }
    return std::nullopt;
}

Reachability ReachabilityOfInterface(std::string_view name) {
    // Matched by prefix, so "wwan0" and "wwan1" both count as carrier, while "eth0" falls to local
    // network.
    for (std::string_view modem : {"wwan", "rmnet", "ppp", "ccmni"})
        if (StartsWith(name, modem)) return Reachability::Carrier;
    return Reachability::LocalNetwork;
}

std::optional<Reachability> ParseReachability(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "none") return Reachability::None;
    if (lower == "carrier") return Reachability::Carrier;
    if (lower == "local") return Reachability::LocalNetwork;
    return std::nullopt;
}

Reachability ProbeNetwork() {
    if (std::ifstream route("/proc/net/route"); route) {
        std::stringstream text;
        text << route.rdbuf();
        if (auto iface = DefaultRouteInterface(text.str())) return ReachabilityOfInterface(*iface);
    }
    // No default route: a network that is up on some other interface still counts (a local
    // network without a gateway).
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Reachability::None;
    Reachability found = Reachability::None;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        unsigned flags = a->ifa_flags;
        // An interface without an address has a null ifa_addr and is passed over.
        if (!a->ifa_addr || (flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        found = ReachabilityOfInterface(a->ifa_name);
        break;
    }
    // The names belong to this list, so it is freed only after the interface has been classified.
    freeifaddrs(list);
    return found;
}

} // namespace engine
