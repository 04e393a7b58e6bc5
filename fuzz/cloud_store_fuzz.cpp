// The cloud file store's index ("cloud/index.json" in the platform folder):
// any bytes parsed as the index, and every parsed entry put to the restore
// step's test of what may become a preference key.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cloud_services.h"
#include "publishing/core/cloud_save_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::CloudFileStore::IndexEntry> entries;
    int64_t next = 0;
    if (!platform::CloudFileStore::ParseIndex(text, entries, next)) return 0;
    if (next < 1) __builtin_trap();
    for (const auto& e : entries) {
        if (e.size < 0 || e.id.empty()) __builtin_trap();
        if (!cloudsave::WellFormedEntry(e.name, e.id)) continue;
        // A name that passes is the prefix and a plain file name.
        if (e.name.rfind(cloudsave::kCloudSavePrefix, 0) != 0) __builtin_trap();
        for (char c : e.name + e.id)
            if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E || c == '/')
                __builtin_trap();
    }
    return 0;
}
