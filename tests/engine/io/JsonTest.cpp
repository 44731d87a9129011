// The JSON reader: what it accepts, the limits it holds every file to, and how it says what is wrong.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/Json.h"
#include "tests/testkit/TempDir.h"

using namespace engine;

namespace {

// Runs texts and files through json::Parse and json::ReadFile and checks the values, the limits
// and the error messages. Both return a value that tests false on failure and put the cause into
// the error string passed in. Bad inputs are kept in tables with the part of the message they must
// produce, so a new limit or cause needs only a new row. The helper here builds arrays inside
// arrays: a depth of 3 gives [[[]]].
std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(Json, ATextBecomesValuesInFileOrder) {
    std::string error;
    auto v = json::Parse(R"({"b": [1, -2, 2.5, "x", true, null], "a": {"k": 9223372036854775807}})", error);
    ASSERT_TRUE(v) << error;
    ASSERT_EQ(v->AsMembers().size(), 2u);
    // The text has b before a, so finding b first rules out sorting by name.
    EXPECT_EQ(v->AsMembers()[0].first, "b");
    const auto& b = v->Find("b")->AsArray();
    EXPECT_TRUE(b[0].IsInteger());
    EXPECT_EQ(b[1].AsNumber(), -2);
    EXPECT_FALSE(b[2].IsInteger());
    EXPECT_EQ(b[3].AsString(), "x");
    EXPECT_TRUE(b[4].AsBool());
    EXPECT_TRUE(b[5].IsNull());
    // This is the largest int64 value, the last one before the range covered by the whole-number
    // test further down.
    EXPECT_TRUE(v->Find("a")->Find("k")->IsInteger());
}

TEST(Json, ARepeatedKeyKeepsItsFirstPlaceAndItsLastValue) {
    // Builds k0 to k39 with their own numbers as values, then repeats k3 and k39. The result must
    // keep 40 members, with k3 still at place 3 but holding 100, and k39 at place 39 holding 200.
    std::string many = "{";
    for (int i = 0; i < 40; ++i)
        many += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    many += "\"k3\": 100, \"k39\": 200}";
    struct Case {
        const char* name;
        std::string text;
        std::string key;
        double value;
        std::size_t place, members;
    };
    const Case cases[] = {
        {"a small object", R"({"a": 1, "b": 2, "a": 3})", "a", 3, 0, 2},
        {"an object past the size where keys are indexed", many, "k3", 100, 3, 40},
        {"the last key of an indexed object", many, "k39", 200, 39, 40},
    };
    for (const auto& c : cases) {
        std::string error;
        auto v = json::Parse(c.text, error);
        ASSERT_TRUE(v) << c.name << ": " << error;
        // Stops on a wrong count, because the next lines index by place.
        ASSERT_EQ(v->AsMembers().size(), c.members) << c.name;
        EXPECT_EQ(v->AsMembers()[c.place].first, c.key) << c.name;
        EXPECT_EQ(v->AsMembers()[c.place].second.AsNumber(), c.value) << c.name;
    }
}

TEST(Json, WholeNumbersPastTheInt64RangeStayWholeButAreNoIds) {
    std::string error;
    // These are 2^63, 2^64 - 1, 2^53 and -(2^53 + 2). Above 2^53 a double can no longer hold every
    // whole number, so neighbouring ids could merge; values beyond that size in either direction
    // therefore give no exact integer, while 2^53 itself still does.
    auto v = json::Parse("[9223372036854775808, 18446744073709551615, 9007199254740992, -9007199254740994]",
                         error);
    ASSERT_TRUE(v) << error;
    const auto& a = v->AsArray();
    EXPECT_TRUE(a[0].IsInteger());
    EXPECT_GT(a[0].AsNumber(), 0) << "2^63 must not wrap to a negative number";
    EXPECT_GT(a[1].AsNumber(), 1.8e19);
    EXPECT_FALSE(a[0].AsExactInteger());
    EXPECT_FALSE(a[1].AsExactInteger());
    EXPECT_EQ(a[2].AsExactInteger(), 9007199254740992);
    EXPECT_FALSE(a[3].AsExactInteger());
}

TEST(Json, NestingUpToTheLimitIsRead) {
    std::string error;
    EXPECT_TRUE(json::Parse(Nested(256), error)) << error;
}

struct BadText {
    const char* name;
    std::string text;
    std::string mustMention;
    // The order is bytes, nesting depth, number of values, as the rows with their own limits show.
    // Rows that leave it out use the reader's defaults.
    json::Limits limits = {};
};

TEST(Json, ABadTextIsRefusedWithItsPlaceAndCause) {
    // Columns count from 1: in {"a": [1e400]} the number starts at the eighth character. The NUL
    // case passes its length of 7, since a plain C string would end at the NUL. In the row limited
    // to 3 values, the array counts as a value too, so [1, 2, 3] has 4.
    const BadText cases[] = {
        {"a number past the double's range", R"({"a": [1e400]})", "line 1, column 8: number overflow"},
        {"a negative number past the range", "[\n  -1e400]", "line 2, column 3: number overflow"},
        {"a 400-digit whole number", "[" + std::string(400, '7') + "]", "number overflow"},
        {"nesting one level past the limit", Nested(257), "nested deeper than 256 levels"},
        {"nesting 50,000 deep", Nested(50000), "nested deeper than 256 levels"},
        {"a NUL byte and junk after the document", std::string("{}\0junk", 7),
         "line 1, column 3: a NUL byte"},
        {"text after the document", "{} {}", "line 1, column 4"},
        {"a trailing comma", "[1, 2,]", "line 1, column 7"},
        {"an unfinished document", R"({"objects": [)", "not valid JSON"},
        {"an empty text", "", "not valid JSON"},
        {"a text larger than the limit", "[1, 2, 3]", "larger than 8 bytes", {8, 256, 100}},
        {"more values than the limit", "[1, 2, 3]", "more than 3 values", {100, 256, 3}},
        {"nesting past a reader's own limit", "[[[1]]]", "nested deeper than 2 levels", {100, 2, 100}},
        {"bytes that are not UTF-8 in a text", "[\"\xff\"]", "not valid JSON"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto v = json::Parse(c.text, error, c.limits);
        EXPECT_FALSE(v) << c.name;
        EXPECT_NE(error.find(c.mustMention), std::string::npos) << c.name << ": " << error;
    }
}

TEST(Json, AFileIsReadWithinTheLimitAndNamedInItsErrors) {
    testkit::TempDir dir;
    // The stream is a temporary, so it is closed and its content written out by the end of the
    // statement, before any file is read.
    std::ofstream(dir.File("good.json")) << R"({"scenes": [null]})";
    // 102 bytes, mostly blanks: the text is valid JSON, so its size is the one reason to refuse
    // it.
    std::ofstream(dir.File("big.json")) << "[" << std::string(100, ' ') << "]";
    std::ofstream(dir.File("bad.json")) << "[1e400]";
    std::filesystem::create_directory(dir.File("folder.json"));
    struct Case {
        const char* name;
        const char* file;
        std::string mustMention; // empty: read fine
    };
    const Case cases[] = {
        {"a good file", "good.json", ""},
        {"a file over the limit", "big.json", "big.json: larger than 64 bytes"},
        {"a bad number", "bad.json", "bad.json: not valid JSON at line 1, column 2"},
        {"a missing file", "none.json", "none.json: cannot be read"},
        {"a folder", "folder.json", "folder.json: cannot be read (a folder, not a file)"},
    };
    for (const auto& c : cases) {
        std::string error;
        // At most 64 bytes, which the good and the bad file stay under, so those two are judged by
        // their content.
        auto v = json::ReadFile(dir.File(c.file), error, {64, 256, 1000});
        // An empty mustMention doubles as the expectation that the read succeeds.
        EXPECT_EQ(static_cast<bool>(v), c.mustMention.empty()) << c.name << ": " << error;
        if (!c.mustMention.empty()) {
            EXPECT_NE(error.find(c.mustMention), std::string::npos) << c.name << ": " << error;
        }
    }
}

} // namespace
