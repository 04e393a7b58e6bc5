// The "gamedata21_" layout: exact bytes, round trips, and files cut short.
#include "save/progress_file.h"

#include <gtest/gtest.h>

#include "tests/save/save_fixture.h"

using save::DecodeProgress;
using save::EncodeProgress;
using save::ProgressImage;

namespace {

// The fields are derived from `id`, so heroes differ in more than their id and a swapped hero or
// field shows up in a comparison: Hero(2, 90, {}) gets TFPoint 4 and TrainData 20 to 25.
HeroData Hero(int32_t id, int32_t score, std::vector<int32_t> skills) {
    HeroData h(id);
    h.Score = score;
    h.TFPoint = id + 2;
    for (size_t i = 0; i < h.TrainData.size(); ++i) h.TrainData[i] = id * 10 + static_cast<int32_t>(i);
    h.SkillList = std::move(skills);
    return h;
}

// A player with something in every block.
ProgressImage Rich() {
    ProgressImage m;
    m.baseRandom = 437;
    // Diamonds, gold and bones are held with baseRandom taken off, so a balance is the field plus
    // baseRandom: 2500 gold is held as 2063 and 0 bones as -437.
    m.diamond = 100 - 437;
    m.gold = 2500 - 437;
    m.bone = -437;
    m.TeachIndex = 3;
    m.StageId = 4;
    m.StageNum = 2;
    m.CurrentHeroID = 2;
    m.HeroAdNum = 1;
    m.Level = 9;
    m.stages = {{1, 150}, {2, 90}, {18, 0}};
    m.lastStage = 1;
    m.heroes = {Hero(1, 150, {1, 5, 7}), Hero(2, 90, {}), Hero(8, 600, {12})};
    m.tujian = {1, 5, 7, 12};
    for (int i = 0; i < 15; ++i) {
        m.chengjiuData[i] = i * 3;
        m.chengjiuStar[i] = i % 4;
    }
    m.HeroAdNum2 = 2;
    m.bHaveBattleSave = true;
    return m;
}

}  // namespace

TEST(ProgressFile, NewPlayerImageIsSixtyValues) {
    ProgressImage m;
    m.baseRandom = 437;
    m.diamond = m.gold = m.bone = -437;
    m.TeachIndex = 0;
    m.StageId = 1;
    m.StageNum = 0;
    m.CurrentHeroID = 1;
    m.stages = {{1, 0}};
    m.lastStage = 1;
    HeroData h(1);
    h.SkillList = {1};
    m.heroes = {h};
    m.tujian = {1};
    m.chengjiuData[1] = 1;

    // Ten head values, four for the stages and lastStage, twelve for the hero and two for the
    // collected skills, then 15 + 15 + 2, make 60. Each takes four bytes, hence 240. A field
    // added, dropped or moved shifts all that follow it, and files already on disk would then be
    // read wrongly.
    std::vector<int32_t> expect = {437, -437, -437, -437, 0, 1, 0, 1, 0, 0,        // head
                                   1,   1,    0,    1,                             // stages, lastStage
                                   1,   1,    0,    3,    0, 0, 0, 0, 0, 0, 1, 1,  // one hero, one skill
                                   1,   1};                                        // collected skills
    for (int i = 0; i < 15; ++i) expect.push_back(i == 1 ? 1 : 0);
    for (int i = 0; i < 15; ++i) expect.push_back(0);
    expect.push_back(0);  // HeroAdNum2
    expect.push_back(0);  // bHaveBattleSave
    ASSERT_EQ(expect.size(), 60u);

    const auto bytes = EncodeProgress(m);
    ASSERT_EQ(bytes.size(), 240u);
    for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(Int32At(bytes, i * 4), expect[i]) << "value " << i;
}

TEST(ProgressFile, RoundTripKeepsEveryField) {
    const ProgressImage m = Rich();
    ProgressImage back;
    const auto r = DecodeProgress(EncodeProgress(m), back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.heroAdNum2Error.empty());
    EXPECT_TRUE(r.flagError.empty());
    EXPECT_EQ(back, m);
    EXPECT_EQ(back.heroes[0].Level, 1);  // not stored: a read hero starts at 1
}

