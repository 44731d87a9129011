#include "engine/text/Pattern.h"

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
