// Player progress: a new player, currencies, achievements, clocks, the
// inventory and the stage list.
#include "save/game_data.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/game_event_mgr.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "save/map_data.h"
#include "save/save_seams.h"
#include "tests/save/save_fixture.h"
#include "tests/save/save_tables_fixture.h"
#include "tests/support/expect_log.h"

namespace {

// Checks player progress through the shared GameData and MapData instances, comparing what the
// getters show with the stored fields and file bytes beneath them. Tests that depend on
// configuration install small tables of their own first, because Init and the item, skill and
// stage calls look up rows there. Later calls in a test build on the state left by earlier ones,
// so its statements cannot be freely reordered. The fixture also counts event 1100, which currency
// changes fire, so a test can tell an applied change from a refused one.
class ProgressTest : public SaveTest {
  protected:
    void SetUp() override {
        SaveTest::SetUp();
        GameEventMgr::Instance().RegisterEvent(1100,
                                               HandlerEvent([this](const EventArg&) { ++moneyEvents; }));
    }
    GameData& gd() { return GameData::Instance(); }
    MapData& map() { return MapData::Instance(); }
    int moneyEvents = 0;
};

}  // namespace

TEST_F(ProgressTest, NewPlayer) {
    // Each row gives id, kind, tier and goal. Kind 1 with goal 3 therefore turns up below as
    // ChengjiuMaxData[1] == 3, and the stage opened by Init already counts as 1 towards it.
    InstallAchievements({{101, 1, 1, 3}, {201, 2, 1, 8}});
    eng::Random::InitState(7);
    gd().Init();
    EXPECT_GE(gd().baseRandom, 100);
    EXPECT_LE(gd().baseRandom, 999);
    // The getters show 0 although the stored fields do not hold 0: each currency is kept as its
    // shown amount minus baseRandom.
    EXPECT_EQ(gd().GetDiamond(), 0);
    EXPECT_EQ(gd().GetGold(), 0);
    EXPECT_EQ(gd().GetBone(), 0);
    ASSERT_EQ(gd().HeroDataList.size(), 1u);
    EXPECT_EQ(gd().HeroDataList[0].ID, 1);
    EXPECT_EQ(gd().HeroDataList[0].SkillList, std::vector<int32_t>{1});
    EXPECT_EQ(gd().HeroDataList[0].TFPoint, 3);
    EXPECT_EQ(gd().TuJianSkillIDList, std::vector<int32_t>{1});
    EXPECT_EQ(map().OpenMapIDList, (std::vector<Stagedata>{{1, 0}}));
    EXPECT_EQ(gd().CurrentHeroID, 1);
    EXPECT_EQ(gd().ChengjiuData[1], 1);
    EXPECT_EQ(gd().ChengjiuMaxData[1], 3);
    EXPECT_EQ(moneyEvents, 0);
    EXPECT_FALSE(std::filesystem::exists(SaveFile("gamedata21_")));  // Init does not save
}

TEST_F(ProgressTest, NewPlayerFileBytes) {
    eng::Random::InitState(99);
    gd().Init();
    ASSERT_TRUE(gd().Save());
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Info, "save"));
    const auto b = ReadBytes(SaveFile("gamedata21_"));
    // The file is 60 int32 values: 10 in the head, 18 listed one by one, then runs of 15 and 17. A
    // field added to the save shifts these positions as well as the size.
    ASSERT_EQ(b.size(), 240u);
    const int32_t base = gd().baseRandom;
    // The three values of -base are the currencies, each holding a shown 0. The base comes first
    // in the file, and without it the amounts could not be recovered.
    const int32_t head[] = {base, -base, -base, -base, 0, 1, 0, 1, 0, 0};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(Int32At(b, i * 4), head[i]) << "head value " << i;
    std::vector<int32_t> rest = {1, 1, 0, 1, 1, 1, 0, 3, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 15; ++i) rest.push_back(i == 1 ? 1 : 0);
    for (int i = 0; i < 17; ++i) rest.push_back(0);
    for (size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(Int32At(b, 40 + i * 4), rest[i]) << "value " << 10 + i;
}

