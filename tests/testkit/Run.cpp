/*
 * Lets tests call a program's main function directly, with string streams in place of the console,
 * and find and read files.
 */
#include "tests/testkit/Run.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testkit {

std::string Source(const std::string& relative) {
    const char* root = std::getenv("DELIVERY_SOURCE_DIR");
    return (std::filesystem::path(root ? root : ".") / relative).string();
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

RunResult RunMain(MainFunction main, const char* program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    std::vector<const char*> argv;
    // argv only points into args, so the program name has to be inserted before this and args left
    // alone afterwards.
    for (auto& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    int code = main(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

} // namespace testkit
