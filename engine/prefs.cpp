/*
 * Keeps one process-wide store of typed values, filled from a JSON file at the first access and
 * written back only on request. Public calls take the store's mutex, and the reading and changing
 * ones go through Loaded, which does the lazy read. Changes set a dirty flag that Save checks and
 * clears, so a save without changes touches no disk. UseFile, UseMemory and Reset switch the
 * backing and drop unsaved changes.
 */
#include "engine/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "engine/application.h"
#include "engine/json_int.h"
#include "engine/log.h"
#include "engine/own_files.h"

namespace eng {
namespace {
using Value = std::variant<int, float, std::string>;

// While loaded is false, values means nothing yet and file may be empty. dirty says that values
// differs from what was last read or saved.
struct PrefsState {
    std::recursive_mutex mutex;
    bool loaded = false;
    bool memory = false;
    bool dirty = false;
    std::string file;
    std::map<std::string, Value> values;
};
PrefsState& S() {
    static PrefsState s;
    return s;
}

// Replaces the whole store with the content of s.file; the caller holds the mutex. Dropped entries
// do not set dirty, so the file keeps them until a later change is saved.
void LoadFile(PrefsState& s) {
    s.values.clear();
    s.dirty = false;
    std::ifstream in(s.file, std::ios::binary);
    if (!in) return;  // first start
    std::stringstream buf;
    buf << in.rdbuf();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(buf.str());
        if (!j.is_object()) throw std::runtime_error("not an object");
    } catch (const std::exception& e) {
        // Keep the unreadable file for inspection; the store starts empty.
        std::error_code ec;
        std::filesystem::rename(s.file, s.file + ".bad", ec);
        Log::Warning("preferences file " + s.file + " is unreadable (" + e.what() + "); starting empty");
        return;
    }
    // One bad entry costs that entry only.
    for (auto& [key, v] : j.items()) {
        // An entry is an object with one member whose name tells the type, such as {"i": 3}. The
        // tag is needed because a bare JSON number would not say whether it was stored as an int
        // or a float.
        if (v.is_object() && v.size() == 1) {
            auto i = v.find("i");
            auto f = v.find("f");
            auto t = v.find("s");
            if (const auto n = i != v.end() ? JsonIntOf<int32_t>(*i) : std::nullopt) {
                s.values[key] = static_cast<int>(*n);
                continue;
            }
            // Checked both as double and as float: 1e300 is finite as a double but not as a float,
            // so such an entry is dropped.
            if (f != v.end() && f->is_number() && std::isfinite(f->get<double>()) &&
                std::isfinite(f->get<float>())) {
                s.values[key] = f->get<float>();
                continue;
            }
            if (t != v.end() && t->is_string()) {
                s.values[key] = t->get<std::string>();
                continue;
            }
        }
        Log::Warning("preferences file " + s.file + ": entry \"" + key + "\" is unreadable; dropped");
    }
}

// The caller must hold the mutex. A path set earlier is kept; otherwise the default one is worked
// out here, at first use, and not at program start.
PrefsState& Loaded() {
    auto& s = S();
    if (!s.loaded) {
        s.loaded = true;
        if (!s.memory) {
            if (s.file.empty()) s.file = Application::persistentDataPath() + "/prefs.json";
            LoadFile(s);
        }
    }
    return s;
}

template <class T>
T Get(const std::string& key, T def) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    auto& l = Loaded();
    auto it = l.values.find(key);
    if (it == l.values.end()) return def;
    // get_if gives null when the key holds another type, so nothing is converted: an int 1 read as
    // a float yields def.
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

void Set(const std::string& key, Value v) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    auto& l = Loaded();
    auto it = l.values.find(key);
    // Writing an equal value leaves dirty alone and so costs no save. The comparison includes the
    // type: a float 1 over an int 1 counts as a change.
    if (it != l.values.end() && it->second == v) return;
    l.values[key] = std::move(v);
    l.dirty = true;
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Set(key, value);
}
int PlayerPrefs::GetInt(const std::string& key, int def) {
    return Get<int>(key, def);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    // The file cannot hold it, and it would cost the store at the next load.
    if (!std::isfinite(value)) {
        Log::Error("preferences: the float for \"" + key + "\" is not a finite number; not stored");
        return;
    }
    Set(key, value);
}
float PlayerPrefs::GetFloat(const std::string& key, float def) {
    return Get<float>(key, def);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    return Get<std::string>(key, def);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return Loaded().values.count(key) > 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (Loaded().values.erase(key)) s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    auto& l = Loaded();
    // Must be tested before the clear; emptying an empty store is no change.
    if (!l.values.empty()) l.dirty = true;
    l.values.clear();
}

bool PlayerPrefs::Save() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.loaded) return true;  // never read, so nothing changed
    auto& l = s;
    if (l.memory || !l.dirty) return true;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [key, v] : l.values) {
        // The tags written here are the ones LoadFile looks for, so change both together. The
        // doubled braces build an object with one member.
        if (auto* i = std::get_if<int>(&v))
            j[key] = {{"i", *i}};
        else if (auto* f = std::get_if<float>(&v))
            j[key] = {{"f", *f}};
        else
            j[key] = {{"s", std::get<std::string>(v)}};
    }
    std::string data = j.dump(1) + "\n";

    // ReplaceFile needs the folder to exist, so it is made first. If that fails the file is not
    // tried, and error already holds the reason for the log.
    std::string error = files::MakeFolders(std::filesystem::path(l.file).parent_path().string());
    if (!error.empty() || !files::ReplaceFile(l.file, data, &error)) {
        Log::Error("preferences could not be saved to " + l.file + ": " + error);
        return false;
    }
    // Cleared only after success, so after a failed save the next Save tries again.
    l.dirty = false;
    return true;
}

void PlayerPrefs::UseFile(const std::string& file) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.memory = false;
    s.file = file;
    // Set here so that Loaded does not read the file a second time.
    s.loaded = true;
    LoadFile(s);
}

void PlayerPrefs::UseMemory() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.memory = true;
    s.file.clear();
    s.values.clear();
    s.dirty = false;
    s.loaded = true;
}

std::string PlayerPrefs::FilePath() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.memory) return {};
    // Works out the default path without loading the store or remembering the path.
    return s.file.empty() ? Application::persistentDataPath() + "/prefs.json" : s.file;
}

void PlayerPrefs::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.memory = false;
    s.dirty = false;
    // With the path forgotten too, the next use asks Application for the data folder again, even
    // after UseFile.
    s.file.clear();
    s.values.clear();
}

}  // namespace eng
