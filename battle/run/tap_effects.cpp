// The tap table of the row's card kinds, the one the run uses with or without
// a screen. Every widget touched here is looked up null-safe, so runs without
// a screen (tests, tools) resolve taps alike.
#include "battle/run/tap_effects.h"

#include <memory>

#include "battle/run/battlelogic.h"
#include "battle/run/buff.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/run_math.h"
#include "battle/run/skill_seams.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "engine/ui/tween.h"
#include "save/game_data.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_logic_type.h"

namespace battletap {
namespace {

constexpr int32_t kPoisonBuffId = 101;

void Sound(const char* name) {
    AudioTools::PlaySound(name, 1.0f, false);
}

void Toast(const std::string& text) {
    GetBattleScreen()->Toast(text);
}

void OpenPanel(EUILogicType panel, const std::shared_ptr<CardBase>& card) {
    GetBattleScreen()->OpenTapPanel(panel, card);
}

// Index 1 with sub "info/model" looks up info/card/1/info/model. The result can be null, so
// callers check it.
eng::GameObject* SlotChild(Battlelogic& b, int32_t index, const std::string& sub) {
    return uifind::Child(b.UITransform.get(), "info/card/" + std::to_string(index) + "/" + sub);
}

// The slot's picture hops once (0.2 s from the tween's start).
void DrinkMotion(Battlelogic& b, int32_t index) {
    auto* tw = uifind::Get<eng::ui::TweenPosition>(b.UITransform.get(),
                                                   "info/card/" + std::to_string(index) + "/info/model");
    if (!tw) return;
    tw->delay = 0;
    tw->duration = 0.2f;
    // Rewinding first lets a tween that has already finished play again from its start.
    tw->ResetToBeginning();
    tw->PlayForward();
}

// An empty slot counts as not being a bottom card, so each entry must hold a card of kind kong.
bool AllBottomCards(const Battlelogic& b) {
    for (const auto& c : b.CardList)
        if (!c || c->Type != ECardType_kong) return false;
    return true;
}

}  // namespace

// Scales the amount by 1 + value / 100 and drops the fraction: a buff value of 25 turns 10 into
// 12.5 and returns 12. An amount of 1 stays 1, yet the cue still plays. Without a hero, a buff
// manager or the buff, the amount comes back unchanged.
int32_t PotionAmount(CardBase* hero, int32_t amount) {
    if (!hero || !hero->buffManager) return amount;
    auto buff = hero->buffManager->GetABuffbyType(BuffType_yaoshui_up);
    if (!buff) return amount;
    const float up = static_cast<float>(buff->GetBuffValue()) * 0.01f + 1.0f;
    buff->BuffTriggerSkillEff();
    return static_cast<int32_t>(up * static_cast<float>(amount));
}

// The bounds are inclusive, so rolls 0 to 32, 33 to 65 and 66 to 100 cover 33, 33 and 35 values.
PortalCave PortalRoll(int32_t r) {
    if (r <= 32) return {49, 9, "进入蝙蝠洞窟"};
    if (r <= 65) return {48, 9, "进入毒蛇洞窟"};
    return {18, 5, "进入黄金矿洞"};
}

bool TapEffect(Battlelogic& b, int32_t index) {
    // This test must precede the indexing below, which has no bounds check of its own and relies
    // on CardList having three entries.
    if (index < 0 || index > 2) return false;
    // A shared copy, so the card outlives this call's work even if its slot is refilled meanwhile.
    std::shared_ptr<CardBase> card = b.CardList[static_cast<size_t>(index)];
    if (!card || card->Type == ECardType_Monster) return false;
    // Recorded only after the rejections above, so a tap on a monster or an empty slot leaves the
    // earlier choice standing.
    b.LastChoiceCard = card;
    CardBase* hero = b.Hero.get();

    // There are two ways out. Cases that break reach the HP test at the end, where a card with no
    // HP left is consumed; cases that return true skip that test, as the panel kinds do.
    switch (card->Type) {
        case ECardType_HP: {
            DrinkMotion(b, index);
            // Zero HP marks the card as used up for the test at the end, and this happens even
            // without a hero to heal.
            card->HP = 0;
            if (hero) hero->IncHP(PotionAmount(hero, card->Value), "");
            Sound("kz_yaoshui_soundpkg");
            break;
        }
        case ECardType_Mp: {
            DrinkMotion(b, index);
            card->HP = 0;
            if (hero) hero->IncMP(PotionAmount(hero, card->Value));
            Sound("kz_yaoshui_soundpkg");
            break;
        }
        case ECardType_Box:
            b.ChangeState(EBattleState_Wait, 0.5f);
            OpenPanel(EUILogicType::SeSkillUI, card);
            GameData::Instance().AddOpenBox();
            Sound("kz_normalclick_soundpkg");
            return true;
        case ECardType_Shop:
            OpenPanel(EUILogicType::ShopUI, card);
            Sound("kz_normalclick_soundpkg");
            b.ChangeState(EBattleState_Wait, 0.5f);
            return true;
        case ECardType_Gold:
            DrinkMotion(b, index);
            card->HP = 0;
            b.AddAndUpdateGold(card->Value);
            b.ShowTextEff(index, "+" + std::to_string(card->Value), HeadTextColorType::Gold);
            Sound("kz_coin_drop1_soundpkg");
            break;
        case ECardType_Jitan_shuxing:
            OpenPanel(EUILogicType::SeAttUI, card);
            Sound("kz_normalclick_soundpkg");
            b.ChangeState(EBattleState_Wait, 0.2f);
            return true;
        case ECardType_Jitan:
            OpenPanel(EUILogicType::RanSJUI, card);
            GameData::Instance().AddShijian();
            Sound("kz_normalclick_soundpkg");
            b.ChangeState(EBattleState_Wait, 0.2f);
            return true;
        case ECardType_Jinkuang: {
            card->JinkuangClick();
            // Drawn anew on each tap, with bounds that grow with the level. Level 7 gives 9 and
            // 17, since 7 / 2 drops its remainder to 3.
            const int32_t g =
                BattleFuncion::GetRandom(runmath::Add(b.Level / 2, 6), runmath::Add(b.Level, 10));
            b.ShowTextEff(index, "+" + std::to_string(g), HeadTextColorType::Gold);
            b.AddAndUpdateGold(g);
            Sound("kz_normalclick_soundpkg");
            break;  // consumed only once its last tap is spent
        }
        case ECardType_Duchang:
            OpenPanel(EUILogicType::DuchangUI, card);
            Sound("kz_normalclick_soundpkg");
            return true;
        case ECardType_bossjiangli:
            OpenPanel(EUILogicType::BossRUI, card);
            Sound("kz_normalclick_soundpkg");
            b.ChangeState(EBattleState_Wait, 0.2f);
            return true;
        case ECardType_Npc:
            // A false answer from NpcChat ends the talk: the chat is hidden and the card goes to
            // the consuming step. Otherwise a card with HP left stays in the row and the run waits
            // 0.3 s.
            if (!card->NpcChat()) {
                card->HideChatShow();
                card->HP = 0;
            }
            Sound("kz_normalclick_soundpkg");
            if (card->HP > 0) {
                b.ChangeState(EBattleState_Wait, 0.3f);
                return true;
            }
            break;
        case ECardType_Duping: {
            DrinkMotion(b, index);
            card->HP = 0;
            // Computed once before the loop, so the potion buff's cue plays a single time and each
            // monster gets the same number of layers.
            const int32_t layers = PotionAmount(hero, card->Value);
            for (int32_t i = 0; i < 3; ++i) {
                CardBase* m = b.CardList[static_cast<size_t>(i)].get();
                if (!m || m->Type != ECardType_Monster) continue;
                if (m->buffManager) m->buffManager->AddBuff(kPoisonBuffId, layers, nullptr, 0);
                // The effect is shown for a monster without a buff manager too, although it gets
                // no layers.
                auto* model = SlotChild(b, i, "info/model");
                BattleFuncion::ShowEffect("kz_zhongdu_yici_effectpkg", model ? model->transform() : nullptr,
                                          eng::Vector3(0, 0, 0), 2.0f);
            }
            Sound("kz_yaoshui_soundpkg");
            break;
        }
        case ECardType_chuansongmen: {
            const PortalCave cave = PortalRoll(BattleFuncion::GetRandomPCT());
            // Both fields must be set before RefreshAllCard, which would otherwise run with the
            // previous values.
            b.chuansongUnitID = cave.cardId;
            b.chuansongUnitNum = cave.count;
            Toast(cave.toast);
            b.RefreshAllCard();
            return true;
        }
        case ECardType_tupo:
            OpenPanel(EUILogicType::TpSkillUI, card);
            return true;
        case ECardType_kong:
            // While another slot still holds something else, the tap counts as resolved but does
            // nothing. The run ends only when the whole row is bottom cards.
            if (!AllBottomCards(b)) return true;
            Toast("到达底层");
            b.ChangeState(EBattleState_End, 0);
            GetBattleScreen()->OpenBattleEnd();
            return true;
        // Kinds without a case of their own have no effect and are simply used up.
        default:
            card->HP = 0;
            break;
    }
    // Consuming comes last because the effects above still address the slot by its index.
    if (card->HP <= 0) b.ConsumeCard(index);
    return true;
}

}  // namespace battletap
