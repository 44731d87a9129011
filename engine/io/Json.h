#pragma once
// JSON text <-> Value. The JSON library stays inside engine/io.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace engine::json {

/// Parses a JSON text; on failure returns nothing and sets `error` (with line and column).
std::optional<Value> Parse(std::string_view text, std::string& error);
/// Writes a Value as JSON text (indent < 0: one line).
std::string Write(const Value& value, int indent = 2);

} // namespace engine::json
