#pragma once
// What the run asks of the battle screen and of the panels it opens. A seam
// (engine/seam.h): the default, `NoBattleScreen`, opens the panels by name
// through the panel manager and otherwise does nothing, so a run without a
// screen still plays; the battle screen installs its own when it opens. The
// panels lie above the run: it names them, never includes them.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/ui_logic_type.h"

class CardBase;
class UILogicBase;

// An in-run panel that a tapped card opens, as the run reaches it: by name
// in the panel registry.
class TapPanel {
  public:
    virtual ~TapPanel() = default;
    // Opens the panel for the tapped `card` (the panels that offer the same
    // whatever was tapped ignore it).
    virtual void OpenForCard(std::shared_ptr<CardBase> card) = 0;
};

class BattleScreen {
  public:
    virtual ~BattleScreen() = default;
    // The gold label counts to `gold`; the gain label shows `gain`.
    virtual void GoldChanged(int32_t gold, int32_t gain) = 0;
    // The cue of an auto-attack tap.
    virtual void AutoAttackCue() = 0;
    // The run-end summary (BattleEndUI.Open).
    virtual void OpenBattleEnd() = 0;
    // The revive offer (EndAdUI.Open).
    virtual void OpenEndAd() = 0;
    // The card information panel for a pressed card (CardInfoUI).
    virtual void OpenCardInfo(std::shared_ptr<CardBase> card) = 0;
    // True when the in-run skill offer / the shop has a panel object (shown
    // or hidden); `Show...` brings it back.
    virtual bool SkillChoiceOpen() = 0;
    virtual void ShowSkillChoice() = 0;
    virtual bool ShopOpen() = 0;
    virtual void ShowShop() = 0;
    // A toast.
    virtual void Toast(const std::string& text) = 0;
    // The choice panel a tap on `card` opens (one that is a `TapPanel`).
    virtual void OpenTapPanel(EUILogicType panel, std::shared_ptr<CardBase> card) = 0;
    // A hero skill tap while the skill offer or the shop has a panel object
    // (shown or hidden): that panel is shown again and the answer is true.
    virtual bool BringBackChoice() = 0;
    // The battle screen's logic, whose objects the run's widgets hang under
    // (its host is set while the screen is open); null without the screens.
    virtual UILogicBase* ScreenLogic() = 0;
};

class NoBattleScreen : public BattleScreen {
  public:
    void GoldChanged(int32_t, int32_t) override {}
    void AutoAttackCue() override {}
    void OpenBattleEnd() override;
    void OpenEndAd() override;
    void OpenCardInfo(std::shared_ptr<CardBase>) override {}
    bool SkillChoiceOpen() override { return false; }
    void ShowSkillChoice() override {}
    bool ShopOpen() override { return false; }
    void ShowShop() override {}
    // The toast pop-up when it is open.
    void Toast(const std::string& text) override;
    // These three go to the panels by name (nothing without a panel table).
    void OpenTapPanel(EUILogicType panel, std::shared_ptr<CardBase> card) override;
    bool BringBackChoice() override;
    UILogicBase* ScreenLogic() override;
};

// The installed screen; without one, `NoBattleScreen`.
std::shared_ptr<BattleScreen> GetBattleScreen();
void SetBattleScreen(std::shared_ptr<BattleScreen> screen);
