/*
 * Drives the screens around two trial battles, plus a plain list panel. Each Open asks the panel
 * manager for its panel, and BindPanel then wires the buttons and fills the labels from the stored
 * records and config tables. Both battle buttons run through one shared starter, which saves,
 * fades and, after a short delay, launches the map and closes the panels named by its callback.
 * The hero sheet depends on state set before its panel exists: Open stores the record and the hero
 * id, and binding derives the config, attributes, skill text and model from them.
 */
#include "legacy/panels/trial_panels.h"

#include <algorithm>
#include <climits>
#include <string>

#include "config/data_manager.h"
#include "config/tables.h"
#include "core/audio_tools.h"
#include "engine/animation.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_records.h"
#include "legacy/panels/legacy_services.h"
#include "legacy/panels/main_ui.h"
#include "save/game_data.h"
#include "ui/change_day_effect_ui.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/top_menu_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;

namespace {
constexpr int32_t kSheetFigure = 180;  // inside the sheet's 200 x 220 stage
}  // namespace

namespace legacy {
// The save comes first, so progress is stored before the battle takes over. Map id and callback
// are captured by value because the timer runs 0.4 s later, when this call has long returned. An
// empty `then` is allowed and tested, as calling an empty std::function would throw.
void StartBattleAfterFade(int32_t mapId, bool sound, bool stopMusic, std::function<void()> then) {
    GameData::Instance().Save();
    ChangeDayEffectUI::Instance().Open(1.1f);
    if (stopMusic) AudioTools::StopMusic();
    if (sound) AudioTools::PlaySound("start_battle_soundpkg");
    OneShot(0.4f, eng::Action([mapId, then] {
                MainUI::Instance().CloseUI();
                LegacyServices::Instance().StartBattle(mapId);
                if (then) then();
            }));
}
}  // namespace legacy

namespace {
// Opens the hero tip for a team slot of the player's team.
void OpenTeamSlotTip(GameObject* go) {
    // The slot comes from where the clicked object sits in the panel, not from a stored id; an
    // index below 0 or past the end of the team opens nothing.
    const int32_t slot = legacy::ParentIndex(go);
    const auto& team = GameData::Instance().TeamIdList;
    if (slot < 0 || slot >= static_cast<int32_t>(team.size())) return;
    const int32_t id = team[static_cast<size_t>(slot)];
    HeroInfoTipUI::Instance().Open(id, GameData::Instance().GetHeroData(id));
}
}  // namespace

// --- trial tower ------------------------------------------------------------------

void ShiLianUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::ShiLianUI);
}

// With kMaxLayer at 60, layer 59 ends in ":59", while 60 ends in ":60(Max)" and 61 would end in
// ":61(Max)".
std::string ShiLianUI::LayerText(int32_t layer) {
    return Language::cengshu + ":" + std::to_string(layer) + (layer >= kMaxLayer ? "(Max)" : "");
}

// The base binding runs before `transform` is read; every path below is looked up from that
// transform.
void ShiLianUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"),
                UIHostBase::VoidDelegate::Bind(this, &ShiLianUI::Close));
    h->AddClick(uifind::Child(t, "info/Button"), UIHostBase::VoidDelegate::Bind(this, &ShiLianUI::battle));
    legacy::SetLabel(t, "info/layer/Label", LayerText(ShiLianData::Instance().Layer));
}

// Starts map 400 with the start sound but leaves the music playing, unlike the trial ground. The
// activity panel and this one close only once the battle has been requested, so they stay up
// during the 0.4 s of the fade.
void ShiLianUI::battle(GameObject*) {
    legacy::StartBattleAfterFade(kMapId, true, false, [this] {
        PanelManager::Instance().ClosePanel(EUILogicType::ActivityUI);
        CloseUI();
    });
}

// The skill is reached in three steps: leader id, hero config, skill config. If one of them is
// missing, the text stays "--", so the label never keeps the skill of an earlier leader.
void ShiLianUI::updateTeamskill() {
    std::string text = "--";
    if (const int32_t leader = ShiLianData::Instance().TeamLaderId; leader != 0)
        if (auto cfg = DataManager::Instance().GetHeroData(leader))
            if (auto skill = DataManager::Instance().GetSkillConfig(cfg->Team_skill()))
                text = skill->Name() + ":" + skill->Describe();
    legacy::SetLabel(transform.get(), "info/teamskill/desc", text);
}

void ShiLianUI::teamHeroClick(GameObject* go) {
    const int32_t slot = legacy::ParentIndex(go);
    // The bounds test must come before the cast to size_t, which would turn a negative index into
    // a huge one.
    if (slot < 0 || slot >= static_cast<int32_t>(ShiLianData::Instance().Herodatas.size())) return;
    ShiLianHeroInfoUI::Instance().Open(ShiLianData::Instance().Herodatas[static_cast<size_t>(slot)]);
}

void ShiLianUI::Close(GameObject*) {
    CloseUI();
}

// --- tower hero sheet --------------------------------------------------------------

