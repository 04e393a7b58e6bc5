#include "engine/runtime/install.h"

#include "engine/backend/sdl_backend.h"
#include "engine/ui/toolkit.h"
#include "engine/world.h"

namespace eng {
void InstallPlatformLayers() {
    ui::InstallToolkit();
    InstallSdlBackend();
    // The window's focus is the phone app's focus: the game hears of it as
    // the engine's focus notice (a lost focus snapshots a run).
    BackendEventHandlers handlers;
    handlers.focus = [](bool focused) { World::Get().SendFocus(focused); };
    SetBackendEventHandlers(std::move(handlers));
}
}  // namespace eng
