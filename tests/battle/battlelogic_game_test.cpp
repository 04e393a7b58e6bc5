// A run inside the real game, headless: the battle screen opens the run, a
// simple player taps through it until the hero falls, and the run-end
// summary settles the run into the player's progress.
#include <gtest/gtest.h>

#include <set>

#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "core/battle_funcion.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "tests/battle/screen_env.h"
#include "ui/panel_manager.h"

namespace {

class RunInGameTest : public screentest::ScreenTest {};

TEST_F(RunInGameTest, DeathAfterTheReviveWasUsedSettlesTheRunIntoTheSaveData) {
    BattleFuncion::SetRandomSeed(77);
    auto& gd = GameData::Instance();
    const int32_t goldBefore = gd.GetGold();
    const int32_t bestBefore = MapData::Instance().GetStageNum(1);
    OpenBattle();
    auto& b = Battlelogic::Instance();
    b.BEndAD = true;  // the one revive is gone: a death goes to the summary

    static const std::set<int32_t> panelKinds{ECardType_Box,   ECardType_Shop,    ECardType_Jitan_shuxing,
                                              ECardType_Jitan, ECardType_Duchang, ECardType_bossjiangli,
                                              ECardType_tupo};
    static const char* const panelNames[] = {"SeSkillUI", "ShopUI",  "SeAttUI",  "RanSJUI",
                                             "DuchangUI", "BossRUI", "TpSkillUI"};
    for (int t = 0; t < 600 && b.battleState != EBattleState_End; ++t) {
        if (!h().RunUntil(
                [&] { return b.battleState == EBattleState_Normal || b.battleState == EBattleState_End; },
                300))
            break;
        if (b.battleState == EBattleState_End) break;
        int32_t slot = 0;
        for (int32_t i = 0; i < 3; ++i) {
            const auto& c = b.CardList[static_cast<size_t>(i)];
            if (c && c->Type == ECardType_Monster && !c->BDie()) {
                slot = i;
                break;
            }
        }
        const auto card = b.CardList[static_cast<size_t>(slot)];
        ASSERT_TRUE(card);
        b.CardClickIndex(slot);
        if (panelKinds.count(card->Type)) {
            // The player leaves the choice panel without choosing.
            h().Frames(3);
            for (const char* name : panelNames) PanelManager::Instance().ForceCLosePanel(name);
            b.CardChoiceBack();
        }
        h().Frames(2);
    }
    ASSERT_EQ(b.battleState, EBattleState_End);
    ASSERT_TRUE(h().RunUntil([&] { return Active("BattleEndUI"); }, 120)) << "the summary never opened";

    const int32_t score = b.GetScore();
    EXPECT_GT(b.KillMonsterNum, 0);
    EXPECT_EQ(gd.GetGold(), goldBefore + b.GetGold() + score + 15 * b.KillBossNum);
    EXPECT_EQ(MapData::Instance().GetStageNum(1), std::max(bestBefore, score));
    ASSERT_TRUE(gd.GetHeroData(b.CHeroID));
    EXPECT_EQ(gd.GetHeroData(b.CHeroID)->Score, score);
    EXPECT_FALSE(gd.bHaveBattleSave);
}

}  // namespace
