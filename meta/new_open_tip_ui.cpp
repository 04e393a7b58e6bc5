/*
 * Shows queued unlock notices one after another in a single panel. AddNewTip queues a notice and
 * opens the panel if none is up; Init takes the oldest entry, writes its text and slides the
 * banner in. Two delayed steps then slide it out and call AfterShown, which runs Init for the next
 * entry or closes the panel when the queue is empty.
 */
#include "meta/new_open_tip_ui.h"

#include <string>

#include "config/data_manager.h"
#include "config/tables.h"
#include "engine/ui/label.h"
#include "engine/ui/tween.h"
#include "save/game_data.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace {
const eng::Vector3 kHidden(0, 100, 0);
const eng::Vector3 kShown(0, -85, 0);
}  // namespace

void NewOpenTipUI::AddNewTip(int32_t type, int32_t id) {
    GameData::Instance().Save();
    // The two lists are parallel: entry i of each describes one notice, so they must grow and
    // shrink together.
    typeList.push_back(type);
    idList.push_back(id);
    // With a panel already up, the new entry waits until AfterShown reaches it.
    if (!host) Open();
}

void NewOpenTipUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::NewOpenTipUI);
}

void NewOpenTipUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    Init();
}

void NewOpenTipUI::Init() {
    eng::Transform* t = transform.get();
    if (!t) return;
    if (typeList.empty() || idList.empty()) {
        if (auto* info = uifind::Child(t, "t/info")) info->transform()->localPosition = kHidden;
        CloseUI();
        return;
    }
    int32_t type = typeList.front();
    int32_t id = idList.front();
    // Removed before it is shown, so a notice whose panel closes early is not repeated.
    typeList.erase(typeList.begin());
    idList.erase(idList.begin());

    std::string text;
    bool has = false;
    auto& dm = DataManager::Instance();
    if (type == 3) {
        if (auto hero = dm.GetHeroData(id)) {
            text = "英雄  [00FF00][u]" + hero->Name() + ":" + hero->Name2() + "[/u][-]  [解锁]";
            has = true;
        }
    } else if (type == 2) {
        if (auto row = dm.GetChengjiuConfig(id)) {
            text = "成就  [00FF00][u]" + row->Desc() + "[/u][-]  [达成]";
            has = true;
        }
    } else if (type == 1) {
        if (auto stage = dm.GetStageConfig(id)) {
            text = "关卡  [00FF00][u]" + stage->Name() + "[/u][-]  [解锁]";
            has = true;
        }
    }
    if (has)
        if (auto* l = uifind::Get<eng::ui::UILabel>(t, "t/info/info")) l->SetText(text);

    Slide(kHidden, kShown);
    if (!host) return;
    // The delayed steps outlive the panel; a token keeps a closed panel's
    // steps from driving a newer opening.
    const int seq = ++seq_;
    // The banner leaves at 2.0 s and the next step comes at 2.5 s, which gives the slide out half
    // a second. If the panel is closed and opened again at 1 s, seq_ goes from 1 to 2 and the
    // steps holding 1 do nothing.
    host->BehaviourInvoke(eng::Action([this, seq] {
                              if (host && seq == seq_) Slide(kShown, kHidden);
                          }),
                          kSlideOutAfter);
    // Host is not tested here: after a close without a new opening the token still matches, and
    // AfterShown must run to reopen for the remaining entries.
    host->BehaviourInvoke(eng::Action([this, seq] {
                              if (seq == seq_) AfterShown();
                          }),
                          kNextAfter);
}

void NewOpenTipUI::AfterShown() {
    if (!host) {
        // Closed by someone else meanwhile: what is still queued shows anew.
        if (!typeList.empty()) Open();
        return;
    }
    if (typeList.empty()) {
        CloseUI();
        return;
    }
    Init();
}

void NewOpenTipUI::Slide(eng::Vector3 from, eng::Vector3 to) {
    auto* info = uifind::Child(transform.get(), "t/info");
    if (!info) return;
    auto* tw = info->GetComponent<eng::ui::TweenPosition>();
    // Without a tween the banner jumps straight to its end position.
    if (!tw) {
        info->transform()->localPosition = to;
        return;
    }
    tw->from = from;
    tw->to = to;
    tw->ResetToBeginning();
    tw->PlayForward();
}
