// The older battle screen's pause with picked skills, result, tutorial
// overlay, revive offer and ad-boost offer, bound through the seam.
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "engine/time.h"
#include "engine/ui/tween.h"
#include "legacy/panels/battle_panels_ui.h"
#include "legacy/panels/battle_skill_manager.h"
#include "legacy/panels/force_guid_ui.h"
#include "legacy/panels/legacy_services.h"
#include "tests/legacy/legacy_env.h"
#include "tests/support/expect_log.h"
#include "ui/panel_manager.h"
#include "ui/ui_tools.h"

namespace legacytest {
namespace {

// The panels reach the rest of the game through LegacyServices, whose functions are replaced here
// with ones that write to a shared list. A test can then check both which calls were made and
// their order.
class BattlePanelsTest : public LegacyTest {
  protected:
    void SetUp() override {
        LegacyTest::SetUp();
        // The services are a shared instance and the lambdas capture this, so they may only be
        // called while the fixture is alive. They read map and unitSpace at call time, which lets
        // a test change either one after SetUp.
        auto& s = LegacyServices::Instance();
        s.MapId = [this] { return map; };
        s.LeaveBattle = [this] { calls.push_back("leave"); };
        s.OpenTitle = [this] { calls.push_back("title"); };
        s.OpenStageSelect = [this] { calls.push_back("stages"); };
        s.GuideClickBack = [this](int32_t step) { calls.push_back("guide " + std::to_string(step)); };
        s.UnitSpace = [this] { return unitSpace.get(); };
    }
    void TearDown() override {
        // The time scale is global and these panels change it, so a test that ends while paused
        // would otherwise leave time stopped for the next.
        eng::Time::setTimeScale(1);
        LegacyTest::TearDown();
    }
    void Close(const std::string& name) {
        PanelManager::Instance().ForceCLosePanel(name);
        // Two frames let the closing finish before the same panel is bound again.
        h().Frames(2);
    }
    int32_t map = 1;
    std::vector<std::string> calls;
    eng::Ref<eng::GameObject> unitSpace;
};

TEST_F(BattlePanelsTest, PauseListsThePickedSkillsFromItsOwnTemplate) {
    // Another panel's "info/item" elsewhere in the scene is left alone.
    auto* decoy = eng::GameObject::Create("info");
    auto* decoyItem = eng::GameObject::Create("item", decoy);
    auto table = DataManager::Instance().GetBattleSkillConfigTable();
    // The cases below read rows 0 and 1, so a shorter table has to stop the test here.
    ASSERT_TRUE(table && table->Data().size() >= 2);
    const auto& rows = table->Data().items();
    struct Case {
        std::string name;
        std::vector<std::pair<int32_t, int32_t>> picks;
    };
    // The two picks are in reverse table order and have different levels, so the rows must follow
    // the order of picking and each must show its own level.
    const std::vector<Case> cases = {
        {"no picks", {}},
        {"two picks", {{rows[1]->Id(), 3}, {rows[0]->Id(), 1}}},
    };
    auto& m = BattleSkillManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager is shared, so picks left from the previous case would add rows.
        m.Clear();
        for (auto [id, level] : c.picks) m.BattleSkillList.emplace_back(id, level);
        ASSERT_NE(BindDirect(BattlePauseUI::Instance(), EUILogicType::BattlePauseUI), nullptr);
        EXPECT_DOUBLE_EQ(eng::Time::timeScale(), 0);
        ASSERT_NE(h().Find(P("BattlePauseUI"))->GetComponent<eng::ui::TweenAlpha>(), nullptr);
        // The panel sets the time scale to 0, and a fade that followed it would never advance.
        EXPECT_TRUE(h().Find(P("BattlePauseUI"))->GetComponent<eng::ui::TweenAlpha>()->ignoreTimeScale);
        EXPECT_TRUE(h().IsGone(P("BattlePauseUI", "info/item"))) << "the template is hidden";
        EXPECT_TRUE(decoyItem->activeSelf());
        auto* grid = h().Find(P("BattlePauseUI", "info/ScrollView/Grid"));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->transform()->childCount(), static_cast<int>(c.picks.size()));
        // The description stays empty until a row is clicked. Each click then replaces it with the
        // text for that row's skill at its picked level.
        EXPECT_EQ(Label(P("BattlePauseUI", "info/desc")), "");
        for (size_t i = 0; i < c.picks.size(); ++i) {
            const std::string row = P("BattlePauseUI", "info/ScrollView/Grid/" + std::to_string(i));
            const auto cfg = DataManager::Instance().GetBattleSkillConfig(c.picks[i].first);
            EXPECT_EQ(Label(row + "/name"), cfg->Name());
            EXPECT_EQ(Label(row + "/lv"), "Lv " + std::to_string(c.picks[i].second));
            // The handler is called directly with the row's object, so the check does not depend
            // on where the row sits in the scroll view.
            BattlePauseUI::Instance().RowClick(h().Find(row));
            EXPECT_EQ(Label(P("BattlePauseUI", "info/desc")),
                      UITools::GetBattleSkillDesc(cfg.get(), c.picks[i].second));
        }
        if (!c.picks.empty()) Shot("BattlePauseUI_skills.png");
        Close("BattlePauseUI");
    }
    // The loop closes the panel by force, so it is bound once more to show that its own button
    // closes it and restores the time scale to 1.
    ASSERT_NE(BindDirect(BattlePauseUI::Instance(), EUILogicType::BattlePauseUI), nullptr);
    TapAndWait(P("BattlePauseUI", "info/jixu"), 0.6);
    EXPECT_DOUBLE_EQ(eng::Time::timeScale(), 1);
    EXPECT_EQ(h().Find(P("BattlePauseUI")), nullptr);
}

