// The preference store's file: durability across a kill, recovery from unreadable files, fallback to
// memory, and write failures.

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "tests/testkit/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
namespace fs = std::filesystem;

// Appended, not "'" + text: GCC 12 reports a false overlap there in optimised builds (-Wrestrict).
std::string InQuotes(const fs::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// A file that cannot be opened reads as an empty string, the same as a file with nothing in it.
// Comparing the result with non-empty bytes therefore also proves that the file is there.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An empty `bytes` still creates the file, or cuts an existing one to zero length, which is how
// the empty-file test gets its starting point.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Operator += extends the last path element without a separator, so "prefs.db" plus ".corrupt-1"
// names a neighbour of the file, where operator / would name something inside it.
fs::path WithSuffix(const fs::path& path, const char* suffix) {
    fs::path out = path;
    out += suffix;
    return out;
}

// Runs fixed SQL on a database file behind the store's back.
void RunSql(const fs::path& path, const char* sql) {
    // ASSERT_EQ in a void helper returns from the helper alone. A failure here marks the test as
    // failed, but the caller's next lines still run.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The text belongs to SQLite, so it is copied before being freed. The result is asserted only
    // after the close, so failed SQL does not leave a connection open on the file.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Gives -1 when the query fails, while a database that never set the number reports 0. Neither can
// pass for the 1 that the format test expects.
int UserVersion(const fs::path& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        version = sqlite3_column_int(statement, 0);
    }
    // The statement must go first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return version;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(PrefsFile, ValuesWrittenRightBeforeASigkillAreThereAtTheNextStart) {
    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");
    // The child gets a copy of the stdio buffers, so text still pending at the fork could be
    // printed twice.
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // No clean close: the store is never destroyed and no exit handlers run.
        auto* prefs = new Prefs(path);
        // Ten writes to one key leave 9 as the last value, so finding an older number after the
        // restart would mean that a later write was lost.
        for (int i = 0; i < 10; ++i)
            prefs->SetInt("level", i);
        prefs->SetFloat("volume", 0.25f);
        prefs->SetString("name", "courier");
        // Written and then deleted, so that the removal has to survive the kill as well as the
        // plain writes.
        prefs->DeleteKey("name");
        prefs->SetString("city", "harbour");
        raise(SIGKILL);
        // Reached only if raising the signal failed. The parent then sees a normal exit, and its
        // WIFSIGNALED check fails the test.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    // The capture starts before the store is built, so that errors logged while opening count too.
    LogCapture log;
    Prefs prefs(path);
    EXPECT_TRUE(prefs.IsPersistent());
    EXPECT_EQ(prefs.GetInt("level", -1), 9);
    // Comparing bit patterns demands the exact float that was written. The default of -1 differs
    // from it, so a missing key fails as well.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(prefs.GetFloat("volume", -1.0f)),
              std::bit_cast<std::uint32_t>(0.25f));
    EXPECT_FALSE(prefs.HasKey("name"));
    EXPECT_EQ(prefs.GetString("city"), "harbour");
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST(PrefsFile, OpeningCreatesMissingFoldersAndRecordsTheFormat) {
    testkit::TempDir dir;
    const auto path = dir.Path() / "a" / "b" / "prefs.db";
    {
        // The inner scope closes the store before the file is examined through a separate
        // connection.
        Prefs prefs(path);
        EXPECT_TRUE(prefs.IsPersistent());
        EXPECT_EQ(prefs.Path(), path);
        prefs.SetInt("x", 1);
    }
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(UserVersion(path), 1);
}

TEST(PrefsFile, AnEmptyFileIsAFreshStoreNotAnError) {
    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");
    WriteBytes(path, "");
    LogCapture log;
    {
        Prefs prefs(path);
        EXPECT_TRUE(prefs.IsPersistent());
        prefs.SetInt("x", 4);
    }
    // This reopening happens while the log is still being captured, so an error from the second
    // start would fail the next check too.
    EXPECT_EQ(Prefs(path).GetInt("x"), 4);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    EXPECT_FALSE(fs::exists(WithSuffix(path, ".corrupt-1")));
}

TEST(PrefsFile, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"text that is not a database", [](const fs::path& p) { WriteBytes(p, std::string(4096, 'g')); }},
        {"a few stray bytes", [](const fs::path& p) { WriteBytes(p, std::string("\x01\x02garbage", 9)); }},
        {"a database of another program",
         [](const fs::path& p) {
             // A healthy SQLite file that has no prefs table. Being a readable database is not
             // enough for the store to adopt it.
             RunSql(p, "CREATE TABLE scores (name TEXT, points INTEGER); "
                       "INSERT INTO scores VALUES ('volume', 10);");
         }},
        {"a table named prefs with other columns",
         [](const fs::path& p) {
             // The version matches the one the store records itself, so only the columns give this
             // file away.
             RunSql(p, "CREATE TABLE prefs (name TEXT, amount INTEGER); PRAGMA user_version = 1;");
         }},
        {"a store of a newer format",
         [](const fs::path& p) {
             // The temporary store is destroyed at the end of this statement, so it is closed
             // before RunSql changes the file.
             Prefs(p).SetFloat("volume", 1.0f);
             // One above the 1 that a store records when it is created.
             RunSql(p, "PRAGMA user_version = 2;");
         }},
        {"a value that does not match its type",
         [](const fs::path& p) {
             // Starts from a valid store with a good entry, then adds a row marked 'int' whose
             // value is no number. One such row is enough for the whole file to be moved aside.
             Prefs(p).SetFloat("other", 1.0f);
             RunSql(p, "INSERT INTO prefs VALUES ('volume', 'int', 'loud');");
         }},
        {"a store cut short",
         [](const fs::path& p) {
             {
                 Prefs prefs(p);
                 for (int i = 0; i < 200; ++i)
                     prefs.SetString("key " + std::to_string(i), std::string(100, 'v'));
                 prefs.SetFloat("volume", 1.0f);
             }
             // The values alone come to 200 * 100 = 20000 bytes, so cutting the file to 4096 * 2 +
             // 100 = 8292 bytes is certain to lose data. The start of the file stays intact, so
             // the header still looks like a database.
             fs::resize_file(p, 4096 * 2 + 100);
         }},
    };
    for (const auto& c : cases) {
        testkit::TempDir dir;
        const auto path = dir.File("prefs.db");
        c.make(path);
        // The case must live entirely in the main file. With a write-ahead log left beside it, the
        // bytes read next would not be the full picture and SQLite could replay the log on
        // opening.
        ASSERT_FALSE(fs::exists(WithSuffix(path, "-wal"))) << c.name;
        const std::string original = ReadBytes(path);
        const auto moved = WithSuffix(path, ".corrupt-1");

        LogCapture log;
        {
            Prefs prefs(path);
            EXPECT_TRUE(prefs.IsPersistent()) << c.name;
            // Several cases hold a "volume" of their own, so its absence shows that nothing was
            // carried over from the unreadable file.
            EXPECT_FALSE(prefs.HasKey("volume")) << c.name;
            prefs.SetFloat("volume", 0.5f);
        }
        const auto errors = log.Texts(LogLevel::Error);
        // An ASSERT, because errors[0] is read right after it and must exist.
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_TRUE(Contains(errors[0], InQuotes(path))) << c.name << ": " << errors[0];
        EXPECT_TRUE(Contains(errors[0], InQuotes(moved))) << c.name << ": " << errors[0];
        EXPECT_EQ(ReadBytes(moved), original) << c.name;

        // Drops the expected error, so that the last check counts only what the reopening logs.
        // The replacement store must open quietly and keep its value.
        log.Clear();
        Prefs reopened(path);
        EXPECT_EQ(reopened.GetFloat("volume"), 0.5f) << c.name;
        EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << c.name;
    }
}

