// "gamedata21_" through GameData: round trips, failed loads that change
// nothing, the stage-18 rule, the backup and a kill in the middle of a save.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "engine/application.h"
#include "engine/log.h"
#include "save/atomic_file.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "save/progress_file.h"
#include "save/save_seams.h"
#include "tests/save/save_fixture.h"
#include "tests/save/save_tables_fixture.h"
#include "tests/support/expect_log.h"

namespace fs = std::filesystem;

namespace {

class SaveFileTest : public SaveTest {
  protected:
    GameData& gd() { return GameData::Instance(); }
    std::string path() const { return SaveFile("gamedata21_"); }

    // Index of the first captured message equal to `text` (or starting with
    // it, for the error logs that carry the reason), -1 when none.
    static int LogIndex(const std::string& text, bool prefix = false) {
        // An exact match is the default because "load" also begins "load error". rfind with
        // position 0 tries only the start of the message. The -1 for no match is below each real
        // index, so a test of order must also check that the earlier message exists.
        const auto& all = eng::Log::Captured();
        for (size_t i = 0; i < all.size(); ++i)
            if (prefix ? all[i].message.rfind(text, 0) == 0 : all[i].message == text)
                return static_cast<int>(i);
        return -1;
    }

    void MakeRichPlayer() {
        // Init comes first because the lines below build on its new player: hero 1 is fetched and
        // written to without being added here.
        gd().Init();
        gd().AddGold(1234);
        gd().AddDiamond(56);
        gd().AddBone(7);
        gd().AddHero(4);
        HeroData* h = gd().GetHeroData(4);
        h->Score = 880;
        h->TFPoint = 1;
        h->TrainData = {1, 2, 3, 4, 5, 0};
        h->SkillList = {3, 9};
        gd().GetHeroData(1)->Score = 150;
        gd().TuJianSkillIDList = {1, 3, 9};
        MapData::Instance().AddStageOpen(2);
        MapData::Instance().SetStageNum(2, 880);
        gd().ChengjiuData[4] = 77;
        gd().ChengjiuStar[4] = 2;
        gd().ChengjiuData[14] = 5;  // carried although never counted
        gd().HeroAdNum = 2;
        gd().HeroAdNum2 = 3;
        gd().Level = 11;
        gd().CurrentHeroID = 4;
        gd().TeachIndex = 6;
        gd().bHaveBattleSave = true;
        // ItemList, timeStap and GiftTime do not come back from the file. They are filled here so
        // that RoundTrip can see them empty or 0 after a load.
        gd().AddItem(nullptr);
        gd().timeStap[1] = 99;
        gd().GiftTime = 5;
    }

    // The state of a fresh process, with the same data folder.
    void Restart() {
        // Copied before the reset and set again after it, so the next Load finds the files written
        // so far while the game state in memory starts anew.
        const auto dir = dataDir;
        ResetProcessState();
        eng::Application::SetPersistentDataPath(dir.string());
    }
};

}  // namespace

TEST_F(SaveFileTest, RoundTrip) {
    MakeRichPlayer();
    const auto saved = gd().ToImage();
    ASSERT_TRUE(gd().Save());
    Restart();

    ASSERT_EQ(gd().Load(), GameDataLoad::Loaded);
    EXPECT_EQ(gd().ToImage(), saved);
    EXPECT_EQ(gd().GetGold(), 1234);
    EXPECT_EQ(gd().GetDiamond(), 56);
    EXPECT_EQ(gd().GetBone(), 7);
    EXPECT_EQ(gd().GetHeroData(4)->SkillList, (std::vector<int32_t>{3, 9}));
    EXPECT_EQ(MapData::Instance().GetStageNum(2), 880);
    EXPECT_TRUE(gd().bHaveBattleSave);
    // A saved pause sets this together with bHaveBattleSave, but a load brings back only the
    // latter.
    EXPECT_FALSE(gd().isSaveBattleManual);
    EXPECT_TRUE(gd().ItemList.empty());
    EXPECT_EQ(gd().timeStap[1], 0);
    EXPECT_EQ(gd().GiftTime, 0);
    // LogIndex gives the first match, so equality with the last index means that "load" was logged
    // once and that nothing came after it.
    EXPECT_EQ(LogIndex("load"), static_cast<int>(eng::Log::Captured().size()) - 1);
    EXPECT_EQ(LogIndex("load error", true), -1);
}

