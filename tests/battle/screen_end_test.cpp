// The revive offer and the run-end summary: their flows, the settlement and
// the way back to the title screen or into a new run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/panels/battle_end_ui.h"
#include "battle/panels/battle_ui.h"
#include "battle/panels/end_ad_ui.h"
#include "battle/panels/hero_state_ui.h"
#include "battle/panels/run_panel_services.h"
#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "platform/video_ads.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "tests/battle/screen_env.h"
#include "tests/support/expect_log.h"

using namespace screentest;

namespace {

const std::string kEndAd = std::string(kLayer) + "EndAdUI";
const std::string kEnd = std::string(kLayer) + "BattleEndUI";

// Each test starts on a running battle, because SetUp waits for the run to take taps before the
// body begins. The tests then set the run's fields directly to reach its end, so none of them has
// to play a run through.
class EndTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        OpenBattle();
    }
    // The hero falls and the run offers the revive.
    void Fall(int maxHp) {
        auto& b = Battlelogic::Instance();
        // The maximum is set along with the empty HP because a revive is worked out from it. The
        // tests pass the odd number 101 so that the rounding of the half shows as well.
        b.Hero->MaxHp = maxHp;
        b.Hero->HP = 0;
        b.battleState = EBattleState_Wait;
        b.stateTime = 1000;
        EndAdUI::Instance().Open();
        // A failed ASSERT inside a helper leaves only the helper; the test body goes on. Its later
        // taps on the offer then fail too, so the first failure in the log is the one to read.
        ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kEndAd); }, 30));
    }
    // Rewarded videos pay at once; returns the scenes asked for.
    std::vector<std::string>* AdsPay() {
        // The run as the game has it, but every video pays at once.
        struct PayingRun final : NoRunAds {
            // Points at the fixture's own list and does not own it, so the test can read the
            // scenes after the service has been handed over.
            std::vector<std::string>* scenes;
            explicit PayingRun(std::vector<std::string>* s) : scenes(s) {}
            void ShowAd(const std::string& scene, std::function<void()> reward) override {
                scenes->push_back(scene);
                // The reward runs before ShowAd returns, so the tap that asks for a video has its
                // full effect within the frames that follow it.
                reward();
            }
        };
        SetRunAds(std::make_shared<PayingRun>(&scenes_));
        return &scenes_;
    }
    // The whole text of a toast has to match; a part of it is not enough.
    bool HasToast(const std::string& s) const {
        auto t = Toasts();
        return std::find(t.begin(), t.end(), s) != t.end();
    }
    // A run's result as the summary reads it.
    void SetResult(int gold, int score, int killBoss) {
        auto& b = Battlelogic::Instance();
        b.SetGold(gold);
        // The field is set 10 below the score the summary has to show: for 200 it holds 190, and
        // the tests then expect 200 in row 2 and in the stage record.
        b.score = score - 10;
        b.KillBossNum = killBoss;
        b.battleState = EBattleState_End;
    }
    // A label that is not there reads "<missing>", so a wrong path fails the comparison with a
    // clear text instead of stopping the test.
    std::string EndText(const std::string& path) const {
        return h_const().Label(kEnd + "/" + path).value_or("<missing>");
    }

  private:
    // h() is not const, while the text helper is. Casting const away is allowed here because the
    // fixture object itself is never created const.
    const eng::Harness& h_const() const { return const_cast<EndTest*>(this)->h(); }
    std::vector<std::string> scenes_;
};

}  // namespace

TEST_F(EndTest, WithoutAVideoTheOfferStaysAndBothButtonsStillWork) {
    // Declared before the tap that provokes the failed load, and alive until the test ends.
    ExpectLog expired("[Pub_Vivo] video ad load failed, code = 402116, msg = no fill");
    platform::VideoAdSdk::SetState("not-ready");  // the channel has no video
    Fall(101);
    ASSERT_TRUE(h().Tap(kEndAd + "/ButtonConfim/Button"));
    h().Frames(3);
    EXPECT_TRUE(HasToast("广告没有准备好"));
    Shot("battle_revive_offer.png");
    EXPECT_TRUE(h().IsActive(kEndAd));
    // The refused video has not used up the run's one revive: the flag stays false and the offer
    // stays open, so the player can still choose.
    EXPECT_FALSE(Battlelogic::Instance().BEndAD);

    // Declining ends the run: the offer goes, the state becomes End and the summary opens, all
    // within three frames.
    ASSERT_TRUE(h().Tap(kEndAd + "/ButtonCancle/Button"));
    h().Frames(3);
    EXPECT_TRUE(h().IsGone(kEndAd));
    EXPECT_EQ(Battlelogic::Instance().battleState, EBattleState_End);
    EXPECT_TRUE(h().IsActive(kEnd));
    EXPECT_TRUE(h().LogContains("死亡  "));
}

