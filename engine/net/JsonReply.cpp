#include "engine/net/JsonReply.h"

#include <optional>

#include "engine/io/Json.h"

namespace engine {

namespace {

// A reply is far smaller than a scene: it gets bounds of its own, not the file readers'.
json::Limits ReplyLimits() {
    json::Limits limits;
    limits.maxBytes = kMaxJsonReplyBytes;
    limits.maxDepth = kMaxJsonReplyDepth;
    // Every value takes at least one byte of the text.
    limits.maxValues = kMaxJsonReplyBytes;
    return limits;
}

} // namespace

bool ReadJsonTexts(std::string_view text, const std::vector<std::string>& keys,
                   std::map<std::string, std::string>& out, std::string& error, const std::string& source) {
    out.clear();
    std::string cause;
    std::optional<Value> doc = json::Parse(text, cause, ReplyLimits());
    if (!doc) {
        error = source + ": " + cause;
        return false;
    }
    if (!doc->IsMembers()) {
        error = source + ": not a JSON object";
        return false;
    }
    std::map<std::string, std::string> found;
    for (const std::string& key : keys) {
        const Value* member = doc->Find(key);
        if (!member) continue;
        if (!member->IsString()) {
            error = source + ": member '" + key + "' is not a text";
            return false;
        }
        found[key] = member->AsString();
    }
    out = std::move(found);
    return true;
}

} // namespace engine
