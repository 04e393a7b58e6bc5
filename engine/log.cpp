/*
 * Turns each message into one entry and passes it on in a fixed order: stderr if enabled, the
 * file, the captured list, the observer, then the handlers. The level shortcuts and the exception
 * forms all end in Write, which does this under the log's mutex. A single LogState, made on first
 * use, holds the sinks, the handlers and the captured entries that Contains searches.
 */
#include "engine/log.h"

#include <execinfo.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>

#include "engine/output_file.h"

namespace eng {
namespace {
struct LogState {
    // Recursive, since Write holds it while it calls the observer and the handlers, and those may
    // log or add and remove handlers on the same thread.
    std::recursive_mutex mutex;
    std::map<int, Log::Handler> handlers;
    int nextToken = 1;
    bool toStderr = true;
    LogLevel minStderr = LogLevel::Info;
    OutputFile file;
    std::vector<LogEntry> captured;
    Log::Handler observer;
    bool dispatching = false;
};
LogState& S() {
    static LogState s;
    return s;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "?";
}

void Log::Info(std::string_view msg) {
    Write(LogLevel::Info, msg);
}
void Log::Warning(std::string_view msg) {
    Write(LogLevel::Warning, msg);
}
void Log::Error(std::string_view msg) {
    Write(LogLevel::Error, msg);
}
void Log::Exception(const std::exception& e) {
    Write(LogLevel::Exception, e.what(), CurrentStackTrace(2));
}

void Log::CurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        Write(LogLevel::Exception, e.what(), CurrentStackTrace(2));
    } catch (...) {
        Write(LogLevel::Exception, "an exception that is not a std::exception", CurrentStackTrace(2));
    }
}
void Log::Exception(std::exception_ptr e) {
    // std::rethrow_exception must not be given a null pointer.
    if (!e) return;
    try {
        // Rethrown so that it becomes the exception being handled, which is the one
        // CurrentException looks at.
        std::rethrow_exception(e);
    } catch (...) {
        CurrentException();
    }
}

void Log::Write(LogLevel level, std::string_view msg, std::string_view trace) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    LogEntry entry{level, std::string(msg), std::string(trace)};
    std::string line = std::string("[") + LogLevelName(level) + "] " + entry.message;
    if (!entry.stackTrace.empty()) line += " " + entry.stackTrace;
    // The level threshold holds for stderr alone; the file and the captured list get entries of
    // every level.
    if (s.toStderr && level >= s.minStderr) std::cerr << line << '\n';
    s.file.WriteLine(line);
    s.captured.push_back(entry);
    if (s.observer) s.observer(entry);
    // Drops the oldest in bulk: entry 100,001 sets off the erase, which leaves the newest 50,001.
    if (s.captured.size() > 100000) s.captured.erase(s.captured.begin(), s.captured.begin() + 50000);
    // A handler that logs must not recurse into the handlers again.
    if (s.dispatching) return;
    s.dispatching = true;
    // A copy, so handlers can be added or removed during the loop; one removed by an earlier
    // handler still gets this entry.
    auto handlers = s.handlers;
    for (auto& [token, h] : handlers) {
        // A handler's exception is dropped so that the others still run and dispatching is cleared
        // afterwards.
        try {
            h(entry);
        } catch (...) {
        }
    }
    s.dispatching = false;
}

int Log::AddHandler(Handler h) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    int t = s.nextToken++;
    s.handlers[t] = std::move(h);
    return t;
}
void Log::RemoveHandler(int token) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.handlers.erase(token);
}
void Log::SetObserver(Handler h) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.observer = std::move(h);
}
void Log::SetStderr(bool on) {
    S().toStderr = on;
}
void Log::SetMinStderrLevel(LogLevel level) {
    S().minStderr = level;
}
bool Log::OpenFile(const std::string& path) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.file.Open(path, OutputFile::Mode::Append);
}
void Log::CloseFile() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.file.Close();
}
std::string Log::FileWriteFailure() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.file.Failure();
}
const std::vector<LogEntry>& Log::Captured() {
    return S().captured;
}
void Log::Clear() {
    S().captured.clear();
}
bool Log::Contains(std::string_view needle) {
    for (auto& e : S().captured)
        if (e.message.find(needle) != std::string::npos) return true;
    return false;
}
bool Log::Contains(LogLevel level, std::string_view needle) {
    for (auto& e : S().captured)
        if (e.level == level && e.message.find(needle) != std::string::npos) return true;
    return false;
}
void Log::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.captured.clear();
    s.handlers.clear();
    // nextToken is not rewound, so a token from before the reset cannot remove a handler added
    // after it.
    s.file.ForgetFailure();
}

std::string CurrentStackTrace(int skip) {
    void* frames[32];
    int n = backtrace(frames, 32);
    char** names = backtrace_symbols(frames, n);
    std::string out;
    // Frame 0 is this function, so a skip of 2 also leaves out its caller.
    for (int i = skip; i < n && names; ++i) {
        out += "\n  at ";
        out += names[i];
    }
    // backtrace_symbols returns one block that holds the strings too, so a single free releases it
    // all; null is fine.
    std::free(names);
    return out;
}

}  // namespace eng
