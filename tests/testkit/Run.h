#pragma once
// Running the programs' entry points in-process, and reading files, for tests.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace testkit {

/// A path in the source tree (DELIVERY_SOURCE_DIR, set by CTest; else the working folder).
std::string Source(const std::string& relative);
/// The whole file as text (empty when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);

struct RunResult {
    int code;
    std::string out, err;
};

/// A program's entry point: arguments, standard output, standard error; returns the exit code.
using MainFunction = int (*)(int, const char* const*, std::ostream&, std::ostream&);
/// Runs `main` with `args` after the program name; captures both streams.
RunResult RunMain(MainFunction main, const char* program, std::vector<std::string> args);

} // namespace testkit
