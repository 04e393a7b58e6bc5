/*
 * Passes on the screen size and derives height over width, giving 0 when the width is not
 * positive.
 */
#include "ui/screen.h"

#include "core/global_function.h"

namespace uiscreen {
float ScreenWidth() {
    return GlobalScripts::ScreenWidth();
}
float ScreenHeight() {
    return GlobalScripts::ScreenHeight();
}
float GetScreenScale() {
    float w = ScreenWidth();
    return w > 0 ? ScreenHeight() / w : 0;
}
}  // namespace uiscreen
