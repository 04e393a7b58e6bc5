// A tap on a row card once the routing has let it through: a monster is
// attacked and the monsters answer; other kinds go to the tap table
// (battle/run/tap_effects.cpp), with or without a screen.
#include <memory>
#include <string>

#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/tap_effects.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "save/game_data.h"
#include "ui/panel_manager.h"
#include "ui/ui_logic_type.h"

void Battlelogic::CardClickEff(int32_t index) {
    if (index < 0 || index > 2) return;
    auto card = CardList[static_cast<size_t>(index)];
    if (!card || !Hero) return;
    LastChoiceCard = card;

    if (card->Type == ECardType_Monster) {
        BAutoAttackNormal = AutoAttack;
        card->HideChatShow();
        card->ShowMonsterNormallAttacked(eng::Vector3(0, 0, 0));
        AttackPreLogic(Hero.get(), card.get());
        Hero->SetLastTarget(card.get());
        if (Hero->buffManager) {
            if (auto f = Hero->buffManager->GetABuffbyType(BuffType_normalskill_addhp)) {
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

    battletap::TapEffect(*this, index);
}

void Battlelogic::ConsumeCard(int32_t index) {
    if (index < 0 || index > 2) return;
    auto card = CardList[static_cast<size_t>(index)];
    ChangeState(EBattleState_Wait, 0.7f);
    // Taken at the tap: a resume recreates the used card as a fresh one.
    Onpause();
    After(0.2f, [this, index, card] {
        if (!card || !card->BDie() || CardList[static_cast<size_t>(index)] != card) return;
        CreateCardLoot(card.get());
        AddAndUpdateBossBar(card.get());
        CreateNewCard(index);
    });
}

void Battlelogic::CardChoiceBack() {
    auto card = LastChoiceCard;
    if (!card || card->Type == ECardType_Monster) return;
    // Cleared now, so that a second hand-back meanwhile finds nothing to replace.
    LastChoiceCard.reset();
    ChangeState(EBattleState_Wait, 0.7f);
    After(0.1f, [this, card] {
        const int32_t slot = slotOf(card.get());
        if (slot < 0 || CardList[static_cast<size_t>(slot)] != card) return;
        AddAndUpdateBossBar(card.get());
        CreateNewCard(slot);
    });
}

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

void Battlelogic::RefreshAllCard() {
    CreateNewCard(0);
    After(0.2f, [this] { CreateNewCard(1); });
    After(0.4f, [this] { CreateNewCard(2); });
    ChangeState(EBattleState_Wait, 1.0f);
}