TEST_F(SaveFileTest, ShorterSaveLeavesNoOldBytes) {
    MakeRichPlayer();
    ASSERT_TRUE(gd().Save());
    const auto longer = fs::file_size(path());
    // Drops hero 4 (48 bytes) and three collected skills (12 bytes), so 304 bytes become 244.
    // Content written over the old file without shortening it would leave the size at 304.
    gd().HeroDataList.resize(1);
    gd().TuJianSkillIDList.clear();
    ASSERT_TRUE(gd().Save());
    EXPECT_EQ(fs::file_size(path()), save::EncodeProgress(gd().ToImage()).size());
    EXPECT_LT(fs::file_size(path()), longer);
}

TEST_F(SaveFileTest, MissingFileChangesNothingAndLogsNothing) {
    gd().Init();
    const auto before = gd().ToImage();
    // Messages logged up to here are not Load's, and only Load is judged below.
    eng::Log::Clear();
    EXPECT_EQ(gd().Load(), GameDataLoad::Missing);
    EXPECT_EQ(gd().ToImage(), before);
    EXPECT_TRUE(eng::Log::Captured().empty());
}

TEST_F(SaveFileTest, CutInEachBlockIsUnreadableAndChangesNothing) {
    ExpectLog unreadable("load error");
    MakeRichPlayer();
    ASSERT_TRUE(gd().Save());
    const auto full = ReadBytes(path());
    // The rich player: 2 stages, heroes 1 (one skill) and 4 (two), 3 collected skills.
    const size_t stages = 40, heroes = stages + 4 + 2 * 8 + 4;
    // The heroes start at 64. Hero 1 takes 40 + 4 bytes and hero 4 takes 40 + 8, which puts the
    // collected skills at 160 and the counters at 176.
    const size_t tujian = heroes + 4 + (40 + 4) + (40 + 8);
    const size_t counters = tujian + 4 + 12;
    struct Cut {
        const char* block;
        size_t at;
    };
    // Each offset is the length that is kept. Some fall inside a value, such as 42, which halves
    // the stage count; others fall between values, such as 156, which drops only the last skill of
    // the second hero. The final cut, 292, lacks just ChengjiuStar[14] and the two tail values. At
    // 296 the tiers are complete and the file would load.
    const Cut cuts[] = {{"empty file", 0},
                        {"head", 18},
                        {"stage count", stages + 2},
                        {"stage entry", stages + 8},
                        {"last stage", heroes - 2},
                        {"hero count", heroes + 1},
                        {"first hero", heroes + 4 + 12},
                        {"second hero's skills", tujian - 4},
                        {"collected skills", tujian + 8},
                        {"counters", counters + 30},
                        {"tiers", counters + 60 + 56}};
    // Checks the sums against the real length, 176 + 120 + 8 = 304. A change to MakeRichPlayer
    // stops the test here instead of moving the cuts into other blocks.
    ASSERT_EQ(counters + 120 + 8, full.size());

    for (const auto& c : cuts) {
        Restart();
        gd().Init();
        // The gold sets this player apart from a plain new one, so a failed load that resets the
        // state is caught as well as one that keeps half of the file.
        gd().AddGold(5);
        const auto before = gd().ToImage();
        WriteBytes(path(),
                   std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.at)));
        eng::Log::Clear();

        EXPECT_EQ(gd().Load(), GameDataLoad::Unreadable) << c.block;
        EXPECT_EQ(gd().ToImage(), before) << c.block;
        // The bare "load" is logged after a failure too, so it does not tell of success. That
        // `done` is greater than `err` proves the order only because `err` is also checked to be
        // at least 0.
        const int err = LogIndex("load error", true), done = LogIndex("load");
        EXPECT_GE(err, 0) << c.block;
        EXPECT_GT(done, err) << c.block;
        EXPECT_FALSE(gd().LastLoadError().empty()) << c.block;
    }
}

TEST_F(SaveFileTest, OldFileWithoutTheLastTwoFieldsLoads) {
    ExpectLog shortFile({"HeroAdNum2 error", "bHaveBattleSave error"});
    MakeRichPlayer();
    ASSERT_TRUE(gd().Save());
    auto bytes = ReadBytes(path());
    // Takes off HeroAdNum2 and bHaveBattleSave, four bytes each. The rich player has 3 and true
    // there, so the 0 and false below come from their absence and not from the file.
    bytes.resize(bytes.size() - 8);
    WriteBytes(path(), bytes);
    Restart();

    ASSERT_EQ(gd().Load(), GameDataLoad::Loaded);
    EXPECT_EQ(gd().HeroAdNum2, 0);
    EXPECT_FALSE(gd().bHaveBattleSave);
    EXPECT_EQ(gd().GetGold(), 1234);
    const int a = LogIndex("HeroAdNum2 error", true), b = LogIndex("bHaveBattleSave error", true);
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_GT(LogIndex("load"), b);
}

