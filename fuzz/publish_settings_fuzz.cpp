// The publishing settings resource ("PublishSettings.json"): any text either
// reads or throws a standard exception, which the settings' loader turns into
// its "missing" error.
#include <cstdint>
#include <exception>
#include <string>

#include "publishing/core/publish_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)PublishSettings::FromJson(text);
    } catch (const std::exception&) {
    }
    return 0;
}
