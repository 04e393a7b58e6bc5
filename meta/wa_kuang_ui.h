#pragma once
// The idle mine: one coin every 3.5 s up to 1000 while the panel is open, a
// dig on tap, a video that fills it, and collecting into the gold purse.
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class NormallSpriteAni;
class Timer;
namespace eng::ui {
class UILabel;
}

class WaKuangUI : public UILogicBase, public Singleton<WaKuangUI> {
  public:
    static constexpr float kDigInterval = 3.5f;
    static constexpr float kCoinDelay = 0.1f;

    WaKuangUI();
    void Open();
    void BindPanel(UIHostBase* host) override;
    void Dig();
    void AddNum(eng::GameObject* go);
    void DigBack();
    void ShowEff();
    void UpdateNum();
    void AdClick(eng::GameObject* go);
    void ADBack();
    void GetGold(eng::GameObject* go);
    void CloseClick(eng::GameObject* go);
    // The host's per-frame action.
    void Tick();
    // Icons asked of the coin burst for n coins.
    static int BurstCount(int n);

    int maxNum = 1000;
    int currentNum = 0;
    eng::Ref<eng::ui::UILabel> numLable;
    float currentDigTime = 0;
    float addnumonetime = 0;
    eng::Ref<NormallSpriteAni> heroani;
    int effIndex = 0;
    std::vector<eng::Ref<eng::GameObject>> efflist;

  private:
    void OnCloseTimer(Timer*);
};
