/*
 * Shows the collected skills as a grid of cards built from one template, with a count beneath.
 * BindPanel does all the filling in one pass from the saved id list, so a skill gained while the
 * panel is open appears at the next bind. Closing runs through a short timer so that a fade can
 * cover it.
 */
#include "meta/tujian_ui.h"

#include <string>

#include "config/data_manager.h"
#include "config/tables.h"
#include "core/global_function.h"
#include "core/timer_manager.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "meta/skill_card_view.h"
#include "save/game_data.h"
#include "ui/change_day_effect_ui.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

void TujianUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::TujianUI);
}

void TujianUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/back"), UIHostBase::VoidDelegate::Bind(this, &TujianUI::Close));

    eng::GameObject* grid = uifind::Child(t, "info/SV/Grid");
    eng::GameObject* item = uifind::Child(t, "info/item");
    if (grid) GlobalFunction::ClearChild(grid->transform());
    // The copies are not activated individually, so the template has to be active while they are
    // made. It is hidden again after the loop.
    uifind::SetActive(item, true);

    auto& data = GameData::Instance();
    data.SortTuJianSkill();
    size_t shown = 0;  // settlement only adds existing rows; an edited save or changed content may not
    if (grid && item) {
        for (int32_t id : data.TuJianSkillIDList) {
            auto skill = DataManager::Instance().GetSkillConfig(id);
            // An id without a config gets no card and is not counted: 12 saved ids of which 2 are
            // unknown give 10 cards and a count of 10.
            if (!skill) continue;
            ++shown;
            eng::GameObject* card = eng::GameObject::Instantiate(*item, grid);
            card->transform()->localScale = eng::Vector3::one();
            card->SetName(std::to_string(id));
            skillcard::Fill(card, skill.get());
        }
    }
    uifind::SetActive(item, false);
    // The grid is laid out once, after the last card is in.
    if (auto* g = uifind::Get<eng::ui::UIGrid>(t, "info/SV/Grid")) g->Reposition();
    if (auto* num = uifind::Get<eng::ui::UILabel>(t, "info/num"))
        num->SetText("解锁数量：" + std::to_string(shown));
}

void TujianUI::Close(eng::GameObject*) {
    ChangeDayEffectUI::Instance().Open(0.9f);
    // The panel closes 0.4 s into the 0.9 s fade.
    TimerManager::Instance().Schedule(0.4f, TimerTickCallback::Bind(this, &TujianUI::OnCloseTimer), true);
}

void TujianUI::OnCloseTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &TujianUI::OnCloseTimer));
    CloseUI();
}