TEST_F(SaveFileTest, GoldHeroOpensStage18AtScore600) {
    struct Case {
        int32_t hero;
        int32_t score;
        bool opens;
    };
    // The scores 599 and 600 are the two sides of the limit. Hero 7 with 600 shows that the score
    // alone does not open the stage, and hero 8 with 599 that the hero alone does not either.
    for (const Case c : {Case{8, 599, false}, Case{8, 600, true}, Case{8, 9000, true}, Case{7, 600, false}}) {
        // This restart clears a stage 18 opened by the previous case. The one after the save
        // leaves Load with nothing but the file to go by.
        Restart();
        gd().Init();
        gd().AddHero(c.hero);
        gd().GetHeroData(c.hero)->Score = c.score;
        ASSERT_TRUE(gd().Save());
        Restart();
        ASSERT_EQ(gd().Load(), GameDataLoad::Loaded);
        EXPECT_EQ(MapData::Instance().bStageOpen(18), c.opens) << "hero " << c.hero << " score " << c.score;
        if (c.opens) {
            // The stage opens without a result of its own: the hero's score is the condition and
            // is not carried over as the stage's number.
            EXPECT_EQ(MapData::Instance().GetStageNum(18), 0);
        }
        EXPECT_EQ(gd().ChengjiuData[1], 1);  // not counted: no goals before the load ends
    }
}

TEST_F(SaveFileTest, BackupIsOnlyEverAGoodFile) {
    ExpectLog unreadable("load error");
    MakeRichPlayer();
    ASSERT_TRUE(gd().Save());
    const auto good = ReadBytes(path());
    Restart();
    ASSERT_EQ(gd().Load(), GameDataLoad::Loaded);
    // The extra gold makes the new file differ from the old one, so the backup can be matched to
    // one of them.
    gd().AddGold(1);
    ASSERT_TRUE(gd().Save());
    EXPECT_EQ(ReadBytes(save::BakPathOf(path())), good);  // the file that loaded

    // A damaged file does not become the backup when saved over.
    Restart();
    WriteBytes(path(), {1, 2, 3});
    ASSERT_EQ(gd().Load(), GameDataLoad::Unreadable);
    gd().Init();
    // Replaces the three bad bytes without moving them to the backup. That still holds the first
    // save, while the later one with the extra gold is gone with the damaged file.
    ASSERT_TRUE(gd().Save());
    EXPECT_EQ(ReadBytes(save::BakPathOf(path())), good);
}

