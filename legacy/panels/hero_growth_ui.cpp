/*
 * Runs the hero growth panels on top of the shared save data. Each Open stores its ids in the
 * panel's singleton and only then asks PanelManager for the panel, because BindPanel reads those
 * ids. Training and the cultivation book check limits and gold in their click handlers, change the
 * save, then redraw through UpdateTrain or Init, which read the current state afresh. The
 * experience picker holds one chosen item and an amount, with item id 0 meaning that nothing is
 * chosen. The remaining panels play a sound, run tweens or show a skill's text.
 */
#include "legacy/panels/hero_growth_ui.h"

#include <exception>
#include <limits>
#include <string>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "core/audio_tools.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "legacy/panels/hero_info_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_records.h"
#include "legacy/panels/skill_up_ui.h"
#include "save/game_data.h"
#include "save/hero_data.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"
#include "ui/ui_tools.h"

using eng::GameObject;

namespace {
constexpr int32_t kTrainFigure = 180;  // standing above the training stage, under the title
}  // namespace
using eng::Vector3;

namespace {

const eng::Color kWhite(1, 1, 1, 1);
const eng::Color kRed(1, 0, 0, 1);

// Colours a price or a count white when it can be met and red when it cannot. A path without a
// label is skipped.
void Tint(eng::Transform* t, const std::string& path, bool enough) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(t, path)) l->color = enough ? kWhite : kRed;
}

void RedToast(const std::string& text) {
    PopWordUI::Instance().Pop(text, 1, 0, 0, 1);
}

// Two bursts of confetti on the panel's parent, gone after 3 s.
void Confetti(eng::Transform* panel, std::initializer_list<Vector3> at) {
    // The effects hang on the panel's parent, so a panel without one gets no confetti.
    if (!panel || !panel->parent()) return;
    // Each position is copied into its callback, since the initializer list may be gone by the
    // time the model has loaded.
    for (const Vector3& p : at)
        legacy::LoadModel("ConfettiBlastRainbow_effectpkg", panel->parent()->gameObject(),
                          [p](GameObject* fx) {
                              fx->transform()->localPosition = p;
                              fx->transform()->localScale = Vector3(200, 200, 200);
                              GameObject::Destroy(fx, 3);
                          });
}

}  // namespace

// --- training -----------------------------------------------------------------------

void HeroTrainUI::Open(int32_t id) {
    heroid = id;
    PanelManager::Instance().CreatePanel(EUILogicType::HeroTrainUI);
}

// Looks the hero up by id on each call instead of keeping a pointer, so callers must handle null
// for a hero that is not owned.
HeroData* HeroTrainUI::hdata() const {
    return GameData::Instance().GetHeroData(heroid);
}

// The price rises in a straight line with the trainings already done: slot 2 after 4 trainings
// costs 3000 + 4 * 200 = 3800. A slot out of range or a missing hero gives the largest int64, so
// that a comparison with the player's gold comes out as too expensive. The count is widened before
// the multiplication to keep the product out of 32 bits. transMax plays no part here; callers test
// the limit themselves.
int64_t HeroTrainUI::Cost(int32_t k) const {
    const HeroData* hd = hdata();
    if (!hd || k < 0 || k >= kSlots) return std::numeric_limits<int64_t>::max();
    const auto i = static_cast<size_t>(k);
    return static_cast<int64_t>(transCost[i]) + static_cast<int64_t>(hd->TrainData[i]) * transCostAdd[i];
}

void HeroTrainUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"),
                UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    // The singleton may still hold the animator of an earlier opening, so it is dropped here.
    // Until the load callback finds UnitRoot the reference stays empty, and TrainClick then trains
    // without the animation.
    animator = eng::Ref<eng::Animator>();
    legacy::SetActive(t, "info/effect", false);
    // Without an owned hero or its config row no model is loaded, but the close button wired above
    // still works.
    if (const HeroData* hd = hdata())
        if (auto cfg = DataManager::Instance().GetHeroData(hd->ID))
            legacy::LoadModel(cfg->Model(), uifind::Child(t, "info/hero/model/model"),
                              [this](GameObject* go) {
                                  go->transform()->localScale = Vector3::one();
                                  go->transform()->localPosition = Vector3();
                                  go->SetName("hero");
                                  if (auto* p = go->GetComponent<eng::ui::UIPanel>()) p->depth = 5200;
                                  if (auto* a = uifind::Get<eng::Animator>(go, "UnitRoot")) {
                                      a->SetEnabled(true);
                                      animator = eng::Ref<eng::Animator>(a);
                                  }
                                  legacy::FitPictureFigure(go, kTrainFigure, true);
                              });
    // Rows are named from 1 while slots count from 0; TrainClick takes the 1 off again.
    for (int32_t n = 1; n <= kSlots; ++n)
        h->AddClick(uifind::Child(t, "info/Grid/" + std::to_string(n) + "/Button"),
                    UIHostBase::VoidDelegate::Bind(this, &HeroTrainUI::TrainClick));
    UpdateTrain();
}

// Redraws every row from the hero's counts and the current gold. All rows are redone even after
// one training, because the gold spent can turn the other prices red.
void HeroTrainUI::UpdateTrain() {
    eng::Transform* t = transform.get();
    const HeroData* hd = hdata();
    if (!t || !hd) return;
    const int64_t gold = GameData::Instance().GetGold();
    for (int32_t k = 0; k < kSlots; ++k) {
        const auto i = static_cast<size_t>(k);
        const std::string row = "info/Grid/" + std::to_string(k + 1);
        legacy::SetLabel(t, row, std::to_string(hd->TrainData[i]) + "/" + std::to_string(transMax[i]));
        legacy::SetLabel(t, row + "/Button/Label", std::to_string(Cost(k)));
        Tint(t, row + "/Button/Label", gold >= Cost(k));
        // A full row loses its button. Nothing here shows it again, which fits as long as the
        // counts only rise while the panel is open.
        if (hd->TrainData[i] >= transMax[i]) legacy::SetActive(t, row + "/Button", false);
    }
}

// ParentIndex gives the row that holds the button, so the button in row 3 trains slot 2. Gold is
// tested before the maximum, so a full slot whose price is out of reach answers with the toast and
// not with silence.
void HeroTrainUI::TrainClick(GameObject* go) {
    const int32_t k = legacy::ParentIndex(go) - 1;
    HeroData* hd = hdata();
    if (!hd || k < 0 || k >= kSlots) return;  // a row outside the five, or a hero not owned
    const auto i = static_cast<size_t>(k);
    auto& gd = GameData::Instance();
    const int64_t cost = Cost(k);
    if (gd.GetGold() < cost) {
        RedToast(Language::GetLanguage(Language::jinbibuzu));
        return;
    }
    if (hd->TrainData[i] >= transMax[i]) return;
    // The cost was worked out from the old count, so it must be taken before the increment. With
    // the initial tables the dearest step is the last one of slot 3, 3000 + 9 * 500 = 7500, which
    // fits the narrowing to int32.
    gd.UseGold(static_cast<int32_t>(cost));
    hd->TrainData[i] += 1;
    UpdateTrain();
    if (auto* a = animator.get()) a->Play("trainshow");
    // Switched off and on again so that an effect still showing from the previous click is enabled
    // anew.
    legacy::SetActive(transform.get(), "info/effect", false);
    legacy::SetActive(transform.get(), "info/effect", true);
    AudioTools::PlaySound("xunlian_soundpkg");
}

// --- the cultivation book -----------------------------------------------------------

void TalentUpUI::Open(int32_t book, int32_t level) {
    bookID = book;
    bookLevel = level;
    PanelManager::Instance().CreatePanel(EUILogicType::TalentUpUI);
}

