// The choice panels inside a real run: opened by their row cards, paying
// with the run's gold, acting on the run's hero, and handing the card back.
#include <gtest/gtest.h>

#include "battle/panels/duchang_ui.h"
#include "battle/panels/se_att_ui.h"
#include "battle/panels/shop_ui.h"
#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "config/data_manager.h"
#include "config/thrift_serialize.h"
#include "tests/battle/screen_env.h"
#include "ui/panel_manager.h"

using namespace screentest;

namespace {

// Card ids for PlaceCard. kMonster fills the two outer slots of the row, and the others take turns
// in the middle slot.
constexpr int kMonster = 101, kShop = 13, kAttrAltar = 16, kAltar = 17, kDice = 19, kBossReward = 20;

class RunPanelTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        OpenBattle();
    }
    // Puts the card under test in slot 1 between two monsters, drops any choice left pending and
    // forces the Normal state, so that a click on the card starts from a known row. Keeping the
    // returned pointer keeps the old card alive, so a later comparison with the slot cannot meet a
    // new card at the same address.
    std::shared_ptr<CardBase> Deal(int id) {
        auto& b = Battlelogic::Instance();
        b.PlaceCard(0, kMonster);
        b.PlaceCard(1, id);
        b.PlaceCard(2, kMonster);
        b.LastChoiceCard.reset();
        b.ChangeState(EBattleState_Normal, 0);
        return b.CardList[1];
    }
    // The placeholder avoids calling back() on an empty list and reads clearly in a failed
    // comparison.
    std::string LastToast() const {
        auto t = Toasts();
        return t.empty() ? "<no toast>" : t.back();
    }
    // Takes a path relative to kLayer. A failed tap marks the test as failed but lets it run on,
    // so the checks after it still report.
    bool TapUnder(const std::string& path) {
        bool ok = h().Tap(std::string(kLayer) + path);
        EXPECT_TRUE(ok) << path << ": " << h().LastError();
        return ok;
    }
};

TEST_F(RunPanelTest, TheShopSellsForRunGoldHealsTheHeroAndHandsTheCardBack) {
    auto& b = Battlelogic::Instance();
    auto card = Deal(kShop);
    b.SetGold(100);
    CHero& hero = *b.Hero;
    hero.HP = 1;
    b.CardClickEff(1);
    h().Seconds(1.5);
    ASSERT_TRUE(Active("ShopUI"));
    EXPECT_EQ(ShopUI::Instance().shopCard, card);
    // The potion's id is read from the live offer and its gain from the card table, so the
    // expected healing follows the configuration. With 1 hit point the hero gains the full amount
    // unless MaxHp cuts it short.
    const int potion = ShopUI::Instance().shopdataList[0].ID;
    const int gain = DataManager::Instance().GetCardConfig(potion)->Att_value()[0];
    TapUnder("ShopUI/info/card/0");
    EXPECT_EQ(b.GetGold(), 90);
    EXPECT_EQ(hero.HP, std::min(1 + gain, hero.MaxHp));

    // Hidden, the shop still holds the run: a row tap shows it again (the
    // battle screen answers the run's question through the shop).
    TapUnder("ShopUI/info/hide");
    EXPECT_FALSE(Active("ShopUI"));
    h().Seconds(0.8);
    b.ChangeState(EBattleState_Normal, 0);
    // Slot 0 holds a monster, yet while the shop's choice is open the tap must bring the shop back
    // with a toast instead of fighting, and slot 1 must keep its card.
    b.CardClickIndex(0);
    h().Frames(2);
    EXPECT_TRUE(Active("ShopUI"));
    EXPECT_EQ(LastToast(), "请先选择");
    EXPECT_EQ(b.CardList[1], card);

    h().Seconds(0.5);
    TapUnder("ShopUI/info/close");
    h().Seconds(0.2);
    // Closing first puts the run into Wait. The slot is compared only after a further second, once
    // the replacement has been dealt.
    EXPECT_EQ(b.battleState, EBattleState_Wait);
    h().Seconds(1);
    EXPECT_NE(b.CardList[1], card);  // the slot draws a new card
}

