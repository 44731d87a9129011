// Rich-text labels: size, colour, bold and italic tags; anything else stays as text.

#include <gtest/gtest.h>

#include "engine/window/RichText.h"

namespace {

using engine::Color;
using engine::ParseRichText;

// Checks how ParseRichText splits a label into runs, each with its text, size, weight and optional
// colour. Expect holds the part of a run that the first test compares, where points of 0 mean that
// no fixed size was given. The later tests cover colours, the final size for a label through
// SizeFor, and StripRichText, which keeps the text alone.
struct Expect {
    std::string text;
    float scale;
    float points;
    bool bold;
};

TEST(RichText, TagsSplitTheTextIntoStyledRuns) {
    struct Case {
        const char* name;
        const char* source;
        std::vector<Expect> runs;
    };
    // Tags add no empty runs, so a bold word gives exactly one. Nested percentages multiply, 0.5 ×
    // 0.5 = 0.25. A tag that is not understood stays in the text and does not split the run it
    // stands in.
    const std::vector<Case> cases = {
        {"plain text is one run", "Cash 10.5", {{"Cash 10.5", 1, 0, false}}},
        {"a percentage of the label's size",
         "<size=80%>Offer</size> 20",
         {{"Offer", 0.8f, 0, false}, {" 20", 1, 0, false}}},
        {"nested percentages multiply",
         "<size=50%>a<size=50%>b</size></size>",
         {{"a", 0.5f, 0, false}, {"b", 0.25f, 0, false}}},
        {"points set the size outright", "<size=30>Big</size>", {{"Big", 1, 30, false}}},
        {"bold", "<b>USE</b>", {{"USE", 1, 0, true}}},
        {"a tag that is not closed stays open to the end", "<b>one two", {{"one two", 1, 0, true}}},
        {"an unknown tag is text", "<blink>x</blink>", {{"<blink>x</blink>", 1, 0, false}}},
        {"a bad size is text", "<size=big>x", {{"<size=big>x", 1, 0, false}}},
        {"a closing tag that does not match is text", "a</b>", {{"a</b>", 1, 0, false}}},
        {"a lone angle bracket is text", "1 < 2 > 0", {{"1 < 2 > 0", 1, 0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto runs = ParseRichText(c.source);
        // The counts must match before the loop, which uses the same index for both lists.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text);
            EXPECT_FLOAT_EQ(runs[i].scale, c.runs[i].scale);
            EXPECT_FLOAT_EQ(runs[i].points, c.runs[i].points);
            EXPECT_EQ(runs[i].bold, c.runs[i].bold);
        }
    }
}

TEST(RichText, ColoursComeAsHexOrByName) {
    struct Case {
        const char* source;
        Color color;
    };
    // Six hex digits leave the colour opaque; with eight, the last pair is the alpha, so 80 gives
    // 128 / 255. Quotes around a name are accepted.
    const Case cases[] = {
        {"<color=#ff8000>x</color>", {1, 128 / 255.0f, 0, 1}},
        {"<color=#00000080>x</color>", {0, 0, 0, 128 / 255.0f}},
        {"<color=white>x</color>", {1, 1, 1, 1}},
        {"<color=\"black\">x</color>", {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto runs = ParseRichText(c.source);
        ASSERT_EQ(runs.size(), 1u);
        // Stops the test if there is no colour, since the next check reads the optional's value.
        ASSERT_TRUE(runs[0].color.has_value());
        EXPECT_EQ(*runs[0].color, c.color);
    }
    EXPECT_FALSE(ParseRichText("plain")[0].color.has_value()) << "no tag keeps the label's colour";
}

TEST(RichText, SizesForALabel) {
    // For a label of size 40 the percentage gives 40 × 0.6 = 24, while the fixed 30 ignores the
    // label's size.
    auto runs = ParseRichText("<size=60%>small</size><size=30>fixed</size>");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FLOAT_EQ(runs[0].SizeFor(40), 24);
    EXPECT_FLOAT_EQ(runs[1].SizeFor(40), 30);
}

TEST(RichText, StrippingKeepsOnlyTheText) {
    // The space between the two tagged parts lies outside the tags and must survive.
    EXPECT_EQ(engine::StripRichText("<size=80%>Seller:</size> <b>I want <color=red>50</color></b>"),
              "Seller: I want 50");
}

} // namespace
