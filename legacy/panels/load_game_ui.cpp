/*
 * Shows the save slots as rows copied from a template and turns clicks on them into loading,
 * creating or deleting a team. Each button carries its slot number as its button ID, which the
 * handlers read back. Binding loads each used slot into the single TeamData record, so that record
 * does not belong to any chosen slot until CundangClick sets TeamIndex and loads again. Delete
 * mode swaps the Sprite1 and Sprite2 buttons on used rows.
 */
#include "legacy/panels/load_game_ui.h"

#include <string>

#include "engine/ui/grid.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_records.h"
#include "legacy/panels/main_ui.h"
#include "legacy/panels/team_ui.h"
#include "ui/change_day_effect_ui.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;

void LoadGameUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::LoadGameUI);
}

void LoadGameUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"),
                UIHostBase::VoidDelegate::Bind(this, &LoadGameUI::Close));
    // The panel object is a singleton and outlives its view, so the flag must be reset to match
    // the new rows, which start with their delete button hidden.
    deleteState = false;

    GameObject* tmpl = uifind::Child(t, "info/item");
    GameObject* grid = uifind::Child(t, "info/Grid");
    bool any = false;
    if (tmpl && grid) {
        // The copies are taken while the template is active, and it is hidden again after the
        // loop.
        tmpl->SetActive(true);
        for (int32_t slot = 1; slot <= TeamData::kSlots; ++slot) {
            GameObject* row = GameObject::Instantiate(*tmpl, grid);
            // Row() finds a row again by this name, so it must remain the plain slot number.
            row->SetName(std::to_string(slot));
            row->transform()->localScale = eng::Vector3(1, 1, 1);
            bool used = TeamData::SlotExists(slot);
            if (used) {
                any = true;
                // Has to be set before Load, which takes its file path from TeamIndex.
                TeamData::Instance().TeamIndex = slot;
                // A damaged file fails on its own (logged); the other slots still load.
                TeamData::Instance().Load();
                SetTeamInfo(row, slot);
            } else {
                SetLoadNull(row, slot);
            }
            GameObject* load = uifind::Child(row, "Sprite1/Button");
            GameObject* del = uifind::Child(row, "Sprite2/Button");
            h->AddClick(load, UIHostBase::VoidDelegate::Bind(this, &LoadGameUI::CundangClick));
            h->AddClick(del, UIHostBase::VoidDelegate::Bind(this, &LoadGameUI::shanchuComfim));
            // Both handlers serve all the rows and learn the slot only from this ID.
            h->SetButtonID(load, slot);
            h->SetButtonID(del, slot);
        }
        tmpl->SetActive(false);
        if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
    }
    // The delete toggle is wired only when there is something to delete; otherwise it is hidden.
    if (any)
        h->AddClick(uifind::Child(t, "B/info/Sprite1/Button"),
                    UIHostBase::VoidDelegate::Bind(this, &LoadGameUI::shanchuClick));
    else
        legacy::SetActive(t, "B/info/Sprite1", false);
}

void LoadGameUI::SetTeamInfo(GameObject* row, int32_t slot) {
    if (!row) return;
    legacy::SetLabel(row->transform(), "Label",
                     Language::cundang + std::to_string(slot) + ":" + Language::fuben + "12");
    legacy::SetActive(row->transform(), "Sprite1", true);
    legacy::SetActive(row->transform(), "Sprite2", false);
}

// Used for slots empty at binding and for a row whose file was just deleted. Sprite1 then serves
// as the create button, and a null row is ignored.
void LoadGameUI::SetLoadNull(GameObject* row, int32_t slot) {
    if (!row) return;
    eng::Transform* r = row->transform();
    legacy::SetLabel(r, "Label", Language::cundang + std::to_string(slot) + ":" + Language::kong);
    legacy::SetActive(r, "Grid", false);
    if (auto* s1 = uifind::Child(r, "Sprite1")) s1->transform()->localPosition = eng::Vector3(0, -47, 0);
    legacy::SetLabel(r, "Sprite1/Button/Label", Language::chuangjian);
    legacy::SetActive(r, "Sprite1", true);
    legacy::SetActive(r, "Sprite2", false);
}

void LoadGameUI::CundangClick(GameObject* go) {
    UIHostBase* h = host.get();
    if (!h) return;
    const int32_t slot = h->GetButtonID(go);
    // Recorded before the branch, so the chosen slot is also known when an empty one leads to team
    // creation.
    SelectTeamIndex = slot;
    // Checked at the click rather than remembered from binding, because the slot may have been
    // deleted since.
    if (!TeamData::SlotExists(slot)) {
        TeamUI::Instance().Open(1);
        return;
    }
    TeamData::Instance().TeamIndex = slot;
    // A slot that cannot be read is not entered: the hub would show another team.
    if (!TeamData::Instance().Load()) return;
    ChangeDayEffectUI::Instance().Open(kFadeTime);
    // The hub opens half a second after the fade is requested, and only then are this panel and
    // the login panel closed.
    legacy::OneShot(kHubAfter, eng::Action([this] {
                        MainUI::Instance().Open();
                        CloseUI();
                        PanelManager::Instance().ClosePanel(EUILogicType::LoginUI);
                    }));
}

GameObject* LoadGameUI::Row(int32_t slot) {
    return uifind::Child(transform.get(), "info/Grid/" + std::to_string(slot));
}

void LoadGameUI::SetToggleLabel(const char* text) {
    legacy::SetLabel(transform.get(), "B/info/Sprite1/Button/Label", text);
}

void LoadGameUI::shanchuClick(GameObject*) {
    bool any = false;
    for (int32_t slot = 1; slot <= TeamData::kSlots; ++slot) any = any || TeamData::SlotExists(slot);
    // After the last slot has been deleted the toggle can only fall back to its off state.
    if (!any) {
        deleteState = false;
        SetToggleLabel("删除");
        return;
    }
    const bool on = !deleteState;
    deleteState = on;
    SetToggleLabel(on ? "取消删除" : "删除");
    for (int32_t slot = 1; slot <= TeamData::kSlots; ++slot) {
        // Empty rows are skipped, so their create button stays visible in delete mode.
        if (!TeamData::SlotExists(slot)) continue;
        GameObject* row = Row(slot);
        if (!row) continue;
        legacy::SetActive(row->transform(), "Sprite2", on);
        legacy::SetActive(row->transform(), "Sprite1", !on);
    }
}

void LoadGameUI::shanchuComfim(GameObject* go) {
    UIHostBase* h = host.get();
    if (!h) return;
    // The slot is read now and captured by value, so a later answer still applies to the row that
    // was clicked.
    const int32_t slot = h->GetButtonID(go);
    MessageBoxUI::Instance().OpenMassageConfim(Language::quedingshangchuncundangma,
                                               ActionBoolBack([this, slot](bool yes) {
                                                   if (!yes) return;
                                                   TeamData::DeleteSlot(slot);
                                                   // The row is looked up only when the answer arrives,
                                                   // and SetLoadNull copes with it no longer being
                                                   // found. Other used rows stay in delete mode.
                                                   SetLoadNull(Row(slot), slot);
                                               }));
}

void LoadGameUI::Close(GameObject*) {
    CloseUI();
}
