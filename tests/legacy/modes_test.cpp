// Recruiting, the trial modes, mode select and the arena, and the tip panels.
#include "config/data_manager.h"
#include "engine/application.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/info_tip_ui.h"
#include "legacy/panels/legacy_records.h"
#include "legacy/panels/mode_panels.h"
#include "legacy/panels/more_game_ui.h"
#include "legacy/panels/redeem_gm_ui.h"
#include "legacy/panels/trial_panels.h"
#include "legacy/panels/zhaomu_ui.h"
#include "save/game_data.h"
#include "save/save_env.h"
#include "tests/legacy/legacy_env.h"
#include "tests/support/expect_log.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"

namespace legacytest {
namespace {

class RecruitTest : public LegacyTest {
  protected:
    // Backdates the stored start so that freeTime plus kCycle lands `seconds` from now. FreeIn(5)
    // leaves 5 seconds to go, FreeIn(3000) leaves 3000.
    void FreeIn(int32_t seconds) {
        ZhaomuData::Instance().freeTime =
            static_cast<int32_t>(save::env::ClockSeconds()) - ZhaomuData::kCycle + seconds;
    }
};

// Both cases show the free label, but the tap acts on the time left: with 5 seconds to go it still
// asks for a video, with 2 it refreshes at once and the countdown restarts at a full kCycle.
TEST_F(RecruitTest, FreeLabelBeforeTheFreeRefreshIsDue) {
    struct Case {
        int32_t left;
        bool asksAd;
    };
    for (const Case& c : {Case{5, true}, Case{2, false}}) {
        SCOPED_TRACE(c.left);
        adScenes.clear();
        FreeIn(c.left);
        ASSERT_NE(BindDirect(ZhaomuUI::Instance(), EUILogicType::ZhaomuUI), nullptr);
        EXPECT_EQ(Label(P("ZhaomuUI", "info/Grid2/btn1/Button/Label")), "免费刷新");
        TapAndWait(P("ZhaomuUI", "info/Grid2/btn1/Button"));
        EXPECT_EQ(adScenes.size(), c.asksAd ? 1u : 0u);
        if (!c.asksAd) {
            EXPECT_EQ(ZhaomuData::Instance().GetFreeTime(), ZhaomuData::kCycle);
        }
        // The next round binds a new panel under the same name; with the old one still there, the
        // path could lead to either.
        PanelManager::Instance().ForceCLosePanel("ZhaomuUI");
        h().Frames(2);
    }
}

TEST_F(RecruitTest, AVideoRefreshesOnlyWhenItPays) {
    FreeIn(3000);
    // Zero stands for no hero, so a slot the refresh fills can be told apart from an untouched
    // one.
    ZhaomuData::Instance().HeroIDs = {0, 0, 0};
    ASSERT_NE(BindDirect(ZhaomuUI::Instance(), EUILogicType::ZhaomuUI), nullptr);
    EXPECT_EQ(Label(P("ZhaomuUI", "info/Grid2/btn1/Button/Label")), "视频刷新");
    TapAndWait(P("ZhaomuUI", "info/Grid2/btn1/Button"));
    ASSERT_EQ(adScenes, std::vector<std::string>{"Zhaomu"});
    EXPECT_EQ(ZhaomuData::Instance().HeroIDs, (std::array<int32_t, 3>{0, 0, 0}));
    pendingReward();
    for (int32_t id : ZhaomuData::Instance().HeroIDs) {
        EXPECT_GT(id, 0);
        EXPECT_LE(id, 21);
    }
}

TEST_F(RecruitTest, DiamondRefreshNeedsTwenty) {
    auto& gd = GameData::Instance();
    ASSERT_NE(BindDirect(ZhaomuUI::Instance(), EUILogicType::ZhaomuUI), nullptr);
    // Emptying the purse first makes the balance exact: 19 is refused with a toast and kept whole,
    // one more makes 20, and the second tap spends it down to 0.
    gd.UseDiamond(gd.GetDiamond());
    gd.AddDiamond(19);
    TapAndWait(P("ZhaomuUI", "info/Grid2/btn2/Button"));
    EXPECT_EQ(gd.GetDiamond(), 19);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"宝石不足"});
    gd.AddDiamond(1);
    TapAndWait(P("ZhaomuUI", "info/Grid2/btn2/Button"));
    EXPECT_EQ(gd.GetDiamond(), 0);
}

// Slot 1 holds 0, a taken offer: the tap stores index 1 and no hero sheet opens. Slot 2 holds hero
// 4, and the same kind of tap opens the sheet.
TEST_F(RecruitTest, ATakenOfferOnlyRemembersTheSlot) {
    ZhaomuData::Instance().HeroIDs = {3, 0, 4};
    ASSERT_NE(BindDirect(ZhaomuUI::Instance(), EUILogicType::ZhaomuUI), nullptr);
    TapAndWait(P("ZhaomuUI", "info/Grid/1/bg"));
    EXPECT_EQ(ZhaomuUI::Instance().lastHeroIndex, 1);
    EXPECT_TRUE(h().IsGone(P("HeroInfoTipUI")));
    TapAndWait(P("ZhaomuUI", "info/Grid/2/bg"), 0.6);
    EXPECT_TRUE(h().IsActive(P("HeroInfoTipUI")));
    EXPECT_EQ(HeroInfoTipUI::Instance().type, 1);
}

