/*
 * Draws a random event, shows its story and options, and carries out the option tapped. The
 * event's columns are parallel lists read at the option's index, which is also the widget's name.
 * BindPanel draws the event and uses CheckUse to decide which options get a click handler;
 * ItemClick then applies the outcome, pays the price and closes, in that order. The list of events
 * already met belongs to the hero, so it outlasts the panel and steers later draws.
 */
#include "battle/panels/ran_sjui.h"

#include <algorithm>

#include "battle/panels/duchang_ui.h"
#include "battle/panels/panel_motion.h"
#include "battle/panels/run_panel_roles.h"
#include "battle/panels/se_att_ui.h"
#include "battle/panels/shop_ui.h"
#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"

using eng::GameObject;

namespace {
constexpr const char* kClick = "kz_normalclick_soundpkg";

// A column shorter than the option index reads as 0, which the switches below treat as no
// condition, no outcome and no price.
int32_t At(const tables::I32List& list, int j) {
    return j >= 0 && static_cast<size_t>(j) < list.size() ? list[j] : 0;
}

// Characters, not bytes: the story is typed a character at a time.
int Utf8Length(const std::string& s) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): a Chinese character of
    // three bytes adds 1.
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

void RanSJUI::Open(std::shared_ptr<CardBase> card) {
    shopCard = std::move(card);
    PanelManager::Instance().CreatePanel(EUILogicType::RanSJUI);
}

std::shared_ptr<SJConfig> RanSJUI::getSJCon() {
    auto table = DataManager::Instance().GetSJTable();
    std::vector<int32_t>* seen = GetRunRewards()->HaveShijianList();
    std::vector<int32_t> none;
    // A reference to the hero's own list, so the clear and push_back below are remembered for the
    // next draw. Without a hero the local list stands in and is forgotten.
    std::vector<int32_t>& have = seen ? *seen : none;
    std::vector<std::shared_ptr<SJConfig>> candidates;
    if (table)
        for (const auto& row : table->Data())
            if (row && std::find(have.begin(), have.end(), row->Id()) == have.end())
                candidates.push_back(row);
    const int size = table ? static_cast<int>(table->Data().size()) : 0;
    // Starts a new round when three or fewer events are left. With 10 rows this happens once 7 are
    // met; the candidates were gathered before the clear, so this draw still picks one of the 3
    // unmet, and the list then holds only that pick.
    if (static_cast<int>(have.size()) >= size - 3) have.clear();
    if (candidates.empty()) {
        // Every event already met (a table of three or fewer): start the round again.
        if (table)
            for (const auto& row : table->Data())
                if (row) candidates.push_back(row);
        if (candidates.empty()) return nullptr;
    }
    // Both ends of GetRandom are included, hence the size less 1.
    auto pick = candidates[BattleFuncion::GetRandom(0, static_cast<int32_t>(candidates.size()) - 1)];
    have.push_back(pick->Id());
    return pick;
}

bool RanSJUI::CheckUse(int j) const {
    if (!sjConfig) return false;
    int32_t v1 = At(sjConfig->Usevalue1(), j);
    switch (At(sjConfig->Usetype(), j)) {
        case 1:
            // A gold price is stored as a negative number: -30 needs at least 30 gold.
            return GetRunRewards()->GetGold() >= -v1;
        case 2:
            // Strictly less, so paying leaves the hero alive: a price of 20 needs at least 21 hit
            // points. Magic, in the next case, may be spent down to 0.
            return v1 < GetRunHeroVitals()->HeroHP();
        case 3:
            return GetRunHeroVitals()->HeroMP() >= v1;
        case 14:
            // A condition without a price: PayPrice does nothing for kind 14.
            return GetRunHeroSkills()->HeroHasUpgradableSkill();
        default:
            return true;
    }
}

