// The in-battle pause panel, the stage reward box, the tutorial tips and the
// run-wide skill pick.
#include <algorithm>
#include <string>

#include "config/data_manager.h"
#include "core/battle_funcion.h"
#include "engine/time.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "legacy/panels/battle_skill_manager.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_services.h"
#include "legacy/panels/panel_handles.h"
#include "legacy/panels/pause_ui.h"
#include "legacy/panels/select_skill_ui.h"
#include "legacy/panels/stage_box_ui.h"
#include "legacy/panels/teach_ui.h"
#include "save/game_data.h"
#include "ui/change_day_effect_ui.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"
#include "ui/ui_tools.h"

using eng::GameObject;

// --- pause -------------------------------------------------------------------------

void PauseUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::PauseUI);
}

// Remembers the running speed before slowing the game, in that order, or BackClick would have only
// the slowed value to return to. The game is slowed rather than stopped.
void PauseUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    lastTimeScale = eng::Time::timeScale();
    // At this scale one second of game time takes 100 real seconds, so an animation on game time
    // would barely move; the panel's fade is therefore handed to FadeOnRealTime.
    eng::Time::setTimeScale(0.01);
    legacy::FadeOnRealTime(*this);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/back"), UIHostBase::VoidDelegate::Bind(this, &PauseUI::BackClick));
    h->AddClick(uifind::Child(t, "info/main"), UIHostBase::VoidDelegate::Bind(this, &PauseUI::BackMain));
    h->AddClick(uifind::Child(t, "info/restart"),
                UIHostBase::VoidDelegate::Bind(this, &PauseUI::RestartClick));
}

void PauseUI::BackClick(GameObject*) {
    // The speed never comes back below normal. A saved 2 stays 2, while a saved 0.01, as left by
    // binding during a pause, becomes 1.
    eng::Time::setTimeScale(std::max(lastTimeScale, 1.0));
    CloseUI();
}

void PauseUI::RestartClick(GameObject* go) {
    // One restart only: the button takes no second tap.
    if (auto* box = go ? go->GetComponent<eng::ui::BoxCollider>() : nullptr) box->SetEnabled(false);
    // A restart begins at normal speed and not at the remembered one. The battle restarts 0.8
    // seconds into a screen effect opened with 1.5, so the change happens while the effect is
    // running.
    eng::Time::setTimeScale(1);
    ChangeDayEffectUI::Instance().Open(1.5f);
    // Remembers which panel object was tapped. By the time the timer fires the panel may be gone
    // or bound to a new object, and only the one tapped here may be closed.
    eng::Ref<GameObject> bound = rootObject;
    legacy::OneShot(0.8f, eng::Action([this, bound] {
                        LegacyServices::Instance().RestartBattle();
                        if (bound.get() && bound == rootObject) CloseUI();
                    }));
}

// --- stage reward box ------------------------------------------------------------

void StageBoxUI::Open(int32_t stage) {
    stageid = stage;
    PanelManager::Instance().CreatePanel(EUILogicType::StageBoxUI);
}

void StageBoxUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    h->AddClick(uifind::Child(transform.get(), "info/closeButton"),
                UIHostBase::VoidDelegate::Bind(this, &StageBoxUI::Close));
}

// The background goes at once, the scale tween plays on the content, and the panel itself closes
// 0.2 seconds later so the tween can be seen. The argument is unused, which lets adback pass null.
void StageBoxUI::Close(GameObject*) {
    legacy::SetActive(transform.get(), "bg", false);
    legacy::PlayScale(transform.get(), "info");
    legacy::CloseLater(*this, 0.2f);
}

// Adds one reward row to the grid and returns it, or returns null if the template or grid is
// missing. The row is named by its item id and shows the count with an "x", so a count of 3 reads
// "x3".
GameObject* StageBoxUI::InitItem(GameObject* tmpl, int32_t itemId, int32_t count) {
    GameObject* grid = uifind::Child(transform.get(), "info/Grid");
    if (!tmpl || !grid) return nullptr;
    GameObject* row = GameObject::Instantiate(*tmpl, grid);
    row->transform()->localScale = eng::Vector3::one();
    row->SetActive(true);
    auto config = DataManager::Instance().GetItemConfig(itemId);
    eng::Transform* r = row->transform();
    UITools::SetItem(config.get(), uifind::Child(r, "Label"), uifind::Child(r, "icon"),
                     uifind::Child(r, "quality"), nullptr);
    legacy::SetLabel(r, "num", "x" + std::to_string(count));
    row->SetName(std::to_string(itemId));
    return row;
}

void StageBoxUI::adback() {
    GetBox(1);
    Close(nullptr);
}

// --- tutorial tips ---------------------------------------------------------------

void TeachUI::Open(int32_t page) {
    // Stored before the panel is created, because BindPanel shows the page held here.
    teachindex = page;
    PanelManager::Instance().CreatePanel(EUILogicType::TeachUI);
}

void TeachUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    legacy::SetLabel(transform.get(), "info/Label", "");
    ShowPage(teachindex);
    h->AddClick(uifind::Child(transform.get(), "info/Button"),
                UIHostBase::VoidDelegate::Bind(this, &TeachUI::Next));
}

// Shows one tip page and adapts the button to it. A page number outside the text list gives an
// empty label. With four pages, pages 0 to 2 carry the xiayibu text and page 3, the last, carries
// haode. Page 1 alone shows the extra object and moves the text down to make room.
void TeachUI::ShowPage(int32_t page) {
    eng::Transform* t = transform.get();
    const int32_t count = static_cast<int32_t>(Language::teachLan.size());
    const bool known = page >= 0 && page < count;
    legacy::SetLabel(t, "info/Label", known ? Language::teachLan[static_cast<size_t>(page)] : std::string());
    legacy::SetLabel(t, "info/Button/Label", page < count - 1 ? Language::xiayibu : Language::haode);
    legacy::SetActive(t, "info/m", page == 1);
    if (GameObject* label = uifind::Child(t, "info/Label"))
        label->transform()->localPosition = page == 1 ? eng::Vector3(0, -40, 0) : eng::Vector3(0, 28, 0);
    GameObject* button = uifind::Child(t, "info/Button");
    UIHostBase* h = host.get();
    if (!button || !h) return;
    // The button is away for half a second after each page change, so a quick double tap cannot
    // skip a page unread.
    button->SetActive(false);
    // The delayed action holds a reference and tests it, since the button may be destroyed within
    // that half second.
    eng::Ref<GameObject> again(button);
    h->BehaviourInvoke(eng::Action([again] {
                           if (GameObject* b = again.get()) b->SetActive(true);
                       }),
                       0.5f);
}

// Goes to the next page, or finishes after the last one. With four pages, a tap on index 3 raises
// it to 4, which closes the panel, shows the hint and saves the game.
void TeachUI::Next(GameObject*) {
    ++teachindex;
    if (teachindex < static_cast<int32_t>(Language::teachLan.size())) {
        ShowPage(teachindex);
        return;
    }
    CloseUI();
    LegacyServices::Instance().ShowTeachHint();
    GameData::Instance().Save();
}

// --- run-wide skill pick -------------------------------------------------------------

void SelectSkillUI::Open() {
    LegacyServices::Instance().Track("ads_scene_enter", "adsScene", kAdScene);
}

// Wires the three pick buttons and the ad button, then makes the first draw. A finished ad comes
// back through movieBack, which draws again.
void SelectSkillUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    for (int32_t i = 0; i < 3; ++i)
        h->AddClick(uifind::Child(t, "info/Grid/" + std::to_string(i) + "/Button"),
                    UIHostBase::VoidDelegate::Bind(this, &SelectSkillUI::ClickItem));
    // Must be cleared before ResetSkill, which leaves out the skills still listed here; otherwise
    // offers from an earlier opening would be missing from the first draw.
    sid = {0, 0, 0};
    h->AddClick(uifind::Child(t, "info/ad/bg"), UIHostBase::VoidDelegate([this](GameObject*) {
                    LegacyServices::Instance().ShowAd(kAdScene, [this] { movieBack(); });
                }));
    ResetSkill();
}

namespace {
// Tells whether a skill may still be offered. A limit of zero or less means no limit; with a limit
// of 3, a skill held twice passes and one held three times does not.
bool FitsPickLimit(const BattleSkillConfig& row) {
    return row.Maxnum() <= 0 || BattleSkillManager::Instance().GetBattleSkillNum(row.Id()) < row.Maxnum();
}
}  // namespace

// Rebuilds configList with the skills that may be offered on map m. The trial map takes only rows
// limited to it and returns early, ahead of the other rules. Other maps first settle on a show
// type, then filter by stage and pick limit. The list stays empty if the table is not available.
void SelectSkillUI::Candidates(int32_t m) {
    configList.clear();
    auto table = DataManager::Instance().GetBattleSkillConfigTable();
    if (!table) return;
    const auto& rows = table->Data().items();
    if (m == kTrialMap) {
        for (const auto& r : rows)
            if (r && r->Limitstage() == kTrialMap && FitsPickLimit(*r)) configList.push_back(r);
        return;
    }
    // Every tenth map, such as 10 or 20, uses show type 10. On the others a roll up to 49 selects
    // type 1 and a higher one type 3.
    if (m % 10 == 0) {
        lastshowtype = 10;
        legacy::SetActive(transform.get(), "info/ad", false);
    } else {
        lastshowtype = BattleFuncion::GetRandomPCT() <= 49 ? 1 : 3;
    }
    for (const auto& r : rows) {
        if (!r || r->Show_type() != lastshowtype) continue;
        // The opening stage itself does not count yet in this pass: a row with Openstage 5 is
        // skipped on map 5 and can appear from map 6. Zero or less means no such bound.
        if (r->Openstage() > 0 && r->Openstage() >= m) continue;
        if (r->Limitstage() > 0 && r->Limitstage() != m) continue;
        if (FitsPickLimit(*r)) configList.push_back(r);
    }
    // More than three are wanted because a redraw removes up to three earlier offers. A list of
    // exactly three could end up empty, so it is topped up with rows of type 1.
    if (configList.size() > 3) return;
    for (const auto& r : rows)
        if (r && r->Show_type() == 1 && (r->Openstage() <= 0 || r->Openstage() <= m) && FitsPickLimit(*r))
            configList.push_back(r);
}

