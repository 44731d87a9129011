/*
 * Turns tagged text into runs of one style in a single pass. Text between tags is appended with
 * the style on top of a stack; an opening tag pushes a changed copy of that style and its closing
 * tag pops it. The names of open tags are kept in a second stack, always one entry shorter because
 * the plain style at the bottom has no tag. A tag left open holds until the end of the text.
 */
#include "engine/window/RichText.h"

#include <charconv>
#include <cstdlib>

namespace engine {

namespace {

struct Style {
    float scale = 1.0f;
    float points = 0;
    std::optional<Color> color;
    bool bold = false;
    bool italic = false;
};

// The whole string must be a number above zero: "30px", "0" and "-5" are refused. The negated
// comparison also refuses NaN.
std::optional<float> ParseNumber(std::string_view s) {
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !(v > 0)) return std::nullopt;
    return v;
}

std::optional<Color> ParseColor(std::string_view s) {
    if (!s.empty() && s.front() == '"' && s.size() >= 2 && s.back() == '"') s = s.substr(1, s.size() - 2);
    if (!s.empty() && s.front() == '#' && (s.size() == 7 || s.size() == 9)) {
        float c[4] = {0, 0, 0, 1};
        // Reads two hex digits per channel; with six digits alpha stays 1. "#ff8000" gives 1,
        // about 0.5, 0 and 1.
        for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            unsigned v = 0;
            auto [end, ec] = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
            if (ec != std::errc() || end != s.data() + i + 2) return std::nullopt;
            c[k] = static_cast<float>(v) / 255.0f;
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    struct Named {
        const char* name;
        Color color;
    };
    static const Named names[] = {
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},   {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
    for (const auto& n : names)
        if (s == n.name) return n.color;
    return std::nullopt;
}

// Applies a tag's inside ("size=80%", "/b", ...) to the style stack; false when it is no tag.
bool ApplyTag(std::string_view tag, std::vector<Style>& stack, std::vector<std::string>& open) {
    if (tag.empty()) return false;
    if (tag.front() == '/') {
        std::string_view name = tag.substr(1);
        // Only the innermost open tag can be closed, so in "<b><i>x</b>" the "</b>" stays as text
        // and both styles go on.
        if (open.empty() || open.back() != name) return false;
        open.pop_back();
        stack.pop_back();
        return true;
    }
    Style next = stack.back();
    std::string_view name = tag, value;
    if (auto eq = tag.find('='); eq != std::string_view::npos) {
        name = tag.substr(0, eq);
        value = tag.substr(eq + 1);
    }
    if (name == "b" && value.empty()) {
        next.bold = true;
    } else if (name == "i" && value.empty()) {
        next.italic = true;
    } else if (name == "size") {
        if (!value.empty() && value.back() == '%') {
            auto pct = ParseNumber(value.substr(0, value.size() - 1));
            if (!pct) return false;
            // Percentages multiply when nested: 50% inside 80% gives 0.4. Inside a size in points
            // the points shrink too, since they win over the scale: 50% within 30 gives 15.
            next.scale = stack.back().scale * *pct / 100.0f;
            next.points = stack.back().points > 0 ? stack.back().points * *pct / 100.0f : 0;
        } else {
            auto pts = ParseNumber(value);
            if (!pts) return false;
            next.points = *pts;
        }
    } else if (name == "color") {
        auto c = ParseColor(value);
        if (!c) return false;
        next.color = c;
    } else {
        return false;
    }
    stack.push_back(next);
    open.emplace_back(name);
    return true;
}

bool SameStyle(const TextRun& r, const Style& s) {
    return r.scale == s.scale && r.points == s.points && r.color == s.color && r.bold == s.bold &&
           r.italic == s.italic;
}

} // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    std::vector<Style> stack{Style{}};
    std::vector<std::string> open;
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        const Style& s = stack.back();
        // A rejected "<" is appended on its own, so merging is what keeps "a < b" a single run.
        if (!runs.empty() && SameStyle(runs.back(), s)) {
            runs.back().text += piece;
            return;
        }
        runs.push_back({std::string(piece), s.scale, s.points, s.color, s.bold, s.italic});
    };
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            append(text.substr(i));
            break;
        }
        append(text.substr(i, lt - i));
        std::size_t gt = text.find('>', lt + 1);
        std::size_t nextLt = text.find('<', lt + 1);
        // Another "<" before the ">" means this one cannot start a tag. Only that character is
        // then kept as text and the scan resumes right after it, so "<<b>x" yields a plain "<" and
        // a bold "x".
        if (gt == std::string_view::npos || (nextLt != std::string_view::npos && nextLt < gt) ||
            !ApplyTag(text.substr(lt + 1, gt - lt - 1), stack, open)) {
            append(text.substr(lt, 1));
            i = lt + 1;
            continue;
        }
        i = gt + 1;
    }
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    for (const auto& r : ParseRichText(text))
        out += r.text;
    return out;
}

} // namespace engine
