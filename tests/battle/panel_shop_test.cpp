// The in-run shop: what each set offers and costs, buying with run gold,
// refusals by toast, the paid and the advertised re-roll, hiding and closing.
#include <algorithm>

#include "battle/panels/shop_ui.h"
#include "config/data_manager.h"
#include "tests/battle/panel_env.h"

using namespace paneltest;

namespace {

class ShopTest : public PanelTest {
  protected:
    // The run's gold, skills and buffs must be set before this call, since the first offers are
    // drawn and priced on opening. The ASSERT leaves only this helper when it fails; the calling
    // test carries on.
    void OpenShop() {
        ShopUI::Instance().Open(nullptr);
        Seconds(1.5);  // loaded, faded in, offers slid into place
        ASSERT_TRUE(Panel("ShopUI"));
    }
    std::string Price(int i) { return Text("ShopUI/info/card/" + std::to_string(i) + "/jb/Label"); }
    // Looks the offer's id up in the skill table whatever the offer's type, so the result means
    // something for skill offers only. An id without a row gives -1.
    int Quality(int i) {
        auto c = DataManager::Instance().GetSkillConfig(ShopUI::Instance().shopdataList[i].ID);
        return c ? c->Quality() : -1;
    }
};

// skills holds pairs of id and quality for LoadSkills. prices are the label texts in offer order,
// with the potion first.
struct PriceCase {
    const char* name;
    std::vector<std::pair<int, int>> skills;
    bool firstFree;
    std::vector<std::string> prices;
};

class ShopPriceTest : public ShopTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ShopPriceTest, FirstSetShowsAPotionAndTwoSkillsAtTheirPrices) {
    const PriceCase& c = GetParam();
    LoadSkills(c.skills);
    // An entry with an empty row is enough: the buff counts by being present, not by its values.
    if (c.firstFree) run.buffsByType[ShopUI::BuffType_shop_first_free] = {};
    OpenShop();
    const auto& offers = ShopUI::Instance().shopdataList;
    // Type 1 is a potion and type 2 a skill, as the tags checked below confirm.
    EXPECT_EQ(offers[0].type, 1);
    EXPECT_EQ(offers[0].ID, 9);
    EXPECT_EQ(offers[1].type, 2);
    EXPECT_EQ(offers[2].type, 2);
    EXPECT_NE(offers[1].ID, offers[2].ID);
    EXPECT_TRUE(Active("ShopUI/info/card/0/yao"));
    EXPECT_FALSE(Active("ShopUI/info/card/0/skill"));
    EXPECT_EQ(Text("ShopUI/info/card/0/tag"), "药水");
    EXPECT_EQ(Text("ShopUI/info/card/1/tag"), "技能");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Price(i), c.prices[i]) << "offer " << i;
    EXPECT_EQ(Text("ShopUI/info/re/num"), "50");
}

