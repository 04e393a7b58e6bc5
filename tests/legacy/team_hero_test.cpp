// Team formation and the hero panels, bound through the seam (their logics
// are not in the registry).
#include <algorithm>

#include "config/data_manager.h"
#include "config/tables.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/hero_info_ui.h"
#include "legacy/panels/team_ui.h"
#include "save/game_data.h"
#include "save/item_data.h"
#include "tests/legacy/legacy_env.h"
#include "tests/support/expect_log.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"

namespace legacytest {
namespace {

// Exercises team formation and the hero panels mostly by calling their singletons directly and
// comparing the shared game data afterwards. A team is six numbers whose index is the slot and
// where 0 means empty, so removing or swapping changes entries in place and never closes gaps.
// Tests that look at objects on screen bind the panel first; those that check list rules alone do
// not. The hero tests then follow selection, attribute points, the roster and the actions of the
// hero tip.
class TeamTest : public LegacyTest {
  protected:
    void Own(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) GameData::Instance().AddHero(id);
    }
};

TEST_F(TeamTest, AddTipShowsWhileASlotIsFreeAndAHeroIsLeft) {
    struct Case {
        std::array<int32_t, 6> team;
        std::vector<int32_t> owned;
        bool shown;
    };
    // The tip needs both room and a spare hero. In the second case hero 5 is spare and two entries
    // are 0, yet the tip is hidden: four placed heroes already count as a full team. In the third
    // case there is room but no hero left.
    const Case cases[] = {
        {{1, 2, 0, 0, 0, 0}, {1, 2, 3}, true},
        {{1, 2, 3, 4, 0, 0}, {1, 2, 3, 4, 5}, false},
        {{1, 2, 0, 0, 0, 0}, {1, 2}, false},
    };
    ASSERT_NE(BindDirect(TeamUI::Instance(), EUILogicType::TeamUI), nullptr);
    for (const Case& c : cases) {
        auto& gd = GameData::Instance();
        // Emptied for each case, since adding to the heroes of the case before would leave spare
        // ones. The panel is bound once, so the update has to both show and hide the tip.
        gd.HeroDataList.clear();
        for (int32_t id : c.owned) gd.AddHero(id);
        gd.TeamIdList = c.team;
        TeamUI::Instance().updateAddHeroTip();
        EXPECT_EQ(h().IsActive(P("TeamUI", "info/teamAdd")), c.shown) << c.owned.size();
    }
}

TEST_F(TeamTest, RemovingAHeroListedTwiceClearsOnlyTheFirst) {
    // Hero 5 stands at index 1 and index 3. The search stops at the first match, so index 1
    // becomes 0, and the other entries keep their places.
    GameData::Instance().TeamIdList = {0, 5, 3, 5, 0, 0};
    TeamUI::Instance().TeamRemoveHero(5);
    EXPECT_EQ(GameData::Instance().TeamIdList, (std::array<int32_t, 6>{0, 0, 3, 5, 0, 0}));
    EXPECT_TRUE(TeamUI::Instance().bChangeMain);
}

TEST_F(TeamTest, ASoldTeamCardEmptiesItsSlot) {
    ASSERT_NE(BindDirect(TeamUI::Instance(), EUILogicType::TeamUI), nullptr);
    auto& gd = GameData::Instance();
    // No owned card has the id 999, which is how a sold card looks to the team; the update must
    // clear such an entry to 0.
    gd.TeamEquipCardUIDs = {999, 0, 0, 0, 0};
    TeamUI::Instance().UpdateEquipCard();
    EXPECT_EQ(gd.TeamEquipCardUIDs[0], 0);
}

TEST_F(TeamTest, SwapsAreBoundedToTheTeamList) {
    // A reference to the live list, so the comparisons below see what each swap did.
    auto& team = GameData::Instance().TeamIdList;
    team = {1, 2, 3, 4, 5, 6};
    struct Case {
        int a, b;
        std::array<int32_t, 6> after;
    };
    // The cases build on each other. Swapping 0 and 3 gives {4, 2, 3, 1, 5, 6}, and the two later
    // swaps, with -1 and with 6 just past the last index, must leave exactly that.
    for (const Case& c :
         {Case{0, 3, {4, 2, 3, 1, 5, 6}}, Case{-1, 2, {4, 2, 3, 1, 5, 6}}, Case{1, 6, {4, 2, 3, 1, 5, 6}}}) {
        TeamUI::Instance().Changpos(c.a, c.b);
        EXPECT_EQ(team, c.after) << c.a << "," << c.b;
    }
}

TEST_F(TeamTest, ADroppedHeroReturnsFasterFromNearby) {
    // The boundary is 150: a distance of 149 takes the short time and 150 already the long one.
    EXPECT_FLOAT_EQ(TeamHeroDrageDropItem::BackTime(149), 0.2f);
    EXPECT_FLOAT_EQ(TeamHeroDrageDropItem::BackTime(150), 0.4f);
}

TEST_F(TeamTest, DroppingOnAnotherTeamHeroSwapsTheirSlots) {
    ASSERT_NE(BindDirect(TeamUI::Instance(), EUILogicType::TeamUI), nullptr);
    GameData::Instance().TeamIdList = {7, 8, 0, 0, 0, 0};
    // Builds a draggable hero under the grid cell named after the slot, so that the parent's name
    // tells which slot the hero stands in.
    auto make = [&](int slot) {
        auto* go =
            eng::GameObject::Create("hero", h().Find(P("TeamUI", "info/teamGrid/" + std::to_string(slot))));
        return go->AddComponent<TeamHeroDrageDropItem>();
    };
    TeamHeroDrageDropItem* a = make(0);
    TeamHeroDrageDropItem* b = make(1);
    a->DragOver(b->gameObject());
    EXPECT_EQ(a->lastsurface.get(), b);
    a->DragOver(a->gameObject());  // over itself counts as over nothing
    EXPECT_EQ(a->lastsurface.get(), nullptr);
    // The target is passed in here, so the swap works although the hover was just reset. The ids
    // in the team list and the parents of the two objects must change together, or the screen and
    // the saved team would disagree.
    a->OnDragDropRelease(b->gameObject());
    EXPECT_EQ(GameData::Instance().TeamIdList[0], 8);
    EXPECT_EQ(GameData::Instance().TeamIdList[1], 7);
    EXPECT_EQ(a->gameObject()->parent()->name(), "1");
    EXPECT_EQ(b->gameObject()->parent()->name(), "0");
}

class HeroTest : public LegacyTest {};

TEST_F(HeroTest, OpeningWithZeroSelectsTheLowestOwnedHero) {
    auto& gd = GameData::Instance();
    gd.AddHero(5);
    gd.AddHero(2);
    int32_t lowest = 5;
    // Taken from the list rather than assumed to be 2, so a hero that the game data already owned
    // is counted as well.
    for (const auto& hd : gd.HeroDataList) lowest = std::min(lowest, hd.ID);
    const std::string lowestName = std::to_string(lowest);
    struct Case {
        int32_t open;
        int32_t selected;
        const char* marked;
    };
    // Opening with 0 picks the lowest owned hero and puts the marker on its cell. Opening with 9
    // keeps 9, and as it has no cell here the marker stays under the scroll view. The name pointer
    // refers to lowestName, which has to outlive the loop.
    for (const Case& c : {Case{0, lowest, lowestName.c_str()}, Case{9, 9, nullptr}}) {
        HeroInfoUI::Instance().heroID = c.open;
        ASSERT_NE(BindDirect(HeroInfoUI::Instance(), EUILogicType::HeroInfoUI), nullptr);
        EXPECT_EQ(HeroInfoUI::Instance().heroID, c.selected);
        eng::Transform* marker = HeroInfoUI::Instance().LeftSelectTrans.get();
        ASSERT_NE(marker, nullptr);
        if (c.marked)
            EXPECT_EQ(marker->parent()->gameObject()->name(), c.marked);
        else
            EXPECT_EQ(marker->parent()->gameObject()->name(), "ScrollView");
        PanelManager::Instance().ForceCLosePanel("HeroInfoUI");
        h().Frames(2);
    }
}

TEST_F(HeroTest, PlacedPointsGoWhenLeavingTheAttributeTabOnly) {
    ASSERT_NE(BindDirect(HeroInfoUI::Instance(), EUILogicType::HeroInfoUI), nullptr);
    HeroInfoUI& ui = HeroInfoUI::Instance();
    struct Case {
        int from, to;
        bool cleared;
    };
    for (const Case& c : {Case{0, 2, true}, Case{1, 2, false}}) {
        ui.tabChange(c.from);
        // Set after entering the tab, because a tab change may clear the points. Leaving tab 0 for
        // 2 drops the placed 1 and 2; leaving tab 1 for 2 keeps them.
        ui.pointaddtemp = {1, 0, 2};
        ui.tabChange(c.to);
        EXPECT_EQ(ui.pointaddtemp[0] == 0 && ui.pointaddtemp[2] == 0, c.cleared) << c.from << "->" << c.to;
        EXPECT_EQ(ui.currentTab, c.to);
    }
}

TEST_F(HeroTest, NoPointsLeftMeansTapsAndHoldsChangeNothing) {
    ASSERT_NE(BindDirect(HeroInfoUI::Instance(), EUILogicType::HeroInfoUI), nullptr);
    HeroInfoUI& ui = HeroInfoUI::Instance();
    // With nothing left to spend, neither a tap nor a one second hold may place a point, and the
    // confirm button must stay hidden as there is nothing to confirm.
    ui.leftpointnum = 0;
    TapAndWait(P("HeroInfoUI", "info/right/att/Grid/1/Button"));
    ASSERT_TRUE(h().Hold(P("HeroInfoUI", "info/right/att/Grid/1/Button"), 1.0)) << h().LastError();
    EXPECT_EQ(ui.pointaddtemp, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_TRUE(h().IsGone(P("HeroInfoUI", "info/right/att/confim")));

    ui.leftpointnum = 10;
    ASSERT_TRUE(h().Hold(P("HeroInfoUI", "info/right/att/Grid/1/Button"), 1.0)) << h().LastError();
    // More than one point is enough here: the exact number depends on the repeat rate and on the
    // frames run during the hold.
    EXPECT_GT(ui.pointaddtemp[1], 1);  // the held button repeats
    EXPECT_TRUE(h().IsActive(P("HeroInfoUI", "info/right/att/confim")));
}

TEST_F(HeroTest, ProfessionTextsByType) {
    struct Case {
        int32_t type;
        bool empty;
    };
    // Types 1 to 4 have a text. The cases sit on both edges, with 0, 5 and -1 giving an empty
    // string instead of reading outside the range.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{4, false}, Case{5, true}, Case{-1, true}})
        EXPECT_EQ(legacy::ProfessionText(c.type).empty(), c.empty) << c.type;
    // An unknown skill still gives a readable text that carries the id.
    EXPECT_EQ(legacy::TeamSkillText(987654), "技能 空 id=987654");
}

TEST_F(HeroTest, RosterCellsFillOnlyWhileTheRosterIsOpen) {
    ExpectLog iconIsNoResource("name=hero_1");  // the table's icon names are sprite names
    HeroListUI::Instance().UnLockHero(1);       // closed: nothing to fill
    ASSERT_NE(BindDirect(HeroListUI::Instance(), EUILogicType::HeroListUI), nullptr);
    // The same call as before, but now the panel is bound, so the cell gets the hero's name and
    // loses its lock.
    HeroListUI::Instance().UnLockHero(1);
    auto cfg = DataManager::Instance().GetHeroData(1);
    ASSERT_TRUE(cfg);
    EXPECT_EQ(Label(P("HeroListUI", "info/ScrollView/Grid/1/name")), cfg->Name());
    EXPECT_TRUE(h().IsGone(P("HeroListUI", "info/ScrollView/Grid/1/lock")));
}

TEST_F(HeroTest, TeamViewActions) {
    GameData::Instance().TeamIdList = {4, 6, 0, 0, 0, 0};
    HeroInfoTipUI::Instance().TeamOpen(6, nullptr);
    EXPECT_EQ(HeroInfoTipUI::Instance().type, 3);
    // The leader and remove clicks take no hero of their own; they act on hero 6, given when the
    // tip was opened. Hero 6 stands at index 1, which is the entry that ends up 0.
    HeroInfoTipUI::Instance().TeamLeaderClick(nullptr);
    EXPECT_EQ(GameData::Instance().TeamLeaderID, 6);
    HeroInfoTipUI::Instance().TeamRemoveClick(nullptr);
    EXPECT_EQ(GameData::Instance().TeamIdList[1], 0);
}

}  // namespace
}  // namespace legacytest
