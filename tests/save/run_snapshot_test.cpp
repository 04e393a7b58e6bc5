// The pause road: which pauses snapshot the run, which delete the snapshot.
#include "save/run_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "save/atomic_file.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "tests/save/save_fixture.h"
#include "tests/support/expect_log.h"

namespace fs = std::filesystem;

namespace {

// The defaults describe a run that can be snapshotted, so a case needs to change only one field.
// `score` is the held value, not the shown one: the case for a shown score of 0 sets it to -10.
struct FakeRun : save::RunState {
    bool open = true, alive = true, ended = false, throws = false;
    int32_t score = 110;
    bool BattleScreenOpen() const override { return open; }
    bool HeroAlive() const override { return alive; }
    bool RunEnded() const override { return ended; }
    int32_t HeldScore() const override { return score; }
    void CopyTo(BattleSnapshot& s) const override {
        s.mapid = 4;
        s.score = score;
        s.buffid = {1};
        // Throws with three fields filled and three lists still empty, so a half-made copy can be
        // told from a whole one.
        if (throws) throw std::runtime_error("card list is empty");
        s.buffLayer = {1};
        s.buffLevel = {1};
        s.buffSkillID = {1};
    }
};

class PauseTest : public SaveTest {
  protected:
    GameData& gd() { return GameData::Instance(); }
    std::string snapshotPath() const { return SaveFile("battledata_"); }
};

}  // namespace

TEST_F(PauseTest, Outcomes) {
    ExpectLog refused("snapshot copy failed: card list is empty");
    struct Case {
        const char* name;
        FakeRun run;
        save::PauseOutcome outcome;
        bool snapshotAfter;  // the snapshot file exists afterwards
        bool flagAfter;
    };
    // Starts from the live run and changes one thing, so the outcome of a row comes from that
    // field.
    auto run = [](auto change) {
        FakeRun r;
        change(r);
        return r;
    };
    // In this table only `Deleted` removes the file. With no battle screen, an ended run or a
    // failed copy, the earlier snapshot stays on disk but the flag goes off, so the file's
    // presence alone does not mean that a run is on offer.
    const Case cases[] = {
        {"live run", FakeRun{}, save::PauseOutcome::Saved, true, true},
        {"no battle screen", run([](FakeRun& r) { r.open = false; }), save::PauseOutcome::NoBattle, true,
         false},
        {"ended", run([](FakeRun& r) { r.ended = true; }), save::PauseOutcome::Ended, true, false},
        {"copy throws", run([](FakeRun& r) { r.throws = true; }), save::PauseOutcome::CopyFailed, true,
         false},
        {"hero dead", run([](FakeRun& r) { r.alive = false; }), save::PauseOutcome::Deleted, false, false},
        {"shown score 0", run([](FakeRun& r) { r.score = -10; }), save::PauseOutcome::Deleted, false, false},
    };
    for (const auto& c : cases) {
        // Each case starts from an earlier good snapshot with the flag set.
        gd().Init();
        // Cleared by hand, so that a true value below comes from a snapshot taken in this round
        // and not from an earlier case, as all cases share one GameData.
        gd().isSaveBattleManual = false;
        ASSERT_EQ(save::SnapshotOnPause(FakeRun{}), save::PauseOutcome::Saved);
        // A copy, because the next call works with the same record.
        const BattleSnapshot before = BattleSaveData::Instance().Values();

        EXPECT_EQ(save::SnapshotOnPause(c.run), c.outcome) << c.name;
        EXPECT_EQ(fs::exists(snapshotPath()), c.snapshotAfter) << c.name;
        EXPECT_EQ(gd().bHaveBattleSave, c.flagAfter) << c.name;
        if (c.outcome == save::PauseOutcome::CopyFailed) {
            EXPECT_EQ(BattleSaveData::Instance().Values(), before) << "a failed copy leaves the record";
        }
        if (c.outcome == save::PauseOutcome::Saved) {
            EXPECT_TRUE(gd().isSaveBattleManual);
            save::ProgressImage onDisk;
            // The flag in memory is not enough: a game killed while paused has only the disk to go
            // by, so the pause itself must have written the progress file.
            ASSERT_TRUE(save::DecodeProgress(ReadBytes(SaveFile("gamedata21_")), onDisk).ok);
            EXPECT_TRUE(onDisk.bHaveBattleSave);
        }
    }
}

TEST_F(PauseTest, UnwritableSnapshotOffersNoResume) {
    ExpectLog failed("savebattle failed: cannot create ");
    gd().Init();
    // A directory in the place of the temporary file makes creating that file fail. Only the
    // snapshot is blocked. gamedata21_ can still be written, which the last check needs, as the
    // false flag has to reach the disk.
    fs::create_directories(save::TmpPathOf(snapshotPath()));  // the snapshot cannot be written
    EXPECT_EQ(save::SnapshotOnPause(FakeRun{}), save::PauseOutcome::SaveFailed);
    EXPECT_FALSE(gd().bHaveBattleSave);
    save::ProgressImage onDisk;
    ASSERT_TRUE(save::DecodeProgress(ReadBytes(SaveFile("gamedata21_")), onDisk).ok);
    EXPECT_FALSE(onDisk.bHaveBattleSave);
}
