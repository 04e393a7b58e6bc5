#pragma once
// The redeem-code panel (its button reads no code and grants nothing) and the
// developer panel (it offers no command).
#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class DuihuanUI : public UILogicBase, public Singleton<DuihuanUI> {
  public:
    DuihuanUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void Duihuan(eng::GameObject*) {}
    void close(eng::GameObject* go);
};

class GMUI : public UILogicBase, public Singleton<GMUI> {
  public:
    GMUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
};
