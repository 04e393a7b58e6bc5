#include "battle/panels/boss_rui.h"

#include "battle/panels/run_panel_services.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"

using eng::GameObject;

void BossRUI::Open() {
    GetRunPanelServices()->Track("ads_scene_enter", "adsScene", "BossR");
    PanelManager::Instance().CreatePanel(EUILogicType::BossRUI);
}

void BossRUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    if (auto* tw = uifind::Get<eng::ui::TypewriterEffect>(t, "info/desc")) {
        tw->SetFullText(kHeading);
        tw->ResetToBeginning();
    } else if (auto* l = uifind::Get<eng::ui::UILabel>(t, "info/desc")) {
        l->SetText(kHeading);
    }
    for (int i = 0; i < kItems; ++i) {
        GameObject* item = uifind::Child(t, "info/Grid/" + std::to_string(i));
        if (!item) continue;
        runpanel::FadeIn(item, 0.5f, 0.5f * static_cast<float>(i) + 0.7f);
        h->AddClick(item, UIHostBase::VoidDelegate::Bind(this, &BossRUI::ItemClick));
    }
}

void BossRUI::ItemClick(GameObject* go) {
    const auto run = GetRunPanelServices();
    switch (runpanel::NameIndex(go)) {
        case 0:
            run->OpenSeSkill(true);
            break;
        case 1:
            run->CreateAndAddZhufu();
            break;
        case 2:
            run->HeroIncHP(static_cast<int32_t>(0.5f * static_cast<float>(run->HeroMaxHP())));
            run->HeroIncMP(static_cast<int32_t>(0.5f * static_cast<float>(run->HeroMaxMP())));
            break;
        case 3:
            run->AddAndUpdateGold(kGold);
            break;
        case 4:
            run->ShowAd("BossR", [] { BossRUI::Instance().AdBack(); });
            return;
        default:
            return;
    }
    Close(nullptr);
}

void BossRUI::AdBack() {
    // A reward that arrives after the panel has gone (or a second one) pays nothing.
    if (!rootObject) return;
    GetRunPanelServices()->AddAndUpdateGold(kAdGold);
    Close(nullptr);
}

void BossRUI::Close(GameObject*) {
    CloseUI();
    GetRunPanelServices()->CardChoiceBack();
}
