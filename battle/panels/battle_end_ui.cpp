/*
 * Ends a run on screen: Open clears the way and creates the panel, and BindPanel fills in the
 * figures and pays them into the saved progress in the same pass. After that, taps can add the
 * advertisement's gold or leave through one shared, delayed exit. The figures come from the
 * Battlelogic singleton, which must still hold the finished run when the panel binds and when the
 * advertisement pays. Display comes before settlement, because the record mark compares this score
 * with the one settlement replaces.
 */
#include "battle/panels/battle_end_ui.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "battle/panels/run_panel_roles.h"
#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/run_events.h"
#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/game_event_mgr.h"
#include "core/timer_manager.h"
#include "engine/ui/toolkit.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "ui/change_day_effect_ui.h"
#include "ui/panel_manager.h"
#include "ui/screen_events.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"
#include "ui/ui_tools.h"

namespace {

void SetLabel(eng::Transform* root, const std::string& path, const std::string& text) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(root, path)) l->SetText(text);
}

// Runs fn once after the delay, and starts the timer manager first if nothing has done so yet.
void After(float seconds, std::function<void()> fn) {
    auto& tm = TimerManager::Instance();
    if (!tm.inited()) tm.Init();
    tm.Schedule(
        seconds,
        [fn = std::move(fn)](Timer* t) {
            // Copied to the stack because fn lives inside the timer's own callback, which may go
            // with the timer. Disposing first also means fn can schedule new timers with this one
            // already finished.
            auto run = fn;
            TimerManager::Instance().Dispose(t);
            run();
        },
        true);
}

// Every panel a run may have open over the battle screen: none outlives the
// run's summary or the way out of the run.
void CloseInRunPanels() {
    auto& pm = PanelManager::Instance();
    for (EUILogicType t :
         {EUILogicType::SeSkillUI, EUILogicType::ShopUI, EUILogicType::SeAttUI, EUILogicType::RanSJUI,
          EUILogicType::DuchangUI, EUILogicType::BossRUI, EUILogicType::TpSkillUI, EUILogicType::UpSkillUI,
          EUILogicType::CardInfoUI, EUILogicType::HeroStateUI, EUILogicType::EndAdUI})
        pm.ClosePanel(t);
}

}  // namespace

// The resume flags go down before the panel is created, so the ended run no longer counts as one
// to continue.
void BattleEndUI::Open() {
    auto& pm = PanelManager::Instance();
    CloseInRunPanels();
    Battlelogic::Instance().BLoadBattle = false;
    auto& gd = GameData::Instance();
    gd.bHaveBattleSave = false;
    gd.isSaveBattleManual = false;
    GetRunAds()->Track("ads_scene_enter", "adsScene", "BattleEnd");
    pm.CreatePanel(EUILogicType::BattleEndUI);
}

void BattleEndUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    // The singleton outlives its panel. Without this reset, the flag raised by the last exit would
    // leave both exit buttons of a new summary dead.
    leaving = false;
    runevents::RunEnd();
    eng::Transform* root = transform.get();
    h->AddClick(uifind::Child(root, "info/btn/back"),
                UIHostBase::VoidDelegate::Bind(this, &BattleEndUI::BackClick));
    h->AddClick(uifind::Child(root, "info/btn/chose"),
                UIHostBase::VoidDelegate::Bind(this, &BattleEndUI::ChoseClick));
    auto& gd = GameData::Instance();
    gd.bHaveBattleSave = false;

    auto& b = Battlelogic::Instance();
    auto& dm = DataManager::Instance();
    const int32_t gold = b.GetGold();
    const int32_t score = b.GetScore();
    // A score of 300 with 2 bosses killed gives 300 + 15 x 2 = 330.
    const int32_t bonus = Bonus(score, b.KillBossNum);

    std::string heroName;
    if (b.Hero)
        if (auto cfg = dm.GetHeroData(b.Hero->ID)) heroName = cfg->Name();
    std::string stageName;
    if (auto st = dm.GetStageConfig(b.mapID)) stageName = st->Name();
    SetLabel(root, "info/Grid/0/Label", heroName);
    SetLabel(root, "info/Grid/1/Label", std::to_string(gold));
    SetLabel(root, "info/Grid/2/Label", std::to_string(score));
    SetLabel(root, "info/Grid/3/Label", "xxx");
    SetLabel(root, "info/Grid/4/Label", std::to_string(b.KillMonsterNum));
    SetLabel(root, "info/Grid/5/Label", std::to_string(bonus));
    // The layer shown is one ahead of BossNum: a run that ended with BossNum 0 reads as layer 1.
    SetLabel(root, "info/Grid/6/Label",
             stageName + ":第" + std::to_string(runmath::Add(b.BossNum, 1)) + "层");

    auto& map = MapData::Instance();
    // Must be read before SetStageNum below receives this score. Equalling the old score is not a
    // record.
    uifind::SetActive(uifind::Child(root, "info/Grid/2/new"), map.GetStageNum(b.mapID) < score);

    h->AddClick(uifind::Child(root, "info/btn/ad"),
                UIHostBase::VoidDelegate::Bind(this, &BattleEndUI::AdClick));

    // Slides the visible rows in from x = 600, one after another. Hidden rows use up no place: the
    // third visible row has d = 2, so it sits at y = -110, starts after 0.6 s and arrives at 0.9
    // s.
    if (auto* grid = uifind::Child(root, "info/Grid")) {
        int d = 0;
        for (const auto& child : grid->children()) {
            eng::GameObject* go = child.get();
            if (!go->activeSelf()) continue;
            const float y = -55.0f * static_cast<float>(d);
            go->transform()->localPosition = eng::Vector3(600, y, 0);
            auto* tw = go->GetOrAddComponent<eng::ui::TweenPosition>();
            tw->from = eng::Vector3(600, y, 0);
            tw->to = eng::Vector3(0, y, 0);
            tw->duration = 0.3f;
            tw->delay = 0.2f * static_cast<float>(d + 1);
            tw->ResetToBeginning();
            tw->PlayForward();
            ++d;
        }
    }

    // The hero's skills; new codex entries are marked.
    auto* tmpl = uifind::Child(root, "info/skill/item");
    auto* sgrid = uifind::Child(root, "info/skill/Grid");
    if (b.Hero && tmpl && sgrid) {
        for (const SkillData& s : b.Hero->SkillList) {
            // Slots without a skill hold an ID of 0 or less; an ID with no config entry is passed
            // over as well.
            if (s.ID <= 0) continue;
            auto cfg = dm.GetSkillConfig(s.ID);
            if (!cfg) continue;
            auto* item = eng::GameObject::Instantiate(*tmpl, sgrid);
            item->transform()->localScale = eng::Vector3::one();
            item->SetActive(true);
            item->SetName(std::to_string(s.ID));
            if (auto* sp = uifind::Get<eng::ui::UISprite>(item, "icon")) sp->SetSpriteName(cfg->Icon());
            if (auto* sp = uifind::Get<eng::ui::UISprite>(item, "q"))
                sp->SetSpriteName("q" + std::to_string(cfg->Quality()));
            if (auto* l = uifind::Get<eng::ui::UILabel>(item, "level"))
                l->SetText(std::to_string(s.Level) + "/" + std::to_string(cfg->Maxlevel()));
            UITools::SetSkillName(uifind::Child(item, "name"), cfg.get());
            auto& codex = gd.TuJianSkillIDList;
            // Fresh means not yet in the codex, and skills of profession -1 are never entered. The
            // ID is added at once, so a second copy of it in the same list would not be marked
            // again.
            const bool fresh =
                std::find(codex.begin(), codex.end(), s.ID) == codex.end() && cfg->Profession() != -1;
            if (fresh) codex.push_back(s.ID);
            uifind::SetActive(uifind::Child(item, "new"), fresh);
        }
        // Hidden only after copying; each copy was switched on by itself. The grid is laid out
        // once, when all its items exist.
        tmpl->SetActive(false);
        if (auto* g = sgrid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
    }

    // Settlement, in this order.
    gd.AddGold(runmath::Add(gold, bonus));
    // Runs after the skill loop, so it sees the codex entries just added.
    gd.UpdateTujianChengjiu();
    gd.ChengJiuJifen(score);
    map.SetStageNum(b.mapID, score);
    if (HeroData* hd = gd.GetHeroData(b.CHeroID)) hd->Score = score;
    // Saved last, so the gold, the codex, the scores and the lowered battle-save flag go out
    // together.
    gd.Save();
    AudioTools::StopMusic();
}

void BattleEndUI::AdClick(eng::GameObject*) {
    GetRunAds()->ShowAd("BattleEnd", [this] { AdBack(); });
}

void BattleEndUI::AdBack() {
    eng::Transform* root = transform.get();
    // One doubling per summary: a reward after the button went pays nothing.
    auto* btn = uifind::Child(root, "info/btn/ad");
    if (!root || !btn || !btn->activeSelf()) return;
    // Only the run's gold is doubled, not the bonus. With gold 120 and bonus 330, settlement has
    // already paid 450; this adds another 120 and the label reads 240.
    const int32_t gold = Battlelogic::Instance().GetGold();
    SetLabel(root, "info/Grid/1/Label", std::to_string(runmath::Mul(gold, 2)));
    GameData::Instance().AddGold(gold);
    // The hidden button is the record that the reward was paid; the check above relies on it.
    btn->SetActive(false);
}

void BattleEndUI::Leave(bool again) {
    if (leaving) return;  // a second tap during the fade would open two screens
    leaving = true;
    ChangeDayEffectUI::Instance().Open(1.0f);
    // The panels are swapped 0.4 s into the fade. The callback captures the flag alone and not
    // this, so it does not depend on the panel it closes.
    After(0.4f, [again] {
        auto& pm = PanelManager::Instance();
        pm.ClosePanel(EUILogicType::BattleEndUI);
        CloseInRunPanels();
        pm.ClosePanel(EUILogicType::GameSetUI);
        pm.ClosePanel(EUILogicType::BattleUI);
        // The title screen opens at once, while a new run waits another 0.1 s after the old battle
        // screen was closed.
        if (!again) {
            pm.CreatePanel(EUILogicType::LoginUI);
            return;
        }
        // The battle screen opens by its message, as from the stage select:
        // it opens this panel, so it is named, never included.
        After(0.1f, [] { EventManager::Instance().TriggerEvent<bool>(screenevents::kOpenBattle, true); });
    });
}

void BattleEndUI::BackClick(eng::GameObject*) {
    Leave(false);
}
void BattleEndUI::ChoseClick(eng::GameObject*) {
    Leave(true);
}
void BattleEndUI::Close(eng::GameObject*) {
    CloseUI();
}
