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
    std::recursive_mutex mutex;
    std::vector<nlohmann::json> entries;
    OutputFile file;
    int logToken = 0;
};
EventLogState& S() {
    static EventLogState s;
    return s;
}
}  // namespace

void EventLog::Add(std::string_view kind, const nlohmann::json& fields) {
    double t = std::round(Time::unscaledTime() * 1000.0) / 1000.0;
    nlohmann::ordered_json line;
    line["frame"] = Time::frameCount();
    line["time"] = t;
    line["kind"] = kind;
    if (fields.is_object())
        for (auto& [k, v] : fields.items())
            if (k != "frame" && k != "time" && k != "kind") line[k] = v;
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.file.WriteLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    s.entries.push_back(nlohmann::json(line));
    if (s.entries.size() > 200000) s.entries.erase(s.entries.begin(), s.entries.begin() + 100000);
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
}

}  // namespace eng
