// Achievements from the title screen's hub: progress fractions, check marks,
// the reached count, reward-skill icons and their detail card.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "config/data_manager.h"
#include "config/tables.h"
#include "engine/application.h"
#include "engine/hooks.h"
#include "engine/ui/draw.h"
#include "engine/ui/grid.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "meta/cheng_jiu_ui.h"
#include "save/game_data.h"
#include "tests/meta/codex_harness.h"
#include "tests/support/picture.h"

using namespace metatest;

namespace {

// Runs the achievement panel in a headless game and reads it back by object path: labels, sprite
// names, tints and visibility. SetUp copies the config rows, and the expected texts and goals come
// from them, so the checks follow the table. Progress lives in GameData under the achievement's
// type while each row object is named by its id, so rows of one type share a counter but have
// their own goals. Tests that need a certain progress write it before OpenHub, because opening the
// panel is what binds the rows.
const std::string kAchv = kUI + "ChengJiuUI";
const std::string kGrid = kAchv + "/info/SV/Grid";

struct AchvFixture : ::testing::Test {
    eng::Harness h{GameOptions()};
    std::vector<std::shared_ptr<ChengjiuConfig>> rows;
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // title screen being up and rows being filled.
        ASSERT_TRUE(ReachTitle(h));
        for (auto& r : DataManager::Instance().GetChengjiuList()->items()) rows.push_back(r);
        ASSERT_FALSE(rows.empty());
    }
    // Grid children are named by the config id, not by position: id 12 gives a path ending in
    // /Grid/12.
    std::string Row(const std::shared_ptr<ChengjiuConfig>& r) {
        return kGrid + "/" + std::to_string(r->Id());
    }
    // The first row of a type other than owned heroes (which binding recounts) with a reward skill or not.
    std::shared_ptr<ChengjiuConfig> RowWith(bool reward) {
        // A goal above 3 keeps the progress of 3 used by the fraction test below the goal; with a
        // goal of 3 that case would already show the check mark. Null means the table has no such
        // row, which callers must assert.
        for (auto& r : rows)
            if (r->Type() != 2 && (r->Skillid() > 0) == reward && r->Neednum() > 3) return r;
        return nullptr;
    }
};

