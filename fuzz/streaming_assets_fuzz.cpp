// The channel's data file shipped in the streaming assets
// ("sarneldata.json"): read back byte for byte whatever it holds, and its
// JSON parsed without throwing.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/application.h"
#include "engine/log.h"
#include "fuzz/fuzz_support.h"
#include "publishing/core/channel_glue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        eng::Log::SetStderr(false);
        eng::Application::SetResourcePath(fuzz::ScratchDir());
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(eng::Application::streamingAssetsPath() + "/" + JsonLocal::kFileName, data, size);
    if (JsonLocal::Instance().ReadJson() != text) __builtin_trap();
    (void)nlohmann::json::parse(text, nullptr, false);
    eng::Log::Clear();
    return 0;
}
