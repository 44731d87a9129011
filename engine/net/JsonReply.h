#pragma once
// Reading a web reply's JSON: the text members of one object, through the engine's JSON reader
// with bounds fit for a reply (size, depth, values). No JSON library type appears here.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Largest reply text read (bytes) and deepest nesting of arrays and objects accepted.
inline constexpr std::size_t kMaxJsonReplyBytes = 64 * 1024;
inline constexpr int kMaxJsonReplyDepth = 32;

/// Reads `text` as a JSON object and copies the members named in `keys` into `out` (other
/// members are ignored; a key that is absent is left out). False, with the reason in `error`
/// naming `source` and what failed (the limit, the place of a syntax error, or the member), when
/// the text is too large, too deep, not JSON, not an object, or one of `keys` holds something
/// other than a text.
bool ReadJsonTexts(std::string_view text, const std::vector<std::string>& keys,
                   std::map<std::string, std::string>& out, std::string& error,
                   const std::string& source = "reply");

} // namespace engine
