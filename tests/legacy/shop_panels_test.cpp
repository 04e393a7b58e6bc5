// The shop's gold and bone packs and hero box, keys for bones and the
// attribute reset: prices, refusals before or after the confirm box, and
// what each purchase leaves.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/label.h"
#include "legacy/panels/shop_panels_ui.h"
#include "save/game_data.h"
#include "tests/legacy/legacy_env.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"

namespace legacytest {
namespace {

// Runs the shop, key and reset panels on exact balances, one case at a time. A case sets the
// money, binds the panel, buys through a handler or a tap, then checks the toast, the balances and
// what is still open. Balances, items, panels and toasts are shared state that outlives a case, so
// each loop ends by settling the screen and starts by setting the money again.
class ShopPanelsTest : public LegacyTest {
  protected:
    // Spends whatever is held before adding, so the balances are exact whatever the case before
    // left. A plain add would pile up on the old amounts.
    void SetMoney(int32_t diamonds, int32_t gold, int32_t bones) {
        auto& gd = GameData::Instance();
        gd.UseDiamond(gd.GetDiamond());
        gd.UseGold(gd.GetGold());
        gd.UseBone(gd.GetBone());
        gd.AddDiamond(diamonds);
        gd.AddGold(gold);
        gd.AddBone(bones);
    }
    // Compares with the text in the current language and looks at the toasts now on screen, so an
    // old toast with the same text would count too. That is why the cases settle in between.
    bool Toasted(int32_t id) {
        const auto t = Toasts();
        return std::find(t.begin(), t.end(), Language::GetLanguage(id)) != t.end();
    }
    // Between cases: every panel closed and every toast gone.
    void Settle() {
        PanelManager::Instance().CloseAllPanel();
        // Toasts leave by themselves over a number of frames, so this waits for an empty list and
        // fails the test if the limit is reached first.
        ASSERT_TRUE(h().RunUntil([&] { return Toasts().empty(); }, 3000));
        h().Frames(2);
    }
    // The box may hang under either of two layer roots, so both are searched.
    bool ConfirmOpen() { return h().Find(kTips + "/MessageBoxUI") || h().Find(kNormal + "/MessageBoxUI"); }
};

TEST_F(ShopPanelsTest, PacksChargeDiamondsRefusingBeforeOrAfterTheConfirmBox) {
    struct Case {
        std::string name;
        bool bone;
        int32_t pack, diamonds;
        bool confirmShown, refused;
        int32_t diamondsLeft, goldGot, bonesGot;
    };
    // The two kinds refuse at different moments. Gold pack 1 with 29 diamonds is refused before
    // any box appears, while bone pack 1 with 29 shows the box and is refused after the yes. Gold
    // pack 2 takes 80 of 100 diamonds and leaves 20; 300 for pack 4 shows that an exact balance is
    // enough.
    const std::vector<Case> cases = {
        {"gold 4 with exactly 300", false, 4, 300, true, false, 0, 7000, 0},
        {"gold 1 with 29", false, 1, 29, false, true, 29, 0, 0},
        {"gold 2 with 100", false, 2, 100, true, false, 20, 1500, 0},
        {"bone 1 with 29", true, 1, 29, true, true, 29, 0, 0},
        {"bone 3 with 150", true, 3, 150, true, false, 0, 0, 5500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMoney(c.diamonds, 0, 0);
        BuyUI& shop = BuyUI::Instance();
        ASSERT_NE(BindDirect(shop, EUILogicType::BuyUI), nullptr);
        // The pack number is the name of the grid cell and also the index into the amount arrays
        // below, so the two must stay in step.
        eng::GameObject* cell = h().Find(P("BuyUI", "info/item6/Grid/" + std::to_string(c.pack)));
        ASSERT_NE(cell, nullptr);
        if (c.bone)
            shop.BuyBone(cell);
        else
            shop.BuyGold(cell);
        h().Seconds(0.3);
        EXPECT_EQ(ConfirmOpen(), c.confirmShown);
        if (c.confirmShown) {
            const std::string kind = Language::GetLanguage(c.bone ? Language::gutou : Language::jinbi);
            const int32_t amount = c.bone ? shop.bonenum[static_cast<size_t>(c.pack)]
                                          : shop.goldnum[static_cast<size_t>(c.pack)];
            EXPECT_EQ(MessageBoxUI::Instance().tipstr, Language::goumai + std::to_string(amount) + kind);
            // Answers yes directly instead of tapping. The refusal toast is checked after this,
            // which covers both the early and the late refusal.
            MessageBoxUI::Instance().back_confim(true);
            h().Seconds(0.3);
        }
        EXPECT_EQ(Toasted(Language::zhanshibuzu), c.refused);
        auto& gd = GameData::Instance();
        EXPECT_EQ(gd.GetDiamond(), c.diamondsLeft);
        EXPECT_EQ(gd.GetGold(), c.goldGot);
        EXPECT_EQ(gd.GetBone(), c.bonesGot);
        Settle();
    }
}

TEST_F(ShopPanelsTest, HeroBoxNeedsThreeHundredDiamondsAndTakesNone) {
    // One diamond either side of the limit: 299 gives the toast and keeps the guild view hidden,
    // 300 shows it. The balance stays as it was in both cases, since this tap opens a view and
    // buys nothing.
    for (int32_t diamonds : {299, 300}) {
        SCOPED_TRACE(diamonds);
        SetMoney(diamonds, 0, 0);
        ASSERT_NE(BindDirect(BuyUI::Instance(), EUILogicType::BuyUI), nullptr);
        TapAndWait(P("BuyUI", "info/item2/3/Button"));
        EXPECT_EQ(Toasted(Language::zhanshibuzu), diamonds < 300);
        EXPECT_EQ(h().IsGone(P("BuyUI", "info/item3/guild")), diamonds >= 300);
        EXPECT_EQ(GameData::Instance().GetDiamond(), diamonds);
        Settle();
    }
}

TEST_F(ShopPanelsTest, KeysCostBonesByKindAndUnknownKeysOfferNothing) {
    struct Case {
        int32_t key, bones;
        std::string button;
        bool bought;
        int32_t bonesLeft, keys;
    };
    // Button b1 sells one key and b2 sells ten. For key 1005 these cost 3000 and 27000 bones, so
    // 3000 bones pay for b1 but not for b2; for key 1003 the ten cost 2700. Keys 1002 and 1006 lie
    // just outside the sold range and stay unbought even with 99999 bones.
    const std::vector<Case> cases = {
        {1005, 3000, "info/b1", true, 0, 1},       {1005, 3000, "info/b2", false, 3000, 0},
        {1003, 2700, "info/b2", true, 0, 10},      {1006, 99999, "info/b1", false, 99999, 0},
        {1002, 99999, "info/b2", false, 99999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + c.button);
        SetMoney(0, 0, c.bones);
        auto& gd = GameData::Instance();
        // Emptied so that the key count below comes from this purchase alone.
        gd.ItemList.clear();
        BuyKeyUI& ui = BuyKeyUI::Instance();
        // The key is handed over before the bind, which takes no key of its own.
        ui.Open(c.key);
        ASSERT_NE(BindDirect(ui, BuyKeyUI::kName), nullptr);
        if (c.key == 1005) {
            EXPECT_EQ(Label(P(BuyKeyUI::kName, "info/b1/Label2")), "3000");
            EXPECT_EQ(Label(P(BuyKeyUI::kName, "info/b2/Label2")), "27000");
        }
        if (c.key == 1003) Shot("BuyKeyUI.png");
        TapAndWait(P(BuyKeyUI::kName, c.button), 0.5);
        EXPECT_EQ(gd.GetBone(), c.bonesLeft);
        EXPECT_EQ(gd.GetItemNum(c.key), c.keys);
        EXPECT_EQ(h().Find(P(BuyKeyUI::kName)) == nullptr, c.bought) << "closes after a purchase";
        // Too few bones gives a toast for keys 1003 to 1005; an unknown key is ignored without
        // one.
        EXPECT_EQ(Toasted(Language::gutoubuzu), !c.bought && c.key >= 1003 && c.key <= 1005);
        Settle();
    }
}

TEST_F(ShopPanelsTest, ResetTakesTwoHundredGold) {
    struct Case {
        int32_t gold;
        bool paid;
    };
    for (const Case& c : std::vector<Case>{{199, false}, {200, true}}) {
        SCOPED_TRACE(c.gold);
        SetMoney(0, c.gold, 0);
        ASSERT_NE(BindDirect(ChongZhiUI::Instance(), EUILogicType::ChongZhiUI), nullptr);
        auto col = h().Find(P("ChongZhiUI", "gold/Label"))->GetComponent<eng::ui::UILabel>()->color;
        // Only the green channel is compared: 1 for the normal colour, 0 for the red of a price
        // that can't be paid.
        EXPECT_EQ(col.g, c.paid ? 1.0f : 0.0f) << "red when short";
        TapAndWait(P("ChongZhiUI", "ButtonConfim/Button"), 1);
        EXPECT_EQ(GameData::Instance().GetGold(), c.paid ? 0 : c.gold);
        EXPECT_EQ(Toasted(Language::jinbibuzu), !c.paid);
        // A paid reset closes the panel, while a refused one leaves it open with the 199 gold
        // untouched.
        EXPECT_EQ(h().Find(P("ChongZhiUI")) == nullptr, c.paid);
        Settle();
    }
}

}  // namespace
}  // namespace legacytest
