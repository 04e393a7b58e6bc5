#pragma once
// The input mask on the tip layer: opened once at start and never closed;
// what it covers comes from its bundle.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class MaskUI : public UILogicBase, public Singleton<MaskUI> {
  public:
    MaskUI() = default;
    void Open();
};
