// The run's states, gold and score, unlocks, the autosave and the resume.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "battle/panels/battle_ui.h"
#include "save/battle_save_data.h"
#include "save/save_seams.h"
#include "tests/battle/run/run_fixture.h"
#include "tests/support/expect_log.h"
#include "ui/ui_host_base.h"

namespace {

using runfix::RunTest;

// Drives the Battlelogic singleton with chosen cards: Put lays a card of a given id in a slot,
// CardClickIndex taps it, and Run lets game time pass so that timers fire. A tap takes effect only
// in the Normal state, so tests let a wait run out before the next tap, and Start already returns
// a run that accepts taps. Calls towards the screen are seen through the hooks in screen, toasts
// and battleEndOpened. Resume tests fill BattleSaveData first, then set BLoadBattle, then call
// InitBattle, and run 2.1 s where they need the run past its deal. Unlocks and counters live in
// the GameData and MapData singletons.
class StateTest : public RunTest {};

// Calls InitBattle itself instead of Start, because Start would return with the deal's wait
// already over.
TEST_F(StateTest, DealWaitsThenTapsResolveAndWaitsIgnoreTaps) {
    b().mapID = 1;
    b().InitBattle();
    EXPECT_EQ(b().battleState, EBattleState_Wait);
    EXPECT_FLOAT_EQ(b().stateTime, 3.0f);
    for (const auto& c : b().CardList) ASSERT_TRUE(c);

    auto& m = Put(0, 101);
    const int32_t hp = m.HP;
    b().CardClickIndex(0);  // during the deal
    EXPECT_EQ(m.HP, hp);

    // The two runs straddle the 2 s mark, 1.9 s before it and 2.1 s after it, so the check does
    // not depend on landing exactly on the timer. The stateTime of 3 s is still not used up when
    // the state turns Normal.
    Run(1.9);
    EXPECT_EQ(b().battleState, EBattleState_Wait);
    Run(0.2);  // the deal's 2 s timer
    EXPECT_EQ(b().battleState, EBattleState_Normal);

    // The skill states are forced by hand, as no skill is cast here. The same tap on the same
    // monster must do nothing in them and then do damage once the state is Normal, which shows
    // that the state alone blocks it.
    for (auto s : {EBattleState_skillWait, EBattleState_skillPlay}) {
        b().battleState = s;
        b().CardClickIndex(0);
        EXPECT_EQ(m.HP, hp);
    }
    b().battleState = EBattleState_Normal;
    b().CardClickIndex(0);
    EXPECT_LT(m.HP, hp);
    EXPECT_EQ(b().battleState, EBattleState_Wait);
    Run(0.3);
    EXPECT_EQ(b().battleState, EBattleState_Normal);
}

// The open panel is faked by the ShopOpen hook. The tap on the monster is swallowed: its HP stays,
// the shop is asked to show itself exactly once and the player gets one toast.
TEST_F(StateTest, AnOpenChoicePanelIsShownAgainInsteadOfResolvingTheTap) {
    Start();
    int shown = 0;
    screen.ShopOpen = [] { return true; };
    screen.ShowShop = [&] { ++shown; };
    auto& m = Put(0, 101);
    const int32_t hp = m.HP;
    b().CardClickIndex(0);
    EXPECT_EQ(m.HP, hp);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], "请先选择");
}

