// A tap on a row card once the routing has let it through: a monster is
// attacked and the monsters answer; other kinds go to the tap effects the
// screen installs, with a plain fallback so that a run without them plays.
#include <memory>
#include <string>

#include "battle/battlelogic.h"
#include "battle/c_hero.h"
#include "battle/card_base.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "save/game_data.h"
#include "ui/panel_manager.h"
#include "ui/ui_logic_type.h"

namespace {

// A potion's amount raised by the hero's type-20 buff.
int32_t PotionAmount(const CHero* hero, int32_t amount) {
    // Without a hero, a buff manager or the buff, the amount comes back unchanged. GetABuffbyType
    // also finds buffs marked removed, so presence in the list is what counts here.
    if (!hero || !hero->buffManager) return amount;
    auto f = hero->buffManager->GetABuffbyType(BuffType_yaoshui_up);
    if (!f) return amount;
    // The cue plays on each call, so a caller that needs the amount for several cards should ask
    // once and reuse the result.
    f->BuffTriggerSkillEff();
    // The buff value is a percentage added on top, and the cast drops the fraction: amount 7 with
    // value 30 gives 7 x 1.3 = 9.1, so 9.
    return static_cast<int32_t>((static_cast<float>(f->GetBuffValue()) * 0.01f + 1.0f) *
                                static_cast<float>(amount));
}

}  // namespace

