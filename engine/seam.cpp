#include "engine/seam.h"

namespace eng {

namespace {
struct Registry {
    std::mutex m;
    std::vector<SeamRegistry::Entry> entries;
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

void SeamRegistry::Add(Entry entry) {
    auto& r = R();
    std::lock_guard lock(r.m);
    r.entries.push_back(std::move(entry));
}

std::vector<SeamRegistry::Entry> SeamRegistry::Entries() {
    auto& r = R();
    std::lock_guard lock(r.m);
    return r.entries;
}

void SeamRegistry::ResetAll() {
    // Copied first: a reset may release the last hold on an implementation
    // whose destructor reaches another seam for the first time.
    for (const auto& e : Entries()) e.reset();
}

}  // namespace eng