// The follow-up tap needs the hero above a fifth of its full HP and the monster still there. With
// MaxHp at 100, 80 passes, while 20 is exactly the limit and already stops it.
TEST_F(StateTest, AutoAttackTapsTheLastMonsterAgainWhileTheHeroIsHealthy) {
    struct Case {
        const char* name;
        int32_t heroHpOf100;
        bool fled;
        bool expectTap;
    } cases[] = {
        {"healthy hero", 80, false, true},
        {"exactly 20 %", 20, false, false},
        {"the monster fled", 80, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        b().AutoAttack = true;
        auto& m = Put(0, 101);
        // With 1000 HP the monster outlives the first tap, so there is something left to hit
        // again, and with no attack it cannot lower the hero's HP that the case sets.
        m.HP = m.MaxHp = 1000;
        m.Attack = 0;
        // Potions in the other two slots leave slot 0 as the only monster in the row.
        Put(1, 8);
        Put(2, 8);
        b().Hero->MaxHp = 100;
        b().CardClickIndex(0);
        ASSERT_TRUE(b().BAutoAttackNormal);
        // Hero HP and the flee flag are set after the first tap, which has to succeed in each case
        // to arm the repeat. Only the follow-up then sees the case's values.
        b().Hero->HP = c.heroHpOf100;
        m.BRun = c.fled;
        // Read after the first hit, so a lower value later can only come from the automatic tap.
        const int32_t hp = m.HP;
        Run(0.25);
        EXPECT_EQ(m.HP < hp, c.expectTap);
    }
}

// The potion heals at the tap, 50 + 10 = 60, but the card stays in its slot for the 0.7 s wait.
// Only after that does another card take its place and the boss bar move by one.
TEST_F(StateTest, ConsumedCardLeavesAfterItsWait) {
    Start();
    Put(1, 8);  // a health potion of 10
    b().Hero->HP = 50;
    auto before = b().CardList[1];
    b().CardClickIndex(1);
    EXPECT_EQ(b().Hero->HP, 60);
    EXPECT_EQ(b().battleState, EBattleState_Wait);
    EXPECT_FLOAT_EQ(b().stateTime, 0.7f);
    Run(0.7);
    EXPECT_NE(b().CardList[1], before);
    EXPECT_EQ(b().BossBarNum, 1);
}

// With two bottom cards and a monster the tap is ignored and the state stays Normal, so the player
// can still deal with the monster. Replacing that monster by a third bottom card makes the same
// tap end the run.
TEST_F(StateTest, BottomRowEndsTheRunOnlyWhenAllThreeAreBottomCards) {
    Start();
    Put(0, 1);
    Put(1, 1);
    Put(2, 101);
    b().CardClickIndex(0);
    EXPECT_EQ(battleEndOpened, 0);
    EXPECT_EQ(b().battleState, EBattleState_Normal);
    Put(2, 1);
    b().CardClickIndex(0);
    EXPECT_EQ(battleEndOpened, 1);
    EXPECT_EQ(b().battleState, EBattleState_End);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), "到达底层");
}

class GoldScoreTest : public RunTest {};

// Gold and score are held shifted: the field is the amount minus 51 for gold and minus 10 for
// score. So 0 gold is held as -51 and 100 as 49. Code that touches the fields directly must apply
// the shift, while the getters and SetGold already do.
TEST_F(GoldScoreTest, HeldOffsetsAndTheGainWindow) {
    Start();
    EXPECT_EQ(b().m_goldNum, -51);
    EXPECT_EQ(b().score, -10);
    EXPECT_EQ(b().GetGold(), 0);
    EXPECT_EQ(b().GetScore(), 0);
    b().SetGold(100);
    EXPECT_EQ(b().m_goldNum, 49);
    b().SetGold(0);

    std::vector<int32_t> gains;
    // The hook's second argument is the gain summed over a burst, not the amount of one call. The
    // calls fall at 0, 0.2, 0.4 and 0.8 s: the first three add up to 5, 10 and 15, and the last,
    // after a pause of 0.4 s, starts again at 5. The gold itself still grows by 5 each time, to
    // 20.
    screen.GoldChanged = [&](int32_t, int32_t gain) { gains.push_back(gain); };
    b().AddAndUpdateGold(5);
    Run(0.2);
    b().AddAndUpdateGold(5);
    Run(0.2);
    b().AddAndUpdateGold(5);
    Run(0.4);
    b().AddAndUpdateGold(5);
    EXPECT_EQ(gains, (std::vector<int32_t>{5, 10, 15, 5}));
    EXPECT_EQ(b().GetGold(), 20);
}

