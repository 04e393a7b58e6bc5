// The script reader: any text parses to a runner or a syntax error naming
// the line, with bounded memory.
#include <cstdint>
#include <string>

#include "engine/runtime/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto runner = eng::ScriptRunner::FromText(text, "fuzz.script", &error);
    if (!runner && error.empty()) __builtin_trap();
    return 0;
}