// A tap ends in one of three ways: the card is used up and handed to ConsumeCard, it stays with a
// short wait, or the case returns early because a panel, a refresh or the end of the run takes
// over.
void Battlelogic::CardClickEff(int32_t index) {
    if (index < 0 || index > 2) return;
    auto card = CardList[static_cast<size_t>(index)];
    if (!card || !Hero) return;
    // Remembered before any effect runs, because CardChoiceBack and EquipChoiceBack find the card
    // to replace through it.
    LastChoiceCard = card;

    // Monsters are finished here and return, so the TapEffect hook below is never asked about
    // them.
    if (card->Type == ECardType_Monster) {
        BAutoAttackNormal = AutoAttack;
        card->HideChatShow();
        card->ShowMonsterNormallAttacked(eng::Vector3(0, 0, 0));
        AttackPreLogic(Hero.get(), card.get());
        Hero->SetLastTarget(card.get());
        if (Hero->buffManager) {
            if (auto f = Hero->buffManager->GetABuffbyType(BuffType_normalskill_addhp)) {
                // Heals a percentage of MaxHp before heroAttackM and Attack run. Adding 0.5 before
                // the cast rounds a positive result to the nearest whole: MaxHp 55 with value 5
                // gives 2.75 + 0.5 = 3.25, so 3.
                Hero->IncHP(static_cast<int32_t>(static_cast<float>(Hero->MaxHp) *
                                                     static_cast<float>(f->GetBuffValue()) * 0.01f +
                                                 0.5f),
                            "");
                f->BuffTriggerSkillEff();
            }
        }
        heroAttackM(card.get());
        Attack(Hero.get(), card.get());
        AudioTools::PlaySound("kz_clickcard_soundpkg", 1.0f, false);
        HeroPlaySkillBack(nullptr);
        return;
    }

    // A hook that answers true has taken the whole tap: neither the fallback nor the ConsumeCard
    // call at the end runs, so replacing the card is then up to the hook. False falls through to
    // the switch.
    if (screen.TapEffect && screen.TapEffect(index)) return;

    auto open = [](EUILogicType t) { PanelManager::Instance().CreatePanel(t); };
    const auto click = [] { AudioTools::PlaySound("kz_normalclick_soundpkg", 1.0f, false); };
    float wait = 0.0f;  // the kind's wait when the card stays
    // Cases that use the card up set its HP to 0 and break, leaving the BDie check after the
    // switch to consume it. Cases that return skip that check and leave the card in its slot.
    switch (card->Type) {
        case ECardType_HP:
            card->HP = 0;
            Hero->IncHP(PotionAmount(Hero.get(), card->Value), "");
            AudioTools::PlaySound("kz_yaoshui_soundpkg", 1.0f, false);
            break;
        case ECardType_Mp:
            card->HP = 0;
            Hero->IncMP(PotionAmount(Hero.get(), card->Value));
            AudioTools::PlaySound("kz_yaoshui_soundpkg", 1.0f, false);
            break;
        case ECardType_Gold:
            card->HP = 0;
            AddAndUpdateGold(card->Value);
            ShowTextEff(index, "+" + std::to_string(card->Value), HeadTextColorType::Gold);
            AudioTools::PlaySound("kz_coin_drop1_soundpkg", 1.0f, false);
            break;
        case ECardType_Duping: {
            card->HP = 0;
            // Worked out once before the loop, so every monster gets the same number of layers and
            // the potion buff's cue plays a single time.
            const int32_t layers = PotionAmount(Hero.get(), card->Value);
            for (auto& c : CardList) {
                if (!c || c->Type != ECardType_Monster || !c->buffManager) continue;
                // 101 is a buff id, looked up as a table row, not the EBuffType member with the
                // same number.
                c->buffManager->AddBuff(101, layers, nullptr, 0);
                auto* m = c->ModelTrans.get();
                BattleFuncion::ShowEffect("kz_zhongdu_yici_effectpkg", m ? m->transform() : nullptr,
                                          eng::Vector3(0, 0, 0), 2.0f);
            }
            AudioTools::PlaySound("kz_yaoshui_soundpkg", 1.0f, false);
            break;
        }
        case ECardType_Jinkuang: {
            card->JinkuangClick();
            // The bounds grow with the level: at Level 4 they are 8 and 14.
            const int32_t g = BattleFuncion::GetRandom(Level / 2 + 6, Level + 10);
            ShowTextEff(index, "+" + std::to_string(g), HeadTextColorType::Gold);
            AddAndUpdateGold(g);
            click();
            if (!card->BDie()) return;  // the mine still pays: no wait
            break;
        }
        case ECardType_Npc:
            click();
            // A false answer from NpcChat uses the card up; otherwise it stays and only the 0.3
            // wait applies.
            if (!card->NpcChat()) {
                card->HideChatShow();
                card->HP = 0;
            } else {
                wait = 0.3f;
            }
            break;
        case ECardType_chuansongmen: {
            const int32_t r = BattleFuncion::GetRandomPCT();
            // The roll picks one of three destinations: up to 32 the first, 33 to 65 the second,
            // anything higher the third. Unit id and count are set before RefreshAllCard, which
            // creates the first card at once.
            if (r <= 32) {
                chuansongUnitID = 49, chuansongUnitNum = 9;
                Toast("进入蝙蝠洞窟");
            } else if (r <= 65) {
                chuansongUnitID = 48, chuansongUnitNum = 9;
                Toast("进入毒蛇洞窟");
            } else {
                chuansongUnitID = 18, chuansongUnitNum = 5;
                Toast("进入黄金矿洞");
            }
            RefreshAllCard();
            return;
        }
        case ECardType_kong: {
            // The run ends only when all three slots hold this kind; one missing or different card
            // makes the tap do nothing.
            for (auto& c : CardList)
                if (!c || c->Type != ECardType_kong) return;
            Toast("到达底层");
            battleState = EBattleState_End;
            if (screen.OpenBattleEnd)
                screen.OpenBattleEnd();
            else
                open(EUILogicType::BattleEndUI);
            return;
        }
        case ECardType_Box:
            // The card keeps its HP and its slot while the panel is open. It remains
            // LastChoiceCard, so a later hand-back can replace it.
            ChangeState(EBattleState_Wait, 0.5f);
            open(EUILogicType::SeSkillUI);
            GameData::Instance().AddOpenBox();
            click();
            return;
        case ECardType_Shop:
            open(EUILogicType::ShopUI);
            click();
            ChangeState(EBattleState_Wait, 0.5f);
            return;
        case ECardType_Jitan_shuxing:
            open(EUILogicType::SeAttUI);
            click();
            ChangeState(EBattleState_Wait, 0.2f);
            return;
        case ECardType_Jitan:
            open(EUILogicType::RanSJUI);
            GameData::Instance().AddShijian();
            click();
            ChangeState(EBattleState_Wait, 0.2f);
            return;
        case ECardType_Duchang:
            open(EUILogicType::DuchangUI);
            click();
            return;
        case ECardType_bossjiangli:
            open(EUILogicType::BossRUI);
            click();
            ChangeState(EBattleState_Wait, 0.2f);
            return;
        case ECardType_tupo:
            open(EUILogicType::TpSkillUI);
            return;
        // A kind without a case of its own is simply used up, so it cannot block its slot.
        default:
            card->HP = 0;
            break;
    }
    if (card->BDie())
        ConsumeCard(index);
    else if (wait > 0)
        ChangeState(EBattleState_Wait, wait);
}

