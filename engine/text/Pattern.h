#pragma once
// Regular expressions (ECMAScript syntax) over short texts.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::text {

/// Texts longer than this (bytes) are not searched: they match nothing.
inline constexpr std::size_t kMaxPatternText = 64 * 1024;

/// The first match of `pattern` in `text`, or the empty text when there is none. `^` anchors at
/// the start of the text. A bad pattern is a programmer error (std::regex_error).
std::string FirstMatch(std::string_view text, const std::string& pattern);

} // namespace engine::text