// The loot is 10 gold: the boss's own 7 and 3 more with one layer of the buff. The kill counts in
// both KillBossNum and KillMonsterNum, but of the two achievement counters only slot 5 moves, not
// slot 4.
TEST_F(GoldScoreTest, BossKillWithAKillGoldBuff) {
    Start();
    GameData::Instance().ChengjiuMaxData[4] = 100;
    GameData::Instance().ChengjiuMaxData[5] = 100;
    b().Hero->buffManager->AddBuff(runfix::kKillGold, 1, nullptr, 0);
    auto& boss = Put(0, 201);
    boss.bBoss = true;
    boss.Gold = 7;
    // CreateCardLoot is called directly on a card already at 0 HP, so no fight and no tap can add
    // to the numbers checked.
    boss.HP = 0;
    b().CreateCardLoot(&boss);
    EXPECT_EQ(b().GetGold(), 10);
    EXPECT_EQ(b().GetScore(), 10);
    EXPECT_EQ(b().KillBossNum, 1);
    EXPECT_EQ(b().KillMonsterNum, 1);
    EXPECT_EQ(GameData::Instance().ChengjiuData[5], 1);
    EXPECT_EQ(GameData::Instance().ChengjiuData[4], 0);
}

// Unlike the boss, a goblin moves counter 4 as an ordinary kill and counter 10 as well, and it is
// worth 3 points.
TEST_F(GoldScoreTest, GoblinKillFeedsTheCounters) {
    Start();
    auto& gd = GameData::Instance();
    gd.ChengjiuMaxData[4] = 100;
    gd.ChengjiuMaxData[10] = 100;
    auto& goblin = Put(0, 301);
    goblin.HP = 0;
    b().CreateCardLoot(&goblin);
    EXPECT_EQ(b().GetScore(), 3);
    EXPECT_EQ(gd.ChengjiuData[4], 1);
    EXPECT_EQ(gd.ChengjiuData[10], 1);
}

// The score climbs in steps of 3. At 3 nothing opens, at 6 stage 2 does and at 9 hero 2 does.
// checkOpenConfig and checkHeroConfig point at the next thing to unlock, so the stage pointer has
// to move on to 3 once stage 2 is open.
TEST_F(GoldScoreTest, ScoreUnlocksTheNextStageAndHeroOnce) {
    Start();
    ASSERT_TRUE(b().checkOpenConfig);
    EXPECT_EQ(b().checkOpenConfig->Id(), 2);
    ASSERT_TRUE(b().checkHeroConfig);
    EXPECT_EQ(b().checkHeroConfig->Id(), 2);
    auto& map = MapData::Instance();
    EXPECT_FALSE(map.bStageOpen(2));

    b().AddAndUpdateStore(3);
    EXPECT_FALSE(map.bStageOpen(2));
    b().AddAndUpdateStore(3);  // 6: the stage's threshold
    EXPECT_TRUE(map.bStageOpen(2));
    EXPECT_EQ(map.GetStageNum(1), 6);
    // A type-1 stage opened: next is the hero's own stage.
    ASSERT_TRUE(b().checkOpenConfig);
    EXPECT_EQ(b().checkOpenConfig->Id(), 3);

    b().AddAndUpdateStore(3);  // 9: hero 2
    EXPECT_TRUE(GameData::Instance().BHaveHero(2));
    // At 12 both thresholds are long passed. This extra step shows that an unlock is announced
    // once and not again with each later gain, hence the counts of exactly 1 below.
    b().AddAndUpdateStore(3);

    const auto& tips = save::PendingNewTips();
    EXPECT_EQ(std::count(tips.begin(), tips.end(), save::NewTip{save::kTipStage, 2}), 1);
    EXPECT_EQ(std::count(tips.begin(), tips.end(), save::NewTip{save::kTipHero, 2}), 1);
}

class SnapshotTest : public RunTest {
  protected:
    // A run some turns in: kills, gold, a portal chain and used countdowns.
    void PlayAWhile() {
        Start();
        for (int turn = 0; turn < 6; ++turn) {
            auto& m = Put(0, 101);
            // One HP left makes each tap a kill, and the 0.7 s run afterwards covers the wait of a
            // used card, so the next turn's tap is accepted.
            m.HP = 1;
            b().CardClickIndex(0);
            Run(0.7);
        }
        // Set after the turns, since a draw would use up a link of the chain. The tests can
        // therefore rely on 5 links of card 48 being left.
        b().chuansongUnitID = 48;
        b().chuansongUnitNum = 5;
        b().BossBarMax = 40;
        b().BEndAD = true;
        b().Hero->AddAtt[1] = 4;
        b().Hero->UpdateAtt();
        b().Hero->HP = 33;
    }
};

