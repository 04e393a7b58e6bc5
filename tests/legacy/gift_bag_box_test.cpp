// The free gift's roll, the bag's tabs and rows, and the box's draws, price
// and reveal, each bound through the seam.
#include <algorithm>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "core/battle_funcion.h"
#include "engine/object.h"
#include "engine/ui/grid.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "legacy/panels/gift_bag_box_ui.h"
#include "save/game_data.h"
#include "tests/legacy/legacy_env.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"

namespace legacytest {
namespace {

// A seed whose next percentage roll is `want`.
int32_t SeedFor(int32_t want) {
    // Each candidate seeds the generator and takes one roll, so the seed returned is one whose
    // first roll is `want`. The matching roll has been used up by then, and the caller has to set
    // the seed again. If none of the 99999 candidates fits, the test is marked failed and 0 comes
    // back.
    for (int32_t s = 1; s < 100000; ++s) {
        BattleFuncion::SetRandomSeed(s);
        if (BattleFuncion::GetRandomPCT() == want) return s;
    }
    ADD_FAILURE() << "no seed rolls " << want;
    return 0;
}

class GiftBagBoxTest : public LegacyTest {};

TEST_F(GiftBagBoxTest, GiftRollPicksGoldOrDiamondsOnceAndStampsTheClock) {
    struct Case {
        int32_t roll;
        int32_t gold, diamonds;
        std::string tip;
    };
    // 59 and 60 sit on either side of the split: a roll of 59 still pays 200 gold, a roll of 60
    // pays 10 diamonds. 0 and 100 are the outer rolls checked.
    const std::vector<Case> cases = {
        {0, 200, 0, "金币+200"},
        {59, 200, 0, "金币+200"},
        {60, 0, 10, "钻石+10"},
        {100, 0, 10, "钻石+10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        auto& gd = GameData::Instance();
        // Spending the whole balance empties both purses, so a payout left from the previous case
        // does not build up.
        gd.UseGold(gd.GetGold());
        gd.UseDiamond(gd.GetDiamond());
        OpenGiftUI& gift = OpenGiftUI::Instance();
        ASSERT_NE(BindDirect(gift, EUILogicType::OpenGiftUI), nullptr);
        EXPECT_EQ(Label(P("OpenGiftUI", "tip")), "");
        // The address comparison works because the loop holds a reference into `cases`; a copy
        // would not match. Only the first case spends time on the fall.
        if (&c == &cases.front()) {
            // Placed above the screen by the binding, the gift falls to the middle.
            h().Seconds(1);
            EXPECT_FLOAT_EQ(h().Find(P("OpenGiftUI", "gift"))->transform()->localPosition.y, 0);
        }
        const int32_t before = gd.GetGold(), beforeD = gd.GetDiamond();
        // The argument is evaluated first, and its search moves the generator on, so seeding has
        // to come after it for OpenGift to draw c.roll.
        BattleFuncion::SetRandomSeed(SeedFor(c.roll));
        BattleFuncion::SetRandomSeed(SeedFor(c.roll));
        gift.OpenGift(nullptr);
        gift.OpenGift(nullptr);  // a second click on the opened gift does nothing
        EXPECT_EQ(gd.GetGold() - before, c.gold);
        EXPECT_EQ(gd.GetDiamond() - beforeD, c.diamonds);
        // Only the part from the plus sign is compared, "+200" or "+10", so the wording before the
        // amount is free to differ.
        EXPECT_NE(Label(P("OpenGiftUI", "tip")).find(c.tip.substr(c.tip.find('+'))), std::string::npos);
        EXPECT_GE(gd.GetGiftTime(), 11) << "the clock starts again";
        h().Seconds(2);
        EXPECT_EQ(h().Find(P("OpenGiftUI")), nullptr) << "closes itself";
    }
}

// Fills the inventory with known kinds, then compares the rows each tab shows with a filter run
// directly over ItemList.
TEST_F(GiftBagBoxTest, BagTabsShowUnequippedItemsOfTheirKind) {
    auto table = DataManager::Instance().GetItemTable();
    ASSERT_TRUE(table);
    // 0 stands for not found. The first row of each type is taken; a weapon and a book are
    // required, while the fragment checks are skipped if the table has none.
    int32_t weapon = 0, book = 0, fragment = 0;
    for (const auto& r : table->Data()) {
        if (!weapon && r->Type() == 7) weapon = r->Id();
        if (!book && r->Type() == 8) book = r->Id();
        if (!fragment && r->Type() == 9) fragment = r->Id();
    }
    ASSERT_TRUE(weapon && book);
    auto& gd = GameData::Instance();
    gd.ItemList.clear();
    gd.AddItem(weapon, 1);
    gd.AddItem(weapon, 1);
    gd.AddItem(book, 1);
    if (fragment) gd.AddItem(fragment, 3);
    gd.ItemList.front().bEquip = true;  // worn: never in the bag
    PackageUI& bag = PackageUI::Instance();
    ASSERT_NE(BindDirect(bag, EUILogicType::PackageUI), nullptr);
    // Grid children are named by item UID, so active rows can be read back as numbers. Inactive
    // children are passed over, and sorting makes the comparison independent of row order. A name
    // that is not a number would make std::stoi throw.
    auto shown = [&] {
        std::vector<int32_t> uids;
        eng::GameObject* grid = h().Find(P("PackageUI", "info/equip/ScrollView/Grid"));
        for (auto& ch : grid->children())
            if (ch->activeSelf()) uids.push_back(std::stoi(ch->name()));
        std::sort(uids.begin(), uids.end());
        return uids;
    };
    // The expected side: UIDs of the items that are not worn and pass the tab's filter, sorted the
    // same way as in shown().
    auto uidsOf = [&](auto take) {
        std::vector<int32_t> out;
        for (const auto& it : gd.ItemList)
            if (!it.bEquip && take(it)) out.push_back(it.UID);
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        int tab;
        bool (*take)(const ItemData&);
        bool book, fenjie;
    };
    // Tab 3 takes whatever is neither type 7 nor type 8, which includes the fragment. Tab 0 shows
    // everything and comes last, so the fragment checks and the screenshot below run with the full
    // list open.
    const std::vector<Case> cases = {
        {1, [](const ItemData& i) { return i.Type == 7; }, false, true},
        {2, [](const ItemData& i) { return i.Type == 8; }, true, false},
        {3, [](const ItemData& i) { return i.Type != 7 && i.Type != 8; }, false, false},
        {0, [](const ItemData&) { return true; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        bag.TabClick(h().Find(P("PackageUI", "info/topGrid/" + std::to_string(c.tab))));
        h().Frames(1);
        EXPECT_EQ(shown(), uidsOf(c.take));
        EXPECT_EQ(h().IsActive(P("PackageUI", "info/book")), c.book);
        EXPECT_EQ(h().IsActive(P("PackageUI", "info/fenjieButton")), c.fenjie);
    }
    if (fragment) {
        // Rows go by UID, not by table id, so the fragment's UID has to be looked up before its
        // path can be built.
        const ItemData* f = gd.GetItemDataByID(fragment);
        ASSERT_TRUE(f);
        const std::string row = P("PackageUI", "info/equip/ScrollView/Grid/" + std::to_string(f->UID));
        EXPECT_TRUE(h().IsActive(row + "/suipian"));
        auto* icon = uifind::Get<eng::ui::UIWidget>(h().Find(row), "icon");
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width(), 90);
        EXPECT_EQ(Label(row + "/num"), "x3");
    }
    Shot("PackageUI.png");
}

// Plays the box from draw to close: rewards are drawn, paid for and granted during the bind, and
// the clicks afterwards only reveal them.
TEST_F(GiftBagBoxTest, BoxDrawsByQualityChargesWithoutGoingNegativeAndRevealsAll) {
    struct Case {
        int32_t seed;
        int32_t diamonds;
    };
    // With a price of 100, balances of 50, 100 and 0 all end at 0 and 500 ends at 400, before any
    // diamonds won are added.
    const std::vector<Case> cases = {{1, 50}, {7, 500}, {23, 100}, {99, 0}};
    auto& gd = GameData::Instance();
    std::vector<size_t> sizes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        gd.UseDiamond(gd.GetDiamond());
        gd.AddDiamond(c.diamonds);
        gd.ItemList.clear();
        // The seed must be set before BindDirect, because rewardList is already filled when the
        // bind returns.
        BattleFuncion::SetRandomSeed(c.seed);
        OpenBoxUI& box = OpenBoxUI::Instance();
        ASSERT_NE(BindDirect(box, OpenBoxUI::kName), nullptr);
        const auto& rw = box.rewardList;
        ASSERT_GE(rw.size(), 4u);
        // The best quality among the first three rewards sets the size: up to 2 gives five
        // rewards, above 2 gives four. Those three ids need an item row, since the config is
        // dereferenced at once.
        int32_t best = 1;
        for (size_t k = 0; k < 3; ++k)
            best = std::max(best, DataManager::Instance().GetItemConfig(rw[k].id)->Quality());
        EXPECT_EQ(rw.size(), best <= 2 ? 5u : 4u);
        sizes.push_back(rw.size());
        // A last reward of type 3 pays its num back in diamonds, so it is added after the price is
        // taken and floored at 0.
        const RewardItem& last = rw.back();
        const int32_t bonus = last.type == 3 ? last.num : 0;
        EXPECT_EQ(gd.GetDiamond(), std::max(0, c.diamonds - 100) + bonus) << "paid, never below 0";
        int32_t items = 0;
        for (const auto& it : gd.ItemList) items += it.GetNum();
        // Ids without an item row (the forge material here) are not kept by the inventory.
        const auto known = std::count_if(rw.begin(), rw.end(), [](const RewardItem& r) {
            return r.type == 2 && DataManager::Instance().GetItemConfig(r.id);
        });
        EXPECT_EQ(items, static_cast<int32_t>(known)) << "every item granted";
        EXPECT_EQ(box.boxState, 0);

        const std::string bg = P(OpenBoxUI::kName, "bg");
        // One reveal per reward. The 0.6 seconds let it finish; without that wait the next click
        // would be ignored as well.
        for (size_t k = 0; k < rw.size(); ++k) {
            box.BoxClick(nullptr);
            box.BoxClick(nullptr);  // ignored while a reveal runs
            h().Seconds(0.6);
        }
        EXPECT_EQ(box.itemnum, static_cast<int32_t>(rw.size()));
        EXPECT_EQ(Label(P(OpenBoxUI::kName, "info/num/Label")), "0");
        EXPECT_TRUE(h().IsGone(P(OpenBoxUI::kName, "info/box/effect")));
        // With everything revealed, one more click moves the box to state 5, and the click after
        // that closes it.
        box.BoxClick(nullptr);
        EXPECT_EQ(box.boxState, 5);
        auto* tw = uifind::Get<eng::ui::TweenScale>(h().Find(P(OpenBoxUI::kName)), "info/itemparent/Grid");
        if (rw.size() == 5) {
            ASSERT_TRUE(tw);
            EXPECT_FLOAT_EQ(tw->to.x, 0.85f);
        }
        if (c.seed == 1) Shot("OpenBoxUI.png");
        box.BoxClick(nullptr);
        h().Seconds(1);
        EXPECT_EQ(h().Find(P(OpenBoxUI::kName)), nullptr);
    }
    // Guards the choice of seeds: if the tables or the generator change so that only one box size
    // turns up, these two checks fail and other seeds are needed.
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 4u), sizes.end()) << "the seeds draw a quality-3 box";
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 5u), sizes.end()) << "the seeds draw a low box";
}

}  // namespace
}  // namespace legacytest
