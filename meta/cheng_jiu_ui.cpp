/*
 * Fills the achievement panel with one cloned row per configuration record and shows how many
 * goals are reached. BindPanel does the work in one pass: it refreshes the hero count, compares
 * stored progress with each goal and names each row after its record id. A tap on a reward icon
 * leads to skillClick, which reads that name back to find the record and fades in the detail card,
 * and CloseSkill fades it out again. Leaving goes through a screen effect and a timer before the
 * panel closes.
 */
#include "meta/cheng_jiu_ui.h"

#include <string>

#include "config/data_manager.h"
#include "config/tables.h"
#include "core/timer_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "meta/skill_card_view.h"
#include "save/game_data.h"
#include "ui/change_day_effect_ui.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace {

using Click = UIHostBase::VoidDelegate;

// The range is set before the rewind so that the tween restarts from the new start value. A
// missing object or tween leaves the call without effect.
void PlayAlpha(eng::GameObject* go, float from, float to) {
    if (!go) return;
    if (auto* tw = go->GetComponent<eng::ui::TweenAlpha>()) {
        tw->from = from;
        tw->to = to;
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}

void SetText(eng::GameObject* row, const char* path, const std::string& text) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(row, path)) l->SetText(text);
}

}  // namespace

void ChengJiuUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::ChengJiuUI);
}

void ChengJiuUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/back"), Click::Bind(this, &ChengJiuUI::Back));
    uifind::SetActive(uifind::Child(t, "skillinfo"), false);

    auto& data = GameData::Instance();
    // Slot 2 is derived from the hero list, not counted as play goes on, so it has to be refreshed
    // before the rows below read it.
    data.ChengjiuData[2] = static_cast<int32_t>(data.HeroDataList.size());

    eng::GameObject* grid = uifind::Child(t, "info/SV/Grid");
    eng::GameObject* item = uifind::Child(t, "info/item");
    int reached = 0;
    int rows = 0;
    auto list = DataManager::Instance().GetChengjiuList();
    if (list && grid && item) {
        for (const auto& cfg : *list) {
            if (!cfg) continue;
            ++rows;
            eng::GameObject* row = eng::GameObject::Instantiate(*item, grid);
            row->SetActive(true);
            row->transform()->localScale = eng::Vector3::one();
            // The name carries the record id: skillClick parses it to learn which row was tapped,
            // so renaming rows breaks the detail card.
            row->SetName(std::to_string(cfg->Id()));
            SetText(row, "Label", cfg->Desc());
            SetText(row, "tipnum", "");

            int type = cfg->Type();
            // A type outside the slot array counts as zero progress instead of reading past its
            // end.
            int progress = (type >= 0 && type < GameData::kAchievementSlots) ? data.ChengjiuData[type] : 0;
            // With a goal of 5, progress 3 shows "3/5" and hides the "se" mark, progress 0 leaves
            // the text blank, and progress 5 shows the mark and adds to the total.
            bool done = progress >= cfg->Neednum();
            if (!done) {
                if (progress > 0)
                    SetText(row, "tipnum", std::to_string(progress) + "/" + std::to_string(cfg->Neednum()));
                uifind::SetActive(uifind::Child(row, "se"), false);
            } else {
                uifind::SetActive(uifind::Child(row, "se"), true);
                ++reached;
            }

            eng::GameObject* skillGo = uifind::Child(row, "skill");
            if (cfg->Skillid() > 0) {
                auto skill = DataManager::Instance().GetSkillConfig(cfg->Skillid());
                if (skill && skillGo) {
                    auto* frame = skillGo->GetComponent<eng::ui::UISprite>();
                    auto* icon = uifind::Get<eng::ui::UISprite>(skillGo, "icon");
                    if (frame) frame->SetSpriteName("q" + std::to_string(skill->Quality()));
                    if (icon) icon->SetSpriteName(skill->Icon());
                    h->AddClick(skillGo, Click::Bind(this, &ChengJiuUI::skillClick));
                    if (!done) {
                        // Half-bright frame and icon tell a reward still to be earned from one
                        // already reached.
                        const eng::Color grey(0.5f, 0.5f, 0.5f, 1.0f);
                        if (frame) frame->color = grey;
                        if (icon) icon->color = grey;
                    }
                }
            }
            // Without a reward there is nothing to show: no empty frame.
            uifind::SetActive(skillGo, cfg->Skillid() > 0);
        }
    }
    // The template is hidden after the loop, while each clone was switched on by itself.
    uifind::SetActive(item, false);
    if (auto* num = uifind::Get<eng::ui::UILabel>(t, "info/num"))
        num->SetText(std::to_string(reached) + "/" + std::to_string(rows));
    h->AddClick(uifind::Child(t, "skillinfo/bg"), Click::Bind(this, &ChengJiuUI::CloseSkill));
}

void ChengJiuUI::skillClick(eng::GameObject* go) {
    if (!go || !go->parent() || !transform) return;
    int id = 0;
    // std::stoi throws on a name without a leading number or with one too large for int; such a
    // tap is ignored.
    try {
        id = std::stoi(go->parent()->name());
    } catch (...) {
        return;
    }
    auto cfg = DataManager::Instance().GetChengjiuConfig(id);
    if (!cfg) return;
    auto skill = DataManager::Instance().GetSkillConfig(cfg->Skillid());
    eng::Transform* t = transform.get();
    if (skill) {
        if (auto* card = uifind::Child(t, "skillinfo/item")) {
            card->transform()->localScale = eng::Vector3::one();
            skillcard::Fill(card, skill.get());
        }
    }
    eng::GameObject* info = uifind::Child(t, "skillinfo");
    uifind::SetActive(info, true);
    PlayAlpha(info, 0, 1);
}

void ChengJiuUI::CloseSkill(eng::GameObject*) {
    if (!transform) return;
    eng::GameObject* info = uifind::Child(transform.get(), "skillinfo");
    PlayAlpha(info, 1, 0);
    // Faded out but still active, its full-screen backdrop would swallow every
    // tap on the list and the back control: hide it once the fade ends.
    if (auto* tw = info ? info->GetComponent<eng::ui::TweenAlpha>() : nullptr) {
        eng::Ref<eng::GameObject> ref(info);
        // The callback runs later, so it holds a reference wrapper and looks the object up again.
        // Its check of the end value matters when a card is reopened during the fade: skillClick
        // has then set the end to 1, and the card must stay visible.
        tw->AddOnFinished(eng::Action([ref] {
                              eng::GameObject* go = ref.get();
                              auto* a = go ? go->GetComponent<eng::ui::TweenAlpha>() : nullptr;
                              if (a && a->to <= 0.0f) go->SetActive(false);
                          }),
                          true);
    } else {
        uifind::SetActive(info, false);
    }
}

void ChengJiuUI::Back(eng::GameObject*) {
    ChangeDayEffectUI::Instance().Open(0.9f);
    // The panel stays up for the first 0.4 of the effect, and OnBackTimer then removes it. The
    // same object and method are bound again there to name the timer to dispose of.
    TimerManager::Instance().Schedule(0.4f, TimerTickCallback::Bind(this, &ChengJiuUI::OnBackTimer), true);
}

void ChengJiuUI::OnBackTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &ChengJiuUI::OnBackTimer));
    CloseUI();
}