TEST(ProgressFile, EveryCutBeforeTheTiersFailsAndTheTailIsOptional) {
    const ProgressImage m = Rich();
    const auto full = EncodeProgress(m);
    // Only the last two values, HeroAdNum2 and bHaveBattleSave, may be absent. The rich file has
    // 360 bytes, so tiersEnd is 352.
    const size_t tiersEnd = full.size() - 8;  // after ChengjiuStar[14]

    // Where each block starts, to name the cut in a failure.
    struct Block {
        const char* name;
        size_t start;
    };
    const size_t stages = 40, heroes = stages + 4 + 3 * 8 + 4;
    // A hero takes ten values, its skill count included, plus one for each skill: 52, 40 and 44
    // bytes for 3, 0 and 1 skills. With the heroes starting at 72, the collected skills start at
    // 212.
    const size_t tujian = heroes + 4 + (10 * 4 + 3 * 4) + (10 * 4) + (10 * 4 + 4);
    const Block blocks[] = {{"head", 0},
                            {"stages", stages},
                            {"heroes", heroes},
                            {"collected skills", tujian},
                            {"counters", tujian + 4 + 4 * 4},
                            {"tiers", tujian + 4 + 4 * 4 + 60},
                            {"tail", tiersEnd}};
    // Ties the offsets added up from the front to tiersEnd, which is counted from the back: 292 +
    // 60 = 352. If Rich() or the layout changes and these sums do not, the test stops here instead
    // of naming the wrong blocks.
    ASSERT_EQ(blocks[6].start, blocks[5].start + 60);

    for (size_t cut = 0; cut < full.size(); ++cut) {
        const char* in = "";
        // The starts ascend, so the last one not beyond the cut names the block.
        for (const auto& b : blocks)
            if (cut >= b.start) in = b.name;
        ProgressImage back;
        const auto r = DecodeProgress(std::span(full).first(cut), back);
        if (cut < tiersEnd) {
            EXPECT_FALSE(r.ok) << "cut at " << cut << " in " << in;
            EXPECT_FALSE(r.error.empty()) << "cut at " << cut;
            continue;
        }
        ASSERT_TRUE(r.ok) << "cut at " << cut << ": " << r.error;
        // A cut at 352 to 355 loses both tail values, one at 356 to 359 only the flag. The uncut
        // length is outside the loop, so the flag is expected to be false throughout.
        ProgressImage expect = m;
        expect.HeroAdNum2 = cut >= tiersEnd + 4 ? m.HeroAdNum2 : 0;
        expect.bHaveBattleSave = false;
        EXPECT_EQ(back, expect) << "cut at " << cut;
        EXPECT_EQ(r.heroAdNum2Error.empty(), cut >= tiersEnd + 4) << "cut at " << cut;
        EXPECT_FALSE(r.flagError.empty()) << "cut at " << cut;
    }
}

TEST(ProgressFile, FlagIsAnyNonZeroValue) {
    auto bytes = EncodeProgress(Rich());
    for (int32_t flag : {7, -1, 0, 1}) {
        // The flag is the last four bytes, so it can be replaced in place with values such as 7 or
        // -1.
        const auto v = Int32Bytes({flag});
        std::copy(v.begin(), v.end(), bytes.end() - 4);
        ProgressImage back;
        ASSERT_TRUE(DecodeProgress(bytes, back).ok);
        EXPECT_EQ(back.bHaveBattleSave, flag != 0) << flag;
    }
}

TEST(ProgressFile, NegativeCountReadsNoEntriesAndGoesOn) {
    ProgressImage m = Rich();
    // With no entries behind the count, turning 0 into -5 keeps the bytes after it in step. Had
    // the three stages stayed, the first stage's id would be read as lastStage and its number as
    // the hero count.
    m.stages.clear();
    auto bytes = EncodeProgress(m);
    const auto minus = Int32Bytes({-5});
    std::copy(minus.begin(), minus.end(), bytes.begin() + 40);  // the stage count
    ProgressImage back;
    const auto r = DecodeProgress(bytes, back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(back.stages.empty());
    EXPECT_EQ(back.heroes, m.heroes);
    EXPECT_EQ(back.chengjiuStar, m.chengjiuStar);
}

TEST(ProgressFile, CountsPastTheEndFailBeforeReadingEntries) {
    struct Case {
        const char* name;
        size_t countOffset;
        int32_t count;
    };
    ProgressImage m = Rich();
    // This is offset 72. The first hero begins 4 bytes later, and nine values, 36 bytes, come
    // before its skill count, which puts that count at 112.
    const size_t heroCount = 40 + 4 + 3 * 8 + 4;
    // The sizes these counts ask for do not fit in 32 bits: 0x40000000 skills of 4 bytes are 2^32,
    // which wraps to 0 there and would seem to fit. The error text checked below shows that the
    // count itself was refused.
    const Case cases[] = {
        {"stages", 40, 0x7fffffff},
        {"heroes", heroCount, 0x7fffffff},
        {"skills of the first hero", heroCount + 4 + 36, 0x40000000},
    };
    for (const auto& c : cases) {
        auto bytes = EncodeProgress(m);
        const auto v = Int32Bytes({c.count});
        std::copy(v.begin(), v.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.countOffset));
        ProgressImage back;
        const auto r = DecodeProgress(bytes, back);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find("runs past the end"), std::string::npos) << c.name << ": " << r.error;
    }
}
