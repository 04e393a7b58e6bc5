// The device-id file kept beside the platform settings: whatever it holds,
// loading the settings gives a device id without the line end, and an empty
// file is replaced by a made id.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/application.h"
#include "engine/log.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        eng::Log::SetStderr(false);
        eng::Application::SetPlatformDataPath(fuzz::ScratchDir());
        return true;
    }();
    (void)ready;
    const std::string file = fuzz::ScratchDir() + "/" + platform::PlatformConfig::kDeviceIdFile;
    fuzz::WriteFile(file, data, size);
    platform::PlatformConfig::Load();
    const std::string id = platform::PlatformConfig::Get().deviceId;
    if (id.empty()) __builtin_trap();
    const char last = id.back();
    if (last == '\n' || last == '\r' || last == ' ') __builtin_trap();
    if (eng::Application::deviceUniqueIdentifier() != id) __builtin_trap();
    eng::Log::Clear();
    return 0;
}