// Within a case the skills share one quality, so the prices hold whichever two are drawn. The free
// case can mix them because everything costs 0. Quality3 needs a fourth row: one is put away, and
// three remain for the two offers.
INSTANTIATE_TEST_SUITE_P(
    Prices, ShopPriceTest,
    ::testing::Values(PriceCase{"Quality1", {{1, 1}, {2, 1}, {3, 1}}, false, {"10", "50", "50"}},
                      PriceCase{"Quality2", {{1, 2}, {2, 2}, {3, 2}}, false, {"10", "100", "100"}},
                      // The first top skill drawn is put away; the redraw is taken whatever it is.
                      PriceCase{"Quality3", {{1, 3}, {2, 3}, {3, 3}, {4, 3}}, false, {"10", "180", "180"}},
                      PriceCase{"FirstFree", {{1, 2}, {2, 3}, {3, 1}}, true, {"0", "0", "0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Four of the five skills are top ones, so the two draws meet at least one of them in any order.
// Exactly one is put away and two are offered: 5 - 1 - 2 = 2.
TEST_F(ShopTest, TheFirstTopSkillDrawnLeavesThePool) {
    LoadSkills({{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 1}});
    OpenShop();
    // Two offered and one put away: two of five stay offerable.
    EXPECT_EQ(ShopUI::Instance().skillidList.size(), 2u);
}

TEST_F(ShopTest, BuyingPaysHidesTheOfferAndRefusesWhatCannotBePaid) {
    LoadSkills({{1, 2}, {2, 2}, {3, 2}});
    // Chosen so that the potion is affordable and the skill just is not: 105 - 10 = 95, below the
    // 100 of a quality 2 skill.
    run.gold = 105;
    run.hp = 20;
    OpenShop();
    TapPanel("ShopUI/info/card/0");  // the big health potion: 10 gold, 50 hit points
    EXPECT_EQ(run.gold, 95);
    EXPECT_EQ(run.hp, 70);
    EXPECT_FALSE(Active("ShopUI/info/card/0"));

    TapPanel("ShopUI/info/card/1");  // 100 gold with 95: refused
    EXPECT_EQ(run.gold, 95);
    EXPECT_TRUE(Active("ShopUI/info/card/1"));
    EXPECT_TRUE(run.skills.empty());
    Seconds(0.5);
    EXPECT_EQ(LastToast(), "金币不足");

    // With plenty of gold the refusal can come only from the missing slot, and the gold must stay
    // untouched.
    run.gold = 300;
    run.skillNum = 0;  // no slot for a new skill
    TapPanel("ShopUI/info/card/1");
    EXPECT_EQ(run.gold, 300);
    EXPECT_EQ(LastToast(), "技能已满！");

    run.skillNum = 8;
    Seconds(0.5);
    TapPanel("ShopUI/info/card/1");
    EXPECT_EQ(run.gold, 200);
    EXPECT_EQ(run.skills, std::vector<int>{ShopUI::Instance().shopdataList[1].ID});
    EXPECT_FALSE(Active("ShopUI/info/card/1"));
    // Just the two purchases that went through are booked; neither refusal leaves an entry, not
    // even one of 0.
    EXPECT_EQ(run.goldChanges, (std::vector<int>{-10, -100}));
}

// The table holds just the two skills the hero knows, so both skill offers must carry the marker
// whatever the draw. The potion in slot 0 has none.
TEST_F(ShopTest, AKnownSkillShowsItsMarker) {
    LoadSkills({{1, 1}, {2, 1}});
    run.skills = {1, 2};
    run.skillLevels = {{1, 1}, {2, 1}};
    OpenShop();
    EXPECT_FALSE(Active("ShopUI/info/card/0/up"));
    EXPECT_TRUE(Active("ShopUI/info/card/1/up"));
    EXPECT_TRUE(Active("ShopUI/info/card/2/up"));
}

// The buff row gives a base percentage, a percentage per level and the level: {25, 5, 2} raises
// the potion by 25 + 5 x 2 = 35 %. Without a row the potion gives its plain amount.
struct PotionCase {
    const char* name;
    int cardId;
    std::optional<FakeRun::BuffRow> buff;
    int hpGain, mpGain;
};

class ShopPotionTest : public ShopTest, public ::testing::WithParamInterface<PotionCase> {};

TEST_P(ShopPotionTest, APotionRestoresItsAmountRaisedByThePotionBuff) {
    const PotionCase& c = GetParam();
    run.gold = 100;
    run.hp = 10;
    run.mp = 0;
    if (c.buff) run.buffsByType[ShopUI::BuffType_yaoshui_up] = *c.buff;
    // Both entries are the same card, so the first offer is the wanted potion whichever entry is
    // picked. It has to be set before the shop opens.
    ShopUI::Instance().itemidList = {c.cardId, c.cardId};
    OpenShop();
    TapPanel("ShopUI/info/card/0");
    EXPECT_EQ(run.hp - 10, c.hpGain);
    EXPECT_EQ(run.mp, c.mpGain);
    // The cue must sound once for a raised potion and not at all for a plain one.
    EXPECT_EQ(std::count(run.cues.begin(), run.cues.end(), ShopUI::BuffType_yaoshui_up), c.buff ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Potions, ShopPotionTest,
    ::testing::Values(PotionCase{"Health", 9, std::nullopt, 50, 0},
                      // (50 + 0 x 1) % more, truncated: 50 x 1.5 = 75
                      PotionCase{"HealthRaised", 9, FakeRun::BuffRow{50, 0, 1}, 75, 0},
                      // 40 x 1.35 = 54
                      PotionCase{"MagicRaisedByLevel", 11, FakeRun::BuffRow{25, 5, 2}, 0, 54},
                      // 15 x 1.33 = 19.95, truncated to 19
                      PotionCase{"MagicTruncated", 10, FakeRun::BuffRow{33, 0, 1}, 0, 19}),
    [](const auto& info) { return std::string(info.param.name); });

// Seven skills leave enough for the re-roll: two are bought and at most one is put away, so at
// least four remain for three offers.
TEST_F(ShopTest, TheFirstSetIsFreeWithTheBuffAndEachPurchasePlaysItsCue) {
    LoadSkills({{1, 1}, {2, 2}, {3, 3}, {4, 1}, {5, 2}, {6, 1}, {7, 2}});
    run.buffsByType[ShopUI::BuffType_shop_first_free] = {};
    run.gold = 0;
    OpenShop();
    // Showing the free set plays one cue and each of the three purchases adds another, which makes
    // 4. The count then has to stand still through the paid re-roll.
    int cuesAtShow = static_cast<int>(run.cues.size());
    EXPECT_EQ(cuesAtShow, 1);
    for (int i = 0; i < 3; ++i) {
        TapPanel("ShopUI/info/card/" + std::to_string(i));
        Seconds(0.4);
    }
    EXPECT_EQ(run.gold, 0);
    EXPECT_EQ(run.skills.size(), 2u);
    EXPECT_EQ(static_cast<int>(run.cues.size()), cuesAtShow + 3);

    run.gold = 1000;
    TapPanel("ShopUI/info/re");
    EXPECT_EQ(run.gold, 950);
    EXPECT_EQ(static_cast<int>(run.cues.size()), cuesAtShow + 3);  // no discount, no cue
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ShopUI::Instance().shopdataList[i].type, 2);
        // The free price covers the first set only, so the new offers show the price of their
        // quality. The next check rules out a list price that is itself 0.
        EXPECT_EQ(Price(i), std::to_string(ShopUI::SkillPrice(Quality(i))));
        EXPECT_NE(Price(i), "0");
    }
}

TEST_F(ShopTest, RerollPricesGrowRefusalsKeepThePriceAndTapsWithinTwoSecondsAreIgnored) {
    // One short of the 50 the first re-roll costs. The refusal must leave gold, price and counter
    // as they were.
    run.gold = 49;
    OpenShop();
    TapPanel("ShopUI/info/re");
    EXPECT_EQ(run.gold, 49);
    EXPECT_EQ(Text("ShopUI/info/re/num"), "50");
    EXPECT_EQ(ShopUI::Instance().reTimes, 1);
    Seconds(0.5);
    EXPECT_EQ(LastToast(), "金币不足");

    // Together with the half second above this clears the two-second window, whether or not a
    // refused tap starts one.
    Seconds(2);
    run.gold = 200;
    TapPanel("ShopUI/info/re");
    EXPECT_EQ(run.gold, 150);
    EXPECT_EQ(Text("ShopUI/info/re/num"), "55");
    Seconds(1);
    TapPanel("ShopUI/info/re");  // 1 s later: ignored without a word
    EXPECT_EQ(run.gold, 150);
    // This is 2.1 s after the accepted tap but just 1.1 s after the ignored one, so an ignored tap
    // must not restart the window. The price of 55 is then taken: 150 - 55 = 95.
    Seconds(1.1);
    TapPanel("ShopUI/info/re");
    EXPECT_EQ(run.gold, 95);
    EXPECT_EQ(Text("ShopUI/info/re/num"), "60");
    EXPECT_EQ(run.goldChanges, (std::vector<int>{-50, -55}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ShopUI::Instance().shopdataList[i].type, 2) << i;
}

TEST_F(ShopTest, TheAdvertisedRerollOffersTopSkillsThenThePaidOneUsesTheFullPool) {
    std::vector<std::pair<int, int>> skills;
    // Ids 1 to 4 are top skills. The rest alternate between quality 2 for odd ids and 1 for even
    // ones, so a draw from the full pool could show a lower quality.
    for (int id = 1; id <= 12; ++id) skills.push_back({id, id <= 4 ? 3 : 1 + id % 2});
    LoadSkills(skills);
    run.gold = 500;
    OpenShop();
    EXPECT_EQ(run.tracked, std::vector<std::string>{"ads_scene_enter:adsScene=Shop"});
    TapPanel("ShopUI/info/re2");
    ASSERT_EQ(run.adScenes, std::vector<std::string>{"Shop"});
    ASSERT_TRUE(run.pendingAd);
    // The fake run keeps the callback handed over with the advertisement. Calling it plays the
    // part of a finished advertisement, and the new offers come from this call, without any gold
    // being taken.
    run.pendingAd();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Quality(i), 3) << i;
        EXPECT_EQ(Price(i), "180");
    }
    EXPECT_EQ(ShopUI::Instance().tempnum, 100);
    EXPECT_EQ(run.gold, 500);

    // Waits out the two-second window, which the advertised re-roll would otherwise still hold. Of
    // the 12 skills at least 12 - 3 - 1 = 8 must then remain in the pool.
    Seconds(2.1);
    TapPanel("ShopUI/info/re");
    // Rebuilt from every row before the draw: three offered (maybe one put away).
    EXPECT_GE(ShopUI::Instance().skillidList.size(), 8u);
    EXPECT_EQ(ShopUI::Instance().tempnum, 0);
}

TEST_F(ShopTest, NoReadyAdvertisementLeavesTheOffers) {
    run.adReady = false;
    OpenShop();
    // A copy, so the ids can be compared after the tap; a reference would follow the live list.
    auto before = ShopUI::Instance().shopdataList;
    TapPanel("ShopUI/info/re2");
    Seconds(0.5);
    EXPECT_EQ(LastToast(), "广告没有准备好");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ShopUI::Instance().shopdataList[i].ID, before[i].ID);
}

// Opening offers both skills and so drains the pool. The re-roll wants three: the refill yields
// two different ones, and the third offer stays at type 0 with its card hidden.
TEST_F(ShopTest, AnEmptiedPoolIsRefilledAndAnEmptyTableLeavesOffersOut) {
    LoadSkills({{1, 1}, {2, 1}});
    run.gold = 1000;
    OpenShop();
    Seconds(2.1);
    TapPanel("ShopUI/info/re");  // the pool is empty: refilled from the table
    const auto& offers = ShopUI::Instance().shopdataList;
    EXPECT_EQ(offers[0].type, 2);
    EXPECT_EQ(offers[1].type, 2);
    EXPECT_NE(offers[0].ID, offers[1].ID);
    EXPECT_EQ(offers[2].type, 0);  // only two skills exist
    EXPECT_FALSE(Active("ShopUI/info/card/2"));

    LoadSkills({});
    Seconds(2.1);
    TapPanel("ShopUI/info/re");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Active("ShopUI/info/card/" + std::to_string(i)));
}