TEST_F(ProgressTest, CurrencyRules) {
    gd().Init();
    // A fixed base makes the stored numbers predictable. With 437, a field of -437 shows 0, and
    // adding 50 gives -387. Base and fields must change together, or the shown amounts would jump.
    gd().baseRandom = 437;
    gd()._diamond = gd()._gold = gd()._bone = -437;

    gd().AddGold(50);
    EXPECT_EQ(gd()._gold, -387);
    EXPECT_EQ(gd().GetGold(), 50);

    enum Op { AddGold, UseGold, AddDiamond, UseDiamond, AddBone, UseBone };
    struct Case {
        const char* name;
        Op op;
        int32_t arg;
        int32_t shown;
        bool applied;
    };
    // The rows run in order on one player, each starting from the amount the previous one left.
    // Gold enters at 50, so adding 99999990 would make 100000040 and is cut to 99999999. Moving a
    // row changes the expected values after it.
    const Case cases[] = {
        {"gold to the cap", AddGold, 99999990, 99999999, true},
        {"gold over the cap", AddGold, INT_MAX, 99999999, true},
        {"zero still fires", AddGold, 0, 99999999, true},
        {"spend more than held", UseGold, 100000000, 0, true},
        {"negative add stops at 0", AddGold, -5, 0, true},
        {"negative spend refused", UseGold, -5, 0, false},
        {"diamonds saturate", AddDiamond, INT_MAX, INT_MAX, true},
        {"and stay", AddDiamond, INT_MAX, INT_MAX, true},
        {"diamond spend", UseDiamond, INT_MAX - 10, 10, true},
        {"negative diamond spend refused", UseDiamond, INT_MIN, 10, false},
        // The stored field (shown - 437) bounds how low the shown value can go.
        {"bones saturate low", AddBone, INT_MIN, INT_MIN + 437, true},
        {"bone spend never below 0", UseBone, 1, 0, true},
    };
    for (const auto& c : cases) {
        const int before = moneyEvents;
        // Stays true for the Add calls, which have no refusal to report. Only the Use calls
        // overwrite it.
        bool applied = true;
        int32_t shown = 0;
        switch (c.op) {
            case AddGold:
                gd().AddGold(c.arg);
                shown = gd().GetGold();
                break;
            case UseGold:
                applied = gd().UseGold(c.arg);
                shown = gd().GetGold();
                break;
            case AddDiamond:
                gd().AddDiamond(c.arg);
                shown = gd().GetDiamond();
                break;
            case UseDiamond:
                applied = gd().UseDiamond(c.arg);
                shown = gd().GetDiamond();
                break;
            case AddBone:
                gd().AddBone(c.arg);
                shown = gd().GetBone();
                break;
            case UseBone:
                applied = gd().UseBone(c.arg);
                shown = gd().GetBone();
                break;
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(applied, c.applied) << c.name;
        // An applied change fires the event exactly once, even when the amount stays the same, as
        // with a zero add or an add at the cap. A refused spend fires nothing.
        EXPECT_EQ(moneyEvents - before, c.applied ? 1 : 0) << c.name;
    }
}

TEST_F(ProgressTest, KillTiersOneAtATime) {
    InstallAchievements({{401, 4, 1, 10}, {402, 4, 2, 50}});
    gd().Init();
    ASSERT_EQ(gd().ChengjiuMaxData[4], 10);
    // Nine kills stop one short of the goal of 10, showing that the tier needs the full count and
    // that no notice appears early.
    for (int i = 0; i < 9; ++i) gd().AddKillMonster();
    EXPECT_EQ(gd().ChengjiuStar[4], 0);
    EXPECT_TRUE(save::PendingNewTips().empty());

    // The tenth kill earns the star, moves the goal to the next tier's 50 and queues a notice
    // carrying row id 401. The count is not reset, so the next tier needs 40 more kills, not 50.
    gd().AddKillMonster();
    EXPECT_EQ(gd().ChengjiuData[4], 10);
    EXPECT_EQ(gd().ChengjiuStar[4], 1);
    EXPECT_EQ(gd().ChengjiuMaxData[4], 50);
    EXPECT_EQ(save::PendingNewTips(), (std::vector<save::NewTip>{{2, 401}}));
    EXPECT_TRUE(std::filesystem::exists(SaveFile("gamedata21_")));  // the notice saves first

    for (int i = 0; i < 40; ++i) gd().AddKillMonster();
    EXPECT_EQ(gd().ChengjiuStar[4], 2);
    EXPECT_EQ(gd().ChengjiuMaxData[4], 0);  // all tiers reached
    // A goal of 0 marks the kind as finished, so this kill is ignored and the count stays at 50.
    gd().AddKillMonster();
    EXPECT_EQ(gd().ChengjiuData[4], 50);  // no longer counted
    EXPECT_EQ(save::PendingNewTips().size(), 2u);
}

TEST_F(ProgressTest, SetCountersAndGold) {
    InstallAchievements(
        {{901, 9, 1, 100}, {902, 9, 2, 150}, {701, 7, 1, 1000}, {301, 3, 1, 2}, {302, 3, 2, 4}});
    gd().Init();

    gd().ChengJiuJifen(150);  // passes both score tiers: one tier a call
    EXPECT_EQ(gd().ChengjiuStar[9], 1);
    EXPECT_EQ(gd().ChengjiuData[9], 150);
    gd().ChengjiuMaxData[9] = 150;  // as if the second tier were still open
    // The kept best, not the new score, is compared with the goal: 120 does not replace 150, and
    // 150 meets the goal of 150, so the second star is given.
    gd().ChengJiuJifen(120);
    EXPECT_EQ(gd().ChengjiuData[9], 150);  // the best is kept
    EXPECT_EQ(gd().ChengjiuStar[9], 2);    // and still reaches the goal

    // Gold works differently from the score: the amount held now is what counts. The record of
    // 5000 is above the goal of 1000, but 10 gold held does not earn the star. Adding 990 brings
    // the held amount to exactly 1000, which does.
    gd().ChengjiuData[7] = 5000;  // a higher gold once held does not fire
    gd().AddGold(10);
    EXPECT_EQ(gd().ChengjiuStar[7], 0);
    EXPECT_EQ(gd().ChengjiuData[7], 5000);
    gd().AddGold(990);
    EXPECT_EQ(gd().ChengjiuStar[7], 1);

    // The codex count is taken from the length of the list: 3 entries pass the goal of 2, and the
    // next goal of 4 stays open.
    gd().TuJianSkillIDList = {1, 2, 3};
    gd().UpdateTujianChengjiu();
    EXPECT_EQ(gd().ChengjiuData[3], 3);
    EXPECT_EQ(gd().ChengjiuStar[3], 1);
    EXPECT_EQ(gd().ChengjiuMaxData[3], 4);
}

TEST_F(ProgressTest, HeroAchievementAtAllHeroes) {
    InstallAchievements({{201, 2, 1, 8}});
    gd().Init();
    // Init already gave hero 1, so ids 2 to 7 make seven heroes, one short of the goal.
    for (int id = 2; id <= 7; ++id) gd().AddHero(id);
    // Repeating an id at seven is the telling moment: if duplicates counted, this call would reach
    // 8 and earn the star too early.
    gd().AddHero(3);  // already owned: nothing added
    EXPECT_EQ(gd().HeroDataList.size(), 7u);
    EXPECT_EQ(gd().ChengjiuStar[2], 0);
    gd().AddHero(8);
    EXPECT_EQ(gd().ChengjiuData[2], 8);
    EXPECT_EQ(gd().ChengjiuStar[2], 1);
    EXPECT_EQ(save::PendingNewTips(), (std::vector<save::NewTip>{{2, 201}}));
}

TEST_F(ProgressTest, StageList) {
    InstallAchievements({{101, 1, 1, 5}});
    gd().Init();
    // Init opened stage 1, so opening stage 2 brings the count to 2. The return value says whether
    // the stage was newly opened, and the repeat below gives false.
    EXPECT_TRUE(map().AddStageOpen(2));
    EXPECT_EQ(gd().ChengjiuData[1], 2);
    EXPECT_FALSE(map().AddStageOpen(2));
    EXPECT_EQ(gd().ChengjiuData[1], 2);  // not counted twice
    map().SetStageNum(2, 300);
    // A lower result does not replace a higher one, so the stage keeps 300.
    map().SetStageNum(2, 200);
    EXPECT_EQ(map().GetStageNum(2), 300);
    // A result for a stage that is not open is dropped. It neither opens the stage nor is kept for
    // later.
    map().SetStageNum(9, 500);  // not open
    EXPECT_FALSE(map().bStageOpen(9));
    EXPECT_EQ(map().GetStageNum(9), 0);
}

TEST_F(ProgressTest, Clocks) {
    eng::Time::SetWallClockStart(1767225600000);
    const int64_t start = 1767225600000;
    // The clock value is the wall clock less a fixed offset, turned from milliseconds into whole
    // seconds. Saved stamps depend on that offset, so changing it would shift each stored waiting
    // time.
    EXPECT_EQ(GameData::ClockValue(), (start - 1262304000000) / 1000);

    gd().SetGiftTime();
    EXPECT_EQ(gd().GetGiftTime(), 1200);
    // After 1199.5 seconds the clock has counted 1199 whole ones, leaving 1 of the 1200. The gift
    // is not ready until the last second has fully passed.
    eng::Time::SetWallClockStart(start + 1199500);
    EXPECT_EQ(gd().GetGiftTime(), 1);  // whole seconds, fraction dropped
    eng::Time::SetWallClockStart(start + 1201000);
    EXPECT_EQ(gd().GetGiftTime(), 0);
    // Plain subtraction would give 1200 + 3000 = 4200 seconds of waiting. A stamp ahead of the
    // clock counts as expired instead, so setting the clock back does not lock the player out.
    eng::Time::SetWallClockStart(start - 3000000);  // clock set back: stamp in the future
    EXPECT_EQ(gd().GetGiftTime(), 0);

    struct Case {
        int32_t index;
        bool pay;
        int32_t period;
    };
    // The wait depends on both the box and bPay: box 2 waits 1800 seconds without it and 7200 with
    // it.
    for (const Case c : {Case{0, false, 1200}, Case{2, false, 1800}, Case{4, false, 1200},
                         Case{2, true, 7200}, Case{1, true, 3600}}) {
        GameData::bPay = c.pay;
        // The clock goes back to the start for each case, since the previous one moved it forward
        // to its own expiry.
        eng::Time::SetWallClockStart(start);
        gd().SetMovieBoxCDTime(c.index);
        EXPECT_EQ(gd().GetMovieBoxCDTime(c.index), c.period) << c.index << " pay " << c.pay;
        eng::Time::SetWallClockStart(start + 1000LL * c.period);
        EXPECT_EQ(gd().GetMovieBoxCDTime(c.index), 0) << c.index;
    }
    // bPay is static and outlives this test, so it is put back to avoid changing the waiting times
    // seen by later ones.
    GameData::bPay = false;
    EXPECT_EQ(gd().GetMovieBoxCDTime(7), 0);  // no such box
}

TEST_F(ProgressTest, InventoryStacksAndRemoves) {
    ExpectLog negative("ChangeItemNum  num <0");
    auto item = [](int32_t id, int32_t type, int32_t quality, int32_t subtype) {
        auto r = std::make_shared<ItemConfig>();
        r->SetId(id);
        r->SetType(type);
        r->SetQuality(quality);
        r->SetSubtype(subtype);
        return r;
    };
    InstallRows<ItemConfigTable>(
        ETXT_NAME::ItemConfig, {item(70, 7, 2, 1), item(10, 1, 1, 0), item(11, 1, 3, 0), item(60, 6, 1, 2)});
    // Item 70 does not stack: two adds of 3 leave two entries of 3, each with its own UID. Item 10
    // below merges into one entry of 6.
    gd().AddItem(70, 3);
    gd().AddItem(70, 3);
    ASSERT_EQ(gd().ItemList.size(), 2u);
    EXPECT_EQ(gd().ItemList[0].GetNum(), 3);
    EXPECT_EQ(gd().ItemList[1].UID, gd().ItemList[0].UID + 1);
    EXPECT_EQ(gd().ItemList[0].num, 3 - 10);  // stored as count - 10

    gd().AddItem(10, 3);
    gd().AddItem(10, 3);
    EXPECT_EQ(gd().GetItemNum(10), 6);
    EXPECT_EQ(gd().ItemList.size(), 3u);
    // An id without a table row adds no entry and, as the UIDs in the final order show, uses up no
    // UID.
    gd().AddItem(999, 1);  // no row
    EXPECT_EQ(gd().ItemList.size(), 3u);

    gd().RemoveItemByID(10, 2);
    EXPECT_EQ(gd().GetItemNum(10), 4);
    // Taking the last of a stack removes its entry, so the lookup gives null and not an item with
    // a count of 0.
    gd().RemoveItemByID(10, 4);
    EXPECT_EQ(gd().GetItemDataByID(10), nullptr);

    gd().AddItem(10, 2);
    // ChangeItemNum subtracts its argument, so -3 raises the count from 2 to 5. Passing 5 next
    // uses up the stack and removes the entry.
    gd().ChangeItemNum(10, -3);  // logged, then applied
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "ChangeItemNum  num <0"));
    EXPECT_EQ(gd().GetItemNum(10), 5);
    gd().ChangeItemNum(10, 5);
    EXPECT_EQ(gd().GetItemDataByID(10), nullptr);

    gd().AddItem(11, 1);
    gd().AddItem(60, 1);
    gd().SortCard();  // type ascending, then quality descending ...; UID newest first
    std::vector<std::pair<int32_t, int32_t>> order;  // (ID, UID)
    for (const auto& it : gd().ItemList) order.emplace_back(it.ID, it.UID);
    // Types 1, 6 and 7 set the main order, and the two entries of item 70 tie until UID puts 1
    // before 0. UIDs 2 and 3 went to the two removed stacks of item 10 and were not given out
    // again, so the later items have 4 and 5.
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{11, 4}, {60, 5}, {70, 1}, {70, 0}}));
}

