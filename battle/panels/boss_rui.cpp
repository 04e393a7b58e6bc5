/*
 * Offers the rewards for a beaten boss and pays the one tapped. BindPanel wires the items,
 * ItemClick pays through the run's role interfaces, and closing hands control back to the run. The
 * advertisement item takes a longer path: the panel stays open until AdBack pays and closes it.
 */
#include "battle/panels/boss_rui.h"

#include "battle/panels/panel_motion.h"
#include "battle/panels/run_panel_roles.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"

using eng::GameObject;

void BossRUI::Open() {
    GetRunAds()->Track("ads_scene_enter", "adsScene", "BossR");
    PanelManager::Instance().CreatePanel(EUILogicType::BossRUI);
}

void BossRUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // The heading is typed out where the layout has a typewriter, else set as plain text.
    if (auto* tw = uifind::Get<eng::ui::TypewriterEffect>(t, "info/desc")) {
        tw->SetFullText(kHeading);
        tw->ResetToBeginning();
    } else if (auto* l = uifind::Get<eng::ui::UILabel>(t, "info/desc")) {
        l->SetText(kHeading);
    }
    for (int i = 0; i < kItems; ++i) {
        GameObject* item = uifind::Child(t, "info/Grid/" + std::to_string(i));
        if (!item) continue;
        // The last argument grows by 0.5 per item, from 0.7 for item 0 to 2.7 for item 4.
        runpanel::FadeIn(item, 0.5f, 0.5f * static_cast<float>(i) + 0.7f);
        h->AddClick(item, UIHostBase::VoidDelegate::Bind(this, &BossRUI::ItemClick));
    }
}

void BossRUI::ItemClick(GameObject* go) {
    // The object's name carries the choice, so items must keep their names 0 to 4; others do
    // nothing.
    switch (runpanel::NameIndex(go)) {
        case 0:
            GetPanelNavigation()->OpenSeSkill(true);
            break;
        case 1:
            GetRunRewards()->CreateAndAddZhufu();
            break;
        case 2:
            // Half the maximum, rounded down: a maximum of 75 gives 37.
            GetRunHeroVitals()->HeroIncHP(
                static_cast<int32_t>(0.5f * static_cast<float>(GetRunHeroVitals()->HeroMaxHP())));
            GetRunHeroVitals()->HeroIncMP(
                static_cast<int32_t>(0.5f * static_cast<float>(GetRunHeroVitals()->HeroMaxMP())));
            break;
        case 3:
            GetRunRewards()->AddAndUpdateGold(kGold);
            break;
        case 4:
            GetRunAds()->ShowAd("BossR", [] { BossRUI::Instance().AdBack(); });
            // Returns without closing, because AdBack pays nothing once the panel is gone.
            return;
        default:
            return;
    }
    Close(nullptr);
}

void BossRUI::AdBack() {
    // A reward that arrives after the panel has gone (or a second one) pays nothing.
    if (!rootObject) return;
    GetRunRewards()->AddAndUpdateGold(kAdGold);
    Close(nullptr);
}

// Every way of closing must pass through here, or CardChoiceBack is not called.
void BossRUI::Close(GameObject*) {
    CloseUI();
    GetRunRewards()->CardChoiceBack();
}
