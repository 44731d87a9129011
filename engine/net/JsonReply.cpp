#include "engine/net/JsonReply.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Deepest nesting of the text, strings skipped; stops counting once past `limit`.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

bool ReadJsonTexts(std::string_view text, const std::vector<std::string>& keys,
                   std::map<std::string, std::string>& out, std::string& error, const std::string& source) {
    out.clear();
    if (text.size() > kMaxJsonReplyBytes) {
        error = source + ": larger than " + std::to_string(kMaxJsonReplyBytes) + " bytes";
        return false;
    }
    if (NestingDepth(text, kMaxJsonReplyDepth) > kMaxJsonReplyDepth) {
        error = source + ": nested deeper than " + std::to_string(kMaxJsonReplyDepth) + " levels";
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = source + ": not JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = source + ": not a JSON object";
        return false;
    }
    std::map<std::string, std::string> found;
    for (const std::string& key : keys) {
        auto it = doc.find(key);
        if (it == doc.end()) continue;
        if (!it->is_string()) {
            error = source + ": member '" + key + "' is not a text";
            return false;
        }
        found[key] = it->get<std::string>();
    }
    out = std::move(found);
    return true;
}

} // namespace engine
