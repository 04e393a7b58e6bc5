#include "engine/runtime/runtime.h"

#include <csignal>
#include <iostream>

#include "engine/event_log.h"
#include "engine/runtime/app.h"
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
    InstallPlatformLayers();
    // Ctrl-C and a polite kill end the run like a quit: preferences are saved
    // and the at-exit outputs written.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    // The game's own run reads back nothing of the event log but its count.
    EventLog::KeepInMemory(0);
    App app(opts);
    return app.Run([] { return g_stop != 0; });
}

}  // namespace eng
