// The build list on any bytes: read or refused with a message; every scene it lists stays inside
// the assets folder.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/io/SceneFile.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::AssetDatabase::SetRoot(fuzz::Folder() / "assets");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = fuzz::WriteInput("build.json", data, size);
    std::string error;
    if (!engine::BuildList::Load(file, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::string root = (fuzz::Folder() / "assets").string() + "/";
    for (int i = 0; i < engine::BuildList::Count(); ++i) {
        std::string scene = engine::BuildList::SceneFile(i).string();
        if (!scene.empty() && scene.rfind(root, 0) != 0) std::abort();
    }
    return 0;
}
