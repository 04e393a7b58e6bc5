// The run-wide skill picks: queries and bonus sums of the pick list, and the
// skill-offer panel's candidates by map, pick limit and refresh.
#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "legacy/panels/battle_skill_manager.h"
#include "legacy/panels/legacy_services.h"
#include "legacy/panels/select_skill_ui.h"
#include "tests/legacy/legacy_env.h"
#include "tests/support/expect_log.h"
#include "ui/language.h"
#include "ui/panel_manager.h"

namespace legacytest {
namespace {

// Drives the skill picks and the skill-offer panel with small made-up skill tables, so that
// expected offers and sums can be worked out by hand. A test describes rows as RowDef values,
// SetRows turns them into the config table, and the panel is then bound and read back through its
// slot ids and labels. The pick list, the panel and the config table are shared singletons, so
// what one case leaves there reaches the next unless it is cleared or replaced. The map comes from
// the fixture's map field, which has to be set before the panel is bound. Rows are filled by
// position, so the field order here is part of the tables below.
struct RowDef {
    int32_t id, type = 1;
    std::vector<int32_t> codes{}, values{};
    int32_t maxnum = 0, show = 1, open = 0, limit = 0;
};

// The name is made from the id, which lets a test tell from a slot's label which skill it shows. A
// row with {} for both lists gets code 1 with value 2. The two defaults are independent, so a row
// that fills just one list is paired with the default of the other.
std::shared_ptr<BattleSkillConfig> MakeRow(const RowDef& r) {
    auto row = std::make_shared<BattleSkillConfig>();
    row->SetId(r.id);
    row->SetName("技能" + std::to_string(r.id));
    row->SetDesc("效果+{0}");
    row->SetType(r.type);
    // Offer rows show their first bonus in the description.
    row->SetAtt_type(r.codes.empty() ? std::vector<int32_t>{1} : r.codes);
    row->SetAtt_value(r.values.empty() ? std::vector<int32_t>{2} : r.values);
    row->SetMaxnum(r.maxnum);
    row->SetShow_type(r.show);
    row->SetOpenstage(r.open);
    row->SetLimitstage(r.limit);
    return row;
}

class BattleSkillsTest : public LegacyTest {
  protected:
    void SetUp() override {
        LegacyTest::SetUp();
        // The lambda reads the field at the time of the call, so a test can change map between
        // cases without setting the service again.
        LegacyServices::Instance().MapId = [this] { return map; };
    }
    // The offers' pictures ("a_1_iconpkg" to "a_99_iconpkg") have no art here.
    ExpectLog noArt{"_iconpkg: Load resource error"};
    void SetRows(const std::vector<RowDef>& defs) {
        std::vector<std::shared_ptr<BattleSkillConfig>> rows;
        for (const auto& s : defs) rows.push_back(MakeRow(s));
        DataManager::Instance().GetBattleSkillConfigTable()->SetData(std::move(rows));
    }
    // Ids of 0 mark unfilled slots and are dropped. Because the result is a set, an id offered
    // twice counts once, so comparing its size with the number of filled slots also proves that
    // the offers differ.
    std::set<int32_t> Offered() const {
        std::set<int32_t> out;
        for (int32_t id : SelectSkillUI::Instance().sid)
            if (id > 0) out.insert(id);
        return out;
    }
    // The index counts from 0 and matches the position in sid. Without a child the path is that of
    // the slot itself.
    std::string Slot(int i, const std::string& child = "") {
        return P(SelectSkillUI::kName, "info/Grid/" + std::to_string(i) + (child.empty() ? "" : "/" + child));
    }
    int32_t map = 31;
};

TEST_F(BattleSkillsTest, PickListQueriesAndBonusSums) {
    SetRows({{1, 1, {2, 0}, {5, 9}},
             {2, 2, {1, 3}, {4, -2}},
             {3, 3, {1}, {50}},
             {4, 1, {7, -1, 1, 4}, {100, 100, 6}},
             {5, 1, {2, 1}, {2000000000, 1}}});
    using Att = BattleSkillManager::Att;
    struct Case {
        std::string name;
        std::vector<std::pair<int32_t, int32_t>> picks;  // id, level
        int32_t askId, num;
        Att hero, enemy;
    };
    // A bonus adds value times level to the entry its code names: row 1 at level 3 gives 5 * 3 =
    // 15 at entry 2, while its code 0 adds nothing. Picks of the same id add up, (2 + 5) * 5 = 35,
    // although the level query answers with the first one, 2. In row 4 the codes 7 and -1 are
    // skipped, code 1 gives 6, and code 4 has no value left to pair with. Row 5 at level 2 would
    // reach 4000000000 and is held at 2147483647.
    const std::vector<Case> cases = {
        {"empty list", {}, 1, 0, {}, {}},
        {"one hero pick at level 3", {{1, 3}}, 1, 3, {0, 0, 15, 0, 0}, {}},
        {"an enemy pick", {{2, 2}}, 2, 2, {}, {0, 8, 0, -4, 0}},
        {"a pick of neither side", {{3, 4}}, 3, 4, {}, {}},
        {"same id twice: the earlier level", {{1, 2}, {1, 5}}, 1, 2, {0, 0, 35, 0, 0}, {}},
        {"codes out of range and a short value list", {{4, 1}}, 4, 1, {0, 6, 0, 0, 0}, {}},
        {"an unknown id counts for no side", {{99, 2}}, 99, 2, {}, {}},
        {"a sum past the 32-bit range stops at its edge", {{5, 2}}, 5, 2, {0, 2, 2147483647, 0, 0}, {}},
    };
    auto& m = BattleSkillManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.Clear();
        for (auto [id, level] : c.picks) m.BattleSkillList.emplace_back(id, level);
        EXPECT_EQ(m.GetBattleSkillNum(c.askId), c.num);
        EXPECT_EQ(m.GetBattleSkillNum(1000), 0);
        // The sums are brought up to date here, not when the list changes. They also have to start
        // from zero: the enemy pick expects an empty hero side right after a case that left 15
        // there.
        m.init();
        ASSERT_TRUE(m.heroAtt && m.enemyAtt);
        EXPECT_EQ(*m.heroAtt, c.hero);
        EXPECT_EQ(*m.enemyAtt, c.enemy);
    }

