#pragma once
// The spoils of a beaten boss: five rewards, of which the player takes one;
// the fifth is paid by a rewarded advertisement.
#include <cstdint>
#include <memory>

#include "battle/run/battle_screen.h"
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class BossRUI : public UILogicBase, public TapPanel, public Singleton<BossRUI> {
  public:
    static constexpr int kItems = 5;
    static constexpr int32_t kGold = 200;
    static constexpr int32_t kAdGold = 600;
    static constexpr const char* kHeading = "恭喜战胜强敌，挑选你的战利品";

    BossRUI() = default;

    void Open();
    void OpenForCard(std::shared_ptr<CardBase>) override { Open(); }
    void BindPanel(UIHostBase* host) override;
    void ItemClick(eng::GameObject* go);
    void AdBack();
    void Close(eng::GameObject* go);
};