TEST_F(SnapshotTest, PauseWithoutTheBattleScreenOnlyClearsTheFlag) {
    PlayAWhile();
    // Raised by hand first, so that the check proves the pause lowers it and did not just find it
    // low.
    GameData::Instance().bHaveBattleSave = true;
    b().Onpause();
    EXPECT_FALSE(GameData::Instance().bHaveBattleSave);
    EXPECT_FALSE(std::filesystem::exists(BattleSaveData::Instance().SavePath()));
}

// One run goes through the pause outcomes in turn, and each step builds on the file the previous
// one left. A live run with points writes the file, the end state keeps it but lowers the flag,
// and a run without points or with a dead hero deletes it.
TEST_F(SnapshotTest, PauseRoadWithTheBattleScreenOpen) {
    ExpectLog standIn("UILogicManager GetUILogic notfindScreenStandIn");
    PlayAWhile();
    // A host not named after a panel: it binds nothing, it only marks the
    // battle screen as open.
    auto* go = eng::GameObject::Create("ScreenStandIn");
    BattleUI::Instance().host = go->AddComponent<UIHostBase>();
    auto& gd = GameData::Instance();
    const std::string path = BattleSaveData::Instance().SavePath();

    b().Onpause();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(gd.bHaveBattleSave);
    EXPECT_TRUE(gd.isSaveBattleManual);
    EXPECT_EQ(BattleSaveData::Instance().score, b().score);

    // The end state leaves the file but clears the flag.
    b().battleState = EBattleState_End;
    b().Onpause();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(gd.bHaveBattleSave);

    // Nothing scored: the snapshot goes.
    b().battleState = EBattleState_Normal;
    // The held value of a score of 0, because of the offset of 10.
    b().score = -10;
    b().Onpause();
    EXPECT_FALSE(std::filesystem::exists(path));

    // A dead hero: the snapshot goes too.
    b().score = 20;
    b().Onpause();
    ASSERT_TRUE(std::filesystem::exists(path));
    b().Hero->HP = 0;
    b().Onpause();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(gd.bHaveBattleSave);
}

// The buff lists run in parallel: index 0 of id, layer, level and skill id describes the same
// buff. A buff marked bremove is skipped in all of them, so of the two added here one entry is
// left.
TEST_F(SnapshotTest, HeroSlotsAndLiveBuffsAreCopied) {
    PlayAWhile();
    auto& h = *b().Hero;
    h.HP = 33;
    h.MP = 7;
    h.AddAtt[1] = 4;
    h.EventAtt[4] = 2;
    auto kept = h.buffManager->AddBuff(runfix::kDamageUp, 3, nullptr, 0);
    ASSERT_TRUE(kept);
    kept->SkillLevel = 2;
    kept->SkillID = 55;
    auto gone = h.buffManager->AddBuff(runfix::kBleed, 1, nullptr, 0);
    ASSERT_TRUE(gone);
    gone->bremove = true;
    BattleSnapshot s;
    b().FillSnapshot(s);
    EXPECT_EQ(s.HP, 33);
    EXPECT_EQ(s.MP, 7);
    EXPECT_EQ(s.AddAtt[1], 4);
    EXPECT_EQ(s.EventAtt[4], 2);
    EXPECT_EQ(s.SkillNum, h.SkillNum);
    ASSERT_EQ(s.buffid.size(), 1u);
    EXPECT_EQ(s.buffid[0], runfix::kDamageUp);
    EXPECT_EQ(s.buffLayer[0], 3);
    EXPECT_EQ(s.buffLevel[0], 2);
    EXPECT_EQ(s.buffSkillID[0], 55);
    EXPECT_EQ(s.heroid, 1);
    EXPECT_EQ(s.mapid, 1);
}

TEST_F(SnapshotTest, AUsedCardIsNotHandedBackByAResume) {
    Start();
    Put(0, 101);
    Put(1, 8);  // a health potion
    Put(2, 101);
    // No time passes between this tap and the snapshot, so the potion has not been replaced yet.
    // It must still be stored as 0, or a resume would let the player drink it twice.
    b().CardClickIndex(1);
    // The autosave at the tap sees the potion used up.
    BattleSnapshot s;
    b().FillSnapshot(s);
    EXPECT_EQ(s.CardID[0], 101);
    EXPECT_EQ(s.CardID[1], 0);
    EXPECT_EQ(s.CardID[2], 101);
}

