#pragma once
// Achievements: every row of the achievement table with the player's
// progress, reward-skill icons and a skill detail card.
#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class Timer;

class ChengJiuUI : public UILogicBase, public Singleton<ChengJiuUI> {
  public:
    ChengJiuUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void skillClick(eng::GameObject* go);
    void CloseSkill(eng::GameObject* go);
    void Back(eng::GameObject* go);

  private:
    void OnBackTimer(Timer*);
};
