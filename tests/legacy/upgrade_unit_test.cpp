// The older battle screen's upgrade entries, unit card, scouting list and monster tip.
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "legacy/mapbattle/map_unit.h"
#include "legacy/panels/legacy_services.h"
#include "legacy/panels/monster_tip_ui.h"
#include "legacy/panels/unit_info_ui.h"
#include "legacy/panels/upgreade_ui.h"
#include "legacy/panels/zhencha_ui.h"
#include "save/game_data.h"
#include "tests/legacy/legacy_env.h"
#include "tests/support/expect_log.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"

namespace legacytest {
namespace {

// Checks the upgrade list, the unit card, the scouting list and the monster tip against a run that
// the test controls. Setup registers a callback that reads the fixture's run state, so a test
// changes that state, opens a panel or asks for a result, and compares. Opening takes some frames,
// so the tests wait until a panel is active before reading it. Levels, gold and hero table rows
// are shared between cases and are set again for each one.
class UpgradeUnitTest : public LegacyTest {
  protected:
    void SetUp() override {
        LegacyTest::SetUp();
        // Captures the fixture and reads the run state at each call, so a later change of run
        // reaches the panels without registering again.
        LegacyServices::Instance().Upgrades = [this] { return run; };
    }
    // Without a child the path names the entry itself; with one, a slash is put in between.
    std::string Entry(int j, const std::string& child = "") {
        return P("UpgreadeUI", "info/upview/Grid/" + std::to_string(j) + (child.empty() ? "" : "/" + child));
    }
    // A missing object or sprite gives a text naming the path, so a failed comparison says what
    // was absent instead of crashing on a null pointer.
    std::string Sprite(const std::string& path) {
        auto* go = h().Find(path);
        auto* s = go ? go->GetComponent<eng::ui::UISprite>() : nullptr;
        return s ? s->spriteName() : "<no sprite at " + path + ">";
    }
    // The sprite name is the model name of the hero table with "0" added.
    std::string Model(int32_t hero) { return DataManager::Instance().GetHeroData(hero)->Model() + "0"; }
    // Opening does not show the panel at once, so this waits for it and then runs two more frames
    // before the entries are read.
    void OpenUpgrades() {
        UpgreadeUI::Instance().Open();
        ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("UpgreadeUI")); }, 60));
        h().Frames(2);
    }
    LegacyServices::RunUpgrades run;
};

TEST_F(UpgradeUnitTest, EntriesAtTheStartOfARun) {
    OpenUpgrades();
    EXPECT_TRUE(h().IsGone(P("UpgreadeUI", "info/upitem"))) << "the template is hidden";
    // With a fresh run, entry 0 announces heroes 4 and 5 and entry 1 announces heroes 2 and 3,
    // while entry 3 shows the numbers 1 and 2.
    EXPECT_EQ(Sprite(Entry(0, "tip1/m1")), Model(4));
    EXPECT_EQ(Sprite(Entry(0, "tip1/m2")), Model(5));
    EXPECT_EQ(Sprite(Entry(1, "tip1/m1")), Model(2));
    EXPECT_EQ(Sprite(Entry(1, "tip1/m2")), Model(3));
    EXPECT_EQ(Label(Entry(3, "tip2/m1")), "1");
    EXPECT_EQ(Label(Entry(3, "tip2/m2")), "2");
    EXPECT_TRUE(h().IsGone(Entry(2, "tip1")) && h().IsGone(Entry(2, "tip2")) && h().IsGone(Entry(2, "tip3")));
    EXPECT_TRUE(h().IsActive(Entry(4, "tip3")));
    EXPECT_TRUE(h().IsActive(Entry(4, "Button/gk")));
    EXPECT_TRUE(h().IsGone(Entry(4, "level")));
    for (int j = 0; j < 4; ++j) EXPECT_EQ(Label(Entry(j, "level")), "Lv.00") << j;
    for (int j = 0; j < 5; ++j)
        EXPECT_TRUE(SpriteShowsAPicture(h(), Entry(j, "model"))) << Sprite(Entry(j, "model"));
    for (const char* m : {"tip1/m1", "tip1/m2"}) EXPECT_TRUE(SpriteShowsAPicture(h(), Entry(0, m))) << m;
    EXPECT_EQ(Label(P("UpgreadeUI", "info/title")), "升级");
    EXPECT_FLOAT_EQ(h().Find(P("UpgreadeUI", "B/info"))->transform()->localPosition.y, -300);

    TapAndWait(P("UpgreadeUI", "B/info/Sprite4/Button"));
    EXPECT_EQ(Label(P("UpgreadeUI", "info/title")), "兵种");
    EXPECT_TRUE(h().IsActive(Entry(0))) << "the unit tab leaves the upgrade list on screen";
    TapAndWait(P("UpgreadeUI", "B/info/Sprite5/Button"));
    EXPECT_EQ(Label(P("UpgreadeUI", "info/title")), "升级");
    // Going to the unit tab and back must not add the entries again, so the grid still has five
    // children.
    EXPECT_EQ(h().Find(P("UpgreadeUI", "info/upview/Grid"))->transform()->childCount(), 5) << "built once";
}

