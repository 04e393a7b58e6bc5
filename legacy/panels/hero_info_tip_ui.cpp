/*
 * Shows small hero views and supplies the hero texts, attributes and skill lists behind them. An
 * Open stores what to show in the panel's singleton before PanelManager creates the panel, and the
 * story tip and the hero card read it back in BindPanel. The hero tip has three ways in that
 * differ by the type they set, and its team actions go through TeamUI before it closes. The
 * partner choice opens that same tip in its plain view.
 */
#include "legacy/panels/hero_info_tip_ui.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "config/data_manager.h"
#include "config/tables.h"
#include "engine/animation.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/team_ui.h"
#include "save/game_data.h"
#include "save/hero_data.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"
#include "ui/ui_tools.h"

using eng::GameObject;

namespace {
constexpr int32_t kSheetFigure = 180;  // inside the card's 200 x 220 stage
}  // namespace

namespace legacy {
// The upper bound follows the size of the Language list, so a longer list needs no change here.
std::string ProfessionText(int32_t type) {
    const auto& ids = Language::profession;
    if (type <= 0 || type >= static_cast<int32_t>(ids.size())) return {};
    return Language::GetLanguage(ids[static_cast<size_t>(type)]);
}

std::string TeamSkillText(int32_t skillId) {
    // The description's value placeholders filled as the skill's base values.
    if (auto skill = DataManager::Instance().GetSkillConfig(skillId))
        return skill->Name() + ":" + UITools::GetSkillDesc(skill.get(), 0, 1);
    return "技能 空 id=" + std::to_string(skillId);
}

// At level 5 a base of 100 with a rise of 10 gives 100 + 10 * 4 = 140, and level 1 gives the bare
// base. An index missing from either list counts as 0 there. The sum is made in 64 bits and
// clamped, so extreme values stop at the int32 limits and do not wrap.
int32_t HeroAttAt(const HeroConfig& config, int32_t level, int32_t index) {
    const auto& base = config.Att_value();
    const auto& per = config.Level_att();
    const int64_t v = (base.InRange(index) ? int64_t{base[index]} : 0) +
                      (per.InRange(index) ? int64_t{per[index]} : 0) * (int64_t{level} - 1);
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The order matters: learned skills come first, and a repeated id keeps its first place. Learned 5
// and 7, own 7 and 9, normal 1 and team 9 give 5, 7, 9, 1, provided each has a row.
std::vector<int32_t> HeroSkills(const HeroConfig& config, const HeroData* data) {
    std::vector<int32_t> ids;
    auto add = [&](int32_t id) {
        if (DataManager::Instance().GetSkillConfig(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    if (data)
        for (int32_t id : data->SkillList) add(id);
    for (int32_t id : config.Skillidlist()) add(id);
    add(config.Normal_skill());
    add(config.Team_skill());
    return ids;
}
}  // namespace legacy

// --- hero tip ---------------------------------------------------------------------

void HeroInfoTipUI::Open(int32_t id, HeroData* data) {
    heroID = id;
    heroData = data;
    type = 2;
    PanelManager::Instance().CreatePanel(EUILogicType::HeroInfoTipUI);
}

void HeroInfoTipUI::ZhaomuOpen(int32_t id) {
    heroID = id;
    // Cleared because the singleton may still hold the hero of an earlier opening.
    heroData = nullptr;
    type = 1;
    PanelManager::Instance().CreatePanel(EUILogicType::HeroInfoTipUI);
}

void HeroInfoTipUI::TeamOpen(int32_t id, HeroData* data) {
    heroID = id;
    heroData = data;
    type = 3;
    PanelManager::Instance().CreatePanel(EUILogicType::HeroInfoTipUI);
}

void HeroInfoTipUI::TeamRemoveClick(GameObject*) {
    TeamUI::Instance().TeamRemoveHero(heroID);
    Close();
}

void HeroInfoTipUI::TeamLeaderClick(GameObject*) {
    // The leader is stored before UpdateTeam so that the refresh can already find the new one.
    GameData::Instance().TeamLeaderID = heroID;
    TeamUI::Instance().UpdateTeam();
    Close();
}

void HeroInfoTipUI::Close() {
    legacy::SetActive(transform.get(), "info/hero/model", false);
    CloseUI();
}

// --- story tip --------------------------------------------------------------------

void HeroTipUI::Open(int32_t id) {
    heroid = id;
    PanelManager::Instance().CreatePanel(EUILogicType::HeroTipUI);
}

void HeroTipUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // Bound before the lookup so that a tip without a row can still be closed.
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    auto cfg = DataManager::Instance().GetHeroData(heroid);
    if (!cfg) return;  // an id without a row shows the bundle as it is
    legacy::SetLabel(t, "title", cfg->Name());
    h->SetUITexture(uifind::Child(t, "model/Texture"), cfg->Icon());
    legacy::SetLabel(t, "desc", cfg->Desc());
    // The effect gets the full text and restarts from its beginning; without the effect the label
    // simply shows the whole description.
    if (auto* tw = uifind::Get<eng::ui::TypewriterEffect>(t, "desc")) {
        tw->SetFullText(cfg->Desc());
        tw->ResetToBeginning();
    }
}

// --- hero card --------------------------------------------------------------------

void HeroCardInfoUI::Open(int32_t id) {
    legacy::ClickSound();
    heroID = id;
    PanelManager::Instance().CreatePanel(EUILogicType::HeroCardInfoUI);
}

void HeroCardInfoUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"),
                UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    heroconfig = DataManager::Instance().GetHeroData(heroID);
    if (!heroconfig) return;
    const auto& att = heroconfig->Att_value();
    // Labels 1 to 3 take attributes 0 to 2 at their base values, with no level added; a short list
    // shows 0.
    for (int32_t i = 0; i < 3; ++i)
        legacy::SetLabel(t, "info/hero/att/" + std::to_string(i + 1),
                         std::to_string(att.InRange(i) ? att[i] : 0));
    legacy::SetLabel(t, "info/title", heroconfig->Name());
    legacy::SetLabel(t, "info/skill/teamskill/desc", legacy::TeamSkillText(heroconfig->Team_skill()));
    legacy::LoadModel(heroconfig->Model(), uifind::Child(t, "info/hero/model/heromodel"), [](GameObject* go) {
        go->transform()->localScale = eng::Vector3::one();
        go->transform()->localPosition = eng::Vector3();
        go->SetName("hero");
        if (auto* p = go->GetComponent<eng::ui::UIPanel>()) p->depth = 4200;
        if (auto* a = uifind::Get<eng::Animator>(go, "UnitRoot")) a->SetEnabled(true);
        legacy::FitPictureFigure(go, kSheetFigure, false);
    });
    legacy::SetLabel(t, "info/hero/profession/info", legacy::ProfessionText(heroconfig->Type()));
}

// --- partner choice -----------------------------------------------------------------

void ChoiceHuoBanUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::ChoiceHuoBanUI);
}

// Here the parent's index is used as it is, without the shift that the training rows need: index 1
// opens hero 12. Other indexes are ignored.
void ChoiceHuoBanUI::ShowInfo(GameObject* go) {
    const int32_t i = legacy::ParentIndex(go);
    if (i < 0 || i >= static_cast<int32_t>(partners.size())) return;
    HeroInfoTipUI::Instance().Open(partners[static_cast<size_t>(i)], nullptr);
}