// Draws up to three skills for the slots. On entry sid still holds the previous offers, which are
// taken out of the candidates so that a redraw brings others; on exit it holds the new ones, which
// ClickItem relies on.
void SelectSkillUI::ResetSkill() {
    eng::Transform* t = transform.get();
    legacy::SetActive(t, "info/ad", true);
    legacy::SetActive(t, "info/ad", false);
    const int32_t m = LegacyServices::Instance().MapId();
    Candidates(m);
    // A small trial pool drops that exclusion. Taking three earlier offers from five candidates
    // would leave two, too few for the three slots.
    if (m == kTrialMap && configList.size() <= 5) sid = {0, 0, 0};
    // Erases the first entry with this id and leaves the list alone if there is none.
    auto removeFirst = [this](int32_t id) {
        auto it =
            std::find_if(configList.begin(), configList.end(), [id](const auto& r) { return r->Id() == id; });
        if (it != configList.end()) configList.erase(it);
    };
    for (int32_t id : sid)
        if (id > 0) removeFirst(id);
    UIHostBase* h = host.get();
    for (int32_t i = 0; i < 3; ++i) {
        const std::string slot = "info/Grid/" + std::to_string(i);
        const size_t k = static_cast<size_t>(i);
        if (configList.empty()) {
            // Zero marks a slot with no offer; the slot is hidden and ClickItem refuses it.
            sid[k] = 0;
            legacy::SetActive(t, slot, false);
            continue;
        }
        const int32_t pick = BattleFuncion::GetRandom(0, static_cast<int32_t>(configList.size()) - 1);
        // The entry is copied out of the list, not referenced, because the next line erases it
        // while the slot is still being filled from it. The clamp keeps the index within the list:
        // with seven candidates, 0 to 6.
        auto row = configList[static_cast<size_t>(std::clamp<int32_t>(pick, 0, configList.size() - 1))];
        removeFirst(row->Id());
        sid[k] = row->Id();
        legacy::SetActive(t, slot, true);
        legacy::SetLabel(t, slot + "/name", row->Name());
        legacy::SetLabel(t, slot + "/desc", UITools::GetBattleSkillDesc(row.get(), 1));
        if (auto* desc = uifind::Get<eng::ui::UILabel>(t, slot + "/desc"); desc && Language::Type == 3)
            desc->spacingY = 0;
        if (h) {
            h->AddClick(uifind::Child(t, slot + "/Button"),
                        UIHostBase::VoidDelegate::Bind(this, &SelectSkillUI::ClickItem));
            h->SetUITexture(uifind::Child(t, slot + "/Texture"),
                            "a_" + std::to_string(BattleFuncion::GetRandom(1, 99)) + "_iconpkg");
        }
        const int32_t learned = BattleSkillManager::Instance().GetBattleSkillNum(row->Id());
        // The label is written even when nothing is learned, so a count from the previous draw
        // does not remain.
        legacy::SetLabel(
            t, slot + "/num",
            learned > 0 ? Language::GetLanguage(Language::yixue) + ":" + std::to_string(learned) : "");
        legacy::SetLabel(t, slot + "/Button/Label", Language::GetLanguage(kButtonText));
    }
}

// Runs when the ad has been watched: a fresh draw, with the ad entry hidden afterwards.
void SelectSkillUI::movieBack() {
    ResetSkill();
    legacy::SetActive(transform.get(), "info/ad", false);
}

// Finds the slot from the name of the button's parent and the skill from sid, so what is granted
// is what ResetSkill last put there. Unreadable names and slots beyond 2 are ignored. The skill is
// added before the panel starts to close.
void SelectSkillUI::ClickItem(GameObject* go) {
    const int32_t slot = legacy::ParentIndex(go);
    if (slot < 0 || slot > 2) return;
    const int32_t id = sid[static_cast<size_t>(slot)];
    auto row = id > 0 ? DataManager::Instance().GetBattleSkillConfig(id) : nullptr;
    if (!row) return;  // an empty slot offers nothing
    BattleSkillManager::Instance().AddBattleSkill(id);
    legacy::ClickSound();
    PopWordUI::Instance().Pop(Language::GetLanguage(Language::xuanzejineng) + ": [00ff00]" + row->Name(), 1,
                              1, 1, 1);
    close(go);
}

// Plays the scale tween and closes 0.2 seconds later, leaving it time to show.
void SelectSkillUI::close(GameObject*) {
    legacy::PlayScale(transform.get(), "info");
    legacy::CloseLater(*this, 0.2f);
}
