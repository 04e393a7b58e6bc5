// The legacy records: the slot files' byte layout, crash-safe writes and
// deletes, damaged files, and the streamed forms with their caps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "legacy/panels/legacy_records.h"
#include "save/atomic_file.h"
#include "save/save_env.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"

namespace {

class RecordsTest : public FreshProcessTest {};

// Gives the bytes of a file made of 32-bit integers, four bytes each, in the order listed.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> v) {
    save::BinaryWriter w;
    for (int32_t x : v) w.WriteInt32(x);
    return w.Take();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Opening this way replaces old contents, and the temporary stream closes at the end of the
    // statement, so the bytes are written out before the caller loads the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    return save::ReadWholeFile(path).bytes;
}

TEST_F(RecordsTest, TeamFileHasTheFixedLayoutAndComesBack) {
    TeamData& t = TeamData::Instance();
    t.TeamIndex = 2;
    t.init({3, 5});
    ASSERT_GE(t.randomseed, 20);
    ASSERT_LE(t.randomseed, 50);
    EXPECT_EQ(t.GetGold(), 0);
    t.AddGold(100);
    t.HeroDataList[1].SkillList = {7, 8};
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(TeamData::SlotPath(2).substr(TeamData::SlotPath(2).size() - 9), "teamdata2");
    const int32_t seed = t.randomseed;
    // The header is the seed, the gold less the seed, and the hero count; with a seed of 30 the
    // 100 gold is stored as 30 and 70. Each hero then takes ten integers, the last being its skill
    // count, followed by the skills: hero 5 ends in 2, 7, 8.
    EXPECT_EQ(ReadFile(TeamData::SlotPath(2)),
              Ints({seed, 100 - seed, 2, 3, 0, 3, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 0, 0, 0, 0, 0, 2, 7, 8}));

    // Empties the record first, so that the values checked after Load come from the file.
    t.init({});
    t.TeamIndex = 2;
    ASSERT_TRUE(t.Load());
    EXPECT_EQ(t.GetGold(), 100);
    ASSERT_EQ(t.HeroDataList.size(), 2u);
    EXPECT_EQ(t.HeroDataList[0].ID, 3);
    EXPECT_EQ(t.HeroDataList[1].SkillList, (std::vector<int32_t>{7, 8}));
}

TEST_F(RecordsTest, ShorterSaveLeavesNoStaleTail) {
    TeamData& t = TeamData::Instance();
    t.TeamIndex = 1;
    t.init({1, 2, 3});
    ASSERT_TRUE(t.Save());
    t.init({1});
    ASSERT_TRUE(t.Save());
    // Three header integers make 12 bytes and one hero without skills 40. The earlier save with
    // three heroes needs 12 + 120 = 132, so leftover bytes would show in the size.
    EXPECT_EQ(ReadFile(TeamData::SlotPath(1)).size(), 12u + 40u);
    EXPECT_FALSE(std::filesystem::exists(save::TmpPathOf(TeamData::SlotPath(1))));
}

TEST_F(RecordsTest, UseGoldNeverGoesBelowZero) {
    TeamData& t = TeamData::Instance();
    t.init({});
    t.AddGold(30);
    t.UseGold(50);
    EXPECT_EQ(t.GetGold(), 0);
}

TEST_F(RecordsTest, DamagedTeamFilesFailWithoutTouchingTheRecord) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each row breaks the file at a later point. The fourth promises one hero but holds 3 of its
    // ten integers; the last has a whole hero whose tenth integer claims 99999 skills that do not
    // follow.
    const Case cases[] = {
        {"empty", {}},
        {"cut in the header", Ints({20, 5})},
        {"count beyond the file", Ints({20, 5, 1000000})},
        {"cut in a hero", Ints({20, 5, 1, 3, 0, 3})},
        {"skill count beyond the file", Ints({20, 5, 1, 3, 0, 3, 0, 0, 0, 0, 0, 0, 99999})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamData& t = TeamData::Instance();
        t.TeamIndex = 3;
        t.init({9});
        const int32_t seed = t.randomseed;
        WriteFile(TeamData::SlotPath(3), c.bytes);
        ExpectLog bad("TeamData Load");
        EXPECT_FALSE(t.Load());
        // A failed Load must leave the old seed and hero in place, so values read before the error
        // may not reach the record.
        EXPECT_EQ(t.randomseed, seed);
        ASSERT_EQ(t.HeroDataList.size(), 1u);
        EXPECT_EQ(t.HeroDataList[0].ID, 9);
    }
}