TEST_F(UpgradeUnitTest, LevelTextsButtonsAndMaximum) {
    struct Case {
        std::string name;
        int32_t level, maxHCID;
        std::string text;
        bool buttons, max;
    };
    // Levels 2 and 8 are padded to two digits, but 9 is shown as "Lv.9". The buttons are still
    // there at 10 and gone at 11. Level 40 lies past the table and still shows its number. With
    // the highest hero reached, the buttons go even at level 2 and the tip reads MAX.
    const std::vector<Case> cases = {
        {"level 8", 8, 4, "Lv.08", true, false},
        {"level 9", 9, 4, "Lv.9", true, false},
        {"level 10", 10, 4, "Lv.10", true, false},
        {"level 11 hides the buttons", 11, 4, "Lv.11", false, false},
        {"a level past the table", 40, 4, "Lv.40", false, false},
        {"every hero unlocked", 2, 11, "Lv.02", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the panel opens, so that entry 0 is the one place where the levels differ
        // from a new run.
        run = {};
        run.levels[0] = c.level;
        run.maxHCID = c.maxHCID;
        OpenUpgrades();
        EXPECT_EQ(Label(Entry(0, "level")), c.text);
        EXPECT_EQ(h().IsActive(Entry(0, "Button")), c.buttons);
        EXPECT_TRUE(h().IsGone(Entry(0, "Button2")));
        EXPECT_EQ(h().IsActive(Entry(0, "tip1/m1")), !c.max);
        if (c.max) {
            EXPECT_EQ(Label(Entry(0, "tip1/Label")), "MAX");
        }
        // Closed after each case, so the next one opens on its own run state.
        PanelManager::Instance().ForceCLosePanel("UpgreadeUI");
        h().Frames(2);
    }
}

TEST_F(UpgradeUnitTest, AnUpgradeIsAffordableBelowTheGoldHeld) {
    struct Case {
        std::string name;
        std::array<int32_t, 4> levels;
        int32_t maxHCID, zyMaxID, gold;
        bool good;
    };
    // The cost has to be strictly below the gold held: level 0 costs 0, which 1 gold covers and 0
    // gold does not, and 16000 is covered by 20000. Level 9, a negative level and a maxed entry
    // drop out entirely, so even 10000000 gold does not make the answer true.
    const std::vector<Case> cases = {
        {"level 0 costs nothing: any gold", {0, 0, 0, 0}, 4, 2, 1, true},
        {"no gold at all", {0, 0, 0, 0}, 4, 2, 0, false},
        {"only entry 3 at level 7 (16000) is below 20000", {9, 9, 9, 7}, 4, 2, 20000, true},
        {"every level above 8", {9, 9, 9, 9}, 4, 2, 10000000, false},
        {"entry 0 maxed, entry 1 maxed", {0, 0, 9, 9}, 11, 10, 10000000, false},
        {"a negative level counts for nothing", {-1, 9, 9, 9}, 4, 2, 10000000, false},
    };
    auto& gd = GameData::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run = {};
        for (size_t j = 0; j < 4; ++j) run.levels[j] = c.levels[j];
        run.maxHCID = c.maxHCID;
        run.zyMaxID = c.zyMaxID;
        gd.UseGold(gd.GetGold());
        gd.AddGold(c.gold);
        // Asked without opening the panel, so the answer comes from the run state and the gold
        // alone.
        EXPECT_EQ(UpgreadeUI::Instance().BUPItemGood(), c.good);
    }
    EXPECT_EQ(UpgreadeUI::Instance().Cost(3, 7), 16000);
    // Outside the table the cost is 0, the same as for a free upgrade, so a cost of 0 does not by
    // itself mean that an upgrade exists.
    EXPECT_EQ(UpgreadeUI::Instance().Cost(0, 12), 0) << "outside the table";
}

