#pragma once
// The attribute altar: three of the hero's six attributes with a bonus each;
// the player selects one and confirms it, and the bonus stays with the hero
// for the rest of the run. Bonuses of the stronger attributes double from
// the tenth boss on.
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "battle/run/battle_screen.h"
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class CardBase;
class Timer;

class SeAttUI : public UILogicBase, public TapPanel, public Singleton<SeAttUI> {
  public:
    static constexpr float kCloseDelay = 0.3f;
    static constexpr std::array<int32_t, 6> kBonusEarly{20, 1, 1, 20, 1, 1};
    static constexpr std::array<int32_t, 6> kBonusLate{40, 2, 2, 40, 1, 1};

    SeAttUI() = default;

    // A permutation of the attribute indices; its first three are the offers.
    // Only shuffled, so the order carries over from one opening to the next.
    std::array<int32_t, 6> tempnum{0, 1, 2, 3, 4, 5};
    std::array<int32_t, 6> attnum{};
    std::shared_ptr<CardBase> shopCard;
    TransformRef seTrans;
    bool bCanClick = false;
    int32_t seIndex = 0;

    void Open(std::shared_ptr<CardBase> card = nullptr);
    void OpenForCard(std::shared_ptr<CardBase> card) override { Open(std::move(card)); }
    void BindPanel(UIHostBase* host) override;
    void ItemClick(eng::GameObject* go);
    void BtnClick(eng::GameObject* go);
    void Close(eng::GameObject* go);
    void OnCloseTimer(Timer* timer);
};
