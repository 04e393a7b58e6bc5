/*
 * Offers three skills and gives the hero the confirmed one. Open or OpenByDuchang sets the mode
 * flags, BindPanel wires the buttons, and ReSkill draws through RefreshGetSkill and fills the
 * items. The panel ends either by confirming, which closes after a short timer, or by skipping,
 * which closes at once for gold; both finish in HandBack. bCanClick guards these two exits so that
 * one opening is settled once, and SkillIDList and seIndex together name the chosen skill.
 */
#include "battle/panels/se_skill_ui.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/panels/duchang_ui.h"
#include "battle/panels/panel_motion.h"
#include "battle/panels/run_panel_roles.h"
#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/timer_manager.h"
#include "engine/log.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_tools.h"

namespace {

const char* const kClickSound = "kz_normalclick_soundpkg";
// The rewarded-video scene of this panel and its tracking event.
const char* const kAdScene = "SetSkill";
const char* const kAdsEnter = "ads_scene_enter";
const char* const kAdsSceneKey = "adsScene";

void SetText(eng::Transform* from, const std::string& path, const std::string& text) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(from, path)) l->SetText(text);
}

}  // namespace

void SeSkillUI::Open(bool bbig) {
    // Both flags are set before the panel is created because BindPanel reads them. They must be
    // written on every opening: the object is a singleton, and ADBack may have left bBig true.
    bBig = bbig;
    bduchang = false;
    GetRunAds()->Track(kAdsEnter, kAdsSceneKey, kAdScene);
    PanelManager::Instance().CreatePanel(EUILogicType::SeSkillUI);
}

void SeSkillUI::OpenByDuchang() {
    bBig = false;
    bduchang = true;
    PanelManager::Instance().CreatePanel(EUILogicType::SeSkillUI);
}

void SeSkillUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    if (auto* btn = uifind::Child(t, "info/btn")) {
        h->AddClick(btn, UIHostBase::VoidDelegate::Bind(this, &SeSkillUI::BtnClick));
        btn->SetActive(false);
    }
    if (auto* re = uifind::Child(t, "info/re")) {
        // The advertisement button belongs to the small set; a big set is already drawn from
        // quality 3 alone.
        re->SetActive(!bBig);
        if (!bBig) h->AddClick(re, UIHostBase::VoidDelegate::Bind(this, &SeSkillUI::AdClick));
    }
    ReSkill();
    if (auto* se = uifind::Child(t, "info/se")) {
        se->SetActive(false);
        seTrans = se->transform();
    }
    if (auto* skip = uifind::Child(t, "info/tiaoguo"))
        h->AddClick(skip, UIHostBase::VoidDelegate::Bind(this, &SeSkillUI::TiaoGuoClick));
    if (auto* hide = uifind::Child(t, "info/hide")) {
        // An offer opened by the dice gamble cannot be hidden.
        hide->SetActive(!bduchang);
        if (!bduchang) h->AddClick(hide, UIHostBase::VoidDelegate::Bind(this, &SeSkillUI::HideClick));
    }
}

bool SeSkillUI::RefreshGetSkill() {
    // Cleared first, so a missing table leaves three zero ids, which BtnClick refuses, and not the
    // previous offer.
    SkillIDList = {};
    auto table = DataManager::Instance().GetSkillConfigTable();
    if (!table) return false;
    const std::vector<int32_t> notUse = GetRunRewards()->SkillNotUseList();
    std::vector<std::shared_ptr<SkillConfig>> pool;
    for (const auto& c : table->Data()) {
        // Candidates need a profession of zero or more and must not be on the run's not-use list.
        // The big set also demands quality 3.
        if (!c || c->Profession() < 0) continue;
        if (std::find(notUse.begin(), notUse.end(), c->Id()) != notUse.end()) continue;
        if (bBig && c->Quality() != 3) continue;
        pool.push_back(c);
    }
    // In the small set the first quality 3 skill drawn is thrown out and replaced, once per call
    // and not per slot; later ones stand, even the replacement itself. With 10 candidates, 2 of
    // them quality 3, the first slot shows one with chance 2/10 × 1/9, about 2%, instead of 20%.
    bool rejected = false;
    for (int i = 0; i < 3; ++i) {
        // A pool too small for three different offers leaves the offer empty
        // rather than reading past the pool.
        if (pool.empty()) {
            SkillIDList = {};
            return false;
        }
        int r = BattleFuncion::GetRandom(0, static_cast<int>(pool.size()) - 1);
        if (!bBig && !rejected && pool[r]->Quality() == 3) {
            rejected = true;
            pool.erase(pool.begin() + r);
            // The rejection uses up a candidate. With three in the pool, one of them rejected, two
            // slots are filled and the third finds the pool empty, so the whole offer is cleared.
            if (pool.empty()) {
                SkillIDList = {};
                return false;
            }
            r = BattleFuncion::GetRandom(0, static_cast<int>(pool.size()) - 1);
        }
        SkillIDList[i] = pool[r]->Id();
        // Removing the drawn skill keeps the three offers different.
        pool.erase(pool.begin() + r);
    }
    return true;
}

