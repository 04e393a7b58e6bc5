#pragma once
// The battle screen: opening it starts a run, and while it exists its host's
// frame action drives the run. It owns the run's gold label and gain label,
// the auto-attack switch, and the entries to the settings and hero panels.
#include <cstdint>
#include <functional>

#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class UILabelCount;

class BattleUI : public UILogicBase, public Singleton<BattleUI> {
  public:
    BattleUI() = default;

    eng::Ref<UILabelCount> goldLabelCount;

    // The publishing layer's banner. This build loads no banner ads, so the
    // defaults do nothing; the publishing facade may install its own.
    static inline std::function<void()> ShowBannerAds;
    static inline std::function<void()> CloseBannerAds;

    void Open(bool showBanner);
    void BindPanel(UIHostBase* host) override;
    void Destroy() override;

    void InitBattle();
    void UpdateGold(int32_t num);
    void AddGoldEff(int32_t addnum);
    void SetSp(bool b);
    void AutoClick(eng::GameObject* go);
    void AutoEff();
    void ClearBattleAndUI();
    void CloseBattle();
    void ShowTeach();
    void EnemyAddGold(int32_t addnum);
    void UpClick();
    void OpenPause();

    // Kept for the legacy screens; they do nothing here.
    void UpdateQHNum(int32_t) {}
    void UpdateRound(int32_t) {}
    void ShowMatch(int32_t) {}
    void HideMatch() {}
    void ShowCombo(int32_t) {}
    void HideCombo() {}
    void ShowHCGold(int32_t) {}
    void HideHCGold() {}
    void ChangeToBattle() {}
    void ChangeToHC() {}
    void UpdateRed() {}

    // Connects the run's screen hooks (gold, auto-attack cue, end panels,
    // card details, tap effects). Also safe without a screen.
    static void InstallRunHooks();

  private:
    void FrameStep();
    void SettingClick(eng::GameObject* go);
    void BackClick(eng::GameObject* go);
    void HeroTipClick(eng::GameObject* go);
    void StartMusic();
    void HideTeach();
};