void ShiLianHeroInfoUI::Open(std::shared_ptr<HeroData> data) {
    legacy::ClickSound();
    // `data` is moved away here, so the next line has to read `hdata`. A null record is accepted
    // and gives hero id 0. Both fields are set before the panel is created because BindPanel looks
    // up the config by heroID.
    hdata = std::move(data);
    heroID = hdata ? hdata->ID : 0;
    PanelManager::Instance().CreatePanel(EUILogicType::ShiLianHeroInfoUI);
}

// Without a hero config the result is all zeros; without a record the values are those of level 1.
// Entries are placed by label number: entry 1 goes to "att/1" and entry 2 to "att/2", which differ
// from the attribute indices 0 and 2 passed to HeroAttAt.
std::array<int32_t, 5> ShiLianHeroInfoUI::GetAtt() const {
    std::array<int32_t, 5> v{};
    if (!heroconfig) return v;
    const int32_t level = hdata ? hdata->Level : 1;
    v[1] = legacy::HeroAttAt(*heroconfig, level, 0);
    v[2] = legacy::HeroAttAt(*heroconfig, level, 2);
    return v;
}

void ShiLianHeroInfoUI::updateAtt() {
    const auto v = GetAtt();
    if (auto* l = hpLabel.get()) l->SetText(std::to_string(v[1]));
    if (auto* l = attackLabel.get()) l->SetText(std::to_string(v[2]));
    if (auto* l = defenceLabel.get()) l->SetText(std::to_string(v[3]));
    legacy::SetLabel(transform.get(), "info/attLabel", "");
}

void ShiLianHeroInfoUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // Fades the whole panel in. The tween may already be on the object, so it is rewound before it
    // plays.
    if (GameObject* root = rootObject.get()) {
        auto* a = root->GetOrAddComponent<eng::ui::TweenAlpha>();
        a->from = 0;
        a->to = 1;
        a->ResetToBeginning();
        a->PlayForward();
    }
    if (GameObject* info = uifind::Child(t, "B/info")) {
        // The sheet slides up 200 units into its resting place in 0.15 s while the fade runs.
        auto* p = info->GetOrAddComponent<eng::ui::TweenPosition>();
        p->from = eng::Vector3(0, -200, 0);
        p->to = eng::Vector3();
        p->duration = 0.15f;
        p->ResetToBeginning();
        p->PlayForward();
    }
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"),
                UIHostBase::VoidDelegate::Bind(this, &ShiLianHeroInfoUI::Close));
    legacy::SetActive(t, "skillinfo", false);
    hpLabel = uifind::Get<eng::ui::UILabel>(t, "info/hero/att/1");
    attackLabel = uifind::Get<eng::ui::UILabel>(t, "info/hero/att/2");
    defenceLabel = uifind::Get<eng::ui::UILabel>(t, "info/hero/att/3");
    legacy::SetLabel(t, "info/attLabel", "");
    // Title, attributes, team skill, model and profession below all read this config, so it is
    // loaded before them. It may be null, and each use has its own fallback.
    heroconfig = DataManager::Instance().GetHeroData(heroID);
    legacy::SetLabel(t, "info/title", heroconfig ? heroconfig->Name() : std::string());
    // Drops the figure of the previous hero; the field stays null until the model callback sets
    // the new one.
    heroobj = nullptr;
    legacy::SetActive(t, "info/hero/card/carditem", false);
    // Needs both the label references and heroconfig, hence its place after them.
    updateAtt();
    for (int32_t i = 0; i < 5; ++i)
        h->AddClick(uifind::Child(t, "info/hero/card/" + std::to_string(i)),
                    UIHostBase::VoidDelegate::Bind(this, &ShiLianHeroInfoUI::EquipPosClick));
    legacy::SetLabel(t, "info/skill/teamskill/desc",
                     legacy::TeamSkillText(heroconfig ? heroconfig->Team_skill() : 0));
    for (int32_t i = 0; i < 5; ++i)
        h->AddClick(uifind::Child(t, "info/skill/skill/" + std::to_string(i)),
                    UIHostBase::VoidDelegate::Bind(this, &ShiLianHeroInfoUI::skillClick));
    h->AddClick(uifind::Child(t, "skillinfo/bg"),
                UIHostBase::VoidDelegate::Bind(this, &ShiLianHeroInfoUI::CloseSkillInfo));
    if (heroconfig) {
        std::shared_ptr<HeroData> record = hdata;
        // The figure is set up in the callback, once the model exists. Scale and position are
        // reset to neutral before FitPictureFigure adjusts it, so nothing from the prefab's own
        // placement carries over.
        legacy::LoadModel(heroconfig->Model(), uifind::Child(t, "info/hero/model/heromodel"),
                          [this](GameObject* go) {
                              go->transform()->localScale = eng::Vector3::one();
                              go->transform()->localPosition = eng::Vector3();
                              go->SetName("hero");
                              if (auto* p = go->GetComponent<eng::ui::UIPanel>()) p->depth = 2600;
                              if (auto* a = uifind::Get<eng::Animator>(go, "UnitRoot")) a->SetEnabled(true);
                              legacy::FitPictureFigure(go, kSheetFigure, false);
                              heroobj = go;
                          });
    }
    legacy::SetLabel(t, "info/hero/profession/info",
                     legacy::ProfessionText(heroconfig ? heroconfig->Type() : 0));
}

