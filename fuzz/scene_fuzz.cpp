// The scene loader on any bytes, with every game type registered and the shipped assets: a file
// is loaded or refused with a message; the world it went into is then torn down.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/prefs/Prefs.h"
#include "fuzz/FuzzFiles.h"
#include "game/GameTypes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game::RegisterGameTypes();
    engine::AssetDatabase::SetRoot(fuzz::Assets());
    engine::Log::SetStandardError(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Prefs::SetCurrent(nullptr);
    {
        engine::World world;
        engine::LoadResult r = engine::SceneFile::LoadText(world, text, "fuzz.json");
        if (!r && r.error.empty()) std::abort();
    }
    return 0;
}