    m.Clear();
    EXPECT_EQ(m.GetBattleSkillItem(1), nullptr);
    EXPECT_TRUE(m.GetBattleSkillItemList(1).empty());
    // The picks are added as 2, 1, 5, so the filter for type 1 has to skip the first and keep the
    // list order of the others. AddNum then raises the last one, id 5, from level 1 to 2.
    m.BattleSkillList.emplace_back(2, 1);
    m.BattleSkillList.emplace_back(1, 1);
    m.BattleSkillList.emplace_back(5, 1);
    m.BattleSkillList.back().AddNum();
    ASSERT_NE(m.GetBattleSkillItem(1), nullptr);
    EXPECT_EQ(m.GetBattleSkillItem(1)->ID, 1);
    const auto heroSide = m.GetBattleSkillItemList(1);
    ASSERT_EQ(heroSide.size(), 2u);
    EXPECT_EQ(heroSide[0].ID, 1);
    EXPECT_EQ(heroSide[1].Level, 2);
    m.init();
    // A copy is needed, since comparing through the pointer after Clear would compare the sums
    // with themselves.
    const Att before = *m.heroAtt;
    m.Clear();
    EXPECT_EQ(*m.heroAtt, before) << "clearing keeps the sums";

    // Each pick is recorded: a new skill at level 1, a repeated one a level up.
    m.AddBattleSkill(1);
    m.AddBattleSkill(3);
    m.AddBattleSkill(1);
    ASSERT_EQ(m.BattleSkillList.size(), 2u);
    EXPECT_EQ(m.GetBattleSkillNum(1), 2);
    EXPECT_EQ(m.GetBattleSkillNum(3), 1);
    EXPECT_EQ(m.BattleSkillList[0].ID, 1) << "in the order first picked";
}

TEST_F(BattleSkillsTest, ASkillPickedUpToItsLimitIsOfferedNoMore) {
    map = 200;  // the trial ground offers every fitting row: three rows, three slots
    // Row 1 may be picked twice (maxnum 2); the other two have maxnum 0, which sets no limit. The
    // last column, 200, ties the rows to this map.
    SetRows({{1, 1, {}, {}, 2, 1, 0, 200}, {2, 1, {}, {}, 0, 1, 0, 200}, {3, 1, {}, {}, 0, 1, 0, 200}});
    auto& m = BattleSkillManager::Instance();
    m.Clear();
    SelectSkillUI& ui = SelectSkillUI::Instance();
    for (int32_t pick = 1; pick <= 2; ++pick) {
        SCOPED_TRACE(pick);
        ASSERT_NE(BindDirect(ui, SelectSkillUI::kName), nullptr);
        ASSERT_EQ(Offered(), (std::set<int32_t>{1, 2, 3})) << "below its limit the skill is offered";
        // The slot is looked up because the test relies on the set of offers, not on their order.
        const auto at = std::find(ui.sid.begin(), ui.sid.end(), 1);
        ASSERT_NE(at, ui.sid.end());
        const int slot = static_cast<int>(at - ui.sid.begin());
        // The label counts the picks made before this offer: empty on the first pass, 1 on the
        // second.
        EXPECT_EQ(Label(Slot(slot, "num")), pick == 2 ? "已学:1" : "");
        TapAndWait(Slot(slot, "Button"), 0.5);
        EXPECT_EQ(m.GetBattleSkillNum(1), pick);
        ASSERT_EQ(h().Find(P(SelectSkillUI::kName)), nullptr) << "a pick closes the offer";
    }
    // With row 1 used up, two candidates remain for three slots, so a mistake in the filter would
    // show up at once as a third id. The offer is made anew in each round, and movieBack makes
    // another within the same panel.
    for (int round = 0; round < 4; ++round) {
        ASSERT_NE(BindDirect(ui, SelectSkillUI::kName), nullptr);
        EXPECT_EQ(Offered(), (std::set<int32_t>{2, 3})) << "at its limit the skill is left out";
        ui.movieBack();
        EXPECT_EQ(Offered(), (std::set<int32_t>{2, 3})) << "and the refresh does not bring it back";
        PanelManager::Instance().ForceCLosePanel(SelectSkillUI::kName);
        h().Frames(2);
    }
}

TEST_F(BattleSkillsTest, OffersFollowTheMapThePickLimitAndTheRefresh) {
    struct Case {
        std::string name;
        int32_t map;
        std::vector<RowDef> rows;
        std::vector<std::pair<int32_t, int32_t>> picked;
        std::set<int32_t> allowed;  // every offer comes from these
        std::set<int32_t> showTypes;
        int32_t slots;  // slots with an offer
    };
    // On map 30 the two rows of show type 10 cannot fill three slots, so row 3 of type 1 joins
    // them and row 4 of type 3 stays out. In the third case openstage 31 is still too late for map
    // 31, as a row opens after that stage, and limitstage 40 fits no other map. Rows 7 and 17 have
    // one pick of three and stay. That leaves four candidates for either show type, enough for
    // three slots whichever is rolled. On map 200 the row with limitstage 0 is not used even
    // though a slot stays empty.
    const std::vector<Case> cases = {
        {"map 30 offers show type 10, topped up with type 1",
         30,
         {{1, 1, {}, {}, 0, 10}, {2, 1, {}, {}, 0, 10}, {3, 1, {}, {}, 0, 1}, {4, 1, {}, {}, 0, 3}},
         {},
         {1, 2, 3},
         {10},
         3},
        {"map 31 offers type 1 or 3 by the roll",
         31,
         {{1, 1, {}, {}, 0, 1},
          {2, 1, {}, {}, 0, 1},
          {3, 1, {}, {}, 0, 1},
          {4, 1, {}, {}, 0, 1},
          {5, 1, {}, {}, 0, 3},
          {6, 1, {}, {}, 0, 3},
          {7, 1, {}, {}, 0, 3},
          {8, 1, {}, {}, 0, 3}},
         {},
         {1, 2, 3, 4, 5, 6, 7, 8},
         {1, 3},
         3},
        {"a row at its pick limit, one opening later and one of another stage are left out",
         31,
         {{1, 1, {}, {}, 2, 1},
          {2, 1, {}, {}, 0, 1},
          {3, 1, {}, {}, 0, 1},
          {4, 1, {}, {}, 0, 1},
          {5, 1, {}, {}, 0, 1, 31},
          {6, 1, {}, {}, 0, 1, 0, 40},
          {7, 1, {}, {}, 3, 1},
          {11, 1, {}, {}, 2, 3},
          {12, 1, {}, {}, 0, 3},
          {13, 1, {}, {}, 0, 3},
          {14, 1, {}, {}, 0, 3},
          {15, 1, {}, {}, 0, 3, 31},
          {16, 1, {}, {}, 0, 3, 0, 40},
          {17, 1, {}, {}, 3, 3}},
         {{1, 2}, {7, 1}, {11, 2}, {17, 1}},
         {2, 3, 4, 7, 12, 13, 14, 17},
         {1, 3},
         3},
        {"the trial ground with two rows fills two slots",
         200,
         {{1, 1, {}, {}, 0, 1, 0, 200}, {2, 1, {}, {}, 0, 3, 0, 200}, {3, 1, {}, {}, 0, 1}},
         {},
         {1, 2},
         {},
         2},
    };
    SelectSkillUI& ui = SelectSkillUI::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map = c.map;
        SetRows(c.rows);
        auto& m = BattleSkillManager::Instance();
        m.Clear();
        for (auto [id, level] : c.picked) m.BattleSkillList.emplace_back(id, level);
        // Offers are rolled, so each case is repeated to cover more than one outcome.
        for (int round = 0; round < 8; ++round) {
            ASSERT_NE(BindDirect(ui, SelectSkillUI::kName), nullptr);
            const auto offered = Offered();
            EXPECT_EQ(static_cast<int32_t>(offered.size()), c.slots) << "three different skills at most";
            for (int32_t id : offered) EXPECT_TRUE(c.allowed.count(id)) << id;
            // An empty set means the show type is not checked, as on the trial ground, where rows
            // of types 1 and 3 are offered together.
            if (!c.showTypes.empty()) {
                EXPECT_TRUE(c.showTypes.count(ui.lastshowtype)) << ui.lastshowtype;
            }
            EXPECT_TRUE(h().IsGone(P(SelectSkillUI::kName, "info/ad"))) << "the video button stays hidden";
            for (int i = 0; i < 3; ++i) {
                // Slots are filled from the front: with two offers, slots 0 and 1 are active and
                // slot 2 is not.
                EXPECT_EQ(h().IsActive(Slot(i)), i < c.slots) << i;
                if (i >= c.slots) continue;
                const int32_t id = ui.sid[static_cast<size_t>(i)];
                EXPECT_EQ(Label(Slot(i, "name")), "技能" + std::to_string(id));
                const int32_t learned = m.GetBattleSkillNum(id);
                EXPECT_EQ(Label(Slot(i, "num")), learned > 0 ? "已学:" + std::to_string(learned) : "");
            }
            PanelManager::Instance().ForceCLosePanel(SelectSkillUI::kName);
            h().Frames(2);
        }
    }
}

