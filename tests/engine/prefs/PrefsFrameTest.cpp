// The preference store with a world: a frame's writes commit together at its end, writes outside a
// frame at once; a process killed at any moment leaves whole frames only; several processes creating
// one store at the same moment all keep their values.

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "tests/testkit/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using engine::World;
namespace fs = std::filesystem;

// What another process reading the file sees of a key's value (nothing when absent).
std::optional<std::string> OnDisk(const fs::path& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    // Opened read-only, so looking neither creates the file nor changes it. A missing file, table
    // or row all end as nullopt. A new connection is used for each call, and it sees committed
    // data only.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            // The text is owned by the statement, so it is copied into `out` before the finalize
            // below. SQLite hands numbers over as text here, which is why callers compare with
            // "150".
            if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// Runs `work` once each frame step.
class FrameWork : public engine::Behaviour {
public:
    std::function<void()> work;

protected:
    void OnFrame() override {
        // Objects can be stepped before a test has set `work`, and calling an empty std::function
        // throws.
        if (work) work();
    }
};

TEST(PrefsFrames, AFramesWritesReachTheFileTogetherWhenItEnds) {
    testkit::TempDir dir;
    const auto path = dir.File("prefs.db");
    World world;
    Prefs prefs(path);
    prefs.CommitWithFrames(world);
    auto& writer = world.CreateObject("Writer").AddComponent<FrameWork>();
    // Starts as a text that no outcome produces. If the callback never ran, this would differ from
    // the nullopt expected below and fail the test.
    std::optional<std::string> seenInFrame = "not run";
    writer.work = [&] {
        prefs.SetInt("Cash", 150);
        prefs.SetInt("nLevel", 1);
        prefs.DeleteKey("Demo");
        // Looks at the file from a separate connection while the frame is still running, after the
        // frame's writes have been made.
        seenInFrame = OnDisk(path, "Cash");
    };
    // Written before the step so that the delete inside the frame has something to remove, which
    // shows that deletions are part of the same commit.
    prefs.SetInt("Demo", 1);
    EXPECT_EQ(OnDisk(path, "Demo"), "1") << "a write outside a frame is on disk at once";

    world.Step(1.0 / 60);
    EXPECT_EQ(seenInFrame, std::nullopt) << "the frame's writes were visible before it ended";
    EXPECT_EQ(OnDisk(path, "Cash"), "150");
    EXPECT_EQ(OnDisk(path, "nLevel"), "1");
    EXPECT_EQ(OnDisk(path, "Demo"), std::nullopt);
    EXPECT_EQ(prefs.GetInt("Cash"), 150) << "reads see the frame's writes at once";
}

TEST(PrefsFrames, WritesOutsideTheHookedWorldsFramesCommitAtOnce) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> run;
    };
    const Case cases[] = {
        {"a store hooked to no world",
         [](const fs::path& path) {
             World world;
             Prefs prefs(path);
             auto& w = world.CreateObject("W").AddComponent<FrameWork>();
             w.work = [&] {
                 // The check follows the write within the same callback, so a commit that came
                 // only at the end of the frame would be too late for it.
                 prefs.SetInt("k", 1);
                 EXPECT_EQ(OnDisk(path, "k"), "1");
             };
             world.Step(1.0 / 60);
         }},
        {"a frame of another world",
         [](const fs::path& path) {
             World hooked;
             Prefs prefs(path);
             // Only `hooked` is tied to the store, and it is never stepped, so the frame of
             // `other` must not hold the write back.
             prefs.CommitWithFrames(hooked);
             World other;
             auto& w = other.CreateObject("W").AddComponent<FrameWork>();
             w.work = [&] {
                 prefs.SetInt("k", 1);
                 EXPECT_EQ(OnDisk(path, "k"), "1");
             };
             other.Step(1.0 / 60);
         }},
        {"a store that outlives its world",
         [](const fs::path& path) {
             Prefs prefs(path);
             {
                 // This world is destroyed while the store lives on. The store must then stop
                 // waiting for its frames, or the later write would never be committed.
                 World world;
                 prefs.CommitWithFrames(world);
                 world.Step(1.0 / 60);
             }
             World next; // may take the old world's memory; it is still another world
             auto& w = next.CreateObject("W").AddComponent<FrameWork>();
             w.work = [&] {
                 prefs.SetInt("k", 1);
                 EXPECT_EQ(OnDisk(path, "k"), "1");
             };
             next.Step(1.0 / 60);
         }},
        {"a world that outlives its store, which closes mid-frame",
         [](const fs::path& path) {
             World world;
             // Held by pointer so that the callback can destroy the store in the middle of a
             // frame.
             auto prefs = std::make_unique<Prefs>(path);
             prefs->CommitWithFrames(world);
             auto& w = world.CreateObject("W").AddComponent<FrameWork>();
             w.work = [&] {
                 // The second step runs this callback again, when the store is already gone.
                 if (!prefs) return;
                 prefs->SetInt("k", 1);
                 prefs.reset(); // closing commits what the frame wrote so far
                 EXPECT_EQ(OnDisk(path, "k"), "1");
             };
             // The frame in which the store closes still has to end, and another follows, so the
             // world must not call into the destroyed store in either.
             world.Step(1.0 / 60);
             world.Step(1.0 / 60);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir;
        LogCapture log;
        c.run(dir.File("prefs.db"));
        // Checked again after all objects of the case are gone, so the value has to remain once
        // everything has closed.
        EXPECT_EQ(OnDisk(dir.File("prefs.db"), "k"), "1");
        EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    }
}

// The frame's whole reward as a delivery writes it: cash, the level step and its text.
void WriteFrame(Prefs& prefs, int frame) {
    // All four values come from one number, so a mix of two frames shows up: frame 3 gives 3, 30,
    // "level 3" and 3. "reward" goes first and "nLevel" last, so a frame cut off part way would
    // leave them unequal.
    prefs.SetInt("reward", frame);
    prefs.SetFloat("Cash", static_cast<float>(frame) * 10.0f);
    prefs.SetString("step", "level " + std::to_string(frame));
    prefs.SetInt("nLevel", frame);
}

TEST(PrefsFrames, AProcessKilledAtAnyMomentLeavesEveryCommittedFrameWholeAndNoneHalfApplied) {
    // The fixed seed repeats the same delays on every run with the same library, from 0 to 10 ms,
    // but where the kill lands within a frame still depends on the machine's timing.
    std::mt19937 random(20261227);
    std::uniform_int_distribution<int> delayUs(0, 10000);
    int reachedFrames = 0;
    for (int run = 0; run < 25; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        testkit::TempDir dir;
        const auto path = dir.File("prefs.db");
        int fds[2];
        // The child reports its progress through this pipe. What it has written stays readable
        // after its death.
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(fds[0]);
            // Never cleaned up: the kill is the only way out.
            auto* world = new World;
            auto* prefs = new Prefs(path);
            prefs->CommitWithFrames(*world);
            auto& w = world->CreateObject("Writer").AddComponent<FrameWork>();
            int frame = 0;
            w.work = [&] { WriteFrame(*prefs, ++frame); };
            if (write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(1); // ready
            for (;;) {
                world->Step(1.0 / 60);
                // Sent only after Step has returned, so each number received stands for a frame
                // that has ended and must be on disk.
                if (write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(1);
            }
        }
        // Leaves the child with the only write end, so the draining loop below stops once the
        // child is dead.
        close(fds[1]);
        // The moment counts from when the child has its store, so a slow start on a busy machine
        // does not eat the time meant for frames.
        int ready = -1;
        ASSERT_EQ(read(fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Shows that the child died from a signal and did not leave through one of its _exit
        // calls.
        ASSERT_TRUE(WIFSIGNALED(status));
        int reported = 0, frame = 0;
        // Numbers arrive in rising order, so the last one is the latest frame known to have ended.
        while (read(fds[0], &frame, sizeof frame) == sizeof frame)
            reported = frame;
        close(fds[0]);

        LogCapture log;
        Prefs prefs(path);
        EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
        int stored = prefs.GetInt("reward", 0);
        // A frame reported as ended is on disk; the one in flight may be too, if it got that far.
        EXPECT_GE(stored, reported);
        // After the reports 0, 1, 2, 3 the file may hold frame 3, or frame 4 if the kill fell
        // between its commit and its report. A 5 is impossible, as frame 4 would have been
        // reported first.
        EXPECT_LE(stored, reported + 1);
        // If the kill came before any commit, both keys are absent, and the defaults below then
        // describe frame 0: cash 0 and "level 0".
        EXPECT_EQ(prefs.HasKey("reward"), prefs.HasKey("nLevel"));
        EXPECT_EQ(prefs.GetInt("nLevel", 0), stored);
        EXPECT_EQ(prefs.GetFloat("Cash", 0), static_cast<float>(stored) * 10.0f);
        EXPECT_EQ(prefs.GetString("step", "level 0"), "level " + std::to_string(stored));
        reachedFrames = std::max(reachedFrames, stored);
    }
    // The checks above also hold for a store with no frames at all, so at least one run must have
    // stored two or more.
    EXPECT_GT(reachedFrames, 1) << "no run got past its first frame: the kills came too early";
}

TEST(PrefsFrames, ProcessesCreatingOneStoreAtTheSameMomentAllKeepTheirValues) {
    constexpr int kProcesses = 8;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testkit::TempDir dir;
        const auto path = dir.File("prefs.db");
        // A starting gate: no byte is ever sent, and the children wait for the pipe to close.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::fflush(nullptr);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                // Each child has to give up its own copy of the write end. If it kept it, its read
                // would wait for ever.
                close(go[1]);
                char byte;
                if (read(go[0], &byte, 1) != 0) _exit(5); // all start when the pipe closes
                LogCapture log;
                {
                    // The scope closes the store before the errors are counted, so a message
                    // logged while closing also leads to exit code 4.
                    Prefs prefs(path);
                    if (!prefs.IsPersistent()) _exit(3);
                    prefs.SetInt("process " + std::to_string(i), i);
                    prefs.SetString("name " + std::to_string(i), "courier " + std::to_string(i));
                }
                // The exit code is the only result that gets back to the parent, as the captured
                // log exists only in the child's memory.
                _exit(log.Texts(LogLevel::Error).empty() ? 0 : 4);
            }
            children.push_back(child);
        }
        close(go[0]);
        // The last write end closes here, after every child has been forked, and this releases
        // them all together.
        close(go[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "a process failed (3: in memory, 4: an error logged): " << WEXITSTATUS(status);
        }
        // Opened only after every child has exited, so it reads what they left in the file.
        Prefs prefs(path);
        for (int i = 0; i < kProcesses; ++i) {
            // The default of -1 tells a lost key from the 0 that process 0 stores.
            EXPECT_EQ(prefs.GetInt("process " + std::to_string(i), -1), i);
            EXPECT_EQ(prefs.GetString("name " + std::to_string(i)), "courier " + std::to_string(i));
        }
        // Meeting a store that another process is still creating must not be taken for an
        // unreadable file, so no moved copy may appear.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
    }
}

} // namespace
