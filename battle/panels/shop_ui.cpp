/*
 * Sells potions and skills for run gold in three slots. BindPanel builds the skill pool and has
 * ReInitData fill shopdataList; ItemClick then charges for a slot and applies it, while
 * RefreshClick (for gold) and ADBack (after an advertisement) roll a new set. skillidList is the
 * shared pool: skills leave it when offered, so successive sets differ until it is rebuilt. In a
 * slot, type 1 is a potion, type 2 a skill and type 0 nothing. Closing hands back to the run.
 */
#include "battle/panels/shop_ui.h"

#include <algorithm>

#include "battle/panels/panel_motion.h"
#include "battle/panels/run_panel_roles.h"
#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/time_control.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_tools.h"

using eng::GameObject;
using eng::ui::UILabel;

namespace {
constexpr const char* kClick = "kz_normalclick_soundpkg";
constexpr const char* kPotionSound = "kz_yaoshui_soundpkg";

void SetLabel(eng::Transform* from, const char* path, const std::string& text) {
    if (auto* l = uifind::Get<UILabel>(from, path)) l->SetText(text);
}
}  // namespace

void ShopUI::Open(std::shared_ptr<CardBase> card) {
    GetRunAds()->Track("ads_scene_enter", "adsScene", "Shop");
    shopCard = std::move(card);
    PanelManager::Instance().CreatePanel(EUILogicType::ShopUI);
}

void ShopUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/close"), UIHostBase::VoidDelegate::Bind(this, &ShopUI::Close));
    // The pool and the set counter must be ready before ReInitData, which draws from the one and
    // increments the other.
    InitSkillIDList();
    tempnum = 0;
    ReInitData(true, false);
    for (int i = 0; i < 3; ++i)
        h->AddClick(uifind::Child(t, "info/card/" + std::to_string(i)),
                    UIHostBase::VoidDelegate::Bind(this, &ShopUI::ItemClick));
    reTimes = 1;
    SetLabel(t, "info/re/num", std::to_string(RefreshPrice()));
    h->AddClick(uifind::Child(t, "info/re"), UIHostBase::VoidDelegate::Bind(this, &ShopUI::RefreshClick));
    h->AddClick(uifind::Child(t, "info/hide"), UIHostBase::VoidDelegate::Bind(this, &ShopUI::HideClick));
    h->AddClick(uifind::Child(t, "info/re2"), UIHostBase::VoidDelegate::Bind(this, &ShopUI::ReADClick));
}

// Rebuilds the pool from the table, bringing back skills already offered. Rows with a negative
// profession and skills on the run's not-use list stay out; without a table the pool is left
// empty.
void ShopUI::InitSkillIDList() {
    skillidList.clear();
    auto table = DataManager::Instance().GetSkillConfigTable();
    if (!table) return;
    std::vector<int32_t> notUse = GetRunRewards()->SkillNotUseList();
    for (const auto& row : table->Data()) {
        if (!row || row->Profession() < 0) continue;
        if (std::find(notUse.begin(), notUse.end(), row->Id()) != notUse.end()) continue;
        skillidList.push_back(row->Id());
    }
}

int32_t ShopUI::SkillPrice(int32_t quality) {
    if (quality == 3) return 180;
    if (quality == 2) return 100;
    // Covers every other quality, including the 0 that BasePrice passes for a skill without a
    // config.
    return 50;
}

int32_t ShopUI::BasePrice(const Shopdata& data) {
    if (data.type == 1) return kPotionPrice;
    auto config = DataManager::Instance().GetSkillConfig(data.ID);
    return SkillPrice(config ? config->Quality() : 0);
}

// More than a query: when it answers true it also fires the buff's trigger, if there is one, so
// extra calls are not harmless. bFirst limits it to the opening set, since both kinds of re-roll
// clear it.
bool ShopUI::FirstFree() {
    if (!bFirst) return false;
    auto buff = GetRunHeroSkills()->HeroBuffByType(BuffType_shop_first_free);
    if (!buff) return false;
    if (buff->trigger) buff->trigger();
    return true;
}

