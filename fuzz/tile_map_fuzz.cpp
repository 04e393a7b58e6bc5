// Map texts: any bytes read as a map text and split into its layers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "legacy/mapbattle/load_map_logic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MapGrid grid = LoadMapLogic::ParseMapText(text, [](const std::string&) {});
    MapLayers layers;
    if (LoadMapLogic::SplitLayers(grid, layers)) {
        int64_t sum = 0;
        for (const auto& row : layers.objects) sum += static_cast<int64_t>(row.size());
        if (sum != int64_t(layers.height) * layers.width) __builtin_trap();
    }
    return 0;
}