TEST_F(ProgressTest, CodexOrderAndLegacyStage) {
    auto skill = [](int32_t id, int32_t quality, int32_t cast) {
        auto r = std::make_shared<SkillConfig>(id);
        r->SetQuality(quality);
        r->SetCast_type(cast);
        return r;
    };
    InstallRows<SkillConfigTable>(ETXT_NAME::SkillConfig,
                                  {skill(1, 2, 1), skill(2, 1, 2), skill(3, 1, 0), skill(4, 2, 0)});
    gd().TuJianSkillIDList = {1, 2, 3, 4};
    gd().SortTuJianSkill();
    // Quality ascending comes first, then cast type ascending: skills 3 and 2 have quality 1 with
    // cast types 0 and 2, and skills 4 and 1 have quality 2 with cast types 0 and 1.
    EXPECT_EQ(gd().TuJianSkillIDList, (std::vector<int32_t>{3, 2, 4, 1}));

    auto scene = std::make_shared<SceneConfig>();
    scene->SetId(20);
    // Only positive ids count as monsters, so 5, 7 and 9 make the 3 expected below, while 0 and -1
    // are skipped.
    scene->SetMonster_id1({5, 0, 7, -1, 9});
    InstallRows<SceneConfigTable>(ETXT_NAME::SceneConfig, {scene});
    gd().StageId = 19;
    gd().NextStage(18);  // below: nothing
    EXPECT_EQ(gd().StageId, 19);
    // The stage moves on to 20, but the count comes from the row of the stage passed in. Stage 19
    // has no row, which gives 0, and passing 20 then finds the row with three monsters.
    gd().NextStage(19);
    EXPECT_EQ(gd().StageId, 20);
    EXPECT_EQ(gd().StageNum, 0);
    gd().NextStage(20);
    EXPECT_EQ(gd().StageNum, 3);
}

