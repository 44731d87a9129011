// Reading the text members of a JSON reply, within its size and depth bounds.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/net/JsonReply.h"

namespace {

// Each row asks for the same two members, datetime and utc_datetime. A missing one is no error,
// but one of another type refuses the whole reply. Error texts are compared in full, including the
// parser's own wording, so a change in that wording shows up here.
TEST(JsonReply, ReadsTheNamedTextMembersAndRefusesWhatIsNotAnObjectOfTexts) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        // Compared only when ok is true; a refused reply must leave the output empty.
        std::map<std::string, std::string> values;
        const char* error;
    };
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    // The enclosing object counts as a level: 1 + 31 arrays make the 32 that are allowed, and 1 +
    // 32 below make 33. Member "a" is not asked for, so depth is limited in ignored members too,
    // and the accepted row yields no values.
    const std::string deepInObject = "{\"a\":" + std::string(31, '[') + std::string(31, ']') + "}";
    const std::string tooDeepInObject = "{\"a\":" + std::string(32, '[') + std::string(32, ']') + "}";
    // The text alone fills 65536 bytes, and the 8 bytes of JSON around it push the reply over the
    // limit.
    const std::string huge = "{\"a\":\"" + std::string(64 * 1024, 'x') + "\"}";
    const Case cases[] = {
        {"both members are read and others ignored",
         R"({"datetime":"2024-03-09T19:05:42+01:00","utc_datetime":"2024-03-09T18:05:42+00:00","dst":false})",
         true,
         {{"datetime", "2024-03-09T19:05:42+01:00"}, {"utc_datetime", "2024-03-09T18:05:42+00:00"}},
         ""},
        {"an absent member is left out", R"({"datetime":"x"})", true, {{"datetime", "x"}}, ""},
        {"a member that is not a text is refused by name",
         R"({"datetime":"x","utc_datetime":5})",
         false,
         {},
         "reply: member 'utc_datetime' is not a text"},
        {"text that is not JSON is refused at its first character",
         "<html>busy</html>",
         false,
         {},
         "reply: not valid JSON at line 1, column 1: "
         "syntax error while parsing value - invalid literal; last read: '<'"},
        {"a syntax error further in is placed by line and column",
         "{\"datetime\": \"x\",\n \"utc_datetime\": x}",
         false,
         {},
         "reply: not valid JSON at line 2, column 18: "
         "syntax error while parsing value - invalid literal; last read: '\"utc_datetime\": x'"},
        {"an array is not an object", R"(["datetime"])", false, {}, "reply: not a JSON object"},
        {"an empty text is not JSON",
         "",
         false,
         {},
         "reply: not valid JSON at line 1, column 1: "
         "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"nesting deeper than 32 levels is refused",
         deep,
         false,
         {},
         "reply: arrays and objects nested deeper than 32 levels"},
        {"32 levels are read", deepInObject, true, {}, ""},
        {"33 levels are one too many, inside an object as at the top",
         tooDeepInObject,
         false,
         {},
         "reply: arrays and objects nested deeper than 32 levels"},
        {"brackets inside texts do not count as nesting",
         "{\"datetime\":\"" + std::string(50, '[') + "\"}",
         true,
         {{"datetime", std::string(50, '[')}},
         ""},
        {"a text over 64 KiB is refused", huge, false, {}, "reply: larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leftover entry shows that the call clears its output. On success it would break the
        // equality, and on refusal the map must be empty, even when datetime was readable and only
        // utc_datetime was wrong.
        std::map<std::string, std::string> out{{"stale", "value"}};
        std::string error;
        bool ok = engine::ReadJsonTexts(c.text, {"datetime", "utc_datetime"}, out, error);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.values);
        } else {
            EXPECT_EQ(error, c.error);
            EXPECT_TRUE(out.empty());
        }
    }
}

} // namespace
