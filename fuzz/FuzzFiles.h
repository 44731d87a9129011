#pragma once
// A private temporary folder for a fuzz target's files, made once per process and removed at exit.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzz {

inline const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "delivery-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

/// Writes the input as a file in the folder and gives its path.
inline std::filesystem::path WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    auto path = Folder() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

/// The source tree's assets folder (DELIVERY_SOURCE_DIR, else the working folder).
inline std::filesystem::path Assets() {
    const char* root = std::getenv("DELIVERY_SOURCE_DIR");
    return std::filesystem::path(root && *root ? root : ".") / "assets";
}

} // namespace fuzz
