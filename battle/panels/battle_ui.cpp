// The battle screen's logic: binding starts the run and hands the host's
// frame action to it; the rest is the gold labels and the switches.
#include "battle/panels/battle_ui.h"

#include <string>

#include "battle/panels/battle_end_ui.h"
#include "battle/panels/card_info_ui.h"
#include "battle/panels/end_ad_ui.h"
#include "battle/panels/hero_state_ui.h"
#include "battle/panels/se_skill_ui.h"
#include "battle/panels/shop_ui.h"
#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "core/audio_tools.h"
#include "core/game_event_mgr.h"
#include "engine/ui/label.h"
#include "engine/ui/tween.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "ui/label_widgets.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/screen_events.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace {

// The hooks are empty unless something installs them, and calling an empty std::function throws.
void Banner(const std::function<void()>& f) {
    if (f) f();
}

void Toast(const std::string& text) {
    PopWordUI::Instance().Pop(text);
}

// The run's screen side: this screen and the panels it opens.
class TheBattleScreen final : public NoBattleScreen {
  public:
    // Sends the total to the gold label and the change to the gain label beside it.
    void GoldChanged(int32_t gold, int32_t gain) override {
        auto& ui = BattleUI::Instance();
        ui.UpdateGold(gold);
        ui.AddGoldEff(gain);  // a gain of 0 shows 0, never the last gain
    }
    void AutoAttackCue() override { BattleUI::Instance().AutoEff(); }
    void OpenBattleEnd() override { BattleEndUI::Instance().Open(); }
    void OpenEndAd() override { EndAdUI::Instance().Open(); }
    void OpenCardInfo(std::shared_ptr<CardBase> card) override {
        CardInfoUI::Instance().Open(std::move(card));
    }
    // While the skill offer or the shop exists (shown or hidden), row taps
    // bring it back instead of acting.
    bool SkillChoiceOpen() override { return static_cast<bool>(SeSkillUI::Instance().rootObject); }
    // Switches the existing panel back on instead of creating another, so the offer already made
    // is kept.
    void ShowSkillChoice() override {
        if (auto* root = SeSkillUI::Instance().rootObject.get()) root->SetActive(true);
    }
    bool ShopOpen() override { return ShopUI::Instance().HasPanel(); }
    void ShowShop() override { ShopUI::Instance().ShowAgain(); }
};

}  // namespace

// Replaces whatever screen the run had. The new object holds no state and finds the panels through
// their singletons at each call, so installing it again on every binding loses nothing.
void BattleUI::InstallRunHooks() {
    SetBattleScreen(std::make_shared<TheBattleScreen>());
}

void BattleUI::Open(bool showBanner) {
    if (showBanner) Banner(ShowBannerAds);
    PanelManager::Instance().CreatePanel(EUILogicType::BattleUI);
}

// The order matters: labels are found and the hooks installed before InitBattle, so gold the run
// reports while starting already has somewhere to go. SetSp comes after it and has the last word
// on auto-attack.
void BattleUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    // The run has no clock of its own here: it advances when the host calls this action, and so
    // stops with the host.
    h->UpdateAction = eng::Action::Bind(this, &BattleUI::FrameStep);

    goldLabelCount = uifind::Get<UILabelCount>(transform.get(), "TL/jb/Label");
    if (auto* c = goldLabelCount.get()) c->SetLabel(0, true);

    h->AddClick(uifind::Child(transform.get(), "TR/setting"),
                UIHostBase::VoidDelegate::Bind(this, &BattleUI::SettingClick));
    h->AddClick(uifind::Child(transform.get(), "TR/back"),
                UIHostBase::VoidDelegate::Bind(this, &BattleUI::BackClick));

    // Blanks the text left in the layout, so no gain shows until the first one is reported.
    if (auto* l = uifind::Get<eng::ui::UILabel>(transform.get(), "TL/jb/effectnum")) l->SetText("");

    h->AddClick(uifind::Child(transform.get(), "info/hero/info/tip"),
                UIHostBase::VoidDelegate::Bind(this, &BattleUI::HeroTipClick));

    InstallRunHooks();
    InitBattle();

    h->BehaviourInvoke(eng::Action::Bind(this, &BattleUI::StartMusic), 1.0f);
    // Each new screen starts with auto-attack off, in the label and in the run. Switching off
    // shows no toast.
    SetSp(false);
    h->AddClick(uifind::Child(transform.get(), "info/auto"),
                UIHostBase::VoidDelegate::Bind(this, &BattleUI::AutoClick));
}