TEST_F(AchvFixture, ProgressShowsAsAFractionOnceBegunAndACheckWhenReached) {
    auto row = RowWith(false);
    ASSERT_TRUE(row);
    auto& data = GameData::Instance();
    // For a goal of 10 the cases read: 0 shows nothing, 3 shows "3/10", 10 shows the check without
    // a fraction, and 17 does the same, so passing the goal counts like meeting it.
    struct Case {
        int progress;
        std::string tip;
        bool check;
    } cases[] = {{0, "", false},
                 {3, "3/" + std::to_string(row->Neednum()), false},
                 {row->Neednum(), "", true},
                 {row->Neednum() + 7, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        data.ChengjiuData[row->Type()] = c.progress;
        // The panel is opened anew for each case, after the write, so the row is bound to the
        // progress just stored.
        ASSERT_TRUE(OpenHub(h, 3, "ChengJiuUI"));
        EXPECT_EQ(h.Label(Row(row) + "/Label"), row->Desc());
        EXPECT_EQ(h.Label(Row(row) + "/tipnum"), c.tip);
        EXPECT_EQ(h.IsActive(Row(row) + "/se"), c.check);

        // The counter counts reached rows of every type, each goal separately.
        int reached = 0;
        // Summed after opening, since binding rewrites the count for type 2. Two rows of one type
        // with goals 10 and 50 and a progress of 17 add one, not two.
        for (auto& r : rows) reached += data.ChengjiuData[r->Type()] >= r->Neednum();
        EXPECT_EQ(h.Label(kAchv + "/info/num"), std::to_string(reached) + "/" + std::to_string(rows.size()));

        ASSERT_TRUE(h.Tap(kAchv + "/info/back"));
        ASSERT_TRUE(h.RunUntil([&] { return h.IsGone(kAchv); }, 60));
        // Leaves the title time to settle before the next case taps its hub entry again.
        h.Seconds(1.2);
    }
}

TEST_F(AchvFixture, BindingRecountsOwnedHeroes) {
    auto& data = GameData::Instance();
    // A value the real hero count should not match, so the check below passes only if opening the
    // panel overwrote it.
    data.ChengjiuData[2] = 99;
    ASSERT_TRUE(OpenHub(h, 3, "ChengJiuUI"));
    EXPECT_EQ(data.ChengjiuData[2], static_cast<int>(data.HeroDataList.size()));
}

TEST_F(AchvFixture, RewardSkillIconIsGreyUntilReachedAndOpensItsDetailCard) {
    auto row = RowWith(true);
    ASSERT_TRUE(row);
    auto skill = DataManager::Instance().GetSkillConfig(row->Skillid());
    ASSERT_TRUE(skill);
    auto& data = GameData::Instance();
    // RowWith picks goals above 3, so zero is surely unreached.
    data.ChengjiuData[row->Type()] = 0;
    ASSERT_TRUE(OpenHub(h, 3, "ChengJiuUI"));

    auto* frame = h.Find(Row(row) + "/skill")->GetComponent<eng::ui::UISprite>();
    auto* icon = h.Find(Row(row) + "/skill/icon")->GetComponent<eng::ui::UISprite>();
    // The frame shows the skill's quality: quality 3 gives the sprite "q3".
    EXPECT_EQ(frame->spriteName(), "q" + std::to_string(skill->Quality()));
    EXPECT_EQ(icon->spriteName(), skill->Icon());
    // Half tint means not reached; the icon and its frame are both dimmed, and one colour channel
    // of each is sampled.
    EXPECT_FLOAT_EQ(icon->color.r, 0.5f);
    EXPECT_FLOAT_EQ(frame->color.g, 0.5f);

    // The card must be hidden first, or finding it active after the tap would prove nothing.
    EXPECT_TRUE(h.IsGone(kAchv + "/skillinfo"));
    ASSERT_TRUE(h.Tap(Row(row) + "/skill")) << h.LastError();
    EXPECT_TRUE(h.IsActive(kAchv + "/skillinfo"));
    EXPECT_EQ(h.Label(kAchv + "/skillinfo/item/name"), skill->Name());
    EXPECT_EQ(h.Label(kAchv + "/skillinfo/item/lv"), "最大等级：" + std::to_string(skill->Maxlevel()));

    // Closing fades it out; once faded it no longer covers the list.
    ASSERT_TRUE(h.Tap(kAchv + "/skillinfo/bg"));
    h.Seconds(1.0);
    EXPECT_TRUE(h.IsGone(kAchv + "/skillinfo"));
    ASSERT_TRUE(h.Tap(kAchv + "/info/back")) << h.LastError();
    EXPECT_TRUE(h.RunUntil([&] { return h.IsGone(kAchv); }, 60));
}

TEST_F(AchvFixture, ReachedRewardIconKeepsItsColourAndRowsWithoutRewardShowNoSlot) {
    auto reward = RowWith(true);
    auto plain = RowWith(false);
    ASSERT_TRUE(reward && plain);
    // Exactly the goal, the lowest progress that counts as reached.
    GameData::Instance().ChengjiuData[reward->Type()] = reward->Neednum();
    ASSERT_TRUE(OpenHub(h, 3, "ChengJiuUI"));
    auto* icon = h.Find(Row(reward) + "/skill/icon")->GetComponent<eng::ui::UISprite>();
    EXPECT_FLOAT_EQ(icon->color.r, 1.0f);
    // A row without a reward shows no empty frame, and nothing to tap.
    EXPECT_TRUE(h.IsGone(Row(plain) + "/skill"));
    EXPECT_FALSE(h.Tap(Row(plain) + "/skill"));
    // Gives a card opened by the tap time to appear before checking that there is none.
    h.Frames(2);
    EXPECT_TRUE(h.IsGone(kAchv + "/skillinfo"));
}

// Every reward shown is its skill's picture, drawn as the picture (never the
// plain frame of a sprite without one).
TEST_F(AchvFixture, EachRewardDrawsItsSkillsPicture) {
    ASSERT_TRUE(OpenHub(h, 3, "ChengJiuUI"));
    h.Seconds(0.5);
    // Maps each drawing object to the sprite name it put on screen, so a hidden or clipped object
    // is simply absent. A later item from the same object replaces the earlier one.
    std::map<const eng::GameObject*, std::string> drawn;
    for (const auto& it : eng::ui::BuildDrawList())
        if (it.source) drawn[it.source] = it.name;
    int rewards = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE("achievement " + std::to_string(r->Id()));
        // The icon object exists in rows without a reward too; there the slot is hidden, not
        // removed.
        const eng::GameObject* icon = h.Find(Row(r) + "/skill/icon");
        ASSERT_TRUE(icon);
        if (r->Skillid() <= 0) {
            EXPECT_FALSE(drawn.count(h.Find(Row(r) + "/skill"))) << "no empty frame";
            continue;
        }
        // Counted before the view check, so rows scrolled out of sight are included.
        ++rewards;
        auto skill = DataManager::Instance().GetSkillConfig(r->Skillid());
        ASSERT_TRUE(skill);
        if (!drawn.count(icon)) continue;  // scrolled out of the list's view
        EXPECT_EQ(drawn[icon], skill->Icon());
        // The draw list gives only a name, so the picture file behind it is checked on disk as
        // well.
        EXPECT_TRUE(std::filesystem::is_regular_file(eng::Application::resourcePath() +
                                                     "/BuildResData/ResUI/Sprite/" + skill->Icon() + ".png"))
            << skill->Icon() << " has a picture";
    }
    EXPECT_GT(rewards, 0);
    WriteScreenshot(h, "achievements.png");
}