TEST_F(ProgressTest, ItemBinaryFormAndAttributes) {
    auto row = std::make_shared<ItemConfig>();
    row->SetId(30);
    row->SetType(3);
    row->SetAtt_type({2});
    row->SetAtt_value({12});
    InstallRows<ItemConfigTable>(ETXT_NAME::ItemConfig, {row});

    ItemData item(30);
    EXPECT_EQ(item.Type, 3);
    EXPECT_EQ(item.GetNum(), 1);
    item.UID = 5;
    item.Level = 3;
    item.bEquip = true;
    // Each kind is an index into the five totals and pairs with the value at the same position, so
    // the two lists must stay equally long.
    item.atttype = {0, 2};
    item.attvalue = {4, 1};
    // base 12, step 12 x 0.2 = 2 (truncated): 12 + 2 x 3 on kind 2; extras 4 on 0, 1 on 2.
    EXPECT_EQ(item.GetAddAtt(), (std::array<int32_t, 5>{4, 0, 19, 0, 0}));

    save::BinaryWriter w;
    item.Save(w);
    const auto bytes = w.Take();
    // Four int32 fields take 16 bytes, the equip flag 1, the list length 4 and two extras 8 each,
    // 37 in all. The one-byte flag leaves everything after it off a four-byte boundary.
    ASSERT_EQ(bytes.size(), 4u * 4 + 1 + 4 + 2 * 8);
    EXPECT_EQ(Int32At(bytes, 4), -9);  // stored count
    EXPECT_EQ(bytes[16], 1);           // bEquip as one byte

    ItemData back;
    save::BinaryReader r(bytes);
    back.Load(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.Type, 3);  // init ran
    EXPECT_EQ(back.UID, 5);
    EXPECT_EQ(back.atttype, item.atttype);
    EXPECT_EQ(back.attvalue, item.attvalue);

    // Dropping 3 bytes leaves 34, so three of the four extra values are whole and the last has a
    // single byte. Load throws there, and the values already read must not reach the item.
    auto cut = std::vector<uint8_t>(bytes.begin(), bytes.end() - 3);
    save::BinaryReader shortReader(cut);
    ItemData partial;
    EXPECT_THROW(partial.Load(shortReader), save::ReadError);
    EXPECT_TRUE(partial.atttype.empty());  // the lists are replaced only when read whole
}

TEST_F(ProgressTest, HeroNameComesFromItsRow) {
    auto hero = std::make_shared<HeroConfig>(2);
    hero->SetName("剑士");
    InstallRows<HeroConfigTable>(ETXT_NAME::HeroConfig, {hero});
    HeroData h(2);
    EXPECT_EQ(h.GetName(), "剑士");
    // An id without a row still makes a usable HeroData, so a save naming an unknown hero does not
    // fail at this point.
    HeroData unknown(9);
    EXPECT_EQ(unknown.GetName(), "");
}

TEST_F(ProgressTest, TeamSlots) {
    gd().TeamIdList = {3, 0, 5, 0, 0, 0};
    EXPECT_TRUE(gd().BInTeam(5));
    // The check is plain equality over the slots, so a caller that uses 0 for "no hero" must rule
    // it out before asking.
    EXPECT_TRUE(gd().BInTeam(0));  // an empty slot matches 0
    EXPECT_FALSE(gd().BInTeam(4));
    // Only nonzero slots count, so 3 and 5 give 2 even with an empty slot between them.
    EXPECT_EQ(gd().GetTeamHeroNum(), 2);
}
