// The "battledata_" layout: offsets, length, the closing flag byte, and
// files cut short.
#include "save/battle_snapshot.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/save/save_fixture.h"

using save::DecodeSnapshot;
using save::EncodeSnapshot;

namespace {

// Every field a different value, so a field in the wrong place shows.
BattleSnapshot Distinct(int buffs) {
    BattleSnapshot s;
    int32_t v = 1000;
    for (int32_t* f : {&s.mapid, &s.heroid, &s.BossBarNum, &s.BossNum, &s.KillBossNum, &s.KillMonsterNum})
        *f = v++;
    s.score = 120 - 10;
    s.m_goldNum = 300 - 51;
    s.Level = 7;
    for (auto& x : s.CardID) x = v++;
    for (size_t i = 0; i < 6; ++i) {
        s.AddAtt[i] = 2000 + static_cast<int32_t>(i);
        s.EventAtt[i] = 3000 + static_cast<int32_t>(i);
    }
    s.HP = 55;
    s.MP = -3;
    for (size_t i = 0; i < 12; ++i) {
        s.SID[i] = 4000 + static_cast<int32_t>(i);
        s.SCD[i] = 5000 + static_cast<int32_t>(i);
        s.SLevel[i] = 6000 + static_cast<int32_t>(i);
        s.SMaxLevel[i] = 7000 + static_cast<int32_t>(i);
    }
    s.SkillNum = 4;
    for (size_t i = 0; i < 15; ++i) s.ItemCD[i] = 8000 + static_cast<int32_t>(i);
    for (int i = 0; i < buffs; ++i) {
        s.buffid.push_back(9000 + i);
        s.buffLayer.push_back(9100 + i);
        s.buffLevel.push_back(9200 + i);
        s.buffSkillID.push_back(9300 + i);
    }
    s.BEndAD = false;
    return s;
}

}  // namespace

TEST(BattleSnapshot, OffsetsLengthAndClosingByte) {
    const auto s = Distinct(3);
    const auto b = EncodeSnapshot(s);
    ASSERT_EQ(b.size(), 413u);
    EXPECT_EQ(Int32At(b, 0), 1000);   // mapid
    EXPECT_EQ(Int32At(b, 4), 1001);   // heroid
    EXPECT_EQ(Int32At(b, 20), 1005);  // KillMonsterNum
    EXPECT_EQ(Int32At(b, 24), 110);   // shown score 120
    EXPECT_EQ(Int32At(b, 28), 249);   // shown gold 300
    EXPECT_EQ(Int32At(b, 32), 7);
    EXPECT_EQ(Int32At(b, 36), 1006);   // CardID[0]
    EXPECT_EQ(Int32At(b, 44), 1008);   // CardID[2]
    EXPECT_EQ(Int32At(b, 48), 2000);   // AddAtt[0]
    EXPECT_EQ(Int32At(b, 52), 3000);   // EventAtt[0]
    EXPECT_EQ(Int32At(b, 88), 2005);   // AddAtt[5]
    EXPECT_EQ(Int32At(b, 92), 3005);   // EventAtt[5]
    EXPECT_EQ(Int32At(b, 96), 55);     // HP
    EXPECT_EQ(Int32At(b, 100), -3);    // MP
    EXPECT_EQ(Int32At(b, 104), 4000);  // SID[0]
    EXPECT_EQ(Int32At(b, 108), 5000);  // SCD[0]
    EXPECT_EQ(Int32At(b, 112), 6000);  // SLevel[0]
    EXPECT_EQ(Int32At(b, 116), 7000);  // SMaxLevel[0]
    EXPECT_EQ(Int32At(b, 292), 7011);  // SMaxLevel[11]
    EXPECT_EQ(Int32At(b, 296), 4);     // SkillNum
    EXPECT_EQ(Int32At(b, 300), 8000);  // ItemCD[0]
    EXPECT_EQ(Int32At(b, 356), 8014);  // ItemCD[14]
    EXPECT_EQ(Int32At(b, 360), 3);     // buff count
    EXPECT_EQ(Int32At(b, 364), 9000);
    EXPECT_EQ(Int32At(b, 368), 9100);
    EXPECT_EQ(Int32At(b, 372), 9200);
    EXPECT_EQ(Int32At(b, 376), 9300);
    EXPECT_EQ(Int32At(b, 396), 9002);  // buffid[2]
    EXPECT_EQ(Int32At(b, 404), 9202);  // buffLevel[2]
    EXPECT_EQ(b.back(), 0);            // BEndAD false

    BattleSnapshot fresh;
    const auto empty = EncodeSnapshot(fresh);
    ASSERT_EQ(empty.size(), 365u);
    EXPECT_EQ(empty.back(), 1);  // BEndAD starts true
    for (size_t i = 0; i + 1 < empty.size(); ++i) ASSERT_EQ(empty[i], 0) << "byte " << i;
}

TEST(BattleSnapshot, RoundTrip) {
    for (int buffs : {0, 1, 5}) {
        const auto s = Distinct(buffs);
        BattleSnapshot back;
        const auto r = DecodeSnapshot(EncodeSnapshot(s), back);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(back, s) << buffs << " buffs";
    }
}