TEST_F(SnapshotTest, RoundTripThroughTheFileAndResume) {
    PlayAWhile();
    BattleSnapshot taken;
    b().FillSnapshot(taken);
    EXPECT_EQ(taken.score, b().score);
    EXPECT_EQ(taken.m_goldNum, b().m_goldNum);
    // The portal chain has no fields of its own in the snapshot: its card id travels in ItemCD[8]
    // and the links left in ItemCD[9].
    EXPECT_EQ(taken.ItemCD[8], 48);
    EXPECT_EQ(taken.ItemCD[9], 5);

    auto& file = BattleSaveData::Instance();
    file.Values() = taken;
    ASSERT_TRUE(file.Save());
    // Wiped before loading, so that equality below can only come from what was read from the file.
    file.Values() = BattleSnapshot{};
    ASSERT_EQ(file.LoadLocal(), SnapshotLoad::Loaded);
    EXPECT_EQ(file.Values(), taken);

    // A saved id 0 draws; the others come back as they were.
    file.CardID[2] = 0;
    b().mapID = 2;  // replaced by the snapshot's stage
    b().BLoadBattle = true;
    b().InitBattle();
    Run(2.1);
    EXPECT_EQ(b().mapID, taken.mapid);
    EXPECT_EQ(b().score, taken.score);
    EXPECT_EQ(b().m_goldNum, taken.m_goldNum);
    EXPECT_EQ(b().BossBarNum, taken.BossBarNum);
    EXPECT_EQ(b().KillMonsterNum, taken.KillMonsterNum);
    EXPECT_EQ(b().Level, taken.Level);
    EXPECT_TRUE(b().BEndAD);
    // The 40 set before the snapshot does not come back with it: the resumed run has 35.
    EXPECT_EQ(b().BossBarMax, 35);
    EXPECT_EQ(b().CardList[0]->ID, taken.CardID[0]);
    EXPECT_EQ(b().CardList[1]->ID, taken.CardID[1]);
    // The chain continues into the slot that drew.
    EXPECT_EQ(b().CardList[2]->ID, 48);
    EXPECT_EQ(b().chuansongUnitNum, 4);
    // The hero takes its own values back from the snapshot.
    EXPECT_EQ(b().Hero->HP, 33);
    EXPECT_EQ(b().Hero->AddAtt[1], 4);
    EXPECT_EQ(b().Hero->Attack, 14);
}

// A snapshot's hero is played only if the player owns it, otherwise the current hero steps in. So
// 2 wins over the current 1, while 0 and the unknown 77 fall back to the current hero.
TEST_F(SnapshotTest, AResumeKeepsTheSnapshotsHeroWhenThePlayerOwnsIt) {
    auto& gd = GameData::Instance();
    gd.AddHero(2);
    struct Case {
        const char* what;
        int32_t snapHero, current, played;
    } cases[] = {
        {"another hero chosen since", 2, 1, 2},
        {"no hero in the snapshot", 0, 2, 2},
        {"an unknown hero", 77, 1, 1},
    };
    for (const auto& c : cases) {
        gd.CurrentHeroID = c.current;
        auto& file = BattleSaveData::Instance();
        file.Values() = BattleSnapshot{};
        file.mapid = 1;
        file.heroid = c.snapHero;
        file.HP = 40;
        b().BLoadBattle = true;
        b().InitBattle();
        Run(2.1);
        EXPECT_EQ(b().CHeroID, c.played) << c.what;
        EXPECT_EQ(b().Hero->ID, c.played) << c.what;
    }
    // Not owned any more: the current hero.
    gd.HeroDataList.erase(std::remove_if(gd.HeroDataList.begin(), gd.HeroDataList.end(),
                                         [](const HeroData& h) { return h.ID == 2; }),
                          gd.HeroDataList.end());
    gd.CurrentHeroID = 1;
    // The rest of the snapshot is left from the last case. Only ownership has changed, so hero 2
    // is now refused. The hero is already settled when InitBattle returns, so no time needs to
    // pass.
    BattleSaveData::Instance().heroid = 2;
    b().BLoadBattle = true;
    b().InitBattle();
    EXPECT_EQ(b().CHeroID, 1);
    // A stage of type 2 plays its own hero whatever the snapshot says.
    gd.AddHero(2);
    BattleSaveData::Instance().mapid = 3;
    BattleSaveData::Instance().heroid = 2;
    b().BLoadBattle = true;
    b().InitBattle();
    EXPECT_EQ(b().CHeroID, b().stageConfig->Open_id());
}