// Files that decode but hold values no game writes: junk, not progress, and
// never the backup.
TEST_F(SaveFileTest, JunkValuesAreUnreadable) {
    ExpectLog traces = ExpectLog::GameTraces(), unreadable("load error");
    gd().Init();
    const auto fresh = gd().ToImage();
    const size_t length = save::EncodeProgress(fresh).size();
    std::vector<uint8_t> random(length);
    // A fixed seed and arithmetic that wraps at 32 bits give the same bytes in each run, so a
    // failure can be repeated. The top byte is used because the low bits of such a generator
    // repeat after a few steps.
    uint32_t x = 12345;
    for (auto& b : random) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
    };
    // Builds a file with one thing wrong by applying `change` to a copy of the fresh player. Both
    // are captured by value because the inner lambda lives on in the table after `with` has
    // returned.
    auto with = [&](std::function<void(save::ProgressImage&)> change) {
        return [fresh, change] {
            auto m = fresh;
            change(m);
            return save::EncodeProgress(m);
        };
    };
    // Amounts are set with baseRandom taken off so that the decoded value is exact. With a base of
    // 437, gold held as 99999563 decodes to 100000000, one above the cap, and -438 decodes to -1.
    // The file of all zeros also breaks the rule on StageId 0 that has its own row.
    const Case cases[] = {
        {"all 0xFF", [&] { return std::vector<uint8_t>(length, 0xFF); }},
        {"all zeros", [&] { return std::vector<uint8_t>(length, 0); }},
        {"random bytes", [&] { return random; }},
        {"gold above the cap", with([](auto& m) { m.gold = 100000000 - m.baseRandom; })},
        {"gold below 0", with([](auto& m) { m.gold = -1 - m.baseRandom; })},
        {"diamonds below 0", with([](auto& m) { m.diamond = -1 - m.baseRandom; })},
        {"bones below 0", with([](auto& m) { m.bone = -1 - m.baseRandom; })},
        {"training above the cap",
         with([](auto& m) { m.heroes[0].TrainData[2] = HeroData::kMaxStoredTrainLevel + 1; })},
        {"training of a million", with([](auto& m) { m.heroes[0].TrainData[0] = 1000000; })},
        {"negative training", with([](auto& m) { m.heroes[0].TrainData[4] = -1; })},
        {"StageId 0", with([](auto& m) { m.StageId = 0; })},
        {"StageId past the last", with([](auto& m) { m.StageId = save::kLastLinearStage + 1; })},
        {"StageNum below 0", with([](auto& m) { m.StageNum = -1; })},
        {"StageNum above the cap", with([](auto& m) { m.StageNum = 100000000; })},
        {"lastStage 0", with([](auto& m) { m.lastStage = 0; })},
        {"lastStage past the last", with([](auto& m) { m.lastStage = save::kLastLinearStage + 1; })},
    };
    MakeRichPlayer();
    ASSERT_TRUE(gd().Save());
    const auto good = ReadBytes(path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        WriteBytes(path(), c.bytes());
        EXPECT_EQ(gd().Load(), GameDataLoad::Unreadable);
        // Nothing from a refused file may reach the player, so the gold is still that of the
        // restarted state.
        EXPECT_EQ(gd().GetGold(), 0);
        gd().Init();
        // Saving over the junk is the moment at which it could become the backup, so the check has
        // to follow a save and not just the failed load.
        ASSERT_TRUE(gd().Save());
        EXPECT_NE(ReadBytes(save::BakPathOf(path())), c.bytes());
        WriteBytes(path(), good);
    }
    // The caps themselves are values a game writes.
    Restart();
    // With the rows above, this pins the limits from both sides: 99999999 gold loads and 100000000
    // does not. Tightening a limit by one would refuse the files of players who had reached it.
    auto edge = fresh;
    edge.gold = 99999999 - edge.baseRandom;
    edge.heroes[0].TrainData.fill(HeroData::kMaxStoredTrainLevel);
    edge.StageId = save::kLastLinearStage;
    edge.StageNum = 99999999;
    edge.lastStage = save::kLastLinearStage;
    WriteBytes(path(), save::EncodeProgress(edge));
    EXPECT_EQ(gd().Load(), GameDataLoad::Loaded);
    EXPECT_EQ(gd().GetGold(), 99999999);
}

TEST_F(SaveFileTest, StagesAndHeroesTheTablesLackAreDropped) {
    auto stage = [](int32_t id) {
        auto row = std::make_shared<StageConfig>();
        row->SetId(id);
        return row;
    };
    InstallRows<StageConfigTable>(ETXT_NAME::StageConfig, {stage(1), stage(2)});
    InstallRows<HeroConfigTable>(ETXT_NAME::HeroConfig,
                                 {std::make_shared<HeroConfig>(1), std::make_shared<HeroConfig>(4)});
    MakeRichPlayer();
    // Ids without a row are added beside stage 2 and hero 4, which have one, so the checks can
    // show that only the unknown entries go.
    MapData::Instance().AddStageOpen(77);
    gd().AddHero(99);
    ASSERT_TRUE(gd().Save());
    Restart();
    // Installed again after the restart, because Load needs the rows in place to tell known ids
    // from unknown ones.
    InstallRows<StageConfigTable>(ETXT_NAME::StageConfig, {stage(1), stage(2)});
    InstallRows<HeroConfigTable>(ETXT_NAME::HeroConfig,
                                 {std::make_shared<HeroConfig>(1), std::make_shared<HeroConfig>(4)});
    // An unknown id is treated more mildly than a value out of range: the entry is dropped, but
    // the file still counts as loaded and the rest, such as the gold, is kept.
    ASSERT_EQ(gd().Load(), GameDataLoad::Loaded);
    EXPECT_TRUE(MapData::Instance().bStageOpen(2));
    EXPECT_FALSE(MapData::Instance().bStageOpen(77));
    EXPECT_TRUE(gd().BHaveHero(4));
    EXPECT_FALSE(gd().BHaveHero(99));
    EXPECT_EQ(gd().GetGold(), 1234);
}