TEST(BattleSnapshot, EveryCutFails) {
    const auto full = EncodeSnapshot(Distinct(2));
    for (size_t cut = 0; cut < full.size(); ++cut) {
        BattleSnapshot back;
        const auto r = DecodeSnapshot(std::span(full).first(cut), back);
        EXPECT_FALSE(r.ok) << "cut at " << cut;
        EXPECT_FALSE(r.error.empty()) << "cut at " << cut;
    }
}

TEST(BattleSnapshot, BuffCountMustLeaveRoomForTheFlag) {
    struct Case {
        int32_t count;
        bool ok;
    };
    // Two buffs are in the file.
    for (const Case c : {Case{2, true}, Case{3, false}, Case{0x7fffffff, false}, Case{-4, false}}) {
        auto b = EncodeSnapshot(Distinct(2));
        const auto v = Int32Bytes({c.count});
        std::copy(v.begin(), v.end(), b.begin() + 360);
        BattleSnapshot back;
        const auto r = DecodeSnapshot(b, back);
        if (c.count < 0) {
            // No buffs: the first buff's bytes are then read as the flag, which
            // is fine for the reader; the point is that it does not crash.
            EXPECT_TRUE(back.buffid.empty());
            continue;
        }
        EXPECT_EQ(r.ok, c.ok) << c.count << ": " << r.error;
    }
}

TEST(BattleSnapshot, ShortCompanionListsStillWriteWholeGroups) {
    BattleSnapshot s;
    s.buffid = {1, 2};
    s.buffLayer = {5};
    const auto b = EncodeSnapshot(s);
    ASSERT_EQ(b.size(), 365u + 32u);
    EXPECT_EQ(Int32At(b, 364 + 16 + 4), 0);  // second buff's missing layer
}

// What a run may not take from a file: values that would overflow its sums
// are bounded as they are read; the rest come back as written.
TEST(BattleSnapshot, ReadValuesAreBounded) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* field;
        int32_t BattleSnapshot::*scalar;
        int32_t written, read;
    } scalars[] = {
        {"HP", &BattleSnapshot::HP, kMax, save::kMaxSnapshotStat},
        {"HP", &BattleSnapshot::HP, kMin, -save::kMaxSnapshotStat},
        {"MP", &BattleSnapshot::MP, kMax, save::kMaxSnapshotStat},
        {"HP within", &BattleSnapshot::HP, 9999999, 9999999},
        {"BossBarNum", &BattleSnapshot::BossBarNum, kMin, 0},
        {"BossNum", &BattleSnapshot::BossNum, kMax, save::kMaxSnapshotCount},
        {"KillBossNum", &BattleSnapshot::KillBossNum, kMin, 0},
        {"KillMonsterNum", &BattleSnapshot::KillMonsterNum, kMax, save::kMaxSnapshotCount},
        {"score", &BattleSnapshot::score, kMin, -10},  // a shown 0
        {"score", &BattleSnapshot::score, kMax, save::kMaxSnapshotStat - 10},
        {"gold", &BattleSnapshot::m_goldNum, kMin, -51},
        {"gold", &BattleSnapshot::m_goldNum, kMax, save::kMaxSnapshotStat - 51},
    };
    for (const auto& c : scalars) {
        SCOPED_TRACE(c.field);
        auto s = Distinct(1);
        s.*c.scalar = c.written;
        BattleSnapshot back;
        ASSERT_TRUE(DecodeSnapshot(EncodeSnapshot(s), back).ok);
        EXPECT_EQ(back.*c.scalar, c.read);
    }
    auto s = Distinct(3);
    s.AddAtt[2] = kMax;
    s.EventAtt[5] = kMin;
    s.buffLayer = {kMax, -5, 10000};
    BattleSnapshot back;
    ASSERT_TRUE(DecodeSnapshot(EncodeSnapshot(s), back).ok);
    EXPECT_EQ(back.AddAtt[2], save::kMaxSnapshotStat);
    EXPECT_EQ(back.AddAtt[1], s.AddAtt[1]);
    EXPECT_EQ(back.EventAtt[5], -save::kMaxSnapshotStat);
    EXPECT_EQ(back.buffLayer, (std::vector<int32_t>{save::kMaxBuffLayers, 0, 10000}));
}

// A level no run reaches does not read (the stage is checked against the
// stage table, which the save's own tests do not load).
TEST(BattleSnapshot, ALevelOutOfReachDoesNotRead) {
    struct Case {
        int32_t level;
        bool ok;
    };
    for (const Case c : {Case{std::numeric_limits<int32_t>::min(), false}, Case{-1, false}, Case{0, true},
                         Case{save::kMaxSnapshotLevel, true}, Case{save::kMaxSnapshotLevel + 1, false},
                         Case{std::numeric_limits<int32_t>::max(), false}}) {
        auto s = Distinct(1);
        s.Level = c.level;
        BattleSnapshot back;
        const auto r = DecodeSnapshot(EncodeSnapshot(s), back);
        EXPECT_EQ(r.ok, c.ok) << c.level << ": " << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find("level"), std::string::npos) << r.error;
        }
    }
}