TEST_F(BattlePanelsTest, ResultReturnsToTheTitleAndBelowMap20ToStageSelect) {
    struct Case {
        bool win;
        int32_t map;
        std::vector<std::string> calls;
    };
    // 19 and 20 lie on either side of the limit: 19 also opens the stage select, 20 stops at the
    // title. In both, leaving the battle comes first.
    const std::vector<Case> cases = {
        {true, 19, {"leave", "title", "stages"}},
        {false, 20, {"leave", "title"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        map = c.map;
        calls.clear();
        // The outcome is set before binding, because it decides whether the win or the lose part
        // is shown.
        BattleResultUI::Instance().bwin = c.win;
        ASSERT_NE(BindDirect(BattleResultUI::Instance(), EUILogicType::BattleResultUI), nullptr);
        EXPECT_EQ(h().IsActive(P("BattleResultUI", "win")), c.win);
        EXPECT_EQ(h().IsActive(P("BattleResultUI", "lose")), !c.win);
        // The result is checked twice: 0.2 seconds after the tap nothing has been called, and half
        // a second later the calls are there and the panel is gone.
        TapAndWait(P("BattleResultUI", "touch"), 0.2);
        EXPECT_TRUE(calls.empty()) << "the change waits for the fade";
        h().Seconds(0.5);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(h().Find(P("BattleResultUI")), nullptr);
        h().Seconds(1.5);  // the fade ends
    }
}

TEST_F(BattlePanelsTest, TutorialStepsFollowTheirTargetsAndEndTheOverlay) {
    ExpectLog steps("teachIndex=");
    // The first step puts its marker under this object, so it has to exist before the overlay
    // opens.
    unitSpace = eng::GameObject::Create("units");
    // The battle screen's option button the second step points at.
    eng::GameObject* opbtn = nullptr;
    {
        eng::GameObject* parent = PanelManager::Instance().GetParent()->gameObject();
        // Each new object becomes the parent of the next, which builds the path
        // BattleUI/bottomr/opption/opbtn. After the loop the variable holds the last one.
        for (const char* name : {"BattleUI", "bottomr", "opption", "opbtn"})
            parent = eng::GameObject::Create(name, parent);
        opbtn = parent;
        opbtn->transform()->localPosition = eng::Vector3(120, -300, 0);
    }
    ForceGuidUI& guide = ForceGuidUI::Instance();
    guide.Open(0);
    // Open does not show the panel at once, so the test polls until it is active, then gives it
    // two frames to place its target.
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("ForceGuidUI")); }, 60));
    h().Frames(2);
    EXPECT_TRUE(h().LogContains("teachIndex=0"));
    auto* marker = unitSpace->transform()->Find(ForceGuidUI::kMarkerName);
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->localPosition.x, 544);
    EXPECT_FLOAT_EQ(marker->localPosition.y, -480);
    EXPECT_EQ(Label(P("ForceGuidUI", "Button/tip")), "选择站位");

    // A tap reports the current step to the game and then moves on, so "guide 0" is recorded while
    // teachIndex becomes 1. The target changes from a marker in the unit space to a widget, which
    // the button then follows.
    TapAndWait(P("ForceGuidUI", "Button"));
    EXPECT_EQ(calls, std::vector<std::string>{"guide 0"});
    EXPECT_EQ(guide.teachIndex, 1);
    EXPECT_EQ(unitSpace->transform()->Find(ForceGuidUI::kMarkerName), nullptr) << "the old marker goes";
    EXPECT_EQ(guide.followTrans.get(), opbtn->transform());
    EXPECT_EQ(Label(P("ForceGuidUI", "Button/tip")), "") << "no tip text past the table";
    const eng::Vector3 at = h().Find(P("ForceGuidUI", "Button"))->transform()->position();
    EXPECT_FLOAT_EQ(at.x, opbtn->transform()->position().x);
    EXPECT_FLOAT_EQ(at.y, opbtn->transform()->position().y);

    // The followed widget going away leaves the button where it is.
    eng::GameObject::Destroy(opbtn);
    h().Frames(2);
    // The reference turns false once its object is destroyed. The opbtn pointer does not, so it
    // must not be used from here on.
    EXPECT_FALSE(guide.followTrans);

    // The second tap is reported as step 1 and raises the index to 2, which closes the overlay.
    TapAndWait(P("ForceGuidUI", "Button"));
    EXPECT_EQ(calls, (std::vector<std::string>{"guide 0", "guide 1"}));
    EXPECT_EQ(guide.teachIndex, 2);
    EXPECT_EQ(h().Find(P("ForceGuidUI")), nullptr);

    // A negative step picks no target and ignores the tap.
    guide.Open(-1);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("ForceGuidUI")); }, 60));
    h().Frames(2);
    EXPECT_FALSE(guide.followTrans || guide.followTrans3d);
    // At step -1 the click returns without a report, so the index stays and the list keeps its two
    // earlier entries.
    guide.StepClick(nullptr);
    EXPECT_EQ(guide.teachIndex, -1);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(BattlePanelsTest, ReviveOfferAsksForTheVideoAndGrantsNothing) {
    FuhuoUI& f = FuhuoUI::Instance();
    ExpectLog bare("UILogicManager GetUILogic notfindFuhuoUI");
    f.Open();
    // Opening the offer alone already reports the ad scene, before the panel is visible or a
    // button is pressed.
    EXPECT_EQ(tracked, std::vector<std::string>{"ads_scene_enter:adsScene=Fuhuo"});
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("FuhuoUI")); }, 60));
    // Closed first, so that the direct bind below starts from a fresh panel.
    Close("FuhuoUI");
    // A slowed time scale is set on purpose, to show that binding puts it back to 1. The countdown
    // then starts at 6, running and not paused.
    eng::Time::setTimeScale(0.3);
    ASSERT_NE(BindDirect(f, EUILogicType::FuhuoUI), nullptr);
    EXPECT_DOUBLE_EQ(eng::Time::timeScale(), 1);
    EXPECT_EQ(f.ctime, 6);
    ASSERT_TRUE(f.countdown);
    EXPECT_FALSE(f.pause);
    // The tap requests the video and pauses the countdown. The reward is held in pendingReward
    // until the test runs it by hand.
    TapAndWait(P("FuhuoUI", "info/Button"));
    EXPECT_EQ(adScenes, std::vector<std::string>{"Fuhuo"});
    EXPECT_TRUE(f.pause);
    ASSERT_TRUE(pendingReward);
    pendingReward();
    TapAndWait(P("FuhuoUI", "info/Button1"));
    TapAndWait(P("FuhuoUI", "B/info/Sprite2/Button"));
    EXPECT_TRUE(h().IsActive(P("FuhuoUI"))) << "the other buttons do nothing";
}

