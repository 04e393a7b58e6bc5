// The platform folder's settings ("platform.json"): any text is either taken
// or refused with a PlatformConfigError naming the file; a store key that is
// taken is one the encrypted store can use.
#include <cstdint>
#include <string>

#include "platform/platform_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto c = platform::PlatformConfig::Parse(text, "platform.json");
        if (!c.storeKey.empty() && c.storeKey.size() != platform::PlatformConfig::kStoreKeyBytes)
            __builtin_trap();
        if (!c.adsConfig.base.empty() && !platform::IsAllowedRemoteBase(c.adsConfig.base)) __builtin_trap();
    } catch (const platform::PlatformConfigError& e) {
        if (std::string(e.what()).rfind("platform.json: ", 0) != 0) __builtin_trap();
    }
    return 0;
}