TEST_F(UpgradeUnitTest, UnitCardValuesGrowWithTheLevel) {
    struct Case {
        std::string name;
        std::vector<int32_t> att;
        int32_t level;
        std::string a1, a2, a3;
    };
    // The first two values grow by a tenth of the base per level: 100 at level 3 gives 130. The
    // result is cut, not rounded, so 7 at level 1 is 7.7 and shows 7, and 33 gives 36. The third
    // value is in tenths and does not grow: 15 stays "1.5" at level 3. A row with one value fills
    // the first label and leaves the other two empty.
    const std::vector<Case> cases = {
        {"level 3", {100, 20, 15}, 3, "130", "26", "1.5"},
        {"level 0", {100, 20, 20}, 0, "100", "20", "2"},
        {"truncated toward zero", {7, 33, 3}, 1, "7", "36", "0.3"},
        {"a short row leaves its labels empty", {50}, 2, "60", "", ""},
    };
    auto row = DataManager::Instance().GetHeroData(1);
    ASSERT_TRUE(row);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row->SetAtt_value(c.att);
        int backs = 0;
        // The callback counts into a local of this case, so the loop waits below until the panel
        // is gone before that local ends.
        UnitInfoUI::Instance().Open(1, c.level, [&] { ++backs; });
        ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("UnitInfoUI")); }, 60));
        EXPECT_EQ(Label(P("UnitInfoUI", "info/name")), row->Name());
        EXPECT_EQ(Sprite(P("UnitInfoUI", "info/model")), row->Model() + "0");
        EXPECT_EQ(Label(P("UnitInfoUI", "info/Grid/a1")), c.a1);
        EXPECT_EQ(Label(P("UnitInfoUI", "info/Grid/a2")), c.a2);
        EXPECT_EQ(Label(P("UnitInfoUI", "info/Grid/a3")), c.a3);
        if (c.level == 3) Shot("UnitInfoUI_hero.png");
        TapAndWait(P("UnitInfoUI", "info/Button"));
        EXPECT_EQ(backs, 1);
        ASSERT_TRUE(h().RunUntil([&] { return !h().Find(P("UnitInfoUI")); }, 60));
    }
}

TEST_F(UpgradeUnitTest, ScoutingRowsAndAMonsterTipThatForgetsAGoneUnit) {
    ZhenchaUI& z = ZhenchaUI::Instance();
    z.CreateEnemy(1, 2);  // no panel yet: nothing to fill
    z.Open();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("ZhenchaUI")); }, 60));
    z.CreateEnemy(3, 4);
    // An unknown hero must add nothing to either grid. Names and counts are matched by position,
    // so a count without its row would shift the ones after it.
    z.CreateEnemy(424242, 1);  // no such hero
    h().Frames(2);
    auto* list = h().Find(P("ZhenchaUI", "info/list/Grid"));
    auto* counts = h().Find(P("ZhenchaUI", "info/count/Grid"));
    ASSERT_TRUE(list && counts);
    ASSERT_EQ(list->transform()->childCount(), 1);
    ASSERT_EQ(counts->transform()->childCount(), 1);
    auto hero = DataManager::Instance().GetHeroData(3);
    eng::Transform* r = list->transform()->GetChild(0);
    EXPECT_TRUE(r->gameObject()->activeSelf());
    auto text = [](eng::Transform* from, const char* path) {
        auto* l = uifind::Get<eng::ui::UILabel>(from, path);
        return l ? l->text() : std::string("<none>");
    };
    EXPECT_EQ(text(r, "name"), hero->Name());
    EXPECT_EQ(text(r, "a1"), std::to_string(hero->Att_value().items()[0]));
    // The third attribute is shown in tenths here as well.
    EXPECT_EQ(text(r, "a3"), "0.4");
    EXPECT_EQ(text(counts->transform()->GetChild(0), "Label"), "x4");

    BUnitbase unit;
    unit.RootTrans = eng::GameObject::Create("unit");
    MonsterTipUI& tip = MonsterTipUI::Instance();
    // The manager finds no logic for this panel and shows it without one, which is why the test
    // binds it by hand before tapping the backdrop.
    ExpectLog bare("UILogicManager GetUILogic notfindMonsterTipUI");
    tip.Open(&unit);
    EXPECT_EQ(tip.Unit(), &unit);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("MonsterTipUI")); }, 60));
    PanelManager::Instance().ForceCLosePanel("MonsterTipUI");
    // Destroys the scene object while the unit itself is still alive on the stack. The frames that
    // follow let the destruction take effect; after that the tip must return null, which shows
    // that it goes by the unit's object and not by the stored pointer alone.
    eng::GameObject::Destroy(unit.RootTrans.get());
    h().Frames(2);
    EXPECT_EQ(tip.Unit(), nullptr) << "a unit whose objects are gone reads as gone";
    ASSERT_NE(BindDirect(tip, EUILogicType::MonsterTipUI), nullptr);
    TapBackdrop(0.6);
    EXPECT_EQ(h().Find(P("MonsterTipUI")), nullptr);
}

}  // namespace
}  // namespace legacytest
