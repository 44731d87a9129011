#pragma once
// Rich-text labels: <size=80%> (of the label's size) or <size=30> (points), <color=#rrggbb>,
// <color=#rrggbbaa> or a colour name (white, black, red, green, blue, yellow, orange, grey),
// <b> and <i>, each closed by its </tag>. Unknown or malformed tags stay as text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

/// A stretch of text with one style.
struct TextRun {
    std::string text;
    /// Size: `points` when above 0, else `scale` × the label's size.
    float scale = 1.0f;
    float points = 0;
    /// Colour from a tag, or none for the label's colour.
    std::optional<Color> color;
    bool bold = false;
    bool italic = false;

    /// The size of this run for a label of `baseSize` points.
    float SizeFor(float baseSize) const { return points > 0 ? points : scale * baseSize; }
};

/// Splits a rich text into runs; adjacent runs of one style are merged, empty ones dropped.
std::vector<TextRun> ParseRichText(std::string_view text);
/// The text with its tags removed.
std::string StripRichText(std::string_view text);

} // namespace engine