TEST_F(BattleSkillsTest, TrialGroundRefreshForgetsTheOfferOnlyWithFiveCandidatesOrFewer) {
    SelectSkillUI& ui = SelectSkillUI::Instance();
    map = 200;
    // Five and six lie on either side of the limit. The offer takes three candidates, leaving two
    // or three for the refresh, and two could not fill the panel again.
    for (int32_t rows : {5, 6}) {
        SCOPED_TRACE(rows);
        std::vector<RowDef> defs;
        for (int32_t id = 1; id <= rows; ++id) defs.push_back({id, 1, {}, {}, 0, 1, 0, 200});
        SetRows(defs);
        ASSERT_NE(BindDirect(ui, SelectSkillUI::kName), nullptr);
        const auto first = Offered();
        ASSERT_EQ(first.size(), 3u);
        ui.movieBack();
        const auto second = Offered();
        EXPECT_EQ(second.size(), 3u);
        // With six rows the second offer uses up the other three, 6 - 3 - 3 = 0. With five the
        // refresh starts again from the full list, so 5 - 3 = 2 candidates are left and ids may
        // repeat.
        if (rows == 6) {
            for (int32_t id : second) EXPECT_FALSE(first.count(id)) << id << " was just offered";
            EXPECT_TRUE(ui.configList.empty());
        } else {
            EXPECT_EQ(ui.configList.size(), 2u) << "the previous offer is not taken out";
        }
        PanelManager::Instance().ForceCLosePanel(SelectSkillUI::kName);
        h().Frames(2);
    }
}