void ShopUI::ReInitData(bool bfirst, bool bad) {
    bFirst = bfirst;
    // Only the opening set has a potion, one of two in slot 0. Re-rolls start at slot 0 and fill
    // all three with skills.
    if (bfirst) shopdataList[0] = Shopdata{itemidList[BattleFuncion::GetRandom(0, 1)], 1};
    ++tempnum;
    // The opening counts as set 1 and six refreshes bring the count to 7; the seventh makes it 8,
    // which rebuilds the pool and restarts the count. Until then, offered skills stay out unless
    // the pool runs dry.
    if (tempnum > 7) {
        tempnum = 0;
        InitSkillIDList();
    }
    if (bad) {
        InitSkillIDList();
        // After an advertisement the pool keeps only skills above quality 2.
        std::erase_if(skillidList, [](int32_t id) {
            auto config = DataManager::Instance().GetSkillConfig(id);
            return !config || config->Quality() <= 2;
        });
        // Forces a rebuild at the next re-roll, as 101 is above 7. Otherwise a paid refresh would
        // go on drawing from the top-quality pool.
        tempnum = 100;
    }
    // Asked once for the whole set, after bFirst has been updated, so the trigger does not fire
    // for each card.
    bool free = FirstFree();

    // A pool too small for the set is refilled from the whole table, leaving
    // out what this set already offers; with no skill at all the offer stays empty.
    auto drawIndex = [this](int from, int upto) -> int {
        if (skillidList.empty()) {
            InitSkillIDList();
            std::erase_if(skillidList, [&](int32_t id) {
                // Checks only slots filled in this pass; slots from upto on still hold the
                // previous set.
                for (int k = from; k < upto; ++k)
                    if (shopdataList[k].type == 2 && shopdataList[k].ID == id) return true;
                return false;
            });
        }
        if (skillidList.empty()) return -1;
        return BattleFuncion::GetRandom(0, static_cast<int32_t>(skillidList.size()) - 1);
    };
    const int first = bfirst ? 1 : 0;
    // The first quality 3 skill drawn in a set is discarded, after an advertisement too. With just
    // three such skills in that pool, one is discarded, two are offered, and the last slot comes
    // from the refilled table at any quality.
    bool topSkipped = false;
    for (int i = first; i < 3; ++i) {
        int r = drawIndex(first, i);
        if (r >= 0 && !topSkipped) {
            auto config = DataManager::Instance().GetSkillConfig(skillidList[r]);
            if (config && config->Quality() == 3) {
                topSkipped = true;
                skillidList.erase(skillidList.begin() + r);
                // The index must be drawn again because the erase shifted the pool and may have
                // emptied it.
                r = drawIndex(first, i);
            }
        }
        if (r < 0) {
            shopdataList[i] = Shopdata{};
            continue;
        }
        shopdataList[i] = Shopdata{skillidList[r], 2};
        // Taken out of the pool so that neither this set nor the following ones repeat it before a
        // rebuild.
        skillidList.erase(skillidList.begin() + r);
    }
    for (int i = 0; i < 3; ++i) ShowOffer(i, free);
}

void ShopUI::ShowOffer(int i, bool free) {
    eng::Transform* t = transform.get();
    GameObject* card = uifind::Child(t, "info/card/" + std::to_string(i));
    if (!card) return;
    const Shopdata& data = shopdataList[i];
    if (data.type == 0) {
        card->SetActive(false);
        return;
    }
    // Brings back a card that a purchase or an empty slot had hidden.
    card->SetActive(true);
    eng::Transform* c = card->transform();
    // For display only; ItemClick works out the price again when the card is tapped.
    int32_t price = free ? 0 : BasePrice(data);
    if (data.type == 1) {
        // A card carries both layouts and is reused between sets, so each branch switches one on
        // and the other off.
        uifind::SetActive(uifind::Child(c, "skill"), false);
        uifind::SetActive(uifind::Child(c, "yao"), true);
        auto config = DataManager::Instance().GetCardConfig(data.ID);
        if (config && host) host->SetUITexture(uifind::Child(c, "yao/Texture"), config->Model());
        SetLabel(c, "yao/desc", config ? config->Desc() : std::string());
        SetLabel(c, "tag", Language::yaoshui);
        uifind::SetActive(uifind::Child(c, "up"), false);
    } else {
        uifind::SetActive(uifind::Child(c, "skill"), true);
        uifind::SetActive(uifind::Child(c, "yao"), false);
        SetLabel(c, "tag", Language::jineng);
        auto config = DataManager::Instance().GetSkillConfig(data.ID);
        if (config) {
            if (auto* icon = uifind::Get<eng::ui::UISprite>(c, "skill/icon"))
                icon->SetSpriteName(config->Icon());
            UITools::SetSkillName(uifind::Child(c, "skill/name"), config.get());
            SetLabel(c, "skill/type", config->Cast_type() == 1 ? Language::zhudong : Language::beidong);
            if (auto* q = uifind::Get<eng::ui::UISprite>(c, "skill/icon/q"))
                q->SetSpriteName("q" + std::to_string(config->Quality()));
            std::string desc = "最大等级：" + std::to_string(config->Maxlevel()) + "\n";
            if (config->Cast_type() == 1) desc += "魔法：" + std::to_string(config->Mp()) + "\n";
            desc += UITools::GetSkillDesc(config.get(), 1, 1);
            SetLabel(c, "skill/desc", desc);
        }
        uifind::SetActive(uifind::Child(c, "up"), GetRunHeroSkills()->HeroHaveSkill(data.ID));
    }
    SetLabel(c, "jb/Label", std::to_string(price));
    runpanel::FadeSlideIn(card, i, runpanel::OfferX(i));
}

