/*
 * Runs the recruiting screen, where three hero offers can be replaced by a free refresh, a
 * rewarded video or diamonds. The offers and the free-refresh time live in ZhaomuData; the
 * handlers change that record and then save through GameData. HeroClick remembers the tapped slot
 * in lastHeroIndex, and HeroInfoZhaomuBack uses it afterwards to clear the recruited offer.
 * UpdateFreeTime switches the first button between free and video, and its own countdown calls it
 * again.
 */
#include "legacy/panels/zhaomu_ui.h"

#include <string>

#include "config/data_manager.h"
#include "config/tables.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_records.h"
#include "legacy/panels/legacy_services.h"
#include "legacy/panels/main_ui.h"
#include "save/game_data.h"
#include "ui/label_widgets.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"
#include "ui/red_point_ui.h"
#include "ui/top_menu_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;

void ZhaomuUI::Open() {
    LegacyServices::Instance().Track(kEnterEvent, kSceneKey, kAdScene);
    PanelManager::Instance().CreatePanel(EUILogicType::ZhaomuUI);
}

void ZhaomuUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // Back goes through Close instead of CloseUI, so the main screen's red point is updated too.
    TopMenuUI::Instance().RegisterBack(eng::Action([this] { Close(); }), Language::zhaomu);
    h->AddClick(uifind::Child(t, "info/Grid2/btn1/Button"),
                UIHostBase::VoidDelegate::Bind(this, &ZhaomuUI::ADClick));
    h->AddClick(uifind::Child(t, "info/Grid2/btn2/Button"),
                UIHostBase::VoidDelegate::Bind(this, &ZhaomuUI::DiamondClick));
    for (int32_t i = 0; i < 3; ++i)
        h->AddClick(uifind::Child(t, "info/Grid/" + std::to_string(i) + "/bg"),
                    UIHostBase::VoidDelegate::Bind(this, &ZhaomuUI::HeroClick));
    UpdateFreeTime();
    h->AddClick(uifind::Child(t, "AnchorTR/Button1"),
                UIHostBase::VoidDelegate([](GameObject*) { LegacyServices::Instance().OpenCodex(); }));
    h->AddClick(uifind::Child(t, "AnchorTR/tip"), UIHostBase::VoidDelegate([](GameObject*) {
                    MessageBoxUI::Instance().OpenMassageTip(Language::yihuodeyingxiongzaici, eng::Action());
                }));
}

// Returns at once without a bound panel, as a countdown or a click may ask for it at any time.
void ZhaomuUI::UpdateFreeTime() {
    eng::Transform* t = transform.get();
    if (!t) return;
    const int32_t left = ZhaomuData::Instance().GetFreeTime();
    auto* count = uifind::Get<UILabelTimeUpDownCount>(t, "info/Grid2/btn1/Button/time");
    GameObject* dot = uifind::Child(t, "info/Grid2/btn1/Button/Background");
    // With 10 seconds left the button already reads as free; with 11 it starts a countdown and
    // offers the video.
    if (left < kFreeLabelBelow) {
        if (count) {
            // The callback is cleared before the countdown is set to zero, so no earlier one is
            // left to call this method again.
            count->RegiserTimeFunc(eng::Action());
            count->SetTimeDown(0);
        }
        legacy::SetLabel(t, "info/Grid2/btn1/Button/Label", Language::mianfeishuaxin);
        if (dot) RedPointUI::Instance().SetRedPoint(dot->transform(), true);
    } else {
        if (count) {
            count->RegiserTimeFunc(eng::Action([this] { UpdateFreeTime(); }));
            count->SetTimeDown(left);
        }
        legacy::SetLabel(t, "info/Grid2/btn1/Button/Label", Language::shipinshuaxin);
        if (dot) RedPointUI::Instance().SetRedPoint(dot->transform(), false);
    }
}

void ZhaomuUI::ShowOffers() {
    eng::Transform* t = transform.get();
    UIHostBase* h = host.get();
    if (!t || !h) return;
    const auto& ids = ZhaomuData::Instance().HeroIDs;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string card = "info/Grid/" + std::to_string(i);
        // An id of 0 marks a taken offer and is not looked up. It is treated like an unknown hero:
        // the picture is hidden.
        auto cfg = ids[i] > 0 ? DataManager::Instance().GetHeroData(ids[i]) : nullptr;
        GameObject* picture = uifind::Child(t, card + "/Texture");
        if (cfg) {
            h->SetUITexture(picture, cfg->Icon());
            legacy::SetLabel(t, card + "/name", cfg->Name());
        }
        uifind::SetActive(picture, cfg != nullptr);
    }
}

void ZhaomuUI::HeroClick(GameObject* go) {
    const int32_t slot = legacy::ParentIndex(go);
    const auto& ids = ZhaomuData::Instance().HeroIDs;
    if (slot < 0 || slot >= static_cast<int32_t>(ids.size())) return;
    // Kept for HeroInfoZhaomuBack, which is told only whether the hero was recruited, not which
    // slot it came from.
    lastHeroIndex = slot;
    if (const int32_t id = ids[static_cast<size_t>(slot)]; id > 0) HeroInfoTipUI::Instance().ZhaomuOpen(id);
}

void ZhaomuUI::HeroInfoZhaomuBack(bool recruited) {
    if (!recruited) return;
    auto& ids = ZhaomuData::Instance().HeroIDs;
    // Checked again because the offer list may have changed since the click. The 0 makes HeroClick
    // ignore the slot from then on.
    if (lastHeroIndex >= 0 && lastHeroIndex < static_cast<int32_t>(ids.size()))
        ids[static_cast<size_t>(lastHeroIndex)] = 0;
    GameData::Instance().Save();
}

void ZhaomuUI::ADClick(GameObject*) {
    // More than 2 seconds before the free refresh, the click asks for a video, and the offers
    // change only in its reward action. This path does not call SetFreeTime, so the free cycle is
    // not restarted.
    if (ZhaomuData::Instance().GetFreeTime() > kAdAbove) {
        LegacyServices::Instance().ShowAd(kAdScene, [] {
            ZhaomuData::Instance().RefreshHeros(1);
            GameData::Instance().Save();
            legacy::PopGain(Language::yingxiongshuaxin);
        });
        return;
    }
    // The cycle restarts before the button is redrawn, because UpdateFreeTime reads the remaining
    // time from the record.
    ZhaomuData::Instance().SetFreeTime();
    UpdateFreeTime();
    ZhaomuData::Instance().RefreshHeros(1);
    GameData::Instance().Save();
}

void ZhaomuUI::DiamondClick(GameObject*) {
    auto& gd = GameData::Instance();
    // Exactly 20 diamonds are enough. The check comes before anything is spent, so a refusal
    // changes neither diamonds nor offers.
    if (gd.GetDiamond() < kDiamondCost) {
        legacy::PopRefusal(Language::zuanshibuzu);
        return;
    }
    gd.UseDiamond(kDiamondCost);
    ZhaomuData::Instance().RefreshHeros(2);
    gd.Save();
}

void ZhaomuUI::Close() {
    CloseUI();
    MainUI::Instance().UpdateRedPoint();
}
