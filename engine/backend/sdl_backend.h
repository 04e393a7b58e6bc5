#pragma once
// The SDL2 render backend: a portrait window, or (headless) an offscreen RGBA
// surface; both are drawn by the same code through SDL's renderer, with
// SDL2_ttf for texts and libpng for screenshots.
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Registers the SDL backend as the engine's render backend factory.
void InstallSdlBackend();

// Pointer events go to eng::Input::InjectPointer (which routes them through
// the UI toolkit), keys to eng::Input::InjectKey (Escape is the back key), the
// window's size to eng::Screen, and closing the window asks the world to quit.
// These optional handlers see the events as well (quit replaces the default).
struct BackendEventHandlers {
    std::function<void()> backKey;                // Escape (the phone's back key)
    std::function<void()> quit;                   // the window was closed
    std::function<void(bool)> focus;              // the window gained / lost focus
    std::function<void(int, int)> resized;        // new size in pixels
    std::function<void(int key, bool down)> key;  // any key (SDL keycode)
};
void SetBackendEventHandlers(BackendEventHandlers h);

// Headless, the backend writes the common pieces of a frame (fills,
// translucent panels, texts) into its offscreen surface itself, with the
// pixels SDL's software renderer gives them (on by default); off, every
// piece goes through SDL's renderer. Takes effect at the next frame drawn.
void SetDirectDrawing(bool on);

// The font the backend draws texts with.
const std::string& DefaultFontPath();

// Reads a PNG as RGBA rows (pictures, and tests reading screenshots back).
// False, with the reason in `error`, for a file that is missing, damaged or
// larger than Texture2D::SizeAllowed; no pixel memory is taken for that.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba,
             std::string* error = nullptr);

}  // namespace eng