TEST_F(RecordsTest, NegativeHeroCountMeansNoHeroes) {
    WriteFile(TeamData::SlotPath(1), Ints({20, 5, -3}));
    TeamData& t = TeamData::Instance();
    t.TeamIndex = 1;
    t.init({4});
    ASSERT_TRUE(t.Load());
    EXPECT_TRUE(t.HeroDataList.empty());
    // Gold is the sum of the first two integers, 20 + 5.
    EXPECT_EQ(t.GetGold(), 25);
}

TEST_F(RecordsTest, DeletingASlotRemovesItsCompanions) {
    const std::string p = TeamData::SlotPath(4);
    for (const auto& f : {p, save::TmpPathOf(p), save::BakPathOf(p)}) WriteFile(f, Ints({1}));
    ASSERT_TRUE(TeamData::SlotExists(4));
    TeamData::DeleteSlot(4);
    for (const auto& f : {p, save::TmpPathOf(p), save::BakPathOf(p)})
        EXPECT_FALSE(std::filesystem::exists(f)) << f;
    EXPECT_FALSE(TeamData::SlotExists(4));
}

TEST_F(RecordsTest, FreeRefreshClock) {
    ZhaomuData& z = ZhaomuData::Instance();
    const int64_t now = save::env::ClockSeconds();
    struct Case {
        int64_t ago;
        int32_t left;
    };
    // Time left is 7200 less the seconds gone by: 7195 leaves 5. The row with 7196 would leave 4
    // but must give 0. A stamp in the future adds time, up to 14400 at -7200; one second further
    // gives 0.
    const Case cases[] = {{0, 7200}, {7195, 5}, {7196, 0}, {9000, 0}, {-7201, 0}, {-7200, 14400}};
    for (const Case& c : cases) {
        z.freeTime = static_cast<int32_t>(now - c.ago);
        EXPECT_EQ(z.GetFreeTime(), c.left) << c.ago;
    }
    z.SetFreeTime();
    EXPECT_EQ(z.GetFreeTime(), 7200);
}

