#pragma once
// Layers by name: 32 layers, the engine's built-in ones ("Default" 0,
// "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5) and those the
// game defines (content settings); a camera's culling mask has one bit a layer.
#include <initializer_list>
#include <string>

namespace eng {

class LayerMask {
  public:
    // The layer's index, or -1 when no layer has that name.
    static int NameToLayer(const std::string& name);
    // The layer's name, or "" for an unnamed or out-of-range index.
    static std::string LayerToName(int layer);
    // The mask of the named layers (unknown names add nothing).
    static int GetMask(std::initializer_list<const char*> names);
    // Names a layer (8 to 31 are free for the game). False for a bad index.
    static bool Define(int layer, const std::string& name);
    static void Reset();
};

}  // namespace eng