// `index` is the zero-based place of the skill in the hero's list and only decides the learning
// tip. An unknown skill or an unbound panel returns before the popup is switched on.
void ShiLianHeroInfoUI::ShowSkillInfo(int32_t skillId, int32_t index) {
    eng::Transform* t = transform.get();
    auto skill = DataManager::Instance().GetSkillConfig(skillId);
    if (!t || !skill) return;
    legacy::SetActive(t, "skillinfo", true);
    if (auto* s = uifind::Get<eng::ui::UISprite>(t, "skillinfo/info/item/Sprite"))
        s->SetSpriteName(skill->Icon());
    if (auto* l = uifind::Get<eng::ui::UILabel>(t, "skillinfo/info/item/name")) {
        l->SetText(skill->Name());
        // Cast type 1 colours the name green; the others reset it to white, since the label is
        // reused from skill to skill.
        l->color = skill->Cast_type() == 1 ? eng::Color(0, 1, 0, 1) : eng::Color(1, 1, 1, 1);
    }
    legacy::SetLabel(t, "skillinfo/info/desc", skill->Describe());
    if (GameObject* info = uifind::Child(t, "skillinfo/info")) {
        auto* sc = info->GetOrAddComponent<eng::ui::TweenScale>();
        sc->from = eng::Vector3(0, 0, 0);
        sc->to = eng::Vector3(1, 1, 1);
        sc->ResetToBeginning();
        sc->PlayForward();
    }
    if (auto* a = uifind::Get<eng::ui::TweenAlpha>(t, "skillinfo/info/bg/Sprite")) {
        a->ResetToBeginning();
        a->PlayForward();
    }
    // Cast type 2 gets a bracketed tag; for other types the empty text clears the tag of the skill
    // shown before.
    legacy::SetLabel(t, "skillinfo/info/item/type",
                     skill->Cast_type() == 2 ? "【" + Language::beidong + "】" : "");
    const int32_t level = hdata ? hdata->Level : 1;
    // Skill `index` needs level index + 1: for index 2 a level 3 hero sees no tip, a level 2 hero
    // does. Without a record the level counts as 1, so only index 0 is free of the tip.
    legacy::SetLabel(t, "skillinfo/info/tip",
                     level >= index + 1 ? std::string()
                                        : Language::yingxiong + " " + Language::GetLanguage(Language::xuexi));
}

void ShiLianHeroInfoUI::CloseSkillInfo(GameObject*) {
    // The popup is hidden 0.2 s later to give the scale animation time to play. The root is tested
    // when the timer fires, because the panel may have been closed in between.
    legacy::PlayScale(transform.get(), "skillinfo/info");
    legacy::OneShot(0.2f, eng::Action([this] {
                        if (rootObject) legacy::SetActive(transform.get(), "skillinfo", false);
                    }));
}

void ShiLianHeroInfoUI::Close(GameObject*) {
    CloseUI();
}

// --- trial ground -------------------------------------------------------------------

void ShilianchangUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::ShilianchangUI);
}

void ShilianchangUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // Leaving goes through the top menu's back button, which is given this panel's Close and its
    // title.
    TopMenuUI::Instance().RegisterBack(eng::Action([this] { Close(); }), Language::shilianchang);
    h->AddClick(uifind::Child(t, "info/Button"),
                UIHostBase::VoidDelegate::Bind(this, &ShilianchangUI::BattleClick));
    legacy::SetLabel(t, "info/layer",
                     Language::zuigaofenshu + ":" + std::to_string(GameData::Instance().shilianchangNum));
}

void ShilianchangUI::BattleClick(GameObject*) {
    // Map 200, with sound and with the music stopped first. Besides this panel, the top menu and
    // the stage panel close, but only after the battle has been requested.
    legacy::StartBattleAfterFade(kMapId, true, true, [this] {
        CloseUI();
        PanelManager::Instance().ClosePanel(EUILogicType::TopMenuUI);
        PanelManager::Instance().ClosePanel(EUILogicType::StageUI);
    });
}

void ShilianchangUI::teamHeroClick(GameObject* go) {
    OpenTeamSlotTip(go);
}

void ShilianchangUI::Close() {
    // "info/teamGrid" is also the row that FillFromPlayer fills with the player's team for this
    // panel.
    legacy::SetActive(transform.get(), "info/teamGrid", false);
    legacy::SetActive(transform.get(), "info/teamGrid2", false);
    CloseUI();
}

// --- slime list ---------------------------------------------------------------------

void ShilaimuListUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::ShilaimuListUI);
}

void ShilaimuListUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // The lambda drops the clicked object, as CloseUI takes no argument.
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"),
                UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    legacy::SetActive(t, "info/item", true);
}
