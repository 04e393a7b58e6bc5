#pragma once
// The hero's state: name, picture, six attributes (tap one for what it
// means), shown buffs and skills with cooldowns and magic costs.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class HeroStateUI : public UILogicBase, public Singleton<HeroStateUI> {
  public:
    HeroStateUI() = default;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void AttClick(eng::GameObject* go);
    void Close(eng::GameObject* go);
};
