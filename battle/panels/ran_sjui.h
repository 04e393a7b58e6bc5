#pragma once
// The random event of an event altar: a title, a story that types itself
// out and up to five options, each with an outcome and maybe a condition
// and a price. Options the hero cannot pay for are greyed with the reason.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "battle/run/battle_screen.h"
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class CardBase;
class SJConfig;

class RanSJUI : public UILogicBase, public TapPanel, public Singleton<RanSJUI> {
  public:
    static constexpr int kMaxOptions = 5;
    // The hero keeps at most this many skill slots.
    static constexpr int32_t kMaxSkillNum = 12;
    static constexpr const char* kNoUpgradable = "没有可升级技能";

    RanSJUI() = default;

    std::shared_ptr<CardBase> shopCard;
    std::shared_ptr<SJConfig> sjConfig;

    void Open(std::shared_ptr<CardBase> card = nullptr);
    void OpenForCard(std::shared_ptr<CardBase> card) override { Open(std::move(card)); }
    void BindPanel(UIHostBase* host) override;
    // Draws an event not met yet in this run (null when the table is empty).
    std::shared_ptr<SJConfig> getSJCon();
    // Whether option j's condition holds.
    bool CheckUse(int j) const;
    // The reason option j cannot be chosen, as shown after its text.
    std::string UseFailReason(int j) const;
    void ItemClick(eng::GameObject* go);
    void Close(eng::GameObject* go);

    // Applies the outcome kind; false when it was refused (the event stays).
    static bool ApplyOutcome(int32_t type, int32_t value1, int32_t value2);
    static void PayPrice(int32_t usetype, int32_t usevalue1, int32_t usevalue2);
};
