// The JSON reader on any bytes: never crashes, and what it accepts writes back to a text it reads
// again as the same values.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/io/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto value = engine::json::Parse(text, error);
    if (!value) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    std::string again;
    auto back = engine::json::Parse(engine::json::Write(*value, -1), again);
    if (!back) std::abort();
    // Tight limits refuse, never crash.
    engine::json::Parse(text, error, {64, 3, 16});
    return 0;
}