TEST_F(BattleSkillsTest, PickingToastsTheSkillAndClosesAnEmptySlotDoesNothing) {
    map = 30;  // the game's own skills: three offers
    ASSERT_NE(BindDirect(SelectSkillUI::Instance(), SelectSkillUI::kName), nullptr);
    h().Seconds(0.3);
    Shot("SelectSkillUI.png");
    PanelManager::Instance().ForceCLosePanel(SelectSkillUI::kName);
    h().Frames(2);

    map = 200;
    // Two rows for three slots leave the last slot empty for the click further down.
    SetRows({{1, 1, {1}, {2}, 0, 1, 0, 200}, {2, 1, {1}, {3}, 0, 1, 0, 200}});
    SelectSkillUI& ui = SelectSkillUI::Instance();
    ui.Open();
    EXPECT_EQ(tracked, std::vector<std::string>{"ads_scene_enter:adsScene=SelectSkill"});
    h().Frames(3);
    EXPECT_EQ(h().Find(P(SelectSkillUI::kName)), nullptr) << "opening shows no panel";

    ASSERT_NE(BindDirect(ui, SelectSkillUI::kName), nullptr);
    EXPECT_EQ(ui.sid[2], 0);
    // The handler is called directly because an unfilled slot is not active. The object still
    // exists and is passed as the clicked one.
    ui.ClickItem(h().Find(Slot(2, "Button")));
    h().Seconds(0.5);
    EXPECT_TRUE(Toasts().empty());
    EXPECT_TRUE(h().IsActive(P(SelectSkillUI::kName)));

    const int32_t id = ui.sid[0];
    // The wait is short so that the toast can be read while it is still up; the panel gets its
    // remaining time to close below.
    TapAndWait(Slot(0, "Button"), 0.1);
    const auto toasts = Toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], Language::GetLanguage(Language::xuanzejineng) + ": 技能" + std::to_string(id));
    h().Seconds(0.4);
    EXPECT_EQ(h().Find(P(SelectSkillUI::kName)), nullptr) << "closed after its pop-down";
}

}  // namespace
}  // namespace legacytest