// Two of the four skills are barred, so the two skill offers are settled apart from their order,
// which is why the ids are sorted before comparing.
TEST_F(ShopTest, SkillsOfOpenAchievementsAreNotOffered) {
    LoadSkills({{1, 1}, {2, 1}, {3, 1}, {4, 1}});
    run.notUse = {1, 2};
    OpenShop();
    std::vector<int> ids{ShopUI::Instance().shopdataList[1].ID, ShopUI::Instance().shopdataList[2].ID};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{3, 4}));
}

// Hiding leaves the panel object alive but inactive, and the second Open wakes it with the same
// offers. The card is handed back at the tap on close, while the panel itself goes a little later,
// hence the wait before the last check.
TEST_F(ShopTest, HidingKeepsTheShopAndClosingHandsTheCardBack) {
    OpenShop();
    auto offers = ShopUI::Instance().shopdataList;
    TapPanel("ShopUI/info/hide");
    ASSERT_TRUE(Panel("ShopUI"));
    EXPECT_FALSE(Panel("ShopUI")->activeSelf());
    ShopUI::Instance().Open(nullptr);  // shown again, not bound again
    Frames(2);
    EXPECT_TRUE(Panel("ShopUI")->activeSelf());
    EXPECT_EQ(ShopUI::Instance().shopdataList[1].ID, offers[1].ID);
    EXPECT_EQ(run.choiceBacks, 0);

    Seconds(0.5);
    TapPanel("ShopUI/info/close");
    EXPECT_EQ(run.choiceBacks, 1);
    Seconds(1);
    EXPECT_FALSE(Panel("ShopUI"));
}

}  // namespace