TEST_F(BattlePanelsTest, BoostOfferShowsItsKind) {
    struct Case {
        int32_t type;
        std::string title, icon, label, button;
    };
    const std::string kTitle = "游戏加速x2", kButton = "观看视频";
    // Type 5 is not one of the known kinds and falls back to the speed title and icon, but it
    // keeps the common button text. Only type 1 shows the added minutes.
    const std::vector<Case> cases = {
        {1, kTitle, "sudu", "x2", "+10分钟"},
        {2, "获得金币x2", "jinbi", "x2", kButton},
        {3, "英雄攻击+50%", "attack", "+50%", kButton},
        {5, kTitle, "sudu", "x2", kButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The kind is stored before binding, since the texts and the icon are chosen from it then.
        GetAdBuffUI::Instance().OpenType = c.type;
        ASSERT_NE(BindDirect(GetAdBuffUI::Instance(), EUILogicType::GetAdBuffUI), nullptr);
        EXPECT_EQ(Label(P("GetAdBuffUI", "titleLabel")), c.title);
        // All three icons are checked, so exactly the expected one is visible and the others are
        // hidden.
        for (const char* icon : {"sudu", "jinbi", "attack"})
            EXPECT_EQ(h().IsActive(P("GetAdBuffUI", std::string("info/info/") + icon)), c.icon == icon)
                << icon;
        EXPECT_EQ(Label(P("GetAdBuffUI", "info/info/Label")), c.label);
        EXPECT_EQ(Label(P("GetAdBuffUI", "info/btn/Button/Label")), c.button);
        // The button leaves the panel open; a tap on the backdrop is what closes it, and that has
        // to finish before the next kind is bound.
        TapAndWait(P("GetAdBuffUI", "info/btn/Button"));
        EXPECT_TRUE(h().IsActive(P("GetAdBuffUI")));
        TapBackdrop(0.6);
        EXPECT_EQ(h().Find(P("GetAdBuffUI")), nullptr);
    }
}

}  // namespace
}  // namespace legacytest
