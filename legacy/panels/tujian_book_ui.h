#pragma once
// Panel logic of TujianBookUI (the legacy panels), registered in
// UILogicManager: the codex of every skill book of the item table.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class TujianBookUI : public UILogicBase, public Singleton<TujianBookUI> {
  public:
    TujianBookUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void Close();
};
