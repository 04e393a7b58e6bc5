#pragma once
// The shapes of what the cloud save writes into the preferences from the
// store's list: "VeskCloudSaveID" followed by a save file's name, and a store
// id. Anything else listed is not a save of this game and is left alone.
#include <string>

namespace cloudsave {

inline constexpr const char* kCloudSavePrefix = "VeskCloudSaveID";

// A save key: 1 to 64 letters, digits, "_", "-" or ".".
bool WellFormedKey(const std::string& key);
// A store id: 1 to 128 letters, digits, "_" or "-".
bool WellFormedId(const std::string& id);
// `name` is the prefix and a well-formed key, `id` a well-formed id.
bool WellFormedEntry(const std::string& name, const std::string& id);

}  // namespace cloudsave