TEST_F(AchvFixture, ADragFromAnyPartOfAnyRowScrollsTheList) {
    // Rows near the top, one without a reward and one with.
    std::shared_ptr<ChengjiuConfig> plain, reward;
    // Later rows overwrite earlier ones, so each pointer ends on the last row of its kind among
    // the first six.
    for (size_t i = 0; i < rows.size() && i < 6; ++i) (rows[i]->Skillid() > 0 ? reward : plain) = rows[i];
    ASSERT_TRUE(plain && reward);
    ASSERT_TRUE(OpenHub(h, 3, "ChengJiuUI"));
    // The slot of the row without a reward is hidden, yet its centre still serves as a starting
    // point, and a drag from there has to move the list too.
    const std::string cases[] = {Row(plain), Row(plain) + "/Label", Row(plain) + "/skill", Row(reward),
                                 Row(reward) + "/skill"};
    auto* view = h.Find(kAchv + "/info/SV")->GetComponent<eng::ui::UIScrollView>();
    eng::Transform* grid = h.Find(kGrid)->transform();
    for (const std::string& from : cases) {
        SCOPED_TRACE(from);
        // Each drag starts from the same scroll position; otherwise the previous one would have
        // shifted the rows.
        view->ResetPosition();
        h.Frames(1);
        const float before = grid->position().y;
        const auto at = eng::GetUiHooks().screenCenterOf(h.Find(from));
        ASSERT_TRUE(at);
        // Screen y falls as the finger moves up while the grid's y rises, hence the minus here and
        // the greater-than below.
        h.DragAt(*at, *at - eng::Vector2(0, 300));
        h.Frames(2);
        EXPECT_GT(grid->position().y, before) << "the list moved up with the finger";
        EXPECT_TRUE(h.IsGone(kAchv + "/skillinfo")) << "a drag is no tap";
    }
}

}  // namespace
