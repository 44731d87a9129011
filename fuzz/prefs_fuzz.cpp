// The preference store opening a file of any bytes: it opens it, moves it aside or falls back to
// memory, never crashes, and a store it opened takes a write and reads it back.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStandardError(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    auto folder = fuzz::Folder() / "store";
    std::filesystem::remove_all(folder, ec);
    auto path = fuzz::WriteInput("store/prefs.db", data, size);
    {
        engine::Prefs prefs(path);
        (void)prefs.GetInt("nLevel");
        (void)prefs.GetString("GarageName");
        prefs.SetFloat("Cash", 12.5f);
        if (prefs.GetFloat("Cash") != 12.5f) std::abort();
    }
    return 0;
}