// Covers the same kinds as CheckUse. A new condition needs a case in both, or the option is greyed
// without a reason.
std::string RanSJUI::UseFailReason(int j) const {
    if (!sjConfig) return {};
    switch (At(sjConfig->Usetype(), j)) {
        case 1:
            return Language::GetLanguage(Language::jinbibuzu);
        case 2:
            return Language::hpbuzu;
        case 3:
            return Language::mpbuzu;
        case 14:
            return kNoUpgradable;
        default:
            return {};
    }
}

void RanSJUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // Each binding draws anew and marks the event as met, even if the player then picks nothing.
    sjConfig = getSJCon();
    const std::string desc = sjConfig ? sjConfig->Desc() : std::string();
    if (auto* l = uifind::Get<eng::ui::UILabel>(t, "info/desc")) l->SetText(desc);
    if (auto* l = uifind::Get<eng::ui::UILabel>(t, "info/name")) l->SetText(sjConfig ? sjConfig->Name() : "");
    if (auto* tw = uifind::Get<eng::ui::TypewriterEffect>(t, "info/desc")) {
        tw->SetFullText(desc);
        tw->ResetToBeginning();
    }
    // All options start invisible, before the early return too, where they stay active and act as
    // unseen areas to tap for leaving.
    for (int j = 0; j < kMaxOptions; ++j)
        if (auto* w = uifind::Get<eng::ui::UIWidget>(t, "info/Grid/" + std::to_string(j))) w->SetAlpha(0);
    if (!sjConfig) {
        // Nothing to show (an empty table): a tap anywhere on the panel leaves.
        h->AddClick(uifind::Child(t, "info/bg"), UIHostBase::VoidDelegate::Bind(this, &RanSJUI::Close));
        for (int j = 0; j < kMaxOptions; ++j)
            h->AddClick(uifind::Child(t, "info/Grid/" + std::to_string(j)),
                        UIHostBase::VoidDelegate::Bind(this, &RanSJUI::Close));
        return;
    }
    const float L = static_cast<float>(Utf8Length(desc));
    const auto& types = sjConfig->Type();
    for (int j = 0; j < kMaxOptions; ++j) {
        GameObject* item = uifind::Child(t, "info/Grid/" + std::to_string(j));
        if (!item) continue;
        // An option the event does not have is no widget at all: an invisible
        // one would still take taps.
        const bool used = j < static_cast<int>(types.size()) && types[j] > 0;
        item->SetActive(used);
        if (!used) continue;
        // Options wait for the story at 30 characters a second, then follow half a second apart:
        // for 60 characters option 0 starts at 2 s and option 1 at 2.5 s.
        runpanel::FadeIn(item, 0.5f, L / 30.0f + 0.5f * static_cast<float>(j));
        auto* label = uifind::Get<eng::ui::UILabel>(item, "desc");
        std::string text =
            j < static_cast<int>(sjConfig->Sjdes().size()) ? sjConfig->Sjdes()[j] : std::string();
        // This is the only check of the condition. An option that fails it gets no click handler,
        // and ItemClick does not ask again.
        if (At(sjConfig->Usetype(), j) > 0 && !CheckUse(j)) {
            text += "[ff0000] " + UseFailReason(j);
            if (label) label->color = eng::Color(0.5f, 0.5f, 0.5f, 1);
            if (auto* bg = uifind::Get<eng::ui::UISprite>(item, "bg2")) bg->color = eng::Color(0, 0, 0, 1);
        } else {
            h->AddClick(item, UIHostBase::VoidDelegate::Bind(this, &RanSJUI::ItemClick));
        }
        if (label) label->SetText(text);
    }
}

