// Labels hold UTF-8; calls type them one 16-bit unit at a time without ever showing half a
// character.

#include <gtest/gtest.h>

#include "engine/text/Utf16.h"

using namespace engine::text;

namespace {

// Checks the conversions between UTF-8 and UTF-16 and the helpers that edit a label by whole
// characters. The same sample texts go through ToUtf16 and back through ToUtf8, while broken bytes
// and unpaired surrogates must come out as U+FFFD. Utf16Appender is fed one unit at a time, and
// the label is compared after each step.
TEST(Utf16, TextsConvertBothWaysAndCountTheirUnits) {
    struct Case {
        const char* name;
        std::string utf8;
        std::size_t units;
        std::size_t characters;
    };
    const Case cases[] = {
        {"plain letters are one unit each", "Hello", 5, 5},
        {"accented letters are one unit each",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         5, 5},
        {"a letter of three bytes is one unit",
         "\xE2\x82\xAC"
         "5",
         2, 2},
        {"a character outside the basic plane is two units", "ok \xF0\x9F\x98\x80", 5, 4},
        {"an empty text is empty", "", 0, 0},
    };
    for (const auto& c : cases) {
        std::u16string units = ToUtf16(c.utf8);
        EXPECT_EQ(units.size(), c.units) << c.name;
        EXPECT_EQ(ToUtf8(units), c.utf8) << c.name;
        EXPECT_EQ(CountCharacters(c.utf8), c.characters) << c.name;
    }
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(ToUtf8(ToUtf16("a\xFF"
                             "b")),
              "a" + replacement + "b")
        << "a stray byte";
    EXPECT_EQ(ToUtf8(ToUtf16("a\xC3")), "a" + replacement) << "a sequence cut off at the end";
    // The two bytes are replaced one by one, so two replacement characters come out.
    EXPECT_EQ(ToUtf8(ToUtf16("\xC0\xAF")), replacement + replacement) << "an overlong form";
    EXPECT_EQ(ToUtf8(u"x\xD800y"), "x" + replacement + "y") << "a lone high surrogate";
    EXPECT_EQ(ToUtf8(u"\xDC00"), replacement) << "a lone low surrogate";
}

TEST(Utf16, TheAppenderHoldsAHighSurrogateUntilItsPairArrives) {
    std::u16string units = ToUtf16("\xC3\xA9\xF0\x9F\x98\x80!"); // é, a face, !
    ASSERT_EQ(units.size(), 4u);
    Utf16Appender typist;
    std::string label;
    // Entry i is the label after unit i. Entries 0 and 1 are equal because unit 1 is the high
    // surrogate, which is held back until unit 2 completes the face.
    const std::string after[] = {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9\xF0\x9F\x98\x80",
                                 "\xC3\xA9\xF0\x9F\x98\x80!"};
    for (std::size_t i = 0; i < units.size(); ++i) {
        typist.Append(label, units[i]);
        EXPECT_EQ(label, after[i]) << "after unit " << i;
        EXPECT_EQ(typist.Holding(), i == 1) << "after unit " << i;
    }
    typist.Append(label, u'\xD83D');
    typist.Flush(label);
    EXPECT_EQ(label, "\xC3\xA9\xF0\x9F\x98\x80!\xEF\xBF\xBD") << "a high half that never got its pair";
}

TEST(Utf16, PoppingDropsWholeCharacters) {
    std::string s = "a\xC3\xA9\xF0\x9F\x98\x80";
    PopCharacter(s);
    EXPECT_EQ(s, "a\xC3\xA9");
    PopCharacter(s);
    EXPECT_EQ(s, "a");
    // The first of these pops removes the a, the second runs on an empty string and must leave it
    // empty.
    PopCharacter(s);
    PopCharacter(s);
    EXPECT_EQ(s, "");
}

} // namespace
