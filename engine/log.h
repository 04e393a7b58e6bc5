#pragma once
// The engine log: four levels, a message event others can join and leave,
// and sinks (stderr, a file). Game code logs through here only.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string message;
    std::string stackTrace;
};

class Log {
  public:
    using Handler = std::function<void(const LogEntry&)>;

    static void Info(std::string_view msg);
    static void Warning(std::string_view msg);
    static void Error(std::string_view msg);
    // The text of an exception entry is its message, a blank and the trace.
    static void Exception(const std::exception& e);
    // An exception of any type (a thrown int, a string): inside a catch
    // block, the one being handled; or the one `e` holds.
    static void CurrentException();
    static void Exception(std::exception_ptr e);
    static void Write(LogLevel level, std::string_view msg, std::string_view trace = {});

    // The log-message event. Returns a token for RemoveHandler.
    static int AddHandler(Handler h);
    static void RemoveHandler(int token);

    // Sinks.
    static void SetStderr(bool on);
    static void SetMinStderrLevel(LogLevel level);
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // The log file's path once a write to it failed (a full disk), else "".
    // Nothing more is written to it then.
    static std::string FileWriteFailure();

    // Test support: one observer that sees every entry and, unlike the
    // handlers, outlives Reset (a test's fixture resets the log).
    static void SetObserver(Handler h);

    // Test support: every entry since the last Clear.
    static const std::vector<LogEntry>& Captured();
    static void Clear();
    static bool Contains(std::string_view needle);
    static bool Contains(LogLevel level, std::string_view needle);
    static void Reset();
};

// A best-effort trace of the calling stack (function names where available).
std::string CurrentStackTrace(int skip = 1);

}  // namespace eng
