// The input-script reader on any bytes: read or refused with a message.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = fuzz::WriteInput("script.json", data, size);
    std::vector<app::ScriptEvent> events;
    std::string error;
    if (!app::ReadInputScript(file.string(), events, error) && error.empty()) std::abort();
    return 0;
}