void Battlelogic::ConsumeCard(int32_t index) {
    if (index < 0 || index > 2) return;
    auto card = CardList[static_cast<size_t>(index)];
    // The 0.7 wait outlasts the 0.2 delay below, so the replacement happens while the wait is
    // still running.
    ChangeState(EBattleState_Wait, 0.7f);
    // Taken at the tap: a resume recreates the used card as a fresh one.
    Onpause();
    After(0.2f, [this, index, card] {
        // The slot is checked again because it may have been refilled during the delay, for
        // example by RefreshAllCard; a card that is no longer there must not yield loot or be
        // replaced twice.
        if (!card || !card->BDie() || CardList[static_cast<size_t>(index)] != card) return;
        // Loot and boss bar both work from the used card, so they come before CreateNewCard
        // refills the slot.
        CreateCardLoot(card.get());
        AddAndUpdateBossBar(card.get());
        CreateNewCard(index);
    });
}

void Battlelogic::CardChoiceBack() {
    auto card = LastChoiceCard;
    // A monster attack also sets LastChoiceCard, so monsters are filtered out here to keep a
    // hand-back from replacing one.
    if (!card || card->Type == ECardType_Monster) return;
    // Cleared now, so that a second hand-back meanwhile finds nothing to replace.
    LastChoiceCard.reset();
    ChangeState(EBattleState_Wait, 0.7f);
    After(0.1f, [this, card] {
        // The slot is looked up when the delay ends rather than remembered from the tap; a
        // negative result means the card has left the row. Unlike ConsumeCard, this path creates
        // no loot.
        const int32_t slot = slotOf(card.get());
        if (slot < 0 || CardList[static_cast<size_t>(slot)] != card) return;
        AddAndUpdateBossBar(card.get());
        CreateNewCard(slot);
    });
}

// Differs from CardChoiceBack in accepting monsters too and in leaving LastChoiceCard set. The
// wait starts even if there turns out to be no card to replace.
void Battlelogic::EquipChoiceBack() {
    ChangeState(EBattleState_Wait, 0.6f);
    auto card = LastChoiceCard;
    After(0.2f, [this, card] {
        const int32_t slot = slotOf(card.get());
        if (!card || slot < 0) return;
        AddAndUpdateBossBar(card.get());
        CreateNewCard(slot);
    });
}

// Replaces the whole row whatever it holds, without loot or boss bar progress. The slots follow
// each other at 0, 0.2 and 0.4, and the wait of 1.0 covers all three.
void Battlelogic::RefreshAllCard() {
    CreateNewCard(0);
    After(0.2f, [this] { CreateNewCard(1); });
    After(0.4f, [this] { CreateNewCard(2); });
    ChangeState(EBattleState_Wait, 1.0f);
}
