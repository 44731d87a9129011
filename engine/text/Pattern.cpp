#include "engine/text/Pattern.h"

// g++ 12 warns falsely inside <regex> at -O1 with the sanitizers (std::function in its NFA).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

namespace engine::text {

std::string FirstMatch(std::string_view text, const std::string& pattern) {
    if (text.size() > kMaxPatternText) return {};
    const std::regex re(pattern, std::regex::ECMAScript);
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(text.begin(), text.end(), match, re)) return {};
    return match.str(0);
}

} // namespace engine::text

#pragma GCC diagnostic pop
