/*
 * Turns each added event into one JSON object, writes it to the file and keeps a bounded tail of
 * them in memory. All of it works on one shared state. ListenToLog feeds the same path from the
 * engine's log through a handler whose token is stored here, so that a later call or Reset can
 * remove it.
 */
#include "engine/event_log.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>

#include "engine/log.h"
#include "engine/output_file.h"
#include "engine/time.h"

namespace eng {
namespace {
struct EventLogState {
    // Recursive so that a log handler call arriving on a thread that already holds the lock can
    // enter Add again.
    std::recursive_mutex mutex;
    std::vector<nlohmann::json> entries;
    OutputFile file;
    int logToken = 0;
    size_t kept = EventLog::kDefaultKept;
    uint64_t count = 0;
};
EventLogState& S() {
    static EventLogState s;
    return s;
}
}  // namespace

void EventLog::Add(std::string_view kind, const nlohmann::json& fields) {
    auto& s = S();
    // One lock for the whole entry: counting it, stamping it and storing it
    // are one step for every thread that adds.
    std::lock_guard lock(s.mutex);
    ++s.count;
    // Counted already; with no file and no memory to go to, building the JSON would be wasted.
    if (s.kept == 0 && !s.file.IsOpen()) return;
    // Rounded to milliseconds: 1.23456 becomes 1.235.
    double t = std::round(Time::unscaledTime() * 1000.0) / 1000.0;
    nlohmann::ordered_json line;
    line["frame"] = Time::frameCount();
    line["time"] = t;
    line["kind"] = kind;
    // Fields that are not an object are ignored, and a field cannot overwrite one of the three
    // fixed keys.
    if (fields.is_object())
        for (auto& [k, v] : fields.items())
            if (k != "frame" && k != "time" && k != "kind") line[k] = v;
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw.
    s.file.WriteLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (s.kept == 0) return;
    // The conversion to plain json sorts the keys, so only the file line keeps the fixed order.
    // With the default bound, entry 200001 triggers an erase of 100001 and leaves the newest
    // 100000.
    s.entries.push_back(nlohmann::json(line));
    // Half the bound goes at once, so the erase is rare.
    if (s.entries.size() > s.kept)
        s.entries.erase(s.entries.begin(),
                        s.entries.begin() + static_cast<std::ptrdiff_t>(s.entries.size() - s.kept / 2));
}

void EventLog::KeepInMemory(size_t last) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.kept = last;
    if (s.entries.size() > last)
        s.entries.erase(s.entries.begin(),
                        s.entries.begin() + static_cast<std::ptrdiff_t>(s.entries.size() - last));
    // Swapping with an empty vector gives the capacity back too, which erase does not.
    if (last == 0) std::vector<nlohmann::json>().swap(s.entries);
}

uint64_t EventLog::Count() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.count;
}

bool EventLog::OpenFile(const std::string& path) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.file.Open(path, OutputFile::Mode::Truncate);
}

void EventLog::CloseFile() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.file.Close();
}

std::string EventLog::FileWriteFailure() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.file.Failure();
}

void EventLog::ListenToLog() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Re-subscribes: the log may have been reset under us.
    if (s.logToken) Log::RemoveHandler(s.logToken);
    // Warnings keep their own kind, errors and exceptions share "error", and other levels are
    // passed over.
    s.logToken = Log::AddHandler([](const LogEntry& e) {
        if (e.level == LogLevel::Warning)
            Add("warning", {{"message", e.message}});
        else if (e.level == LogLevel::Error || e.level == LogLevel::Exception)
            Add("error", {{"message", e.message}});
    });
}

const std::vector<nlohmann::json>& EventLog::Entries() {
    return S().entries;
}

std::vector<nlohmann::json> EventLog::Entries(std::string_view kind) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<nlohmann::json> out;
    for (auto& e : s.entries)
        if (e.value("kind", std::string()) == kind) out.push_back(e);
    return out;
}

void EventLog::Clear() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

void EventLog::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.logToken) Log::RemoveHandler(s.logToken);
    s.logToken = 0;
    s.file.Close();
    s.file.ForgetFailure();
    s.entries.clear();
    s.kept = kDefaultKept;
    s.count = 0;
}

}  // namespace eng