TEST_F(EndTest, AWatchedVideoRevivesWithHalfTheMaximumOnce) {
    // The paying service has to be in place before the tap, as the tap is what asks for the video.
    auto* scenes = AdsPay();
    Fall(101);
    ASSERT_TRUE(h().Tap(kEndAd + "/ButtonConfim/Button"));
    h().Frames(3);
    auto& b = Battlelogic::Instance();
    // Comparing the whole list proves two things at once: the scene name, and that one tap asked
    // for one video.
    EXPECT_EQ(*scenes, std::vector<std::string>{"EndAd"});
    EXPECT_TRUE(h().IsGone(kEndAd));
    EXPECT_TRUE(b.BEndAD);
    EXPECT_EQ(b.battleState, EBattleState_Normal);
    // Half of 101 in whole numbers is 50, the fraction being dropped.
    EXPECT_EQ(b.Hero->HP, 50);
    // A late second reward raises nobody.
    EndAdUI::Instance().ADBack();
    EXPECT_EQ(b.Hero->HP, 50);
}

TEST_F(EndTest, TheSummaryShowsTheRunAndSettlesItOnce) {
    auto& gd = GameData::Instance();
    auto& map = MapData::Instance();
    auto& b = Battlelogic::Instance();
    ASSERT_TRUE(map.bStageOpen(b.mapID));
    // One below the run's 200, so the run just beats the stage record and the marker for a new
    // best has to show.
    map.SetStageNum(b.mapID, 199);
    HeroData* hero = gd.GetHeroData(b.CHeroID);
    ASSERT_NE(hero, nullptr);
    hero->Score = 5000;
    // Set to true first, so that finding it false later shows that the summary cleared it.
    gd.bHaveBattleSave = true;
    SetResult(120, 200, 2);
    // Read before the summary opens, because opening it is what pays the gold out.
    const int purse = gd.GetGold();

    BattleEndUI::Instance().Open();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kEnd); }, 30));
    EXPECT_EQ(EndText("info/Grid/1/Label"), "120");
    EXPECT_EQ(EndText("info/Grid/2/Label"), "200");
    // The summary writes nothing into row 3, so its label still holds this text.
    EXPECT_EQ(EndText("info/Grid/3/Label"), "xxx");
    EXPECT_EQ(EndText("info/Grid/5/Label"), "230");
    EXPECT_EQ(EndText("info/Grid/6/Label"), b.StageNameText());
    EXPECT_TRUE(h().IsActive(kEnd + "/info/Grid/2/new"));
    // The settlement pays the run gold and the bonus of row 5 together: 120 + 230 = 350.
    EXPECT_EQ(gd.GetGold(), purse + 350);
    EXPECT_EQ(map.GetStageNum(b.mapID), 200);
    EXPECT_EQ(hero->Score, 200);  // replaced, even by a lower score
    EXPECT_FALSE(gd.bHaveBattleSave);
    EXPECT_FALSE(b.BLoadBattle);

    // The video doubles the run gold once; the bonus is not doubled.
    AdsPay();
    h().Seconds(1.5);  // the rows have slid in
    ASSERT_TRUE(h().Tap(kEnd + "/info/btn/ad")) << h().LastError();
    h().Frames(2);
    EXPECT_EQ(EndText("info/Grid/1/Label"), "240");
    // Only the run gold is paid a second time: 350 + 120 = 470. Doubling the bonus too would have
    // given 700.
    EXPECT_EQ(gd.GetGold(), purse + 470);
    EXPECT_TRUE(h().IsGone(kEnd + "/info/btn/ad"));
    Shot("battle_summary.png");
    // Calls the reward directly, since the button is gone by now. The purse must not move again,
    // so the guard has to sit in the reward itself and not just in the hidden button.
    BattleEndUI::Instance().AdBack();
    EXPECT_EQ(gd.GetGold(), purse + 470);
}

TEST_F(EndTest, NoNewBestMarkerForAnEqualScore) {
    auto& b = Battlelogic::Instance();
    // The record equals the run's score, the border case: only a score above the record counts as
    // a new best.
    MapData::Instance().SetStageNum(b.mapID, 200);
    SetResult(0, 200, 0);
    BattleEndUI::Instance().Open();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kEnd); }, 30));
    EXPECT_TRUE(h().IsGone(kEnd + "/info/Grid/2/new"));
    EXPECT_EQ(MapData::Instance().GetStageNum(b.mapID), 200);
    // Row 3 is hidden and takes no place: row 4 slides to the fourth place.
    h().Seconds(2.0);
    auto* row4 = h().Find(kEnd + "/info/Grid/4");
    ASSERT_NE(row4, nullptr);
    EXPECT_FLOAT_EQ(row4->transform()->localPosition.x, 0.0f);
    // Places lie 55 apart going down from 0, so the fourth is at -165. If the hidden row still
    // took a place, row 4 would end at -220.
    EXPECT_FLOAT_EQ(row4->transform()->localPosition.y, -55.0f * 3);
}