// The book's item row keeps its top level in Value1. A missing row gives 0, which makes
// LevelUpClick refuse a book of level 0 or above.
int32_t TalentUpUI::MaxLevel() const {
    auto cfg = DataManager::Instance().GetItemConfig(bookID);
    return cfg ? cfg->Value1() : 0;
}

void TalentUpUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    const UIHostBase::VoidDelegate close([this](GameObject*) { CloseUI(); });
    h->AddClick(uifind::Child(t, "bg"), close);
    h->AddClick(uifind::Child(t, "info/closeButton"), close);
    h->AddClick(uifind::Child(t, "info/yiwang"),
                UIHostBase::VoidDelegate::Bind(this, &TalentUpUI::YiWangClick));
    h->AddClick(uifind::Child(t, "info/ButtonUp"),
                UIHostBase::VoidDelegate::Bind(this, &TalentUpUI::LevelUpClick));
    Init();
}

// Draws the panel from bookID and bookLevel, once on binding and again after each level-up.
// Without an item row it leaves the panel as the bundle has it.
void TalentUpUI::Init() {
    eng::Transform* t = transform.get();
    auto cfg = DataManager::Instance().GetItemConfig(bookID);
    if (!t || !cfg) return;
    const int32_t max = cfg->Value1();
    UITools::SetItem(cfg.get(), uifind::Child(t, "info/name"), uifind::Child(t, "info/item/icon"),
                     uifind::Child(t, "info/item/quality"), uifind::Child(t, "info/item"));
    legacy::SetLabel(t, "info/level",
                     Language::GetLanguage(Language::dengji) + ":" + std::to_string(bookLevel) + "/" +
                         std::to_string(max));
    // With a maximum of 10, a book at level 9 still previews level 10. At 10 the cost grid, the
    // tip and the preview go away, and a later Init does not bring them back, so this relies on
    // the level not falling while the panel is open.
    if (bookLevel < max) {
        legacy::SetLabel(t, "info/desc2",
                         Language::xiayiji + ":" + UITools::GetBookDesc(cfg.get(), bookLevel + 1));
    } else {
        legacy::SetActive(t, "info/Grid", false);
        legacy::SetLabel(t, "info/tip", "");
        legacy::SetActive(t, "info/desc2", false);
    }
    legacy::SetLabel(t, "info/desc1", Language::dangqian + ":" + UITools::GetBookDesc(cfg.get(), bookLevel));
    UITools::SetItem(cfg.get(), nullptr, uifind::Child(t, "info/Grid/1/icon"),
                     uifind::Child(t, "info/Grid/1/quality"), nullptr);
    auto& gd = GameData::Instance();
    // These are the same thresholds that LevelUpClick tests, one book and kGold, so a red number
    // names the reason for a refusal. Change both places together.
    Tint(t, "info/Grid/1/num", gd.GetItemNum(bookID) >= 1);
    Tint(t, "info/Grid/2/num", gd.GetGold() >= kGold);
}

// Refuses in the order maximum level, missing book, missing gold; each refusal returns before
// anything has changed.
void TalentUpUI::LevelUpClick(GameObject*) {
    auto& gd = GameData::Instance();
    if (bookLevel >= MaxLevel()) {
        RedToast(Language::yidazuigaodengji);
        return;
    }
    if (gd.GetItemNum(bookID) < 1) {
        legacy::PopRefusal(Language::wupinbuzu);
        return;
    }
    if (gd.GetGold() < kGold) {
        legacy::PopRefusal(Language::GetLanguage(Language::jinbibuzu));
        return;
    }
    // Raised first so that the Init below draws the new level and, at the maximum, switches to the
    // view without costs.
    bookLevel += 1;
    gd.UseGold(kGold);
    gd.ChangeItemNum(bookID, 1);
    // The gold is already spent at this point, so an exception from the hero panel is logged and
    // goes no further; the redraw and the confetti still follow.
    try {
        HeroInfoUI::Instance().XiuLianLevelUpBack(bookID);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("XiuLianLevelUpBack: ") + e.what());
    }
    Init();
    Confetti(transform.get(), {Vector3(-150, 100, 0), Vector3(150, 100, 0)});
}

