#pragma once
// The whole UI toolkit: include this for every widget, and install it once.
#include "engine/ui/button.h"
#include "engine/ui/controls.h"
#include "engine/ui/draw.h"
#include "engine/ui/grid.h"
#include "engine/ui/head_text.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/root.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"

namespace eng::ui {

// Installs the toolkit's side of the engine hooks (pointer dispatch, hit
// tests, screen positions, typing, dumps, the frame step, label texts and the
// layout loader) and registers its layout component types.
void InstallToolkit();
// Forgets pointer state, the atlas table and the click-sound hook (tests).
void ResetToolkit();

}  // namespace eng::ui