void BattleUI::Destroy() {
    Banner(CloseBannerAds);
    UILogicBase::Destroy();
    // The sound ID is static and would outlive the screen, so a sound still playing is stopped
    // here. Zero marks that none is playing and keeps a stale ID from being stopped later.
    if (CHero::XintiaoSoundID > 0) {
        AudioTools::StopSound(CHero::XintiaoSoundID);
        CHero::XintiaoSoundID = 0;
    }
}

void BattleUI::FrameStep() {
    Battlelogic::Instance().Update();
}

void BattleUI::StartMusic() {
    // The delayed call outlives a screen closed within the second.
    if (!host) return;
    AudioTools::PlayMusic("kz_bg_soundpkg", 0.3f, true);
}

void BattleUI::InitBattle() {
    Battlelogic::Instance().InitBattle();
}

void BattleUI::UpdateGold(int32_t num) {
    // The run can report gold when no screen is bound; the report is then dropped.
    if (!host) return;
    if (auto* c = goldLabelCount.get()) c->SetLabel(num, false);
}

// Shows the change and replays its animation from the start, even if the last one is still
// running. A gain of 5 reads "+5", 0 reads "0", and -3 brings its own minus sign.
void BattleUI::AddGoldEff(int32_t addnum) {
    auto* go = uifind::Child(transform.get(), "TL/jb/effectnum");
    if (!go) return;
    if (auto* l = go->GetComponent<eng::ui::UILabel>())
        l->SetText(addnum > 0 ? "+" + std::to_string(addnum) : std::to_string(addnum));
    for (eng::ui::UITweener* tw :
         {static_cast<eng::ui::UITweener*>(go->GetComponent<eng::ui::TweenScale>()),
          static_cast<eng::ui::UITweener*>(go->GetComponent<eng::ui::TweenAlpha>())}) {
        // Either tween may be absent from the layout; the other still plays.
        if (!tw) continue;
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}

// Sets the label and the run's AutoAttack flag together, so the two agree. The flag is set even if
// the label is not found.
void BattleUI::SetSp(bool b) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(transform.get(), "info/auto/sp")) {
        if (b) {
            l->SetText("开");
            l->color = eng::Color(0, 1, 0, 1);
        } else {
            l->SetText("关");
            l->color = eng::Color(1, 1, 1, 1);
        }
    }
    if (b) Toast("20%血量以上，连续攻击");
    Battlelogic::Instance().AutoAttack = b;
}

void BattleUI::AutoClick(eng::GameObject*) {
    // Auto-attack is locked until stage 2 is open. Before that a tap explains this and leaves the
    // switch as it was.
    if (!MapData::Instance().bStageOpen(2)) {
        Toast("幻境二开启");
        return;
    }
    // The run's flag is the one record of the switch, so the tap flips that and not a copy kept
    // here.
    SetSp(!Battlelogic::Instance().AutoAttack);
}

void BattleUI::AutoEff() {
    if (auto* tw = uifind::Get<eng::ui::TweenPosition>(transform.get(), "info/auto/sp")) {
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}

// The run is cleared while its screen still exists, and the panel closes last.
void BattleUI::ClearBattleAndUI() {
    Banner(CloseBannerAds);
    Battlelogic::Instance().ClearBattle();
    CloseUI();
}

void BattleUI::CloseBattle() {
    ClearBattleAndUI();
}

// The hint takes itself down after 4 seconds through the host; with no host it would stay up.
void BattleUI::ShowTeach() {
    uifind::SetActive(uifind::Child(transform.get(), "info/addinfo/1/teach"), true);
    if (auto* h = host.get()) h->BehaviourInvoke(eng::Action::Bind(this, &BattleUI::HideTeach), 4.0f);
}

void BattleUI::HideTeach() {
    uifind::SetActive(uifind::Child(transform.get(), "info/addinfo/1/teach"), false);
}

// Pays into the player's saved gold, not the run's, so the run's gold label is left alone and just
// the gain is shown.
void BattleUI::EnemyAddGold(int32_t addnum) {
    GameData::Instance().AddGold(addnum);
    AddGoldEff(addnum);
}

void BattleUI::UpClick() {
    PanelManager::Instance().CreatePanel(EUILogicType::UpgreadeUI);
}
void BattleUI::OpenPause() {
    PanelManager::Instance().CreatePanel(EUILogicType::PauseUI);
}

void BattleUI::SettingClick(eng::GameObject*) {
    EventManager::Instance().TriggerEvent<bool>(screenevents::kOpenSettings, false);
}

// Raises the same message as SettingClick; the flag, true here and false there, tells the receiver
// which button was tapped.
void BattleUI::BackClick(eng::GameObject*) {
    EventManager::Instance().TriggerEvent<bool>(screenevents::kOpenSettings, true);
}

void BattleUI::HeroTipClick(eng::GameObject*) {
    HeroStateUI::Instance().Open();
}