TEST(PrefsFile, MovingAsideTakesTheLogFilesAlongAndNeverOverwritesAnEarlierCopy) {
    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");
    WriteBytes(WithSuffix(path, ".corrupt-1"), "first copy");
    // Number 2 is taken only by a log file, with no main copy beside it. Together with the first
    // copy this makes 3 the first free number: a number counts as used when either of its files
    // exists.
    WriteBytes(WithSuffix(path, ".corrupt-2-wal"), "log of a second copy");
    WriteBytes(path, std::string(4096, 'g'));
    // This log belongs to the unreadable file and has to move with it; left behind, it would lie
    // next to the new store under the name SQLite looks for.
    WriteBytes(WithSuffix(path, "-wal"), std::string(64, 'w'));

    LogCapture log;
    {
        Prefs prefs(path);
        EXPECT_TRUE(prefs.IsPersistent());
        prefs.SetInt("x", 1);
    }
    const auto moved = WithSuffix(path, ".corrupt-3");
    EXPECT_EQ(ReadBytes(WithSuffix(path, ".corrupt-1")), "first copy");
    EXPECT_EQ(ReadBytes(WithSuffix(path, ".corrupt-2-wal")), "log of a second copy");
    EXPECT_EQ(ReadBytes(moved), std::string(4096, 'g'));
    EXPECT_EQ(ReadBytes(WithSuffix(moved, "-wal")), std::string(64, 'w'));
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Contains(errors[0], InQuotes(moved))) << errors[0];
    EXPECT_EQ(Prefs(path).GetInt("x"), 1);
}

