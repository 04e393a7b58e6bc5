// Whole runs on the game's own tables (the built table resources), played
// headless by a simple player with a fixed seed through the game's own tap
// table: taps the first live monster, else the first card that is not the
// bottom; choice panels hand their card straight back; the revive offer is
// declined.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "core/audio_tools.h"
#include "tests/battle/run/run_fixture.h"
#include "tests/support/expect_log.h"

namespace {

// Plays complete battles without a window on the built tables and checks that the same stage and
// seed give the same run twice. The tables come from a directory named in the environment, and
// loading stops with false at the first one that is absent or does not parse. A run resets the
// process state, loads tables, seeds the random numbers and installs screen hooks before the
// battle begins, then alternates taps with frames of fixed length. A separate test scans the buff
// table for attribute numbers outside the accepted range.
bool LoadBuiltTables() {
    const char* dir = std::getenv("QORV_RES_DIR");
    if (!dir) return false;
    for (const auto& name : DataManager::TXT_NAME_ARRAY) {
        std::ifstream in(std::string(dir) + "/ResTxt/" + name + ".bytes", std::ios::binary);
        if (!in) return false;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!DataManager::Instance().ParseLoadedTxt(name, &bytes)) return false;
    }
    return true;
}

// tapped holds card IDs in tap order, so a replay that drifts shows at its first different card.
// kills includes bosses: 5 kills with 1 boss score 3 * 4 + 10 = 22. ended stays false when a run
// used up its taps or got stuck.
struct RunResult {
    std::vector<int32_t> tapped;
    int32_t score = 0, gold = 0, kills = 0, bosses = 0;
    bool ended = false;
};

class ContentRunTest : public FreshProcessTest {
  protected:
    runfix::ScreenHooks screen_;
    static Battlelogic& b() { return Battlelogic::Instance(); }
    // The clock moves first, so the battle and the timers see the same new time within one frame.
    static void Frame() {
        eng::Time::BeginFrame();
        Battlelogic::Instance().Update();
        TimerManager::Instance().OnUpdate();
    }

    RunResult Play(int32_t stage, int32_t seed, int taps) {
        ResetProcessState();
        TimerManager::Instance().Init();
        // A fixed step of 1/30 second keeps the run independent of the machine's speed, without
        // which two runs could differ.
        eng::Time::SetFixedFrameTime(1.0 / 30.0);
        // The main scene's sound players: the run plays its sounds.
        AudioTools::CreateSceneObject();
        EXPECT_TRUE(LoadBuiltTables());
        GameData::Instance().Init();
        // Has to come before InitBattle, so that random draws made while setting up the battle are
        // repeatable too.
        BattleFuncion::SetRandomSeed(seed);
        auto& s = screen_;
        // Clears hooks left by the previous run on this fixture before setting the ones a run
        // needs.
        s = {};
        s.Toast = [](const std::string&) {};
        s.OpenEndAd = [] { Battlelogic::Instance().ShowEnd(); };
        s.OpenBattleEnd = [] {};
        s.OpenCardInfo = [](std::shared_ptr<CardBase>) {};
        s.Install();
        b().mapID = stage;
        b().InitBattle();
        // 70 frames, about 2.3 seconds of game time, let the opening play out before the first
        // tap.
        for (int f = 0; f < 70; ++f) Frame();

        RunResult r;
        static const std::set<int32_t> panelKinds{ECardType_Box,   ECardType_Shop,    ECardType_Jitan_shuxing,
                                                  ECardType_Jitan, ECardType_Duchang, ECardType_bossjiangli,
                                                  ECardType_tupo};
        for (int t = 0; t < taps && b().battleState != EBattleState_End; ++t) {
            // Waits up to 60 frames, 2 seconds of game time, for the battle to accept a tap; if it
            // still does not, the run is given up below.
            for (int f = 0;
                 f < 60 && b().battleState != EBattleState_Normal && b().battleState != EBattleState_End; ++f)
                Frame();
            if (b().battleState != EBattleState_Normal) break;
            // A live monster wins at once, even after another card was noted: a dead monster, a
            // live card and a live monster give other = 1, then slot = 2. With neither, slot 0 is
            // tapped.
            int32_t slot = -1, other = -1;
            for (int32_t i = 0; i < 3; ++i) {
                const auto& c = b().CardList[static_cast<size_t>(i)];
                EXPECT_TRUE(c) << "slot " << i << " empty at tap " << t;
                if (c && c->Type == ECardType_Monster && !c->BDie()) {
                    slot = i;
                    break;
                }
                if (other < 0 && c && !c->BDie() && c->Type != ECardType_kong) other = i;
            }
            if (slot < 0) slot = other < 0 ? 0 : other;
            // The pointer is copied, not referenced, so the card's type can still be read after
            // the click, which may change the slot.
            const auto card = b().CardList[static_cast<size_t>(slot)];
            r.tapped.push_back(card->ID);
            b().CardClickIndex(slot);
            if (panelKinds.count(card->Type)) b().CardChoiceBack();
            for (int f = 0; f < 3; ++f) Frame();
            // Score comes only from kills: 3 a monster, 10 a boss.
            EXPECT_EQ(b().GetScore(), 3 * (b().KillMonsterNum - b().KillBossNum) + 10 * b().KillBossNum);
            EXPECT_GE(b().BossBarNum, 0);
        }
        r.score = b().GetScore();
        r.gold = b().GetGold();
        r.kills = b().KillMonsterNum;
        r.bosses = b().KillBossNum;
        r.ended = b().battleState == EBattleState_End;
        return r;
    }
};

// The log texts named here are expected because no UI is loaded.
TEST_F(ContentRunTest, SeededRunsOnTheGameTablesReplayExactly) {
    // Runs without the UI: the panels and effects they open cannot load.
    ExpectLog noUi(
        {"PanelManager: no normal layer", "no layout loader is installed", ": Load resource error!!!"});
    ExpectLog traces = ExpectLog::GameTraces();
    for (int32_t stage : {1, 2}) {
        SCOPED_TRACE(stage);
        // Both calls must get identical arguments; Play resets the state itself, so the second run
        // starts from the same point.
        const auto first = Play(stage, 2024 + stage, 3000);
        const auto second = Play(stage, 2024 + stage, 3000);
        EXPECT_TRUE(first.ended) << "the run reached its end";
        EXPECT_EQ(first.tapped, second.tapped);
        EXPECT_EQ(first.score, second.score);
        EXPECT_EQ(first.gold, second.gold);
        // Two runs that did nothing would also be equal, so these minimums make sure that
        // something was played.
        EXPECT_GT(first.kills, 3);
        EXPECT_GT(first.tapped.size(), 10u);
    }
}

TEST_F(ContentRunTest, AttributeBuffsNameOnlyAttributesTheRuleApplies) {
    ResetProcessState();
    ASSERT_TRUE(LoadBuiltTables());
    auto& dm = DataManager::Instance();
    int attributeRows = 0;
    // Probes ids one by one and skips gaps; a buff with an id above 2000 would not be looked at.
    for (int32_t id = 1; id <= 2000; ++id) {
        auto row = dm.GetBuffData(id);
        if (!row || row->Buff_type() != BuffType_Attribute) continue;
        ++attributeRows;
        // An empty list would pass the loop below without checking anything.
        ASSERT_FALSE(row->Attribute_id().empty()) << row->Name();
        for (int32_t index : row->Attribute_id()) EXPECT_TRUE(index >= 1 && index <= 5) << row->Name();
    }
    // Fails when no attribute buff was found, so the test cannot pass on a table it never really
    // examined.
    EXPECT_GT(attributeRows, 0);
}

}  // namespace
