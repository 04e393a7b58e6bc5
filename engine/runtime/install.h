#pragma once
namespace eng {
// Installs the UI toolkit's hooks and the render backend (window and
// headless screenshots). Done once by RunMain; tests call it for a harness
// that needs widgets or screenshots. Safe to call more than once.
void InstallPlatformLayers();
}  // namespace eng