// Kinds that open a panel return true at once, without waiting for the choice made there, so the
// price is paid and the event closed straight away.
bool RanSJUI::ApplyOutcome(int32_t type, int32_t value1, int32_t value2) {
    switch (type) {
        case 1:
            GetRunRewards()->CreateAndAddZhufu();
            break;
        case 2:
            GetRunHeroVitals()->HeroIncHP(value1);
            break;
        case 3:
            GetRunHeroVitals()->HeroIncMP(value1);
            break;
        case 4:
            // Only the six attributes exist; another index would write past them.
            if (value1 >= 0 && value1 < 6) GetRunHeroVitals()->HeroAddEventAtt(value1, value2);
            break;
        case 5:
            // The value is added as it stands, so a negative one takes gold away.
            GetRunRewards()->AddAndUpdateGold(value1);
            break;
        case 6:
            GetPanelNavigation()->OpenSeSkill(false);
            break;
        case 7:
            GetPanelNavigation()->OpenSeSkill(true);
            break;
        case 8:
            SeAttUI::Instance().Open(nullptr);
            break;
        case 9:
            GetRunHeroVitals()->HeroJinghua();
            break;
        case 10:
            ShopUI::Instance().Open(nullptr);
            break;
        case 11:
            GetRunRewards()->CreateAndAddZuzhou();
            break;
        case 12:
            DuchangUI::Instance().Open(nullptr);
            break;
        case 13:
            // Refused from 12 slots on; with 11 the hero gains the last one. Returning false
            // before any change keeps the event open with nothing paid.
            if (GetRunHeroSkills()->HeroSkillNum() > 11) {
                PopWordUI::Instance().Pop(Language::jinengyiman);
                return false;
            }
            GetRunHeroSkills()->HeroAddASkillNum();
            PopWordUI::Instance().Pop(Language::skillnumadd);
            break;
        case 14:
            GetPanelNavigation()->OpenUpSkill();
            break;
        default:
            break;
    }
    return true;
}

// Gold is added with its negative sign, while hit points and magic are positive amounts to take
// off. Kinds 4 to 6 are prices that CheckUse sets no condition for.
void RanSJUI::PayPrice(int32_t usetype, int32_t usevalue1, int32_t usevalue2) {
    switch (usetype) {
        case 1:
            GetRunRewards()->AddAndUpdateGold(usevalue1);
            break;
        case 2:
            GetRunHeroVitals()->HeroDecHP(usevalue1);
            break;
        case 3:
            GetRunHeroVitals()->HeroDecMP(usevalue1);
            break;
        case 4:
            GetRunRewards()->CreateAndAddZuzhou();
            break;
        case 5:
            GetRunHeroSkills()->HeroAddBuff(usevalue1, usevalue2);
            break;
        case 6: {
            // The index is used for the attribute and for Language::attName, so it is checked
            // before both.
            if (usevalue1 < 0 || usevalue1 >= 6) break;
            GetRunHeroVitals()->HeroAddEventAtt(usevalue1, usevalue2);
            const std::string& name = Language::attName[usevalue1];
            // Only a gain needs its plus sign written: 3 shows as "+3", while -2 already brings
            // its own minus.
            PopWordUI::Instance().Pop(usevalue2 >= 1 ? name + "+" + std::to_string(usevalue2)
                                                     : name + std::to_string(usevalue2));
            break;
        }
        default:
            break;
    }
}

void RanSJUI::ItemClick(GameObject* go) {
    AudioTools::PlaySound(kClick, 1, false);
    int j = runpanel::NameIndex(go);
    if (!sjConfig || j < 0 || j >= kMaxOptions) return;
    // Kept alive: an outcome may open another panel that reads the table.
    std::shared_ptr<SJConfig> config = sjConfig;
    // The outcome goes first because it can be refused, and a refused option must cost nothing.
    if (!ApplyOutcome(At(config->Type(), j), At(config->Value1(), j), At(config->Value2(), j))) return;
    PayPrice(At(config->Usetype(), j), At(config->Usevalue1(), j), At(config->Usevalue2(), j));
    Close(nullptr);
}

// Also the way out for an empty table: the card is handed back whether or not an option was taken.
void RanSJUI::Close(GameObject*) {
    CloseUI();
    GetRunRewards()->CardChoiceBack();
}
