// The equipment panels: upgrade values, prices and the cap; decomposing by
// quality; the forge's lock price; the blacksmith's refusals; the details
// panel's sell and break-down; the run's equipment pick and its 10 gold.
#include <algorithm>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "legacy/panels/equip_panels_ui.h"
#include "legacy/panels/equip_tip_info_ui.h"
#include "legacy/panels/legacy_services.h"
#include "save/game_data.h"
#include "tests/legacy/legacy_env.h"
#include "tests/support/expect_log.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"

namespace legacytest {
namespace {

// Runs the equipment panels against the real item table with an item list, gold and diamonds set
// up for each case. A case usually fills GameData, sets the panel's uid or mode fields, binds the
// panel, taps or calls a handler, and then compares toasts, labels and what was spent or gained.
// The panels, GameData and the service hooks are singletons, so the fields have to be set before
// binding. Settle closes the panels and lets the toasts run out between cases; otherwise a toast
// from one case could satisfy a check in the next.
class EquipPanelsTest : public LegacyTest {
  protected:
    void SetUp() override {
        LegacyTest::SetUp();
        GameData::Instance().ItemList.clear();
    }
    // Spends what is there before adding, so the balances end at exactly these amounts. Leaving
    // out the diamonds sets them to zero.
    void SetMoney(int32_t gold, int32_t diamonds = 0) {
        auto& gd = GameData::Instance();
        gd.UseGold(gd.GetGold());
        gd.UseDiamond(gd.GetDiamond());
        gd.AddGold(gold);
        gd.AddDiamond(diamonds);
    }
    // Removes every entry of the id first, so the count is exact and not added to an earlier one.
    // A count of 0 just removes.
    void SetItems(int32_t id, int32_t count) {
        auto& gd = GameData::Instance();
        std::erase_if(gd.ItemList, [id](const ItemData& it) { return it.ID == id; });
        if (count > 0) gd.AddItem(id, count);
    }
    // One new piece of equipment; its uid.
    int32_t Piece(int32_t id, int32_t level = 0, bool worn = false) {
        auto& gd = GameData::Instance();
        gd.AddItem(id, 1);
        // The new piece is expected at the end of the list, which is what makes back() the right
        // entry. The uid is returned instead of the reference because it stays usable while the
        // list changes.
        ItemData& it = gd.ItemList.back();
        it.Level = level;
        it.bEquip = worn;
        return it.UID;
    }
    // The whole text has to match, and it is enough that one of the current toasts does.
    bool Toasted(const std::string& text) {
        const auto t = Toasts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // The message box can sit under either of two layers, so both are searched.
    bool ConfirmOpen() { return h().Find(kTips + "/MessageBoxUI") || h().Find(kNormal + "/MessageBoxUI"); }
    void Settle() {
        PanelManager::Instance().CloseAllPanel();
        // A failed assertion here leaves this helper alone; the calling test goes on with its next
        // case.
        ASSERT_TRUE(h().RunUntil([&] { return Toasts().empty(); }, 3000));
        h().Frames(2);
    }
};

TEST_F(EquipPanelsTest, UpgradeValuesGrowByAFifthOfTheBaseAtLeastOne) {
    struct Case {
        int32_t item;  // att_value entry 0
        int32_t level, value;
    };
    // The value is base + level * step, where the step is a fifth of the base rounded down, but at
    // least 1. For 203 that is 18 / 5 = 3 and 18 + 3 * 3 = 27. For 204 the fifth of 2 would be 0,
    // so the step is 1 and level 10 gives 12.
    const std::vector<Case> cases = {
        {204, 0, 2},  {204, 1, 3},   {204, 10, 12},  // 2: step 1
        {201, 0, 5},  {201, 10, 15},                 // 5: step 1
        {202, 3, 16},                                // 10: step 2
        {203, 3, 27},                                // 18: step 3
        {401, 2, 2},                                 // no attribute list: 0, step 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " at " + std::to_string(c.level));
        ItemData it(c.item);
        it.init();
        EXPECT_EQ(EquipUpUI::AttAt(it, c.level), c.value);
    }
}

TEST_F(EquipPanelsTest, UpgradeChargesQualityIronAndGoldUpToLevelTen) {
    struct Case {
        std::string name;
        int32_t level, irons, gold;
        std::string toast;
        int32_t levelAfter, ironsAfter, goldAfter;
        std::string next;
    };
    const std::string noGold = Language::GetLanguage(Language::jinbibuzu);
    // 202: quality 2, attack 10 (step 2)
    const std::vector<Case> cases = {
        {"level 9 to 10", 9, 2, 100, Language::qianghua + "+10", 10, 0, 0, "--"},
        {"at 10 only the top toast", 10, 5, 500, Language::yidazuigaodengji, 10, 5, 500, "--"},
        {"one iron short", 0, 1, 100, Language::wupinbuzu, 0, 1, 100, "+12 攻击"},
        {"one gold short", 0, 2, 99, noGold, 0, 2, 99, "+12 攻击"},
        {"level 0 to 1", 0, 3, 150, Language::qianghua + "+1", 1, 1, 50, "+14 攻击"},
    };
    auto& gd = GameData::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gd.ItemList.clear();
        const int32_t uid = Piece(202, c.level);
        SetItems(legacy::kIron, c.irons);
        SetMoney(c.gold);
        EquipUpUI& ui = EquipUpUI::Instance();
        // Cleared for each case, so that finding it true after the close is due to this panel and
        // not to an earlier round.
        EquipInfoUI::Instance().bupdate = false;
        ui.EquipUID = uid;
        ASSERT_NE(BindDirect(ui, EUILogicType::EquipUpUI), nullptr);
        TapAndWait(P("EquipUpUI", "info/up"));
        EXPECT_TRUE(Toasted(c.toast)) << c.toast;
        ASSERT_NE(gd.GetItemData(uid), nullptr);
        EXPECT_EQ(gd.GetItemData(uid)->Level, c.levelAfter);
        EXPECT_EQ(gd.GetItemNum(legacy::kIron), c.ironsAfter);
        EXPECT_EQ(gd.GetGold(), c.goldAfter);
        EXPECT_EQ(Label(P("EquipUpUI", "info/change/att2")), c.next);
        EXPECT_EQ(Label(P("EquipUpUI", "info/item/up")),
                  c.levelAfter > 0 ? "+" + std::to_string(c.levelAfter) : "");
        // The label shows the price and then what is left, and it keeps the price of 2 at the top
        // level as well.
        EXPECT_EQ(Label(P("EquipUpUI", "info/change/Grid/1/num")), "2/" + std::to_string(c.ironsAfter));
        if (c.name == "level 0 to 1") Shot("EquipUpUI_up.png");
        TapAndWait(P("EquipUpUI", "info/closeButton"));
        EXPECT_EQ(h().Find(P("EquipUpUI")), nullptr);
        EXPECT_TRUE(EquipInfoUI::Instance().bupdate) << "the details redraw on their close";
        Settle();
    }
}

TEST_F(EquipPanelsTest, AMissingPieceClosesTheDetailsAndTheUpgrade) {
    ExpectLog details("ItemData null uid=77");
    ExpectLog upgrade("EquipUpUI ItemData null uid=78");
    EquipInfoUI& info = EquipInfoUI::Instance();
    // The list was emptied in the set-up, so neither uid belongs to an item.
    info.EquipUID = 77;
    info.OpenType = 3;
    ASSERT_NE(BindDirect(info, EUILogicType::EquipInfoUI), nullptr);
    EquipUpUI::Instance().EquipUID = 78;
    ASSERT_NE(BindDirect(EquipUpUI::Instance(), EUILogicType::EquipUpUI), nullptr);
    // Binding still succeeds for a missing piece; the panels close themselves afterwards and need
    // this time.
    h().Seconds(0.5);
    EXPECT_TRUE(details.Seen());
    EXPECT_TRUE(upgrade.Seen());
    EXPECT_EQ(h().Find(P("EquipInfoUI")), nullptr);
    EXPECT_EQ(h().Find(P("EquipUpUI")), nullptr);
}

TEST_F(EquipPanelsTest, DecomposeTakesUnwornPiecesOfTheChosenQualitiesButUpgradedPurples) {
    auto& gd = GameData::Instance();
    const int32_t wornPurple = Piece(203, 0, true);
    const int32_t upgradedPurple = Piece(203, 2);
    const int32_t plainPurple = Piece(203, 0);
    // An upgraded white piece is taken, unlike an upgraded purple one. It yields 1 iron like a
    // plain one, as its level 4 adds nothing here.
    const int32_t white1 = Piece(201, 4);
    const int32_t white2 = Piece(204);
    const int32_t blue = Piece(202);  // quality 2: its switch is off
    SetItems(301, 2);                 // a book is no equipment
    FenjieUI& ui = FenjieUI::Instance();
    ASSERT_NE(BindDirect(ui, EUILogicType::FenjieUI), nullptr);
    for (int32_t q = 1; q <= 3; ++q) {
        eng::GameObject* mark = h().Find(P("FenjieUI", "Grid/" + std::to_string(q) + "/Sprite"));
        ASSERT_NE(mark, nullptr);
        // Tapping toggles a quality, so it is tapped only if its mark differs from what is wanted:
        // 1 and 3 on, 2 off. The switches' starting state therefore does not matter.
        if (mark->activeSelf() != (q != 2)) TapAndWait(P("FenjieUI", "Grid/" + std::to_string(q)), 0.4);
    }
    // A piece yields its quality in iron: 3 for the plain purple one and 1 for each of the two
    // white ones.
    EXPECT_EQ(ui.GeNum, 5);  // 3 + 1 + 1
    EXPECT_TRUE(ui.bhavezi);
    EXPECT_EQ(Label(P("FenjieUI", "get/num")), Language::shuliang + ":5");
    TapAndWait(P("FenjieUI", "ButtonConfim/Button"));
    ASSERT_TRUE(ConfirmOpen()) << "a purple piece asks first";
    EXPECT_EQ(MessageBoxUI::Instance().tipstr, Language::quedingyijianfenjie);
    // Answers the box through its callback; until then the pieces are still in the list.
    MessageBoxUI::Instance().back_confim(true);
    h().Seconds(0.3);
    for (int32_t gone : {plainPurple, white1, white2}) EXPECT_EQ(gd.GetItemData(gone), nullptr) << gone;
    for (int32_t kept : {wornPurple, upgradedPurple, blue}) EXPECT_NE(gd.GetItemData(kept), nullptr) << kept;
    EXPECT_EQ(gd.GetItemNum(301), 2);
    EXPECT_EQ(gd.GetItemNum(legacy::kIron), 5);
    EXPECT_TRUE(Toasted(Language::tie + "+5"));
    EXPECT_EQ(h().Find(P("FenjieUI")), nullptr);
    Settle();

    // Nothing selected: no question and nothing gained.
    ASSERT_NE(BindDirect(ui, EUILogicType::FenjieUI), nullptr);
    // The marks are read again after the panel has been bound anew, and whichever are on get
    // switched off.
    for (int32_t q = 1; q <= 3; ++q)
        if (h().Find(P("FenjieUI", "Grid/" + std::to_string(q) + "/Sprite"))->activeSelf())
            TapAndWait(P("FenjieUI", "Grid/" + std::to_string(q)), 0.1);
    ui.OK(nullptr);
    h().Seconds(0.3);
    EXPECT_FALSE(ConfirmOpen());
    EXPECT_EQ(gd.GetItemNum(legacy::kIron), 5);
    EXPECT_NE(h().Find(P("FenjieUI")), nullptr) << "stays open";
}

TEST_F(EquipPanelsTest, ForgeLockRaisesThePriceAndTheForgeSpendsIt) {
    struct Case {
        std::string name;
        bool lock;
        int32_t irons, gold;
        std::string toast;
        int32_t ironsAfter, goldAfter;
    };
    const std::string noGold = Language::GetLanguage(Language::jinbibuzu);
    // A plain forge costs 1 iron and 200 gold, a locked one 2 irons and 300 gold. The second case
    // could pay for a plain forge, so its refusal shows that the lock's price is the one charged.
    // The last case keeps 3 - 2 = 1 iron. An empty toast stands for a forge that goes through.
    const std::vector<Case> cases = {
        {"plain forge", false, 1, 200, "", 0, 0},
        {"locked, one iron short", true, 1, 300, Language::wupinbuzu, 1, 300},
        {"locked, gold short", true, 2, 299, noGold, 2, 299},
        {"locked forge", true, 3, 300, "", 1, 0},
    };
    auto& gd = GameData::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetItems(legacy::kIron, c.irons);
        SetMoney(c.gold);
        DuanzaoUI& ui = DuanzaoUI::Instance();
        ASSERT_NE(BindDirect(ui, EUILogicType::DuanzaoUI), nullptr);
        EXPECT_EQ(Label(P("DuanzaoUI", "info/use/Grid/1/num")), "1/" + std::to_string(c.irons));
        EXPECT_EQ(Label(P("DuanzaoUI", "info/use/Grid/2/num")), "x200");
        if (c.lock) {
            // The handler toggles the lock, and both price labels have to follow at once, before
            // anything is forged.
            ui.LockClick(nullptr);
            EXPECT_EQ(Label(P("DuanzaoUI", "info/use/Grid/1/num")), "2/" + std::to_string(c.irons));
            EXPECT_EQ(Label(P("DuanzaoUI", "info/use/Grid/2/num")), "x300");
            EXPECT_TRUE(h().Find(P("DuanzaoUI", "info/newitem/lock/Sprite"))->activeSelf());
        }
        TapAndWait(P("DuanzaoUI", "info/up"), 0.7);
        if (!c.toast.empty()) {
            EXPECT_TRUE(Toasted(c.toast));
        }
        EXPECT_EQ(gd.GetItemNum(legacy::kIron), c.ironsAfter);
        EXPECT_EQ(gd.GetGold(), c.goldAfter);
        const bool forged = c.toast.empty();
        // The mask and the new item's area appear after a paid forge and stay hidden after a
        // refusal, so they tell the two outcomes apart.
        EXPECT_EQ(h().IsActive(P("DuanzaoUI", "mask")), forged);
        EXPECT_EQ(h().IsActive(P("DuanzaoUI", "info/newitem")), forged);
        EXPECT_FALSE(ui.idata) << "a forge makes nothing";
        if (c.name == "locked forge") Shot("DuanzaoUI_forge.png");
        ui.OkClick(nullptr);  // without a result: nothing
        EXPECT_EQ(gd.GetItemNum(legacy::kIron), c.ironsAfter);
        if (c.lock) {
            // The second call turns the lock off again, which brings the gold price back to 200.
            ui.LockClick(nullptr);
            EXPECT_EQ(Label(P("DuanzaoUI", "info/use/Grid/2/num")), "x200") << "unlocked again";
        }
        Settle();
    }
}

TEST_F(EquipPanelsTest, BlacksmithNeedsAForgeStoneAndShowsTheBoxForAHundredDiamonds) {
    struct Case {
        int32_t stones, diamonds;
        bool forgeOpens;
        bool boxRefused;
    };
    const std::string noStone =
        DataManager::Instance().GetItemConfig(legacy::kForgeMaterial)->Name() + " " + Language::shuliangbuzu;
    ExpectLog forgeUnbound("UILogicManager GetUILogic notfindDuanzaoUI");
    // The two buttons are tested at their limits together: 0 stones with 99 diamonds is refused by
    // both, 1 stone with 100 diamonds by neither.
    for (const Case& c : std::vector<Case>{{0, 99, false, true}, {1, 100, true, false}}) {
        SCOPED_TRACE(c.stones);
        SetItems(legacy::kForgeMaterial, c.stones);
        SetMoney(0, c.diamonds);
        ASSERT_NE(BindDirect(TiejiangUI::Instance(), EUILogicType::TiejiangUI), nullptr);
        EXPECT_EQ(Label(P("TiejiangUI", "info/item/num")),
                  Language::shuliang + ":" + std::to_string(c.stones));
        TapAndWait(P("TiejiangUI", "info/Button1"));
        EXPECT_EQ(Toasted(Language::zuanshibuzu), c.boxRefused);
        // Checked after the box button in both cases, so having enough diamonds must not cost
        // them.
        EXPECT_EQ(GameData::Instance().GetDiamond(), c.diamonds) << "the blacksmith takes no diamonds";
        TapAndWait(P("TiejiangUI", "info/Button"), 0.5);
        EXPECT_EQ(Toasted(noStone), !c.forgeOpens);
        EXPECT_EQ(h().IsActive(P("DuanzaoUI")), c.forgeOpens);
        Settle();
    }
}

TEST_F(EquipPanelsTest, DetailsSellAndBreakDownPayForWhatLeaves) {
    auto& gd = GameData::Instance();
    struct Case {
        std::string name;
        int32_t item, count, level;
        int32_t yielded, amount;
        int32_t left;  // count of the item left
    };
    // The details panel counts the level as well: quality 2 plus level 3 gives 5 irons. Three
    // books give three papers, one for each. The last row has no yield, so the item count is
    // checked and the toast is not.
    const std::vector<Case> cases = {
        {"equipment gives quality plus level", 202, 1, 3, legacy::kIron, 5, 0},
        {"books break down whole", 301, 3, 0, legacy::kBookPaper, 3, 0},
        {"other items stay", 504, 2, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gd.ItemList.clear();
        gd.AddItem(c.item, c.count);
        gd.ItemList.back().Level = c.level;
        EquipInfoUI& ui = EquipInfoUI::Instance();
        // The uid is taken after the item has been added, because the panel finds its item by this
        // field when it is bound.
        ui.EquipUID = gd.ItemList.back().UID;
        ui.OpenType = 3;
        ASSERT_NE(BindDirect(ui, EUILogicType::EquipInfoUI), nullptr);
        ui.FenjieClick(nullptr);
        h().Seconds(0.3);
        EXPECT_EQ(gd.GetItemNum(c.item), c.left);
        if (c.yielded) {
            EXPECT_EQ(gd.GetItemNum(c.yielded), c.amount);
            EXPECT_TRUE(Toasted(Language::GetLanguage(Language::huode) + ":" +
                                DataManager::Instance().GetItemConfig(c.yielded)->Name() + "x" +
                                std::to_string(c.amount)));
        }
        Settle();
    }

    // Selling: the price of the whole stack after the confirm box.
    gd.ItemList.clear();
    gd.AddItem(504, 3);  // 100 gold each
    // Starting from 7 gold shows that the sale adds to the balance: 7 + 3 * 100 = 307.
    SetMoney(7);
    EquipInfoUI& ui = EquipInfoUI::Instance();
    ui.EquipUID = gd.ItemList.back().UID;
    ui.OpenType = 3;
    ASSERT_NE(BindDirect(ui, EUILogicType::EquipInfoUI), nullptr);
    ui.SellClick(nullptr);
    h().Seconds(0.3);
    ASSERT_TRUE(ConfirmOpen());
    const std::string name = DataManager::Instance().GetItemConfig(504)->Name();
    EXPECT_EQ(MessageBoxUI::Instance().tipstr, Language::quedingmaichu + name + "x3\n" +
                                                   Language::GetLanguage(Language::huode) +
                                                   Language::GetLanguage(Language::jinbi) + "x300");
    // The sale waits for this answer; the box has been checked to name the stack and its full
    // price first.
    MessageBoxUI::Instance().back_confim(true);
    h().Seconds(0.3);
    EXPECT_EQ(gd.GetGold(), 307);
    EXPECT_EQ(gd.GetItemNum(504), 0);
    Settle();

    // "Equip" only closes the details opened from the hero panel; it puts nothing on.
    for (int32_t kind : {1, 3}) {
        SCOPED_TRACE(kind);
        const int32_t uid = Piece(201);
        ui.EquipUID = uid;
        ui.OpenType = kind;
        ASSERT_NE(BindDirect(ui, EUILogicType::EquipInfoUI), nullptr);
        TapAndWait(P("EquipInfoUI", "info/btnGrid/equip"));
        // Kind 1 has to close the panel and kind 3 has to leave it open. Comparing two booleans
        // checks both directions with one line.
        EXPECT_EQ(h().Find(P("EquipInfoUI")) == nullptr, kind == 1);
        EXPECT_FALSE(gd.GetItemData(uid)->bEquip);
        Settle();
    }
}

TEST_F(EquipPanelsTest, PickShowsPositiveAttributesAndPaysTenForASwap) {
    // card 8: (30) one row; 101: (18, 3, 0) two rows; 105: (30, 5, 1) three rows; 12: none
    struct Row {
        int32_t card, rows;
        std::string firstName, firstIcon, firstNum;
        float descY;
    };
    // Attributes that are zero get no row, so (18, 3, 0) shows two. The description sits lower the
    // more rows there are: -86, -106 and -135.
    const std::vector<Row> rows = {
        {8, 1, "生命", "Icon_Heart05", "30", -86},
        {101, 2, "生命", "Icon_Heart05", "18", -106},
        {105, 3, "生命", "Icon_Heart05", "30", -135},
    };
    int32_t gold = 0, backs = 0;
    auto& s = LegacyServices::Instance();
    // The hooks are replaced by counters held in this test, so gold and accepted choices can be
    // read without a running battle.
    s.AddRunGold = [&gold](int32_t n) { gold += n; };
    s.EquipChoiceBack = [&backs] { ++backs; };
    EquipTipInfoUI& ui = EquipTipInfoUI::Instance();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.card);
        ui.Open(r.card, 0);
        // Open does not show the panel at once, so the test runs frames until it is active.
        ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("EquipTipInfoUI")); }, 60));
        const std::string cell = P("EquipTipInfoUI", "info/Grid/1/");
        EXPECT_EQ(Label(cell + "name"), DataManager::Instance().GetCardConfig(r.card)->Name());
        ASSERT_TRUE(h().IsActive(cell + "pic/Texture")) << "the card's picture is not shown";
        EXPECT_EQ(h().Find(cell + "pic/Texture")->GetComponent<eng::ui::UITexture>()->mainTextureName(),
                  DataManager::Instance().GetCardConfig(r.card)->Model());
        EXPECT_EQ(Label(cell + "att/0/name"), r.firstName);
        EXPECT_EQ(Label(cell + "att/0/num"), r.firstNum);
        EXPECT_EQ(h().Find(cell + "att/0/icon")->GetComponent<eng::ui::UISprite>()->spriteName(),
                  r.firstIcon);
        // Exactly the first rows are active: with two attributes, rows 0 and 1 are shown and row 2
        // is hidden.
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(h().IsActive(cell + "att/" + std::to_string(k)), k < r.rows) << k;
        EXPECT_EQ(h().Find(cell + "desc")->transform()->localPosition.y, r.descY);
        EXPECT_FALSE(h().IsActive(P("EquipTipInfoUI", "info/Grid/2")));
        EXPECT_FALSE(h().IsActive(P("EquipTipInfoUI", "info/jiantou")));
        PanelManager::Instance().ForceCLosePanel("EquipTipInfoUI");
        h().Frames(2);
    }

    struct Pick {
        std::string name;
        int32_t offered, worn;
        std::string button, label;
        int32_t gold, backs;
    };
    // Whenever a new piece meets a worn one, 10 gold are paid, whether it is swapped in or turned
    // down. The callback tells the two apart: it runs when the new piece is taken and not when the
    // worn one is kept. With just one piece on show there is no gold, and the label on the single
    // button depends on whether that piece is new or worn.
    const std::vector<Pick> picks = {
        {"take a first piece", 101, 0, "info/ok", Language::zhuangbei, 0, 1},
        {"swap for the new piece", 101, 105, "info/btn/tihuan", "", 10, 1},
        {"keep the worn piece", 101, 105, "info/btn/cancle", "", 10, 0},
        {"only the worn piece", 0, 105, "info/ok", Language::GetLanguage(Language::queren), 0, 0},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.name);
        // Both counters restart, so each row states what a single choice gives.
        gold = backs = 0;
        ui.Open(p.offered, p.worn);
        ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("EquipTipInfoUI")); }, 60));
        h().Seconds(0.5);
        // The swap and keep rows use other buttons, so they leave the label empty and skip this
        // check.
        if (!p.label.empty()) {
            EXPECT_EQ(Label(P("EquipTipInfoUI", "info/ok/Label")), p.label);
        }
        // The arrow object is shown only when there are two pieces to compare.
        EXPECT_EQ(h().IsActive(P("EquipTipInfoUI", "info/jiantou")), p.offered > 0 && p.worn > 0);
        if (p.name == "swap for the new piece") Shot("EquipTipInfoUI_pick.png");
        TapAndWait(P("EquipTipInfoUI", p.button), 0.5);
        EXPECT_EQ(gold, p.gold);
        EXPECT_EQ(backs, p.backs);
        EXPECT_TRUE(h().IsGone(P("EquipTipInfoUI")));
        h().Frames(2);
    }
}

}  // namespace
}  // namespace legacytest
