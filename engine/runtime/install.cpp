#include "engine/runtime/install.h"

#include "engine/backend/sdl_backend.h"
#include "engine/ui/toolkit.h"

namespace eng {
void InstallPlatformLayers() {
    ui::InstallToolkit();
    InstallSdlBackend();
}
}  // namespace eng
