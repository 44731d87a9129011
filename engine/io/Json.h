#pragma once
// JSON text <-> Value. The JSON library stays inside engine/io.
//
// Every JSON file the game reads goes through Parse or ReadFile, so that one set of limits bounds
// them all: the text's size, the nesting of arrays and objects, and the number of values. A text
// that breaks a limit, holds a number out of the double's range, a NUL byte or anything after the
// document is refused with the place and the cause; nothing is thrown.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace engine::json {

/// What a reader accepts. The defaults bound every scene, asset, build list and input script.
struct Limits {
    /// Largest text (bytes).
    std::size_t maxBytes = 32u << 20;
    /// Deepest nesting of arrays and objects (the document itself is level 1).
    int maxDepth = 256;
    /// Most values in one document (each number, text, array, object... counts once).
    std::size_t maxValues = 4'000'000;
};

/// Parses a JSON text into a Value; on failure returns nothing and sets `error` to the cause
/// (with line and column where the text shows it), e.g. "not valid JSON at line 3, column 7: ...".
std::optional<Value> Parse(std::string_view text, std::string& error, const Limits& limits = {});
/// Reads and parses a file; on failure `error` starts with the file's name.
std::optional<Value> ReadFile(const std::filesystem::path& file, std::string& error,
                              const Limits& limits = {});
/// Writes a Value as JSON text (indent < 0: one line).
std::string Write(const Value& value, int indent = 2);

} // namespace engine::json
