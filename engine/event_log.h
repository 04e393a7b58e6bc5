#pragma once
// The event log: what a person watching would notice but a dump of the last
// frame cannot show, one JSON object a line:
//   {"frame": N, "time": seconds, "kind": "...", ...fields}
// "frame" is the frame count, "time" the unscaled time since start (both
// repeat exactly in fixed mode). Kinds written by the engine: "sound" (a clip
// starts playing: "clip", "volume", "loop", "pitch", "mute", "object"),
// "warning" and "error" (a log entry at that level or above: "message"),
// "url" (a link handed to the system: "url"). Other code adds its own kinds
// through Add.
//
// Entries are written line by line once a file is opened (--event-log FILE).
// They are kept in memory only for a reader that looks at them (the tests),
// at most the last `KeepInMemory` of them; the game's own run keeps none, so
// its memory stays flat through any number of runs. Count() counts every
// entry either way.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class EventLog {
  public:
    // Adds an entry; `fields` is an object whose keys follow the three fixed ones.
    static void Add(std::string_view kind, const nlohmann::json& fields = nlohmann::json::object());

    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // The file's path once a write to it failed (a full disk), else "".
    static std::string FileWriteFailure();
    // Mirrors warnings and errors of the log into the event log.
    static void ListenToLog();

    // How many of the latest entries to keep in memory (0: none). Reset
    // brings back the default, kDefaultKept.
    static constexpr size_t kDefaultKept = 200000;
    static void KeepInMemory(size_t last);
    // Entries added since the start or the last Reset, kept or not.
    static uint64_t Count();

    static const std::vector<nlohmann::json>& Entries();
    static std::vector<nlohmann::json> Entries(std::string_view kind);
    static void Clear();
    // Closes the file, stops listening and forgets the entries.
    static void Reset();
};

}  // namespace eng
