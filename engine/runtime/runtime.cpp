#include "engine/runtime/runtime.h"

#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "engine/event_log.h"
#include "engine/runtime/app.h"
#include "engine/runtime/extensions.h"
#include "engine/runtime/install.h"
#include "engine/runtime/options.h"

namespace eng {
namespace {
volatile std::sig_atomic_t g_stop = 0;
extern "C" void OnStopSignal(int) {
    g_stop = 1;
}
}  // namespace

int RunMain(int argc, char** argv) {
    RuntimeOptions opts;
    std::string err = ParseOptions(argc, argv, opts);
    if (!err.empty()) {
        std::cerr << "qorv: " << err << "\n" << UsageText();
        return kExitBadLine;
    }
    if (opts.help) {
        std::cout << UsageText();
        return kExitOk;
    }
    // Without a display nothing could end a run that has no end of its own:
    // it would run headless for ever.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(wayland && *wayland) && !RunHasAnEnd(opts)) {
        std::cerr << "qorv: " << kNoDisplayMessage << "\n";
        return kExitBadLine;
    }
    InstallPlatformLayers();
    // Ctrl-C, a polite kill and a closed terminal end the run like a quit:
    // after the frame under way (a save in it runs to its end), the run and
    // the preferences are saved and the at-exit outputs written. Installed
    // before the window, so SDL leaves them to us.
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &stop, nullptr);
    // The game's own run reads back nothing of the event log but its count.
    EventLog::KeepInMemory(0);
    App app(opts);
    return app.Run([] { return g_stop != 0; });
}

}  // namespace eng