TEST_F(RecruitTest, OpeningIsTracked) {
    // Open() finds no such logic in the registry, which logs this line, yet the event is recorded
    // all the same.
    ExpectLog inert("GetUILogic notfindZhaomuUI");
    ZhaomuUI::Instance().Open();
    EXPECT_EQ(tracked, std::vector<std::string>{"ads_scene_enter:adsScene=Zhaomu"});
}

class TrialTest : public LegacyTest {};

TEST_F(TrialTest, LayerTextAndHeroValues) {
    EXPECT_EQ(ShiLianUI::LayerText(59), "层数:59");
    EXPECT_EQ(ShiLianUI::LayerText(60), "层数:60(Max)");
    auto cfg = DataManager::Instance().GetHeroData(1);
    ASSERT_TRUE(cfg);
    auto& sheet = ShiLianHeroInfoUI::Instance();
    sheet.heroconfig = cfg;
    sheet.hdata = std::make_shared<HeroData>(1);
    const auto& base = cfg->Att_value();
    const auto& per = cfg->Level_att();
    // Growth counts from level 1, so level 1 gives the bare base and level 3 adds the growth
    // twice. Value 1 comes from column 0 and value 2 from column 2; a missing growth column counts
    // as 0.
    for (int32_t level : {1, 3}) {
        sheet.hdata->Level = level;
        const auto v = sheet.GetAtt();
        EXPECT_EQ(v[1], base[0] + (per.InRange(0) ? per[0] : 0) * (level - 1)) << level;
        EXPECT_EQ(v[2], base[2] + (per.InRange(2) ? per[2] : 0) * (level - 1)) << level;
        EXPECT_EQ(v[3], 0);
    }
}

TEST_F(TrialTest, TowerBattleStartsMap400BehindTheFade) {
    ShiLianData::Instance().Layer = 60;
    ASSERT_NE(BindDirect(ShiLianUI::Instance(), EUILogicType::ShiLianUI), nullptr);
    EXPECT_EQ(Label(P("ShiLianUI", "info/layer/Label")), "层数:60(Max)");
    // The two waits straddle the fade: 0.2 seconds after the tap no battle has started, and about
    // a second after it map 400 has started and the panel is gone.
    TapAndWait(P("ShiLianUI", "info/Button"), 0.2);
    EXPECT_TRUE(battles.empty());
    h().Seconds(0.8);
    EXPECT_EQ(battles, std::vector<int32_t>{400});
    EXPECT_TRUE(h().IsGone(P("ShiLianUI")));
}

TEST_F(TrialTest, EmptyTowerSlotOpensNothing) {
    // A click without an object, and one on a slot past the tower's four.
    auto* row = eng::GameObject::Create("7");
    auto* button = eng::GameObject::Create("Button");
    button->transform()->SetParent(row->transform());
    for (eng::GameObject* clicked : {static_cast<eng::GameObject*>(nullptr), button}) {
        ShiLianUI::Instance().teamHeroClick(clicked);
        h().Frames(3);
        EXPECT_EQ(h().Find(P("ShiLianHeroInfoUI")), nullptr) << "no hero sheet was built";
        EXPECT_EQ(ShiLianHeroInfoUI::Instance().hdata, nullptr);
    }
}

class ModeTest : public LegacyTest {};

// A draw that differs from the picture shown is used as it is (shown 1, draw 3 gives 3). A repeat
// moves on by one (2 gives 3), and a repeated 4 wraps round to 1.
TEST_F(ModeTest, TheBossPictureNeverRepeats) {
    struct Case {
        int32_t shown, draw, next;
    };
    for (const Case& c : {Case{4, 4, 1}, Case{2, 2, 3}, Case{1, 3, 3}})
        EXPECT_EQ(ActivityUI::NextPicture(c.shown, c.draw), c.next) << c.shown << "/" << c.draw;
}