TEST_F(SnapshotTest, CountdownsAndLevelAtTheEdgesOfTheirRangePlayOn) {
    // A snapshot may hold any countdown and any run level; the draws and the
    // monsters after the resume must not wrap them (undefined, and caught
    // here by the sanitizer). A level that low asks the random source for a
    // range below zero, which it refuses by design.
    ExpectLog negative("GetRandom max <0");
    for (int32_t edge : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        auto& file = BattleSaveData::Instance();
        file.Values() = BattleSnapshot{};
        file.mapid = 1;
        file.HP = 40;
        file.ItemCD.fill(edge);
        file.Level = edge;
        // The fill above also reached the two chain slots, where a huge count would turn the draws
        // into portal cards instead of exercising the countdowns.
        file.ItemCD[8] = 0;  // no portal chain
        file.ItemCD[9] = 0;
        b().BLoadBattle = true;
        b().InitBattle();
        Run(2.1);
        for (int turn = 0; turn < 3; ++turn) {
            auto& m = Put(0, 101);
            m.HP = 1;
            b().CardClickIndex(0);
            Run(0.7);
        }
        // Counted down from the top; from the bottom, not wrapped round to
        // the top (a due countdown is drawn and starts again from its table).
        for (int32_t cd : {b().jitanCD, b().shopCD, b().shuxingCD, b().duchangCD, b().tupoCD}) {
            if (edge > 0)
                EXPECT_LT(cd, edge);
            else
                EXPECT_LT(cd, 1'000'000);
        }
    }
}

TEST_F(SnapshotTest, SameSeedSameRun) {
    // Runs without the UI: the panels they open cannot load.
    ExpectLog noUi(
        {"PanelManager: no normal layer", "no layout loader is installed", "_uipkg: Load resource error!!!"});
    // Each call rebuilds the process state, the content and the player's data from nothing, so
    // nothing of the first run can leak into the second. The seed is set before Start because the
    // opening deal already draws.
    auto play = [this] {
        ResetProcessState();
        TimerManager::Instance().Init();
        eng::Time::SetFixedFrameTime(1.0 / 30.0);
        AudioTools::CreateSceneObject();
        runfix::InstallContent();
        GameData::Instance().Init();
        for (auto& h : GameData::Instance().HeroDataList) h.SkillList.clear();
        MapData::Instance().SetStageNum(1, 1);
        BattleFuncion::SetRandomSeed(99);
        screen = {};
        screen.Toast = [](const std::string&) {};
        screen.Install();
        Start();
        std::vector<int32_t> seen;
        for (int step = 0; step < 120 && b().battleState != EBattleState_End; ++step) {
            if (b().battleState == EBattleState_Normal) {
                // Tap the first monster, else the first card.
                int32_t slot = 0;
                for (int32_t i = 0; i < 3; ++i)
                    if (b().CardList[static_cast<size_t>(i)]->Type == ECardType_Monster) {
                        slot = i;
                        break;
                    }
                // Recorded before the tap, which may use the card up. The final score and gold are
                // appended after the loop, so a difference in rewards shows even if the cards were
                // the same.
                seen.push_back(b().CardList[static_cast<size_t>(slot)]->ID);
                b().CardClickIndex(slot);
            }
            Run(0.5);
        }
        seen.push_back(b().GetScore());
        seen.push_back(b().GetGold());
        return seen;
    };
    const auto first = play();
    const auto second = play();
    // Guards against two equal but nearly empty lists: more than 10 entries, two of them totals,
    // means at least 9 taps.
    EXPECT_GT(first.size(), 10u);
    EXPECT_EQ(first, second);
}

}  // namespace
