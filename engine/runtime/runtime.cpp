#include "engine/runtime/runtime.h"

#include "engine/world.h"

namespace eng {
int RunMain(int argc, char** argv) {
    for (int i = 0; i < 60; ++i) World::Get().Frame();
    return 0;
}
}  // namespace eng
