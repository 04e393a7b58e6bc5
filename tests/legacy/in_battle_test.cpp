// The in-battle pause panel, the stage reward box and the tutorial tips.
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "engine/time.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "legacy/panels/legacy_services.h"
#include "legacy/panels/pause_ui.h"
#include "legacy/panels/stage_box_ui.h"
#include "legacy/panels/teach_ui.h"
#include "tests/legacy/legacy_env.h"
#include "ui/language.h"
#include "ui/panel_manager.h"

namespace legacytest {
namespace {

// Replaces the two battle services with counters, so a test can see when a panel asks for a
// restart or for the hint without a battle running.
class InBattleTest : public LegacyTest {
  protected:
    void SetUp() override {
        LegacyTest::SetUp();
        auto& s = LegacyServices::Instance();
        // The callbacks capture this fixture, so they are valid only while the test object lives.
        s.RestartBattle = [this] { ++restarts; };
        s.ShowTeachHint = [this] { ++hints; };
    }
    void TearDown() override {
        // The time scale is global. Left at a pause's 0.01 or a test's 3, it would change the
        // speed of the tests that follow.
        eng::Time::setTimeScale(1);
        LegacyTest::TearDown();
    }
    int restarts = 0, hints = 0;
};

TEST_F(InBattleTest, PauseSlowsTheGameAndResumesAtLeastAtNormalSpeed) {
    struct Case {
        double before, after;
    };
    // The speed after resuming is the earlier one but at least 1: 2 stays 2, while 0.5 is raised
    // to 1.
    for (const Case& c : std::vector<Case>{{2, 2}, {0.5, 1}, {1, 1}}) {
        SCOPED_TRACE(c.before);
        // Must be set before Open, since this is the speed the panel has to bring back.
        eng::Time::setTimeScale(c.before);
        PauseUI::Instance().Open();
        ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("PauseUI")); }, 60));
        h().Seconds(0.5);
        EXPECT_DOUBLE_EQ(eng::Time::timeScale(), 0.01);
        auto* fade = h().Find(P("PauseUI"))->GetComponent<eng::ui::TweenAlpha>();
        ASSERT_NE(fade, nullptr);
        // At a scale of 0.01, half a second is only 0.005 seconds of game time, so a fade on
        // scaled time would hardly have begun.
        EXPECT_FLOAT_EQ(fade->value(), 1) << "faded in on real time";
        TapAndWait(P("PauseUI", "info/back"), 0.5);
        EXPECT_DOUBLE_EQ(eng::Time::timeScale(), c.after);
        // The old panel must be gone before the next case opens one, or the wait for an active
        // PauseUI would be met by the old one.
        ASSERT_TRUE(h().RunUntil([&] { return !h().Find(P("PauseUI")); }, 60));
    }
}

TEST_F(InBattleTest, RestartRunsOnceAtNormalSpeedAndClosesThePanel) {
    // Starting at 3 tells a restart from a resume: resuming would bring back 3, while restarting
    // sets 1.
    eng::Time::setTimeScale(3);
    PauseUI::Instance().Open();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("PauseUI")); }, 60));
    h().Seconds(0.5);
    TapAndWait(P("PauseUI", "info/restart"), 0.4);
    EXPECT_DOUBLE_EQ(eng::Time::timeScale(), 1);
    auto* box = h().Find(P("PauseUI", "info/restart"))->GetComponent<eng::ui::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->enabled()) << "a second tap is not taken";
    EXPECT_FALSE(h().Tap(P("PauseUI", "info/restart")));
    // 0.4 seconds after the tap the restart is still pending; it has run once, and the panel is
    // gone, after another 1.5 seconds.
    EXPECT_EQ(restarts, 0) << "the run restarts under the fade";
    h().Seconds(1.5);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(h().Find(P("PauseUI")), nullptr);
}

