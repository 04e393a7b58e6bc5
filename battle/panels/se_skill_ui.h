#pragma once
// The skill offer: three skills drawn at random from the skill table; the
// player selects one and confirms to learn it (or level it up), or skips it
// for 20 run gold. An advertisement re-draws from the top quality. The panel
// can be hidden to look at the board; while it exists the run refuses other
// actions. It hands back to the run, or to the dice gamble that opened it.
#include <array>
#include <cstdint>
#include <memory>

#include "battle/run/battle_screen.h"
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class Timer;

class SeSkillUI : public UILogicBase, public TapPanel, public Singleton<SeSkillUI> {
  public:
    SeSkillUI() = default;

    static constexpr int32_t kSkipGold = 20;

    bool bBig = false;
    bool bduchang = false;
    std::array<int32_t, 3> SkillIDList{};
    TransformRef seTrans;
    bool bCanClick = false;
    int32_t seIndex = 0;

    void Open(bool bbig);
    // A tapped box offers the small set.
    void OpenForCard(std::shared_ptr<CardBase>) override { Open(false); }
    void OpenByDuchang();
    void BindPanel(UIHostBase* host) override;
    // Draws three different offers into SkillIDList; false (and the list
    // cleared) when the pool cannot give three.
    bool RefreshGetSkill();
    void ReSkill();
    void ItemClick(eng::GameObject* go);
    void BtnClick(eng::GameObject* go);
    void TiaoGuoClick(eng::GameObject* go);
    void AdClick(eng::GameObject* go);
    void ADBack();

  private:
    void HandBack();
    void HideClick(eng::GameObject* go);
    void OnCloseTimer(Timer* t);
};
