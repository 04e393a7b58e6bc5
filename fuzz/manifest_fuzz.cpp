// The asset manifest: any JSON reads to entries and error lines; every entry
// that reads has a name with the suffix of its kind, in any case, as the
// resource manager reads suffixes.
#include <cctype>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    std::vector<std::string> errors;
    const auto assets = assetgen::ParseManifest(j, errors);
    for (const auto& a : assets) {
        const std::string suffix = assetgen::RequiredSuffix(a.kind);
        std::string name = a.name;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            __builtin_trap();
    }
    return 0;
}
