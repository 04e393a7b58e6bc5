/*
 * Tests keys and ids for length and allowed characters through AllOf; WellFormedEntry cuts off the
 * prefix and applies both tests.
 */
#include "publishing/core/cloud_save_names.h"

#include <cctype>
#include <string_view>

namespace cloudsave {
namespace {
template <class Ok>
bool AllOf(std::string_view s, size_t min, size_t max, Ok ok) {
    if (s.size() < min || s.size() > max) return false;
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}
bool Alnum(char c) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

bool WellFormedKey(const std::string& key) {
    return AllOf(key, 1, 64, [](char c) { return Alnum(c) || c == '_' || c == '-' || c == '.'; });
}

bool WellFormedId(const std::string& id) {
    return AllOf(id, 1, 128, [](char c) { return Alnum(c) || c == '_' || c == '-'; });
}

bool WellFormedEntry(const std::string& name, const std::string& id) {
    const std::string_view prefix(kCloudSavePrefix);
    // A name shorter than the prefix fails here, so the substr below stays in range.
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    return WellFormedKey(name.substr(prefix.size())) && WellFormedId(id);
}

}  // namespace cloudsave
