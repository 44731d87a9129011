// Values in the preference store: round trips of each type (in memory and through the file), type
// rules, removal, the current store and the default path.

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "tests/testkit/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

// Writes values through the preference store's public calls, reads them back from the same store,
// then opens a second one on the same path and reads again. The inner braces matter: they destroy
// the first store before the second opens, so what the second returns has come from the file. Each
// test that uses a file has its own TempDir, declared ahead of the stores so that it outlives
// them. The tests of the current store and of the default path change state shared by the whole
// process, so they reset or restore it when they finish.
TEST(PrefsValues, FloatsKeepTheirExactBitsInMemoryAndOnDisk) {
    struct Case {
        // Serves as the stored key as well as the failure label, so two cases with the same name
        // would overwrite each other before the reopened check.
        const char* name;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {"0.1f keeps its last rounded bit", 0x3DCCCCCDu},
        {"negative zero keeps its sign", 0x80000000u},
        {"the largest finite float 3.4028235e38f survives", 0x7F7FFFFFu},
        {"the smallest denormal survives", 0x00000001u},
        {"the largest denormal survives", 0x007FFFFFu},
        {"negative infinity survives", 0xFF800000u},
        {"a quiet NaN keeps its payload", 0x7FC12345u},
        {"a signalling NaN is not quieted", 0x7F800001u},
        {"a negative NaN keeps its sign", 0xFFC00000u},
    };
    // Ties the hex in the table to the decimal literals in the case names, so a mistyped pattern
    // fails at compile time.
    static_assert(std::bit_cast<std::uint32_t>(0.1f) == 0x3DCCCCCDu);
    static_assert(std::bit_cast<std::uint32_t>(3.4028235e38f) == 0x7F7FFFFFu);

    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");
    {
        Prefs prefs(path);
        for (const auto& c : cases) {
            prefs.SetFloat(c.name, std::bit_cast<float>(c.bits));
            // Bits are compared because float equality would mislead here: a NaN never equals
            // itself, and -0.0f equals 0.0f even when the sign was lost. The default 1.0f has the
            // bits 0x3F800000, which no case uses, so a missing key cannot pass.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(prefs.GetFloat(c.name, 1.0f)), c.bits) << c.name;
        }
    }
    Prefs reopened(path);
    for (const auto& c : cases) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened.GetFloat(c.name, 1.0f)), c.bits)
            << c.name << " (reopened)";
    }
}

TEST(PrefsValues, IntsAndStringsRoundTripInMemoryAndOnDisk) {
    struct IntCase {
        const char* name;
        int value;
    };
    const IntCase ints[] = {
        {"zero is stored, not mistaken for missing", 0},
        {"minus one keeps its sign", -1},
        {"the smallest int survives", std::numeric_limits<int>::min()},
        {"the largest int survives", std::numeric_limits<int>::max()},
    };
    struct StringCase {
        const char* name;
        std::string value;
    };
    // The string with a zero byte needs its length spelled out, since construction from a plain
    // literal stops at the zero: 6 letters, the zero and 5 letters make 12.
    const StringCase strings[] = {
        {"an empty string is stored, not mistaken for missing", ""},
        {"quotes of both kinds survive", "it's a \"test\""},
        {"SQL-looking text is only text", "'; DROP TABLE prefs; --"},
        {"UTF-8 text survives", "Z\xC3\xBCrich \xE2\x86\x92 \xE6\x9D\xB1\xE4\xBA\xAC"},
        {"an embedded zero byte does not cut the string", std::string("before\0after", 12)},
        {"a long string survives", std::string(100000, 'x')},
    };

    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");
    {
        Prefs prefs(path);
        for (const auto& c : ints) {
            prefs.SetInt(c.name, c.value);
            // The default 12345 is none of the stored values, so a stored 0 that was treated as
            // missing would show up as 12345.
            EXPECT_EQ(prefs.GetInt(c.name, 12345), c.value) << c.name;
        }
        for (const auto& c : strings) {
            prefs.SetString(c.name, c.value);
            EXPECT_EQ(prefs.GetString(c.name, "default"), c.value) << c.name;
        }
        // A default-constructed view has no data pointer at all; as a key it is still the empty string.
        prefs.SetString(std::string_view{}, "under the empty key");
    }
    Prefs reopened(path);
    for (const auto& c : ints)
        EXPECT_EQ(reopened.GetInt(c.name, 12345), c.value) << c.name << " (reopened)";
    for (const auto& c : strings) {
        EXPECT_EQ(reopened.GetString(c.name, "default"), c.value) << c.name << " (reopened)";
    }
    // Written through a view with a null data pointer and read through a literal with a valid one;
    // both have length 0 and must reach the same entry.
    EXPECT_EQ(reopened.GetString("", "default"), "under the empty key");
}