void ShopUI::ItemClick(GameObject* go) {
    AudioTools::PlaySound(kClick, 1, false);
    int i = runpanel::NameIndex(go);
    if (i < 0 || i > 2) return;
    const Shopdata data = shopdataList[i];
    if (data.type != 1 && data.type != 2) return;
    int32_t price = BasePrice(data);
    if (FirstFree()) price = 0;
    if (GetRunRewards()->GetGold() < price) {
        PopWordUI::Instance().Pop(Language::GetLanguage(Language::jinbibuzu));
        return;
    }
    // Both refusals, too little gold and a skill the hero cannot take, come before the payment, so
    // a refused tap costs nothing.
    if (data.type == 2 && !GetRunHeroSkills()->HeroCouldAddSkill(data.ID)) {
        PopWordUI::Instance().Pop(Language::jinengyiman);
        return;
    }
    GetRunRewards()->AddAndUpdateGold(-price);
    // The sold card disappears, so it cannot be bought twice; ShowOffer shows it again with the
    // next set.
    uifind::SetActive(uifind::Child(transform.get(), "info/card/" + std::to_string(i)), false);
    if (data.type == 2) {
        GetRunHeroSkills()->HeroAddAndUpdateSkill(data.ID, true);
        return;
    }
    auto config = DataManager::Instance().GetCardConfig(data.ID);
    // The first attribute value is the amount the potion restores, or 0 without a config.
    int32_t b = config ? config->Att_value()[0] : 0;
    if (auto buff = GetRunHeroSkills()->HeroBuffByType(BuffType_yaoshui_up)) {
        // The buff's value is a percentage added on top, and the cast drops the fraction: a value
        // of 50 on an amount of 15 gives 1.5 × 15 = 22.5, so 22.
        b = static_cast<int32_t>((static_cast<float>(buff->Value()) * 0.01f + 1.0f) * static_cast<float>(b));
        if (buff->trigger) buff->trigger();
    }
    // This is the card config's own type, not the slot's: 2 restores mana and 1 restores health.
    if (config && config->Type() == 2)
        GetRunHeroVitals()->HeroIncMP(b);
    else if (config && config->Type() == 1)
        GetRunHeroVitals()->HeroIncHP(b);
    AudioTools::PlaySound(kPotionSound, 1, false);
}

void ShopUI::RefreshClick(GameObject*) {
    float now = TimeControl::Instance().GetTime();
    if (now - lasttime < kRefreshInterval) return;
    // Stored before the gold check, so a tap refused for lack of gold also starts the waiting
    // interval.
    lasttime = now;
    AudioTools::PlaySound(kClick, 1, false);
    int32_t price = RefreshPrice();
    if (GetRunRewards()->GetGold() < price) {
        PopWordUI::Instance().Pop(Language::GetLanguage(Language::jinbibuzu));
        return;
    }
    // The price was read before this increment, so the player pays the amount that applied until
    // now. After the first refresh reTimes is 2 and the label shows 5 × 2 + 45 = 55.
    ++reTimes;
    GetRunRewards()->AddAndUpdateGold(-price);
    SetLabel(transform.get(), "info/re/num", std::to_string(5 * reTimes + 45));
    ReInitData(false, false);
}

void ShopUI::ReADClick(GameObject*) {
    // The callback looks the shop up again when the reward arrives instead of capturing this.
    GetRunAds()->ShowAd("Shop", [] { ShopUI::Instance().ADBack(); });
}

void ShopUI::ADBack() {
    // The reward may arrive after the shop has gone; there is nothing to re-roll then.
    if (!rootObject) return;
    ReInitData(false, true);
}

void ShopUI::HideClick(GameObject*) {
    // Hiding keeps the offers, the pool and the refresh count; ShowAgain reactivates the same
    // panel without a new roll.
    if (GameObject* root = rootObject.get()) root->SetActive(false);
}

void ShopUI::ShowAgain() {
    if (GameObject* root = rootObject.get()) root->SetActive(true);
}

void ShopUI::Close(GameObject*) {
    eng::Transform* t = transform.get();
    // Hide and close are switched off before the panel is taken down, and the run gets control
    // back last.
    uifind::SetActive(uifind::Child(t, "info/hide"), false);
    uifind::SetActive(uifind::Child(t, "info/close"), false);
    CloseUI();
    GetRunRewards()->CardChoiceBack();
}
