// Panel layouts: any bytes, parsed as JSON and built into a template with the
// toolkit's and the game's component types, end in a template or a
// LayoutError, never in a crash or a hang.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/ui/layout.h"
#include "ui/ui_component_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        eng::ui::RegisterToolkitComponentTypes();
        RegisterGameUIComponentTypes();
        return true;
    }();
    (void)registered;
    const auto j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    try {
        auto tree = eng::ui::LoadLayout(j, "fuzz.layout.json");
        (void)tree;
    } catch (const eng::ui::LayoutError&) {
    }
    return 0;
}