void SeSkillUI::ReSkill() {
    eng::Transform* t = transform.get();
    if (!t) return;
    // A failed draw is logged and the loop still runs, so that items without a config are hidden
    // instead of showing old content.
    if (!RefreshGetSkill()) eng::Log::Error("SeSkillUI: not enough skills to offer");
    eng::Log::Info("Refresh Get Skill");
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* item = uifind::Child(t, "info/Grid/" + std::to_string(i));
        if (!item) continue;
        auto config = DataManager::Instance().GetSkillConfig(SkillIDList[i]);
        item->SetActive(config != nullptr);
        if (!config) continue;
        const float x = runpanel::OfferX(i);
        item->transform()->localPosition = {x, 0, 0};
        eng::Transform* it = item->transform();
        UITools::SetSkillName(uifind::Child(it, "name"), config.get());
        if (auto* icon = uifind::Get<eng::ui::UISprite>(it, "icon")) icon->SetSpriteName(config->Icon());
        if (auto* q = uifind::Get<eng::ui::UISprite>(it, "icon/q"))
            q->SetSpriteName("q" + std::to_string(config->Quality()));
        // Cast_type 1 marks an active skill; only those get the mana line in the description.
        const bool active = config->Cast_type() == 1;
        SetText(it, "type", active ? Language::zhudong : Language::beidong);
        std::string desc = "最大等级：" + std::to_string(config->Maxlevel()) + "\n";
        if (active) desc += "魔法：" + std::to_string(config->Mp()) + "\n";
        desc += UITools::GetSkillDesc(config.get(), 1, 1);
        SetText(it, "desc", desc);
        if (host) host->AddClick(item, UIHostBase::VoidDelegate::Bind(this, &SeSkillUI::ItemClick));
        // The "up" mark shows that the hero already has this skill, so taking it raises its level.
        uifind::SetActive(uifind::Child(it, "up"), GetRunHeroSkills()->HeroHaveSkill(config->Id()));
        runpanel::FadeSlideIn(item, i, x);
    }
    // Opened even after a failed draw, so the player can still leave through the skip button.
    bCanClick = true;
}

// Only selects: it may be repeated to change the choice, and nothing is learned before BtnClick.
void SeSkillUI::ItemClick(eng::GameObject* go) {
    if (!bCanClick || !go) return;
    const int index = runpanel::NameIndex(go);
    if (index < 0 || index > 2) return;
    seIndex = index;
    if (eng::Transform* se = seTrans.get()) {
        se->SetParent(go->transform());
        se->localPosition = {0, 0, 0};
        se->gameObject()->SetActive(true);
    }
    uifind::SetActive(uifind::Child(transform.get(), "info/btn"), true);
    AudioTools::PlaySound(kClickSound, 1.0f, false);
}

void SeSkillUI::BtnClick(eng::GameObject*) {
    if (!bCanClick) return;
    AudioTools::PlaySound(kClickSound, 1.0f, false);
    const int32_t id = SkillIDList[seIndex];
    // A refusal leaves bCanClick set and the panel open, so the player can pick another skill or
    // skip.
    if (id <= 0 || !GetRunHeroSkills()->HeroCouldAddSkill(id)) {
        PopWordUI::Instance().Pop(Language::jinengyiman);
        return;
    }
    GetRunHeroSkills()->HeroAddAndUpdateSkill(id, true);
    // Locks both confirm and skip during the 0.3 seconds before closing; otherwise the player
    // could also collect the skip gold.
    bCanClick = false;
    eng::Transform* t = transform.get();
    uifind::SetActive(uifind::Child(t, "info/btn"), false);
    uifind::SetActive(uifind::Child(t, "info/tiaoguo"), false);
    uifind::SetActive(uifind::Child(t, "info/hide"), false);
    for (int i = 0; i < 3; ++i)
        if (i != seIndex) uifind::SetActive(uifind::Child(t, "info/Grid/" + std::to_string(i)), false);
    if (auto* tw = uifind::Get<eng::ui::TweenPosition>(t, "info/Grid")) {
        tw->ResetToBeginning();
        tw->PlayForward();
    }
    TimerManager::Instance().Schedule(0.3f, TimerTickCallback::Bind(this, &SeSkillUI::OnCloseTimer), true);
}

void SeSkillUI::OnCloseTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &SeSkillUI::OnCloseTimer));
    CloseUI();
    // Control goes back after the panel is closed; HandBack relies on bduchang still holding the
    // value from the opening.
    HandBack();
}

void SeSkillUI::TiaoGuoClick(eng::GameObject*) {
    if (!bCanClick) return;  // learned already: the panel is closing
    // Cleared before paying, so repeated taps yield kSkipGold once. Nothing is animated here, so
    // the panel closes without the timer.
    bCanClick = false;
    eng::Transform* t = transform.get();
    uifind::SetActive(uifind::Child(t, "info/btn"), false);
    uifind::SetActive(uifind::Child(t, "info/tiaoguo"), false);
    CloseUI();
    GetRunRewards()->AddAndUpdateGold(kSkipGold);
    AudioTools::PlaySound("kz_coin_drop1_soundpkg", 1.0f, false);
    HandBack();
    AudioTools::PlaySound(kClickSound, 1.0f, false);
}

void SeSkillUI::AdClick(eng::GameObject*) {
    GetRunAds()->ShowAd(kAdScene, [this] { ADBack(); });
}

void SeSkillUI::ADBack() {
    if (!host) return;  // the panel went while the video played
    // Switching to the big set makes ReSkill draw from quality 3 alone, without the rejection
    // step. The flag stays set until the next opening.
    bBig = true;
    ReSkill();
}

// Exactly one side is told: the dice gamble if it opened the panel, otherwise the run.
void SeSkillUI::HandBack() {
    if (bduchang)
        DuchangUI::Instance().ChoiceBack();
    else
        GetRunRewards()->CardChoiceBack();
}

void SeSkillUI::HideClick(eng::GameObject*) {
    // Only the root object is deactivated. The panel still exists with its offer and selection
    // unchanged.
    if (eng::GameObject* root = rootObject.get()) root->SetActive(false);
}