TEST_F(InBattleTest, TutorialPagesThenTheBattleHint) {
    struct Case {
        int32_t page;
        std::string text, button;
        bool picture;
        float labelY;
    };
    // Page 3 is the last, so its button text changes. Page 1 has the picture and its label moves
    // down to -40. Numbers outside the pages give an empty text: 7 gets the last page's button, -2
    // the one for going on.
    const std::vector<Case> cases = {
        {0, Language::teachLan[0], "下一步", false, 28},
        {1, Language::teachLan[1], "下一步", true, -40},
        {3, Language::teachLan[3], "好的", false, 28},
        {7, "", "好的", false, 28},
        {-2, "", "下一步", false, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        TeachUI::Instance().Open(c.page);
        ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("TeachUI")); }, 60));
        EXPECT_TRUE(h().IsGone(P("TeachUI", "info/Button"))) << "the button comes back a moment later";
        h().Seconds(0.6);
        EXPECT_EQ(Label(P("TeachUI", "info/Label")), c.text);
        EXPECT_EQ(Label(P("TeachUI", "info/Button/Label")), c.button);
        EXPECT_EQ(h().IsActive(P("TeachUI", "info/m")), c.picture);
        EXPECT_FLOAT_EQ(h().Find(P("TeachUI", "info/Label"))->transform()->localPosition.y, c.labelY);
        EXPECT_TRUE(h().IsActive(P("TeachUI", "info/Button")));
        // Closes the panel without going through the button. The hint count is still 0 further
        // down, so this way out does not ask for the battle hint.
        PanelManager::Instance().ForceCLosePanel("TeachUI");
        h().Frames(2);
    }

    // Walks the real path through the end: a tap on page 2 turns to page 3 without a hint, and a
    // tap there asks for the hint once and closes.
    TeachUI::Instance().Open(2);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("TeachUI")); }, 60));
    h().Seconds(0.6);
    TapAndWait(P("TeachUI", "info/Button"), 0.6);
    EXPECT_EQ(Label(P("TeachUI", "info/Label")), Language::teachLan[3]);
    EXPECT_EQ(Label(P("TeachUI", "info/Button/Label")), "好的");
    EXPECT_EQ(hints, 0);
    TapAndWait(P("TeachUI", "info/Button"), 0.6);
    EXPECT_EQ(hints, 1);
    ASSERT_TRUE(h().RunUntil([&] { return !h().Find(P("TeachUI")); }, 60));
}

TEST_F(InBattleTest, RewardBoxRowsAndADelayedCloseThatSparesAReopenedBox) {
    auto items = DataManager::Instance().GetItemTable();
    ASSERT_TRUE(items && !items->Data().empty());
    const auto& item = *items->Data().items().front();
    StageBoxUI& box = StageBoxUI::Instance();
    box.Open(5);
    EXPECT_EQ(box.stageid, 5);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("StageBoxUI")); }, 60));
    eng::GameObject* tmpl = h().Find(P("StageBoxUI", "info/item"));
    ASSERT_NE(tmpl, nullptr);
    // Rows are made from the template and put under Grid, named by item id, which is how the row
    // is found below.
    ASSERT_NE(box.InitItem(tmpl, item.Id(), 3), nullptr);
    ASSERT_NE(box.InitItem(tmpl, 987654, 1), nullptr) << "an unknown item still gets its row";
    h().Frames(2);
    const std::string row = P("StageBoxUI", "info/Grid/" + std::to_string(item.Id()));
    EXPECT_TRUE(h().IsActive(row));
    EXPECT_EQ(Label(row + "/num"), "x3");
    EXPECT_EQ(Label(row + "/Label"), item.Name());

    // Closed: the backdrop goes at once, the panel after the pop-down.
    TapAndWait(P("StageBoxUI", "info/closeButton"), 0.05);
    EXPECT_TRUE(h().IsGone(P("StageBoxUI", "bg")));
    EXPECT_TRUE(h().Find(P("StageBoxUI")));
    h().Seconds(0.3);
    EXPECT_EQ(h().Find(P("StageBoxUI")), nullptr);

    // A close asked for by a box that is gone leaves the new box open.
    box.Open(6);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("StageBoxUI")); }, 60));
    // This starts the delayed close, and the forced close then removes the box before the delay is
    // over.
    box.Close(nullptr);
    PanelManager::Instance().ForceCLosePanel("StageBoxUI");
    h().Frames(2);
    box.Open(7);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(P("StageBoxUI")); }, 60));
    // Longer than the delay, which was over within 0.35 seconds above, so the pending close has
    // had its chance to hit the box opened for stage 7.
    h().Seconds(0.5);
    EXPECT_TRUE(h().IsActive(P("StageBoxUI")));
}

}  // namespace
}  // namespace legacytest
