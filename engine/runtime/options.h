#pragma once
// The engine's command-line options (the engine's, not the game's).
#include <cstdint>
#include <string>

namespace eng {

struct RuntimeOptions {
    bool headless = false;
    int64_t frames = -1;  // quit after this many frames; -1: no limit
    double fixedDt = 0;   // fixed frame time; 0: unset (headless default 1/30 s)
    bool seedSet = false;
    uint32_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 2400;
    bool screenSet = false;  // --screen given: also the window's size
    std::string dataDir;
    std::string platformDir;
    std::string logFile;
    std::string eventLog;
    std::string dumpScene;
    std::string screenshot;
    std::string script;
    bool help = false;
};

// Parses argv; returns "" or the error to show with the usage text.
std::string ParseOptions(int argc, const char* const* argv, RuntimeOptions& out);
std::string UsageText();

// Exit codes of the executable.
enum ExitCode : int {
    kExitOk = 0,
    kExitFatal = 1,    // a fatal error of the game (or the engine)
    kExitBadLine = 2,  // a script line that cannot run, or a bad option
    kExitExpect = 3,   // a failed expect of the script
};

}  // namespace eng