TEST_F(RunPanelTest, TheAltarRaisesTheHerosAttributeForTheRun) {
    auto& b = Battlelogic::Instance();
    auto card = Deal(kAttrAltar);
    b.CardClickEff(1);
    h().Seconds(1.2);
    ASSERT_TRUE(Active("SeAttUI"));
    // tempnum maps the grid entry to an attribute index, and attnum is read by that index, not by
    // the grid position. Both are read before the tap, together with a copy of the hero's
    // attributes to measure the gain against.
    const int k = SeAttUI::Instance().tempnum[1];
    const int bonus = SeAttUI::Instance().attnum[k];
    const auto before = b.Hero->EventAtt;
    TapUnder("SeAttUI/info/Grid/1");
    TapUnder("SeAttUI/info/btn");
    EXPECT_EQ(b.Hero->EventAtt[k], before[k] + bonus);
    h().Seconds(1.5);
    EXPECT_NE(b.CardList[1], card);
}

TEST_F(RunPanelTest, AnEventThatOpensTheShopHandsTheAltarBackOnce) {
    // A table with a single row leaves the altar one event to draw. Its lists run in parallel, one
    // entry per option, and type 10 is the option that opens the shop.
    auto row = std::make_shared<SJConfig>();
    row->SetId(1);
    row->SetName("流浪商人");
    row->SetDesc("商人。");
    row->SetSjdes({"看看商品"});
    row->SetType({10});
    row->SetValue1({0});
    row->SetValue2({0});
    row->SetUsetype({0});
    row->SetUsevalue1({0});
    row->SetUsevalue2({0});
    // The temporary table lives until the end of this full expression, so the pointer passed to
    // Serialize stays valid for the whole call.
    auto bytes = Communication::ThriftSerialize::Serialize(
        &*std::make_shared<SJConfigTable>(std::vector<std::shared_ptr<SJConfig>>{row}));
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(DataManager::Instance().ParseLoadedTxt("SJConfig_txtpkg", &*bytes));

    auto& b = Battlelogic::Instance();
    auto altar = Deal(kAltar);
    b.CardClickEff(1);
    h().Seconds(2);
    ASSERT_TRUE(Active("RanSJUI"));
    TapUnder("RanSJUI/info/Grid/0");
    h().Seconds(1.5);
    // The altar has already been replaced while the shop is still open, and the shop was opened
    // with no card bound to it. Closing it must therefore leave this replacement in place instead
    // of dealing a second one.
    auto replacement = b.CardList[1];
    EXPECT_NE(replacement, altar);
    ASSERT_TRUE(Active("ShopUI"));
    EXPECT_EQ(ShopUI::Instance().shopCard, nullptr);
    EXPECT_EQ(b.Hero->haveShijianList, std::vector<int32_t>{1});
    TapUnder("ShopUI/info/close");
    h().Seconds(1.5);
    EXPECT_EQ(b.CardList[1], replacement);  // nothing was pending any more
}

TEST_F(RunPanelTest, TheDiceTakeThirtyOfTheRunsGoldAThrow) {
    auto& b = Battlelogic::Instance();
    Deal(kDice);
    // Exactly one throw's worth, so the single throw must bring the gold to 0.
    b.SetGold(30);
    b.CardClickEff(1);
    EXPECT_EQ(b.battleState, EBattleState_Normal);
    h().Seconds(0.5);
    ASSERT_TRUE(Active("DuchangUI"));
    TapUnder("DuchangUI/info/b/btn");
    EXPECT_EQ(b.GetGold(), 0);
    EXPECT_EQ(DuchangUI::Instance().state, 1);
}

TEST_F(RunPanelTest, TheBossRewardPaysTwoHundredGoldAndTheCardGoes) {
    auto& b = Battlelogic::Instance();
    auto card = Deal(kBossReward);
    b.SetGold(10);
    b.CardClickEff(1);
    h().Frames(3);
    ASSERT_TRUE(Active("BossRUI"));
    TapUnder("BossRUI/info/Grid/3");
    EXPECT_EQ(b.GetGold(), 210);
    h().Seconds(1);
    EXPECT_NE(b.CardList[1], card);
    EXPECT_FALSE(Active("BossRUI"));
}

}  // namespace
