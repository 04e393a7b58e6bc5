#pragma once
// The skill upgrade: lists the hero's skills below their level cap; the
// confirmed one gains a level. Opened by a random-event outcome, which has
// already handed the card back; with nothing to list it closes at once.
#include <cstdint>

#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class UpSkillUI : public UILogicBase, public Singleton<UpSkillUI> {
  public:
    UpSkillUI() = default;

    TransformRef seTrans;
    int32_t seID = 0;

    void Open();
    void BindPanel(UIHostBase* host) override;
    // Lists the eligible skills; returns how many.
    int Init();
    void itemClick(eng::GameObject* go);
    void Confim(eng::GameObject* go);
};
