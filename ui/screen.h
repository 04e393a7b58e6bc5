#pragma once
// The screen in UI units, as the panels read it.
namespace uiscreen {
float ScreenWidth();
float ScreenHeight();
// Height divided by width.
float GetScreenScale();
}  // namespace uiscreen