TEST(PrefsValues, KeysOfAnyTextAreKeptApartAndRemovedOneByOne) {
    struct Case {
        const char* name;
        // Held as std::string so that a key can contain a zero byte: "nul", the zero and "key"
        // give the length 7.
        std::string key;
    };
    const Case cases[] = {
        {"an empty key is a key", ""},
        {"a single quote in a key is kept", "it's"},
        {"double quotes in a key are kept", "\"quoted\""},
        {"a key that looks like SQL is only text", "'; DROP TABLE prefs; --"},
        {"LIKE wildcards in a key match only themselves", "%_"},
        {"a key with a zero byte differs from its prefix", std::string("nul\0key", 7)},
        {"the prefix of that key is its own key", "nul"},
        {"a UTF-8 key is kept", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87"},
    };
    // Must match one key in the table exactly, because the last loop works out from it which key
    // should be gone.
    const std::string dropKey = "'; DROP TABLE prefs; --";

    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");
    {
        Prefs prefs(path);
        for (const auto& c : cases)
            prefs.SetString(c.key, "value of " + c.key);
    }
    {
        Prefs reopened(path);
        // Each value contains its own key, so two keys that fell together, such as "nul" and the
        // longer one starting with it, would return the wrong text for one of them.
        for (const auto& c : cases)
            EXPECT_EQ(reopened.GetString(c.key), "value of " + c.key) << c.name;
        reopened.DeleteKey(dropKey);
    }
    Prefs afterDelete(path);
    for (const auto& c : cases) {
        // Expects true for seven keys and false for the deleted one, so a delete that matched too
        // much fails as surely as one that matched nothing.
        EXPECT_EQ(afterDelete.HasKey(c.key), c.key != dropKey) << c.name;
    }
}

enum class Kind { Int, Float, String };

// All kinds go under the one key "key", so that ReadsDefault can ask for it as a different kind. A
// value changed here must stay different from the default that function passes for the same kind,
// such as 5 against -7.
void WriteAs(Prefs& prefs, Kind kind) {
    switch (kind) {
    case Kind::Int:
        prefs.SetInt("key", 5);
        break;
    case Kind::Float:
        prefs.SetFloat("key", 2.5f);
        break;
    case Kind::String:
        prefs.SetString("key", "text");
        break;
    }
}

// Whether reading "key" as `kind` gives back the default (distinct from every written value).
bool ReadsDefault(const Prefs& prefs, Kind kind) {
    switch (kind) {
    case Kind::Int:
        return prefs.GetInt("key", -7) == -7;
    case Kind::Float:
        return prefs.GetFloat("key", -7.5f) == -7.5f;
    case Kind::String:
        return prefs.GetString("key", "default") == "default";
    }
    // Reached only when kind holds none of the three enumerators, as every case above returns.
    return false;
}

TEST(PrefsValues, ReadingWithAnotherTypeGivesTheDefaultButTheKeyStays) {
    struct Case {
        const char* name;
        Kind written;
        Kind read;
    };
    // These are all the ordered pairs of two different kinds: 3 written times 2 others read gives
    // 6.
    const Case cases[] = {
        {"an int read as a float gives the default", Kind::Int, Kind::Float},
        {"an int read as a string gives the default", Kind::Int, Kind::String},
        {"a float read as an int gives the default", Kind::Float, Kind::Int},
        {"a float read as a string gives the default", Kind::Float, Kind::String},
        {"a string read as an int gives the default", Kind::String, Kind::Int},
        {"a string read as a float gives the default", Kind::String, Kind::Float},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps the value written by the previous case out of this
        // one's file.
        testkit::TempDir dir;
        const auto path = dir.File("prefs.db");
        {
            Prefs prefs(path);
            WriteAs(prefs, c.written);
            EXPECT_TRUE(ReadsDefault(prefs, c.read)) << c.name;
            // Comes after the mismatched read on purpose: that read must neither convert nor
            // discard the value, so the right type still finds it.
            EXPECT_FALSE(ReadsDefault(prefs, c.written)) << c.name;
            EXPECT_TRUE(prefs.HasKey("key")) << c.name;
        }
        Prefs reopened(path);
        EXPECT_TRUE(ReadsDefault(reopened, c.read)) << c.name << " (reopened)";
        EXPECT_FALSE(ReadsDefault(reopened, c.written)) << c.name << " (reopened)";
    }
}

TEST(PrefsValues, WritingAKeyWithANewTypeReplacesTheOldValue) {
    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");
    {
        Prefs prefs(path);
        prefs.SetInt("lives", 3);
        prefs.SetString("lives", "three");
        // The default -1 shows that the int is gone; a 3 would mean the old value lives on beside
        // the string.
        EXPECT_EQ(prefs.GetInt("lives", -1), -1);
        EXPECT_EQ(prefs.GetString("lives"), "three");
    }
    Prefs reopened(path);
    EXPECT_EQ(reopened.GetInt("lives", -1), -1);
    EXPECT_EQ(reopened.GetString("lives"), "three");
}

TEST(PrefsValues, MissingKeysGiveTheDefaults) {
    Prefs prefs;
    EXPECT_FALSE(prefs.HasKey("absent"));
    EXPECT_EQ(prefs.GetInt("absent", 42), 42);
    EXPECT_EQ(prefs.GetFloat("absent", 4.5f), 4.5f);
    EXPECT_EQ(prefs.GetString("absent", "fallback"), "fallback");
    // With no default passed, a missing int reads as 0 and a missing string as empty, so only
    // HasKey can tell these from stored values.
    EXPECT_EQ(prefs.GetInt("absent"), 0);
    EXPECT_EQ(prefs.GetString("absent"), "");
}

TEST(PrefsValues, DeleteKeyAndDeleteAllRemoveValuesFromMemoryAndDisk) {
    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");
    // Lives across all three stores, so the checks at the end also cover anything logged while the
    // first two were being closed.
    LogCapture log;
    {
        Prefs prefs(path);
        prefs.SetInt("a", 1);
        prefs.SetFloat("b", 2.0f);
        prefs.SetString("c", "3");
        prefs.DeleteKey("b");
        // Deleting a key that does not exist has to be a quiet no-op; the log checks at the end
        // would catch a complaint.
        prefs.DeleteKey("never written");
        EXPECT_TRUE(prefs.HasKey("a"));
        EXPECT_FALSE(prefs.HasKey("b"));
        EXPECT_EQ(prefs.GetFloat("b", -1.0f), -1.0f);
        EXPECT_TRUE(prefs.HasKey("c"));
    }
    {
        Prefs reopened(path);
        EXPECT_EQ(reopened.GetInt("a"), 1);
        EXPECT_FALSE(reopened.HasKey("b"));
        EXPECT_EQ(reopened.GetString("c"), "3");
        reopened.DeleteAll();
        EXPECT_FALSE(reopened.HasKey("a"));
        EXPECT_FALSE(reopened.HasKey("c"));
        // Written after DeleteAll in the same store, so it must survive. If the file received the
        // two in the wrong order, "after" would be missing on reopening.
        reopened.SetInt("after", 9);
    }
    Prefs afterDeleteAll(path);
    EXPECT_FALSE(afterDeleteAll.HasKey("a"));
    EXPECT_FALSE(afterDeleteAll.HasKey("c"));
    EXPECT_EQ(afterDeleteAll.GetInt("after"), 9);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
}

TEST(PrefsValues, AStoreWithoutAFileWorksButKeepsNothing) {
    Prefs prefs;
    EXPECT_FALSE(prefs.IsPersistent());
    EXPECT_TRUE(prefs.Path().empty());
    prefs.SetInt("a", 1);
    prefs.SetString("b", "two");
    EXPECT_EQ(prefs.GetInt("a"), 1);
    EXPECT_EQ(prefs.GetString("b"), "two");
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("a"));
}

