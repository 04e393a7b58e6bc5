/*
 * Keeps names for 32 layer slots in one process-wide table, filled with the built-in names on
 * first use; lookups, Define and Reset each take its mutex.
 */
#include "engine/layers.h"

#include <array>
#include <mutex>

namespace eng {
namespace {
struct Layers {
    std::mutex mutex;
    std::array<std::string, 32> names;
    Layers() { SetBuiltIns(); }
    void SetBuiltIns() {
        names = {};
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
    }
};
Layers& L() {
    static Layers l;
    return l;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    auto& l = L();
    std::lock_guard lock(l.mutex);
    // Unnamed slots hold an empty string, so without this check an empty name would match the
    // first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (l.names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    auto& l = L();
    std::lock_guard lock(l.mutex);
    return layer >= 0 && layer < 32 ? l.names[layer] : std::string();
}

int LayerMask::GetMask(std::initializer_list<const char*> names) {
    unsigned mask = 0;
    for (const char* n : names) {
        // No lock is taken here, as NameToLayer locks the non-recursive mutex for each name.
        // "Default" and "UI" give 1 | 32 = 33.
        int i = NameToLayer(n);
        if (i >= 0) mask |= 1u << i;
    }
    return static_cast<int>(mask);
}

bool LayerMask::Define(int layer, const std::string& name) {
    if (layer < 0 || layer >= 32) return false;
    auto& l = L();
    std::lock_guard lock(l.mutex);
    l.names[layer] = name;
    return true;
}

void LayerMask::Reset() {
    auto& l = L();
    std::lock_guard lock(l.mutex);
    l.SetBuiltIns();
}

}  // namespace eng
