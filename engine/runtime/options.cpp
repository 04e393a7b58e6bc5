/*
 * Turns the command line into a RuntimeOptions and builds the usage text. ParseOptions goes
 * through the arguments once from left to right, looking up each option that takes a value in a
 * table of setters, then among the options the game registered. A setter checks its text and
 * stores the result, or returns the reason it refuses. The first refusal ends the parse, and
 * fields set by earlier arguments keep their new values.
 */
#include "engine/runtime/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "engine/runtime/extensions.h"

namespace eng {
namespace {
// The whole string must be used up: "12x" stops at the x and is refused, and so are "" and a
// number too large for 64 bits.
bool ParseInt(const std::string& s, int64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool ParseDouble(const std::string& s, double& out) {
    // strtod reads nothing from "" and stops right at its end, which the test below would take for
    // a full match. That test's isfinite is there because strtod also accepts "inf" and "nan".
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}
}  // namespace

std::string UsageText() {
    std::string extra;
    for (const auto& o : ExtraOptions()) extra += "  " + o.usage + "\n";
    return "usage: qorv [engine options]\n"
           "  --headless          run without a window\n"
           "  --frames N          quit after N frames\n"
           "  --fixed-dt S        fixed frame time in seconds (headless default 1/30)\n"
           "  --seed N            seed of the engine's and the game's random numbers\n"
           "  --screen WxH        screen size in pixels (default 1080x2400); in a window its size\n"
           "                      (default: the design's shape fitted to the desktop)\n"
           "  --data-dir DIR      persistent data folder (default $XDG_DATA_HOME/qorv)\n"
           "  --platform-dir DIR  the platform stand-ins' settings and state\n"
           "                      (default $XDG_DATA_HOME/qorv-platform)\n"
           "  --log-file FILE     also write the log to FILE\n"
           "  --event-log FILE    write noticeable events as JSON lines to FILE\n"
           "  --dump-scene FILE   write the scene tree as JSON to FILE at exit\n"
           "  --screenshot FILE   write a PNG of the last frame to FILE at exit\n"
           "  --script FILE       play the commands of FILE\n"
           "  --help              show this text\n" +
           extra + "exit codes: 0 success, 1 fatal error, 2 a bad option or script line, 3 a failed expect\n";
}

std::string ParseOptions(int argc, const char* const* argv, RuntimeOptions& o) {
    using Setter = std::function<std::string(const std::string&)>;
    // Makes a setter that keeps a reference to the field, so it may be used only as long as `o`
    // lives; the table below is local and keeps to that.
    auto path = [](std::string& field) {
        return Setter([&field](const std::string& v) -> std::string {
            if (v.empty()) return "needs a file name";
            field = v;
            return {};
        });
    };
    // The reasons returned here are put after the option's name, so they are worded to follow it:
    // "--frames needs a whole number of frames, 0 or more".
    std::map<std::string, Setter> withValue = {
        {"--frames",
         [&](const std::string& v) -> std::string {
             int64_t n;
             if (!ParseInt(v, n) || n < 0) return "needs a whole number of frames, 0 or more";
             o.frames = n;
             return {};
         }},
        {"--fixed-dt",
         [&](const std::string& v) -> std::string {
             double d;
             if (!ParseDouble(v, d) || d <= 0 || d > 1) return "needs seconds above 0 and at most 1";
             o.fixedDt = d;
             return {};
         }},
        {"--seed",
         [&](const std::string& v) -> std::string {
             // Any 64-bit whole number, negative too; its low 32 bits seed.
             int64_t n;
             uint64_t u;
             // Unsigned is tried first to take values above the signed range; it refuses a minus
             // sign, which the signed parse then handles. 4294967297 is 2^32 + 1 and seeds with 1,
             // while -1 seeds with 4294967295.
             auto r = std::from_chars(v.data(), v.data() + v.size(), u);
             if (r.ec == std::errc() && r.ptr == v.data() + v.size())
                 o.seed = static_cast<uint32_t>(u);
             else if (ParseInt(v, n))
                 o.seed = static_cast<uint32_t>(static_cast<uint64_t>(n));
             else
                 return "needs a whole number";
             o.seedSet = true;
             return {};
         }},
        {"--screen",
         [&](const std::string& v) -> std::string {
             auto x = v.find('x');
             int64_t w, h;
             // The order matters: without an x there is nothing to split, and w and h hold values
             // only once both parses succeeded. "1080x24x3" splits at the first x, and "24x3" is
             // then refused as a height.
             if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) ||
                 w < 1 || h < 1 || w > 16384 || h > 16384)
                 return "needs WIDTHxHEIGHT in pixels, e.g. 1080x2400";
             o.screenWidth = static_cast<int>(w);
             o.screenHeight = static_cast<int>(h);
             o.screenSet = true;
             return {};
         }},
        {"--data-dir", path(o.dataDir)},
        {"--platform-dir", path(o.platformDir)},
        {"--log-file", path(o.logFile)},
        {"--event-log", path(o.eventLog)},
        {"--dump-scene", path(o.dumpScene)},
        {"--screenshot", path(o.screenshot)},
        {"--script", path(o.script)},
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless") {
            o.headless = true;
            continue;
        }
        // Parsing goes on after this, so a bad option later on the line still gives an error
        // instead of the help.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        // Splits at the first '=', so "--log-file=a=b" names the file "a=b". "--log-file=" counts
        // as an inline value that is empty, which the setter refuses, and does not take the next
        // argument.
        if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        auto it = withValue.find(arg);
        if (it == withValue.end()) {
            // Options the game adds (extensions.h).
            const ExtraOption* extra = nullptr;
            // There is no break, so of two registered options with the same name the later one is
            // used.
            for (const auto& x : ExtraOptions())
                if (x.name == arg) extra = &x;
            if (!extra) return "unknown option " + arg;
            if (extra->takesValue && !inlineValue) {
                if (i + 1 >= argc) return arg + " needs a value";
                value = argv[++i];
            } else if (!extra->takesValue && inlineValue) {
                return arg + " takes no value";
            }
            if (auto err = extra->set(value); !err.empty()) return arg + " " + err;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) return arg + " needs a value";
            // The next argument is taken whatever it looks like, even when it starts with "--".
            value = argv[++i];
        }
        // The setter runs at once, so an option given twice ends up with its last value.
        if (auto err = it->second(value); !err.empty()) return arg + " " + err;
    }
    return {};
}

}  // namespace eng