// Runs `check` (which returns what went wrong, or "") as a user without special rights: in this
// process when it is one, else in a child process that gives up root. False when neither can be.
bool RunWithoutRoot(const std::function<std::string()>& check, std::string& failure) {
    // Returns true when the check has run, with its verdict in `failure`. A process without root
    // needs no child and calls it directly.
    if (geteuid() != 0) {
        failure = check();
        return true;
    }
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        constexpr uid_t kNobody = 65534;
        // The group has to change first, since after setuid the process no longer has the right to
        // change it. The text for a refusal doubles as a marker that the parent looks for.
        std::string result = setgid(kNobody) == 0 && setuid(kNobody) == 0 ? check() : "cannot drop root";
        if (write(fds[1], result.data(), result.size()) < 0) _exit(2);
        // _exit skips exit handlers and the destructors of objects copied from the parent, so the
        // test run continues in the parent alone.
        _exit(0);
    }
    // The parent's own write end must be closed, or the read loop below would never see the end of
    // the pipe.
    close(fds[1]);
    std::string result;
    char buffer[512];
    // The pipe is drained before waiting for the child; the other way round, a message larger than
    // the pipe's buffer would leave both processes waiting for each other.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Tested before the exit status, because a child that could not drop root still exits with 0.
    if (result == "cannot drop root") return false;
    failure = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "the check's process failed";
    return true;
}