TEST_F(RecordsTest, StreamedFormsRoundTrip) {
    save::BinaryWriter w;
    ZhaomuData::Instance().HeroIDs = {4, 0, 9};
    ZhaomuData::Instance().freeTime = 77;
    ZhaomuData::Instance().Save(w);
    BossData b(6, 2, 1);
    b.killNum = 3;
    b.killTime = 11;
    b.HP = 40;
    b.Save(w);
    HeroBossData::Instance().Layer = 12;
    HeroBossData::Instance().BossIDS = {1, 2, 3, 4, 5};
    HeroBossData::Instance().Equip2List = {9, 9, 9, 9, 9};
    HeroBossData::Instance().Save(w);
    StudyData s;
    s.ID = 501;
    s.Level = 4;
    s.Save(w);
    TeamTagData tag;
    tag.TeamID = {1, 2, 3, 4};
    tag.TeamLeader = 2;
    tag.Save(w);
    // Sizes in the order of writing: four integers, six, twenty-six, two and five. The forms must
    // be read back in the same order.
    EXPECT_EQ(w.Bytes().size(), 16u + 24u + 104u + 8u + 20u);
    EXPECT_EQ(std::vector<uint8_t>(w.Bytes().begin() + 16, w.Bytes().begin() + 40),
              Ints({6, 2, 1, 3, 11, 40}));

    // These two fields are overwritten so that the checks on them pass through values from the
    // stream.
    ZhaomuData::Instance().HeroIDs = {};
    HeroBossData::Instance().Layer = 0;
    save::BinaryReader r(w.Bytes());
    ZhaomuData::Instance().Load(r);
    BossData b2;
    b2.Load(r);
    HeroBossData::Instance().Load(r);
    StudyData s2;
    s2.Load(r);
    TeamTagData tag2;
    tag2.Load(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(ZhaomuData::Instance().HeroIDs, (std::array<int32_t, 3>{4, 0, 9}));
    EXPECT_EQ(ZhaomuData::Instance().freeTime, 77);
    EXPECT_EQ(b2.ID, 6);
    EXPECT_EQ(b2.Level, 2);
    EXPECT_EQ(b2.Index, 1);
    EXPECT_EQ(b2.killNum, 3);
    EXPECT_EQ(b2.HP, 40);
    EXPECT_EQ(HeroBossData::Instance().Layer, 12);
    EXPECT_EQ(HeroBossData::Instance().BossIDS[4], 5);
    EXPECT_EQ(HeroBossData::Instance().Equip2List[0], 9);
    EXPECT_EQ(s2.ID, 501);
    EXPECT_EQ(s2.Level, 4);
    EXPECT_EQ(tag2.TeamID, tag.TeamID);
    EXPECT_EQ(tag2.TeamLeader, 2);
}

TEST_F(RecordsTest, LoadCaps) {
    BossData over;
    over.Level = 1;
    over.HP = 999999;
    HeroBossData::Instance().Layer = 80;
    save::BinaryWriter w;
    over.Save(w);
    HeroBossData::Instance().Save(w);
    save::BinaryReader r(w.Bytes());
    BossData b;
    b.Load(r);
    // The 999999 set above comes back as 4082, the full hit points of a level 1 boss.
    EXPECT_EQ(b.HP, 4082);
    HeroBossData::Instance().Load(r);
    EXPECT_EQ(HeroBossData::Instance().Layer, 50);
}

TEST_F(RecordsTest, BossHitPointsAndRest) {
    BossData b(1, 1, 0);
    b.Init();
    EXPECT_EQ(b.GetBossMaxHP(), 4082);
    EXPECT_EQ(b.HP, 4082);
    b.KillBoss();
    EXPECT_EQ(b.GetLevel(), 6);
    EXPECT_EQ(b.GetBossMaxHP(), 26832);
    EXPECT_EQ(b.GetBossLefeCDTime(), 1800);
    b.killTime -= 1801;
    EXPECT_EQ(b.GetBossLefeCDTime(), 0);
    // The kill stamp is now 1899 seconds later than the kill. Plain subtraction would leave 1800 +
    // 1899 = 3699 seconds, but a stamp that far in the future must count as no rest.
    b.killTime += 3700;
    EXPECT_EQ(b.GetBossLefeCDTime(), 0);
}

TEST_F(RecordsTest, ShortStreamsFail) {
    // Three integers are 12 bytes, one integer short of the 16 this record takes.
    const auto four = Ints({1, 2, 3});
    save::BinaryReader r(four);
    EXPECT_THROW(ZhaomuData::Instance().Load(r), save::ReadError);
}

TEST_F(RecordsTest, TrialTeamLookupsAreBounded) {
    ShiLianData& s = ShiLianData::Instance();
    // An index outside the team and a slot with no hero give the same null, so a caller needs a
    // single check.
    EXPECT_EQ(s.Hero(-1), nullptr);
    EXPECT_EQ(s.Hero(4), nullptr);
    EXPECT_EQ(s.Hero(0), nullptr);
    ExpectLog miss("shilian error GetCardData null uid=5");
    EXPECT_EQ(s.GetItemData(5), nullptr);
}

}  // namespace
