#include "engine/runtime/install.h"

namespace eng {
void InstallPlatformLayers() {
    // The toolkit and the SDL backend install themselves here once they exist.
}
}  // namespace eng