void TalentUpUI::YiWangClick(GameObject*) {
    // Nothing changes until the player answers, and a "no" leaves the panel open. The callback
    // reads bookID when it runs, not when the box opens.
    MessageBoxUI::Instance().OpenMassageConfim(Language::querenyiwang, ActionBoolBack([this](bool yes) {
                                                   if (!yes) return;
                                                   HeroInfoUI::Instance().XiuLianYiWangBack(bookID);
                                                   CloseUI();
                                               }));
}

// --- experience items ---------------------------------------------------------------

void LevelUpUI::Open(int32_t id) {
    HeroId = id;
    PanelManager::Instance().CreatePanel(EUILogicType::LevelUpUI);
}

void LevelUpUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
}

// Fills the cells from expitemids, hides those with a count of zero, and then clears the choice:
// the button is disabled and expitemid goes back to 0, which makes the amount handlers ignore
// clicks.
void LevelUpUI::InitRight() {
    eng::Transform* t = transform.get();
    if (!t) return;
    bool any = false;
    for (size_t i = 0; i < expitemids.size(); ++i) {
        const std::string cell = "info/Griditem/" + std::to_string(i);
        const int32_t n = GameData::Instance().GetItemNum(expitemids[i]);
        legacy::SetLabel(t, cell + "/num", "x" + std::to_string(n));
        legacy::SetActive(t, cell, n != 0);
        any = any || n != 0;
    }
    // The grid is laid out again only when some cell is visible; otherwise nulltip takes its
    // place.
    if (any)
        if (auto* g = uifind::Get<eng::ui::UIGrid>(t, "info/Griditem")) g->Reposition();
    legacy::SetActive(t, "info/nulltip", !any);
    legacy::SetActive(t, "info/select", false);
    UITools::SetButtonEnable(uifind::Child(t, "info/Button"), false);
    legacy::SetLabel(t, "info/addtip", "");
    expitemid = 0;
}

// A cell's name is its index into expitemids, as InitRight addresses them, so cell 2 picks item
// 102. The amount starts at the whole stack.
void LevelUpUI::ExpItemClick(GameObject* go) {
    const int32_t i = legacy::NameIndex(go);
    if (i < 0 || i >= static_cast<int32_t>(expitemids.size())) return;  // not one of the four cells
    const ItemData* item = GameData::Instance().GetItemDataByID(expitemids[static_cast<size_t>(i)]);
    if (!item) return;  // only owned items have a cell
    eng::Transform* t = transform.get();
    if (GameObject* mark = uifind::Child(t, "info/select")) {
        mark->SetActive(true);
        mark->transform()->SetPosition(go->transform()->position());
    }
    Expnum = item->GetNum();
    currentExpNum = Expnum;
    expitemid = item->ID;
    UITools::SetButtonEnable(uifind::Child(t, "info/Button"), true);
}

// This handler and the next three keep the amount between 1 and Expnum once a stack is picked:
// with 5 owned, adding stops at 5 and taking away stops at 1. They change only the number and
// redraw nothing.
void LevelUpUI::minClick(GameObject*) {
    if (expitemid != 0) currentExpNum = 1;
}
void LevelUpUI::maxClick(GameObject*) {
    if (expitemid != 0) currentExpNum = Expnum;
}
void LevelUpUI::decClick(GameObject*) {
    if (expitemid != 0 && currentExpNum > 1) currentExpNum -= 1;
}
void LevelUpUI::addClick(GameObject*) {
    if (expitemid != 0 && currentExpNum < Expnum) currentExpNum += 1;
}

void LevelUpUI::AddExpConfim(GameObject*) {
    AudioTools::PlaySound("n_yaoshui_soundpkg");
}

