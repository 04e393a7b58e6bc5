// Gold, score, unlocks and the end of a run.
#include <memory>

#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/run_events.h"
#include "config/data_manager.h"
#include "core/time_control.h"
#include "engine/log.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "save/save_seams.h"
#include "ui/label_widgets.h"
#include "ui/panel_manager.h"
#include "ui/ui_logic_type.h"

// Gains less than 0.3 s apart are shown as one growing number. The window restarts with each gain:
// 5, 7 and 1 coming 0.2 s apart show 5, 12 and 13. The total takes each amount once either way.
void Battlelogic::AddAndUpdateGold(int32_t addnum) {
    const float now = TimeControl::Instance().GetTime();
    if (now - lastAddGoldTime < 0.3f)
        runmath::AddTo(lastAddGoldNum, addnum);
    else
        lastAddGoldNum = addnum;
    runmath::AddTo(m_goldNum, addnum);
    lastAddGoldTime = now;
    GetBattleScreen()->GoldChanged(GetGold(), lastAddGoldNum);
}

// Picks at most one locked stage and one missing hero for AddAndUpdateStore to test, each the
// first match in table order. Later matches are not watched until the current one is cleared.
void Battlelogic::ChooseUnlockChecks() {
    checkOpenConfig.reset();
    checkHeroConfig.reset();
    auto& dm = DataManager::Instance();
    auto& map = MapData::Instance();
    if (auto stages = dm.GetStageData()) {
        for (const auto& s : *stages) {
            if (!s || s->Id() == mapID || map.bStageOpen(s->Id())) continue;
            // Open_id() is matched against the current map for type 1 and against the current hero
            // for type 2.
            if ((s->Type() == 1 && s->Open_id() == mapID) || (s->Type() == 2 && s->Open_id() == CHeroID)) {
                checkOpenConfig = s;
                break;
            }
        }
    }
    if (auto heroes = dm.GetHeroList()) {
        for (const auto& h : *heroes) {
            if (!h || GameData::Instance().BHaveHero(h->Id())) continue;
            // An Open_type() of 0 fits whatever map is being played.
            if (h->Open_type() == mapID || h->Open_type() == 0) {
                checkHeroConfig = h;
                break;
            }
        }
    }
}

// Raises the score and tests the two watched unlocks against it. A replacement chosen here is not
// tested until the next call, so one call opens at most one stage and one hero.
void Battlelogic::AddAndUpdateStore(int32_t num) {
    runmath::AddTo(score, num);
    const int32_t shown = GetScore();
    if (auto* l = JifenLabelCount.get()) l->SetLabel(shown, false);

    auto& map = MapData::Instance();
    if (checkOpenConfig && shown >= checkOpenConfig->Open_score()) {
        // Holds the row, because checkOpenConfig is cleared before its type is read below.
        const auto opened = checkOpenConfig;
        map.AddStageOpen(opened->Id());
        map.SetStageNum(mapID, shown);
        save::AddNewTip(save::kTipStage, opened->Id());
        checkOpenConfig.reset();
        // After a type 1 stage the watch moves to a locked stage tied to the hero; after a type 2
        // stage it ends.
        if (opened->Type() == 1) {
            if (auto stages = DataManager::Instance().GetStageData()) {
                for (const auto& s : *stages) {
                    if (!s || s->Id() == mapID || s->Type() != 2 || map.bStageOpen(s->Id())) continue;
                    if (s->Open_id() == CHeroID) {
                        checkOpenConfig = s;
                        break;
                    }
                }
            }
        }
    }
    if (checkHeroConfig && shown >= checkHeroConfig->Open_value()) {
        const int32_t id = checkHeroConfig->Id();
        map.SetStageNum(mapID, shown);
        GameData::Instance().AddHero(id);
        save::AddNewTip(save::kTipHero, id);
        checkHeroConfig.reset();
        if (auto heroes = DataManager::Instance().GetHeroList()) {
            for (const auto& h : *heroes) {
                if (!h || GameData::Instance().BHaveHero(h->Id()) || h->Open_type() != 0) continue;
                checkHeroConfig = h;
                break;
            }
        }
    }
}

void Battlelogic::CreateCardLoot(CardBase* card) {
    if (!card) return;
    // Keeps the card alive to the end of the call, even if a buff effect or event drops it from
    // the row. For a card not held by a shared pointer, lock() gives null instead of throwing.
    auto keep = card->weak_from_this().lock();
    auto* bm = Hero ? Hero->buffManager.get() : nullptr;
    if (card->Type == ECardType_HP || card->Type == ECardType_Mp) {
        // Potion cards pay no gold or score. This buff turns them into another buff, whose id is
        // in Value3 and whose layers are GetBuffValue().
        if (auto f = bm ? bm->GetABuffbyType(BuffType_yaoshui_addhudun) : nullptr) {
            const int32_t id = f->buffConfig ? f->buffConfig->Value3() : 0;
            bm->AddBuff(id, f->GetBuffValue(), Hero.get(), 0);
            f->BuffTriggerSkillEff();
        }
        return;
    }
    if (card->Type != ECardType_Monster) return;

    int32_t g = card->Gold;
    runmath::AddTo(KillMonsterNum, 1);
    if (bm) {
        // Bonuses from several buffs add up: a card worth 10 with buffs of 2 and 3 pays 15. Buffs
        // marked bremove can still be in the list and are skipped.
        for (auto& f : bm->GetBuffbyType(BuffType_kill_addgold)) {
            if (!f || f->bremove) continue;
            runmath::AddTo(g, f->GetBuffValue());
            f->BuffTriggerSkillEff();
        }
    }
    AddAndUpdateGold(g);
    auto& gd = GameData::Instance();
    // KillMonsterNum above has counted the boss too; KillBossNum is an extra count.
    if (card->bBoss) {
        AddAndUpdateStore(10);
        runmath::AddTo(KillBossNum, 1);
        gd.AddKillBoss();
    } else {
        AddAndUpdateStore(3);
        gd.AddKillMonster();
        if (card->MonsterType == EMonsterType_gebulin) gd.AddKillGebulin();
    }
    // A card's tap writes its turn when the tap ends; a skill's kill is a
    // turn of its own.
    if (battleState == EBattleState_skillPlay || battleState == EBattleState_skillWait) runevents::Turn();
}

void Battlelogic::ShowEnd() {
    battleState = EBattleState_End;
    eng::Log::Error("死亡  ");
    GetBattleScreen()->OpenBattleEnd();
}

// Returns the run to normal play and heals half of MaxHp, rounded down: 75 gives 37. BEndAD
// records that this was used.
void Battlelogic::EndAbBack() {
    BEndAD = true;
    battleState = EBattleState_Normal;
    if (Hero) Hero->IncHP(Hero->MaxHp / 2, "");
}

void Battlelogic::CreateAndAddZhufu() {
    // The leading :: is needed, since the plain name would find this member function, which takes
    // no argument.
    if (Hero) ::CreateAndAddZhufu(Hero.get());
}

void Battlelogic::CreateAndAddZuzhou() {
    if (Hero) ::CreateAndAddZuzhou(Hero.get());
}