TEST(PrefsCurrent, IsInMemoryUntilSetAndFreshAfterReset) {
    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");

    // The current store belongs to the whole process and may hold values from an earlier test, so
    // the test begins by replacing it.
    Prefs::SetCurrent(nullptr);
    EXPECT_FALSE(Prefs::Current().IsPersistent());
    Prefs::Current().SetInt("volume", 3);
    EXPECT_EQ(Prefs::Current().GetInt("volume"), 3);

    Prefs::SetCurrent(std::make_unique<Prefs>(path));
    EXPECT_EQ(Prefs::Current().Path(), path);
    // The new store takes the place of the old one without inheriting its values, so the 3 set in
    // memory is not visible here.
    EXPECT_FALSE(Prefs::Current().HasKey("volume"));
    Prefs::Current().SetInt("volume", 8);

    Prefs::SetCurrent(nullptr);
    EXPECT_FALSE(Prefs::Current().IsPersistent());
    // The store in use now is a new one: it has neither the 3 from the first in-memory store nor
    // the 8 from the file.
    EXPECT_FALSE(Prefs::Current().HasKey("volume"));
    // The file store was given up by the reset above, so this temporary one reads the 8 from disk.
    EXPECT_EQ(Prefs(path).GetInt("volume"), 8);
}

// Sets or unsets an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The text is copied into a string because the pointer from getenv may stop being valid
        // once setenv or unsetenv changes the variable.
        if (const char* old = std::getenv(name)) old_ = old;
        // Null removes the variable while "" sets it to empty; the path test needs both as
        // separate cases.
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvVar() {
        // An empty optional means the variable did not exist before, so it is removed again rather
        // than left set to an empty string.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of some other scope.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PrefsDefaultPath, FollowsXdgDataHomeElseHome) {
    struct Case {
        const char* name;
        const char* xdgDataHome; // null: unset
        const char* home;
        const char* expected;
    };
    // HOME is the same in every row, so XDG_DATA_HOME alone decides: only the absolute path is
    // used, and the unset, empty and relative ones all end under HOME.
    const Case cases[] = {
        {"XDG_DATA_HOME is used when set", "/data", "/home/u", "/data/delivery/prefs.db"},
        {"an unset XDG_DATA_HOME falls back to HOME", nullptr, "/home/u",
         "/home/u/.local/share/delivery/prefs.db"},
        {"an empty XDG_DATA_HOME falls back to HOME", "", "/home/u",
         "/home/u/.local/share/delivery/prefs.db"},
        {"a relative XDG_DATA_HOME is ignored", "rel/data", "/home/u",
         "/home/u/.local/share/delivery/prefs.db"},
    };
    for (const auto& c : cases) {
        // Both variables are put back at the end of each pass, so no case sees the settings of the
        // one before.
        EnvVar xdg("XDG_DATA_HOME", c.xdgDataHome);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(Prefs::DefaultPath(), std::filesystem::path(c.expected)) << c.name;
    }
}

} // namespace