TEST_F(EndTest, BackLeavesForTheTitleScreen) {
    SetResult(10, 20, 0);
    BattleEndUI::Instance().Open();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kEnd); }, 30));
    // The rows and buttons slide in first; a tap sent too early could miss a button that is still
    // moving.
    h().Seconds(1.5);
    ASSERT_TRUE(h().Tap(kEnd + "/info/btn/back")) << h().LastError();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(std::string(kLayer) + "LoginUI"); }, 90));
    // Faded panels go after their fade.
    EXPECT_TRUE(h().RunUntil([&] { return h().IsGone(kEnd) && h().IsGone(kBattle); }, 30));
    // The finished run stays ended behind the title screen; leaving does not set it going again.
    EXPECT_EQ(Battlelogic::Instance().battleState, EBattleState_End);
}

TEST_F(EndTest, NoInRunPanelOutlivesTheSummary) {
    // The hero-state and card panels opened during the death wait.
    auto& b = Battlelogic::Instance();
    b.Hero->HP = 0;
    // With the revive marked as used, HeroDeathStep skips the offer, which would otherwise stand
    // between the fall and the summary.
    b.BEndAD = true;  // no revive offer: straight to the summary
    HeroStateUI::Instance().Open();
    b.CardPressIndex(0, true);
    ASSERT_TRUE(h().RunUntil(
        [&] {
            return h().IsActive(std::string(kLayer) + "HeroStateUI") &&
                   h().IsActive(std::string(kLayer) + "CardInfoUI");
        },
        30));
    // Called only once both panels are seen open, otherwise finding them gone afterwards would
    // prove nothing.
    b.HeroDeathStep();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kEnd); }, 120));
    for (const char* name : {"HeroStateUI", "CardInfoUI"})
        EXPECT_TRUE(h().RunUntil([&] { return h().IsGone(std::string(kLayer) + name); }, 30)) << name;
    // Opened during the summary, still gone on the title screen.
    HeroStateUI::Instance().Open();
    // Gives the summary's buttons time to arrive, with the hero panel opened over it meanwhile.
    h().Seconds(1.5);
    ASSERT_TRUE(h().Tap(kEnd + "/info/btn/back")) << h().LastError();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(std::string(kLayer) + "LoginUI"); }, 90));
    EXPECT_TRUE(h().RunUntil([&] { return h().IsGone(std::string(kLayer) + "HeroStateUI"); }, 30));
}

TEST_F(EndTest, PlayAgainStartsAFreshRunOfTheSameStage) {
    auto& b = Battlelogic::Instance();
    // Kept aside because the new run writes the same singleton that b refers to.
    const int stage = b.mapID;
    SetResult(10, 20, 0);
    BattleEndUI::Instance().Open();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kEnd); }, 30));
    h().Seconds(1.5);
    ASSERT_TRUE(h().Tap(kEnd + "/info/btn/chose")) << h().LastError();
    // Short enough that the summary is still fading, so the direct call below falls into the
    // change from one run to the next.
    h().Seconds(0.2);
    // A second tap during the fade opens nothing more.
    BattleEndUI::Instance().ChoseClick(nullptr);
    // Both conditions are needed: the battle screen was already open from SetUp, so its being
    // active does not show by itself that the change is over.
    ASSERT_TRUE(h().RunUntil([&] { return h().IsGone(kEnd) && h().IsActive(kBattle); }, 90));
    ASSERT_TRUE(WaitNormal());
    EXPECT_EQ(b.mapID, stage);
    EXPECT_EQ(b.GetScore(), 0);
    EXPECT_EQ(b.GetGold(), 0);
    // The 10 gold and the score of the old run are gone, and the revive can be offered again.
    EXPECT_FALSE(b.BEndAD);
    EXPECT_TRUE(h().IsGone(std::string(kLayer) + "LoginUI"));
}

TEST_F(EndTest, TheOfferComesOncePerRun) {
    auto& b = Battlelogic::Instance();
    b.Hero->HP = 0;
    b.HeroDeathStep();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kEndAd); }, 30)) << "first fall: the offer";
    EXPECT_TRUE(h().IsGone(kEnd));
    AdsPay();
    ASSERT_TRUE(h().Tap(kEndAd + "/ButtonConfim/Button"));
    ASSERT_TRUE(b.BEndAD);
    // The first offer must be gone before the second fall; otherwise the check that no offer is
    // open could be met by the old panel still closing.
    ASSERT_TRUE(h().RunUntil([&] { return h().IsGone(kEndAd); }, 30));

    // The same two steps as the first fall. Only BEndAD differs now, and it alone sends the run to
    // the summary.
    b.Hero->HP = 0;
    b.HeroDeathStep();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kEnd); }, 30)) << "second fall: the summary";
    EXPECT_TRUE(h().IsGone(kEndAd));
    EXPECT_EQ(b.battleState, EBattleState_End);
}
