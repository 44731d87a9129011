// scripts/check-walls on a small tree of its own: each kind of breach fails it, a clean tree passes.

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

// GoogleTest makes a new fixture for each test, so each starts from its own freshly written tree.
class CheckWalls : public ::testing::Test {
protected:
    void SetUp() override {
        // The module table the cases play against: engine_audio declares engine_core but not
        // engine_io, and engine_io claims the nlohmann/ headers for itself.
        Write("engine/CMakeLists.txt",
              "delivery_module(engine_core DIR engine/core)\n"
              "delivery_module(engine_io DIR engine/io PUBLIC_LIBS engine_core PRIVATE_LIBS json WRAPS "
              "nlohmann/)\n"
              "delivery_module(engine_audio DIR engine/audio PUBLIC_LIBS engine_core)\n"
              "add_library(engine INTERFACE)\n"
              "target_link_libraries(engine INTERFACE engine_core engine_io engine_audio)\n");
        Write("packages/CMakeLists.txt",
              "delivery_module(packages DIR packages RECURSE PUBLIC_LIBS engine)\n");
        Write("game/CMakeLists.txt", "delivery_module(game DIR game RECURSE PUBLIC_LIBS engine packages)\n");
        Write("engine/core/Core.h", "#pragma once\n");
        Write("engine/io/detail/Reader.h", "#pragma once\n#include <nlohmann/json.hpp>\n");
        Write("engine/io/Files.cpp",
              "#include \"engine/io/detail/Reader.h\"\n#include \"engine/core/Core.h\"\n");
        Write("engine/audio/Audio.cpp", "#include \"engine/core/Core.h\"\n");
        // Headers such as engine/io/Files.h and game/Hub.h are included but not written to the
        // tree, so the check has to judge by the include path alone.
        Write("packages/map/Map.cpp", "#include \"engine/io/Files.h\"\n");
        Write("game/Hub.cpp", "#include \"packages/map/Map.h\"\n");
        Write("app/Main.cpp", "#include \"game/Hub.h\"\n");
    }
    // Replaces any earlier content. The temporary stream closes at the end of the statement, so
    // the text is on disk before the check starts.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((dir.Path() / name).parent_path());
        std::ofstream(dir.Path() / name) << text;
    }
    // Runs the check on the tree; its exit code, and its messages in `messages`.
    int Check(std::string& messages) {
        std::string out = dir.File("out.txt").string();
        // Single quotes keep a path with spaces as one argument. Only the error stream goes to
        // out.txt, which each run overwrites, so messages do not pile up.
        std::string command = "python3 '" + testkit::Source("scripts/check-walls") + "' '" +
                              dir.Path().string() + "' 2>'" + out + "'";
        int status = std::system(command.c_str());
        messages = testkit::ReadFile(out);
        // std::system returns a wait status, not the exit code, so it must be unpacked. A run
        // ended by a signal gives -1, which matches neither expected code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testkit::TempDir dir;
};

TEST_F(CheckWalls, ACleanTreePasses) {
    std::string messages;
    EXPECT_EQ(Check(messages), 0) << messages;
}

TEST_F(CheckWalls, EachKindOfBreachFailsAndIsNamed) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        const char* mention;
    };
    // Each text is appended to its file. For example, Audio.cpp gains an include of
    // engine/io/Files.h, and since engine_audio declares engine_core alone, the check must report
    // engine_io.
    const Case cases[] = {
        {"engine including game runs upward", "engine/audio/Audio.cpp", "#include \"game/Hub.h\"\n",
         "runs upward (engine -> game)"},
        {"packages including game runs upward", "packages/map/Map.cpp", "#include \"game/Hub.h\"\n",
         "runs upward (packages -> game)"},
        {"game including app runs upward", "game/Hub.cpp", "#include \"app/Main.h\"\n",
         "runs upward (game -> app)"},
        {"an undeclared module dependency", "engine/audio/Audio.cpp", "#include \"engine/io/Files.h\"\n",
         "needs engine_io, which engine_audio does not declare"},
        {"a wrapped library's header outside its module", "game/Hub.cpp", "#include <nlohmann/json.hpp>\n",
         "belongs to engine_io"},
        {"a detail header outside its module", "packages/map/Map.cpp",
         "#include \"engine/io/detail/Reader.h\"\n", "private to engine_io"},
        {"an engine folder without a module line", "engine/nav/Nav.cpp", "\n", "no line in the module table"},
    };
    for (const Case& c : cases) {
        std::string path = dir.File(c.file).string();
        // Empty here means the file did not exist, which holds for engine/nav/Nav.cpp alone; the
        // other files all have text.
        std::string before = testkit::ReadFile(path);
        Write(c.file, before + c.text);
        std::string messages;
        // An uncaught Python error also exits with 1, so the two message checks below are what
        // show that the right breach was found.
        EXPECT_EQ(Check(messages), 1) << c.name;
        EXPECT_NE(messages.find(c.mention), std::string::npos) << c.name << ": " << messages;
        EXPECT_NE(messages.find(c.file), std::string::npos) << c.name << ": names the file";
        // Undoes the breach so that the next case has one of its own; a leftover would make later
        // cases exit with 1 for the wrong reason.
        if (before.empty())
            std::filesystem::remove(path);
        else
            Write(c.file, before);
    }
    std::string messages;
    // Shows that the restoring worked, and that the now empty engine/nav folder is no breach by
    // itself.
    EXPECT_EQ(Check(messages), 0) << "the tree is clean again: " << messages;
}

} // namespace