TEST_F(SaveFileTest, BackupLoadsFromItsOwnPath) {
    ExpectLog unreadable("load error");
    MakeRichPlayer();
    ASSERT_TRUE(gd().Save());
    const auto saved = gd().ToImage();
    gd().AddGold(1);
    ASSERT_TRUE(gd().Save());  // the first save is now the backup
    WriteBytes(path(), {9});   // and the file is damaged
    Restart();
    ASSERT_EQ(gd().Load(), GameDataLoad::Unreadable);
    // LoadFile reads the backup, yet the next Save writes to the usual path. A good load from here
    // must not make the damaged file count as sound: that save would then put {9} in the place of
    // the only good backup.
    ASSERT_EQ(gd().LoadFile(save::BakPathOf(path())), GameDataLoad::Loaded);
    EXPECT_EQ(gd().ToImage(), saved);
    ASSERT_TRUE(gd().Save());  // over the damaged file, which is not kept
    EXPECT_EQ(ReadBytes(save::BakPathOf(path())), save::EncodeProgress(saved));
    EXPECT_EQ(ReadBytes(path()), save::EncodeProgress(saved));
}

TEST_F(SaveFileTest, UploadsAfterEverySave) {
    ExpectLog failed("save failed: cannot create ");
    // Notes the path and key of each upload. The tasks it returns are already complete, so the
    // test waits for nothing.
    struct Recorder : save::CloudSave {
        std::vector<std::pair<std::string, std::string>> uploads;
        eng::Task<void> UploadSaveFile(const std::string& p, const std::string& k) override {
            uploads.emplace_back(p, k);
            return eng::Task<void>::FromResult();
        }
        eng::Task<bool> CheckSaveExist(const std::string&) override {
            return eng::Task<bool>::FromResult(false);
        }
        eng::Task<void> DownloadSaveFile(const std::string&, const std::string&) override {
            return eng::Task<void>::FromResult();
        }
        eng::Task<void> ForgetSave(const std::string&) override { return eng::Task<void>::FromResult(); }
    };
    auto cloud = std::make_shared<Recorder>();
    save::SetCloudSave(cloud);
    gd().Init();
    // Nothing changes between the two saves, yet both are uploaded: an upload follows each good
    // write, not each change.
    ASSERT_TRUE(gd().Save());
    ASSERT_TRUE(gd().Save());
    ASSERT_EQ(cloud->uploads.size(), 2u);
    EXPECT_EQ(cloud->uploads[0], std::make_pair(path(), std::string("gamedata21_")));

    // A directory in the place of the temporary file stops the write. The count staying at 2 shows
    // that the upload depends on the write having worked, so a failed save does not touch the
    // cloud copy.
    fs::create_directory(save::TmpPathOf(path()));  // the next write fails
    EXPECT_FALSE(gd().Save());
    EXPECT_EQ(cloud->uploads.size(), 2u);  // nothing uploaded
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "save failed"));
}

using SaveFileDeathTest = SaveFileTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which keeps the fork
// ahead of threads that other tests may start.
TEST_F(SaveFileDeathTest, KillBetweenWriteAndRenameLeavesALoadableFile) {
    // Forked without re-running the test, so the child writes into this case's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    MakeRichPlayer();
    ASSERT_TRUE(gd().Save());
    const auto saved = gd().ToImage();
    // The child is a fork with its own copy of GameData, so its 1000 gold reaches the disk but not
    // the memory of this process. SIGKILL cannot be caught, so no clean-up runs between the
    // finished temporary file and the rename.
    EXPECT_EXIT(
        {
            save::SetBeforeRenameHook([](const std::string&) { std::raise(SIGKILL); });
            GameData::Instance().AddGold(1000);
            GameData::Instance().Save();
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The child got as far as the new content on disk.
    auto newer = saved;
    // The field is the balance less baseRandom, so with the same base 1000 more gold is 1000 more
    // in the field: a balance of 1234 becomes 2234.
    newer.gold += 1000;
    EXPECT_EQ(ReadBytes(save::TmpPathOf(path())), save::EncodeProgress(newer));
    Restart();
    // The rename had not happened, so the old file is still whole and Load reads that one, not the
    // leftover. The interrupted save is lost, but not the progress before it.
    ASSERT_EQ(gd().Load(), GameDataLoad::Loaded);
    EXPECT_EQ(gd().ToImage(), saved);
    // And the next save replaces the leftover.
    ASSERT_TRUE(gd().Save());
    EXPECT_FALSE(fs::exists(save::TmpPathOf(path())));
}
