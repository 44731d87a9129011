#pragma once
// A fresh temporary folder for one test, removed with everything in it at the end.

#include <filesystem>
#include <string>

namespace testkit {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    /// Path of a file inside the folder (not created).
    std::filesystem::path File(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace testkit
