#pragma once
// Command-line helpers shared by the two executables.

#include <charconv>
#include <string>

namespace app {

/// A refused command line; the reason is shown with the usage text.
struct BadArguments {
    std::string reason;
};

/// The whole of `text` as a number of type T, or BadArguments naming the flag.
template <class T>
T Number(const std::string& flag, const std::string& text) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        throw BadArguments{flag + " needs a number, not '" + text + "'"};
    return v;
}

} // namespace app
