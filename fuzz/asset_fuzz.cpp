// The asset loader on any bytes, beside the shipped data assets (which it may refer to): loaded or
// refused with a message.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/SceneFile.h"
#include "fuzz/FuzzFiles.h"
#include "game/GameTypes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game::RegisterGameTypes();
    // The shipped data folders, linked into a folder of our own that also takes the input.
    auto data = fuzz::Folder() / "assets" / "data";
    std::filesystem::create_directories(data);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::Assets() / "data", ec))
        std::filesystem::create_directory_symlink(std::filesystem::absolute(entry.path()),
                                                  data / entry.path().filename(), ec);
    engine::AssetDatabase::SetRoot(fuzz::Folder() / "assets");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("assets/data/fuzz-input.json", data, size);
    engine::AssetDatabase::Clear();
    std::string error;
    if (!engine::AssetDatabase::Load("data/fuzz-input.json", nullptr, error) && error.empty()) std::abort();
    return 0;
}