void LevelUpUI::Close(GameObject*) {
    legacy::SetActive(transform.get(), "info/model", false);
    CloseUI();
}

// --- view-only panels ---------------------------------------------------------------

void HeroTalentUI::Open(int32_t id) {
    heroID = id;
    hasHerodata = TeamData::Instance().GetHeroDataByID(id) != nullptr;
    PanelManager::Instance().CreatePanel(EUILogicType::HeroTalentUI);
}

void HeroTalentUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    if (GameObject* root = rootObject.get()) {
        // Close reuses this same tween component with the ends swapped, so both ends must be set
        // again on each opening.
        auto* fade = root->GetOrAddComponent<eng::ui::TweenAlpha>();
        fade->from = 0;
        fade->to = 1;
        fade->ResetToBeginning();
        fade->PlayForward();
    }
    if (GameObject* info = uifind::Child(transform.get(), "B/info")) {
        auto* slide = info->GetOrAddComponent<eng::ui::TweenPosition>();
        // The content rises 200 units into place, starting 0.15 s after the fade.
        slide->from = Vector3(0, -200, 0);
        slide->to = Vector3();
        slide->delay = 0.15f;
        slide->ResetToBeginning();
        slide->PlayForward();
    }
}

// Fades the root out and runs CloseUI 0.2 s later, since closing at once would cut the fade off.
// Without a root or a host it does nothing.
void HeroTalentUI::Close() {
    GameObject* root = rootObject.get();
    UIHostBase* h = host.get();
    if (!root || !h) return;
    auto* fade = root->GetOrAddComponent<eng::ui::TweenAlpha>();
    fade->from = 1;
    fade->to = 0;
    fade->ResetToBeginning();
    fade->PlayForward();
    h->BehaviourInvoke(eng::Action([this] { CloseUI(); }), 0.2f);
}

void HeroUpUI::Open(int32_t id) {
    heroid = id;
    PanelManager::Instance().CreatePanel(EUILogicType::HeroUpUI);
}

void HeroUpUI::Jinjie(GameObject*) {
    AudioTools::PlaySound("ui_levelup1_soundpkg");
}

void StarUpUI::Open(int32_t id) {
    HeroID = id;
    PanelManager::Instance().CreatePanel(EUILogicType::StarUpUI);
}

void StarUpUI::Close(GameObject*) {
    CloseUI();
}

void SkillUpUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // The background and the close button share one delegate, so both ways out behave alike.
    const UIHostBase::VoidDelegate close([this](GameObject*) { CloseUI(); });
    h->AddClick(uifind::Child(t, "bg"), close);
    h->AddClick(uifind::Child(t, "info/closeButton"), close);
}

void SkillInfoTipUI::Open(int32_t skill, int32_t level) {
    SkillID = skill;
    Level = level;
    PanelManager::Instance().CreatePanel(EUILogicType::SkillInfoTipUI);
}

void SkillInfoTipUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // Wired before the lookup, so a tip for an unknown skill can still be closed.
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    auto cfg = DataManager::Instance().GetSkillConfig(SkillID);
    if (!cfg) return;
    legacy::SetLabel(t, "info/name", cfg->Name());
    if (auto* s = uifind::Get<eng::ui::UISprite>(t, "info/icon")) s->SetSpriteName(cfg->Icon());
    // The description's value placeholders filled as the stored level has them.
    legacy::SetLabel(t, "info/desc", UITools::GetSkillDesc(cfg.get(), Level, 1));
    // Cast type 2 takes the beidongjineng text and any other value the zhudongjineng one. The
    // active node is stricter: 1 shows it, 2 hides it, and other values leave it untouched.
    legacy::SetLabel(t, "info/type",
                     cfg->Cast_type() == 2 ? Language::beidongjineng : Language::zhudongjineng);
    if (cfg->Cast_type() == 1) legacy::SetActive(t, "info/active", true);
    if (cfg->Cast_type() == 2) legacy::SetActive(t, "info/active", false);
}