// The index counts from 0 and the label from 1, so index 2 reads 图3. The arena panel stays bound
// under the chooser, so its label has to change on confirming, without a new bind.
TEST_F(ModeTest, MapChoiceReachesTheArenaLabel) {
    ShiLianData::Instance().mapIndex = 0;
    ASSERT_NE(BindDirect(JingJiChangUI::Instance(), EUILogicType::JingJiChangUI), nullptr);
    EXPECT_EQ(Label(P("JingJiChangUI", "info/changemap/mapstr")), "当前地图：图1");
    ASSERT_NE(BindDirect(ChangeMapUI::Instance(), EUILogicType::ChangeMapUI), nullptr);
    TapAndWait(P("ChangeMapUI", "info/Grid/0"));
    ChangeMapUI::Instance().OK(nullptr);
    h().Seconds(0.5);
    EXPECT_EQ(ShiLianData::Instance().mapIndex, 0);
    ASSERT_NE(BindDirect(ChangeMapUI::Instance(), EUILogicType::ChangeMapUI), nullptr);
    TapAndWait(P("ChangeMapUI", "info/Grid/2"));
    EXPECT_TRUE(h().IsActive(P("ChangeMapUI", "info/Grid/2/select")));
    EXPECT_TRUE(h().IsGone(P("ChangeMapUI", "info/Grid/0/select")));
    TapAndWait(P("ChangeMapUI", "info/Button"));
    EXPECT_EQ(ShiLianData::Instance().mapIndex, 2);
    EXPECT_EQ(Label(P("JingJiChangUI", "info/changemap/mapstr")), "当前地图：图3");
}

// Declining leaves the gold alone. Accepting with 199 is refused with one toast and takes nothing;
// with 200 it takes the lot.
TEST_F(ModeTest, ChangingTheEnemyCosts200Gold) {
    auto& gd = GameData::Instance();
    gd.UseGold(gd.GetGold());
    gd.AddGold(199);
    JingJiChangUI::Instance().ChangeAnswer(false);
    EXPECT_EQ(gd.GetGold(), 199);
    ExpectLog missingText("2019");
    JingJiChangUI::Instance().ChangeAnswer(true);
    EXPECT_EQ(gd.GetGold(), 199);
    EXPECT_EQ(Toasts().size(), 1u);
    gd.AddGold(1);
    JingJiChangUI::Instance().ChangeAnswer(true);
    EXPECT_EQ(gd.GetGold(), 0);
}

// A zero in TeamIdList is an empty place. Three heroes start nothing; the fourth lets the same
// call start map 100.
TEST_F(ModeTest, ArenaFromModeSelectNeedsFourHeroes) {
    auto& gd = GameData::Instance();
    ExpectLog missingText("2116");
    gd.TeamIdList = {1, 2, 3, 0, 0, 0};
    ActivityUI::Instance().GotoJingjichang();
    h().Seconds(0.6);
    EXPECT_TRUE(battles.empty());
    gd.TeamIdList = {1, 2, 3, 4, 0, 0};
    ActivityUI::Instance().GotoJingjichang();
    h().Seconds(0.6);
    EXPECT_EQ(battles, std::vector<int32_t>{100});
}

class TipsTest : public LegacyTest {};

TEST_F(TipsTest, HelpTipShowsItsTextOrNothing) {
    struct Case {
        int tip;
        bool one, two;
    };
    // Tip 3 matches neither text, but its panel still opens and closes like the others.
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        SCOPED_TRACE(c.tip);
        InfoTipUI::Instance().Open(c.tip);
        ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("InfoTipUI")); }, 60));
        h().Seconds(0.5);
        EXPECT_EQ(h().IsActive(P("InfoTipUI", "info/des1")), c.one);
        EXPECT_EQ(h().IsActive(P("InfoTipUI", "info/des2")), c.two);
        TapBackdrop(0.6);
        // Checks that the node itself is gone, not merely hidden, so the next round waits for a
        // new panel and not the old one.
        EXPECT_EQ(h().Find(P("InfoTipUI")), nullptr);
    }
}

TEST_F(TipsTest, MoreGamesOpenTheirStorePages) {
    OpenPanel(EUILogicType::MoreGameUI);
    for (int i = 1; i <= 3; ++i)
        TapAndWait(P("MoreGameUI", "info/scview/Grid/" + std::to_string(i) + "/Button"));
    // Compares whole lists, so the order of the taps counts and a missing or extra page fails.
    EXPECT_EQ(eng::Application::openedUrls(), MoreGameUI::Instance().urlstr);
}

// Confirms with no code entered: the balances stay as they were and the panel remains until the
// backdrop is tapped.
TEST_F(TipsTest, RedeemChangesNothing) {
    auto& gd = GameData::Instance();
    const int32_t gold = gd.GetGold(), diamonds = gd.GetDiamond();
    ASSERT_NE(BindDirect(DuihuanUI::Instance(), EUILogicType::DuihuanUI), nullptr);
    TapAndWait(P("DuihuanUI", "info/ButtonOK/Button"));
    EXPECT_EQ(gd.GetGold(), gold);
    EXPECT_EQ(gd.GetDiamond(), diamonds);
    EXPECT_TRUE(h().IsActive(P("DuihuanUI")));
    TapBackdrop(0.6);
    EXPECT_EQ(h().Find(P("DuihuanUI")), nullptr);
}

}  // namespace
}  // namespace legacytest
