#pragma once
// Key-value preferences: integers, floats and texts under text keys.
//
// File-backed by default: the file "prefs.json" in the persistent data folder
// (Application::persistentDataPath), read on first use. Writes stay in memory
// until Save, which writes the whole store to a temporary file next to it and
// renames that over the old file, so a crash mid-save leaves either the old or
// the new store, never a torn one. The runtime saves at a normal quit.
//
// A key holds one type at a time; reading it as another type gives the
// default (as does a missing key). In-memory mode (tests) never touches disk.
#include <string>

namespace eng {

class PlayerPrefs {
  public:
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store when it changed since the last save. False (and an
    // error in the log) when the file cannot be written.
    static bool Save();

    // --- engine and tests ---
    // Backed by `file` (read now, written on Save).
    static void UseFile(const std::string& file);
    // No file at all: starts empty, Save does nothing.
    static void UseMemory();
    // The file in use ("" in memory mode).
    static std::string FilePath();
    // Forgets the loaded store; the next use reads the file of the data
    // folder again (a restart of the process, as far as preferences go).
    static void Reset();
};

}  // namespace eng