TEST(PrefsFile, APathTheStoreCannotUseIsLeftAloneAndTheGameRunsInMemory) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& store)> make;
        std::function<void(const fs::path& store)> undo; // gives the rights back, for the last check
        // A piece of text that the logged error must contain, so each case is reported with its
        // own reason.
        const char* cause;
        bool needsPermissions; // root is let through anyway
    };
    // The 7 is read back after the rights are restored, to show that the existing store was left
    // as it was.
    auto makeStore = [](const fs::path& p) { Prefs(p).SetInt("kept", 7); };
    const Case cases[] = {
        {"a folder given as the path",
         [](const fs::path& p) {
             fs::create_directory(p);
             WriteBytes(p / "inside.txt", "kept");
         },
         [](const fs::path&) {}, "a folder, not a file", false},
        {"a store the player may neither read nor write",
         [&](const fs::path& p) {
             makeStore(p);
             fs::permissions(p, fs::perms::none);
         },
         [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write); },
         "Permission denied", true},
        {"a store that may only be read",
         [&](const fs::path& p) {
             makeStore(p);
             fs::permissions(p, fs::perms::owner_read);
         },
         [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write); },
         "read-only", true},
        {"a store in a read-only folder",
         [&](const fs::path& p) {
             makeStore(p);
             // The file itself stays writable and can be reached, but nothing can be created
             // beside it, and SQLite needs to put its journal or log files there.
             fs::permissions(p.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
         },
         [](const fs::path& p) { fs::permissions(p.parent_path(), fs::perms::owner_all); }, "its folder",
         true},
    };
    for (const auto& c : cases) {
        testkit::TempDir dir;
        fs::permissions(dir.Path(), fs::perms::all); // a process without root must get in
        // Reports by returned text instead of EXPECT macros, because it may run in a forked child,
        // where a recorded failure would never reach the parent's test results.
        auto check = [&]() -> std::string {
            const auto folder = dir.Path() / "data";
            // Created inside the check so that the user running it owns the folder and the store,
            // and may therefore change their permissions.
            fs::create_directory(folder);
            const auto path = folder / "prefs.db";
            c.make(path);
            LogCapture log;
            {
                // The store is closed at the end of this scope, before `undo` gives the rights
                // back, so it spends its whole life under the restriction.
                Prefs prefs(path);
                if (prefs.IsPersistent()) return "the store says it saves";
                prefs.SetInt("level", 3);
                if (prefs.GetInt("level") != 3) return "the value does not hold in memory";
            }
            c.undo(path);
            const auto errors = log.Texts(LogLevel::Error);
            if (errors.size() != 1) return "expected one error, got " + std::to_string(errors.size());
            for (const std::string& part : {"'" + path.string() + "'", std::string(c.cause),
                                            std::string("progress is not saved this run")})
                if (!Contains(errors[0], part)) return "'" + part + "' missing in: " + errors[0];
            // Missing rights say nothing about the content, so this path must not get the
            // treatment of an unreadable file.
            if (fs::exists(WithSuffix(path, ".corrupt-1"))) return "the path was moved aside";
            // The folder case ends here, as there is no store inside it to reopen for the last
            // check.
            if (fs::is_directory(path))
                return ReadBytes(path / "inside.txt") == "kept" ? "" : "the folder changed";
            if (Prefs(path).GetInt("kept") != 7) return "the store's own value is gone";
            return "";
        };
        std::string failure;
        // Only cases that root would pass straight through need the child; the others, and runs by
        // an ordinary user, are checked in this process.
        if (c.needsPermissions && geteuid() == 0) {
            if (!RunWithoutRoot(check, failure)) {
                std::cout << "skipped (running as root and cannot give it up): " << c.name << "\n";
                continue;
            }
        } else {
            failure = check();
        }
        EXPECT_EQ(failure, "") << c.name;
    }
}

TEST(PrefsFile, WithNoUsableFolderTheStoreFallsBackToMemory) {
    testkit::TempDir dir;
    WriteBytes(dir.File("file"), "a file, not a folder");
    // The parent of this path is a regular file, so the missing folder cannot be created, not even
    // by root.
    const auto path = dir.File("file") / "prefs.db";

    LogCapture log;
    Prefs prefs(path);
    EXPECT_FALSE(prefs.IsPersistent());
    // A store held in memory reports an empty path instead of the one it was given.
    EXPECT_TRUE(prefs.Path().empty());
    prefs.SetString("name", "courier");
    EXPECT_EQ(prefs.GetString("name"), "courier");
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Contains(errors[0], InQuotes(path))) << errors[0];
    EXPECT_EQ(ReadBytes(dir.File("file")), "a file, not a folder");
}

TEST(PrefsFile, AFailingWriteIsLoggedOnceAndTheValueHoldsInMemory) {
    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");
    Prefs prefs(path);
    prefs.SetInt("before", 1);
    // The table disappears through a second connection while the store is open, so opening
    // succeeds and only the later writes fail.
    RunSql(path, "DROP TABLE prefs;");

    LogCapture log;
    prefs.SetInt("level", 3);
    prefs.SetFloat("volume", 0.5f);
    EXPECT_EQ(prefs.GetInt("level"), 3);
    EXPECT_EQ(prefs.GetFloat("volume"), 0.5f);
    const auto errors = log.Texts(LogLevel::Error);
    // Two writes fail but one error is logged, and it names "level", the first key affected.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Contains(errors[0], InQuotes(path))) << errors[0];
    EXPECT_TRUE(Contains(errors[0], "'level'")) << errors[0];
}

} // namespace
