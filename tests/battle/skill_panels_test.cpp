// The skill offer, upgrade and breakthrough panels as the player uses them:
// what is offered, selecting, confirming, skipping, the advertised re-draw,
// hiding, and the hand-backs.
#include <algorithm>
#include <set>

#include "battle/panels/se_skill_ui.h"
#include "battle/panels/tp_skill_ui.h"
#include "battle/panels/up_skill_ui.h"
#include "config/data_manager.h"
#include "tests/battle/skill_panel_env.h"

namespace {

// Drives the three panel singletons through a fake run and checks what they leave behind. A test
// loads a small skill table, opens a panel, lets time pass so that it is ready, taps controls by
// path, then reads run for learned skills, gold, events and hand-backs, or slots for levels and
// caps. The table has to be loaded before the panel opens, because the draw reads it. The order of
// an offer is not fixed, so checks compare sets or ask SkillIDList which skill sits at a position.
// Tests of the draw itself call RefreshGetSkill directly, with no panel open.
TEST_F(SkillPanelTest, OfferShowsThreeDifferentSkillsOutsideTheExcludedList) {
    // Five rows less the excluded 2 and 5 leave exactly 1, 3 and 4, so the draw has to return all
    // three. Skill 3 being known already does not take it out of the pool.
    LoadSkills({{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 1}});
    run.notUse = {2, 5};
    run.skills = {3};
    OpenOffer(false);
    const auto ids = SeSkillUI::Instance().SkillIDList;
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), (std::set<int>{1, 3, 4}));
    EXPECT_EQ(run.tracked, std::vector<std::string>{"ads_scene_enter:adsScene=SetSkill"});
    for (int i = 0; i < 3; ++i) {
        const std::string item = "SeSkillUI/info/Grid/" + std::to_string(i);
        EXPECT_EQ(Text(item + "/type"), "主动");
        EXPECT_NE(Text(item + "/desc").find("最大等级：5\n魔法：10\n"), std::string::npos)
            << Text(item + "/desc");
        EXPECT_EQ(Active(item + "/up"), ids[i] == 3) << "the marker shows a skill the hero knows";
        // The three items are 194 apart and centred on the grid: x is -194, 0 and 194.
        EXPECT_FLOAT_EQ(Panel(item)->transform()->localPosition.x, 194.f * i - 194.f);
    }
    EXPECT_FALSE(Active("SeSkillUI/info/btn")) << "no selection yet";
    EXPECT_TRUE(Active("SeSkillUI/info/re"));
    EXPECT_TRUE(Active("SeSkillUI/info/hide"));
    Shot("skill_offer.png");
}

// One draw scenario. The bounds apply to each single round, not to a total over the rounds, so
// they must hold for whatever the draw picks.
struct PoolCase {
    const char* name;
    std::vector<std::pair<int, int>> pool;  // id, quality
    bool big;
    int maxTopOffers;  // quality-3 offers allowed
    int minTopOffers;
};

TEST_F(SkillPanelTest, DrawingByQuality) {
    const PoolCase cases[] = {
        // The one top skill is always the first top skill drawn, so it is put away.
        {"single top never offered", {{1, 3}, {2, 1}, {3, 1}, {4, 1}}, false, 0, 0},
        // A second top skill can still come after the rejection.
        {"second top possible", {{1, 3}, {2, 3}, {3, 1}, {4, 1}, {5, 1}}, false, 1, 0},
        {"big: only top", {{1, 3}, {2, 3}, {3, 3}, {4, 1}, {5, 2}}, true, 3, 3},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSkills(c.pool);
        // The draw varies, so one round could pass by luck. In the second case a round may hold no
        // top skill or one, which is why its bounds are 0 and 1 and not a fixed count.
        for (int round = 0; round < 20; ++round) {
            SeSkillUI::Instance().bBig = c.big;
            ASSERT_TRUE(SeSkillUI::Instance().RefreshGetSkill());
            const auto ids = SeSkillUI::Instance().SkillIDList;
            const int top = static_cast<int>(
                std::count_if(ids.begin(), ids.end(), [&](int id) { return Quality(id) == 3; }));
            EXPECT_LE(top, c.maxTopOffers);
            EXPECT_GE(top, c.minTopOffers);
            // The set drops duplicates, so a size of 3 shows that no skill was offered twice.
            EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 3u);
        }
    }
    // Too small a pool gives no offer rather than a bad one.
    LoadSkills({{1, 1}, {2, 1}});
    // The last case left bBig true on the singleton. Without this line the draws below would ask
    // for top skills and fail for a different reason than the pool size.
    SeSkillUI::Instance().bBig = false;
    EXPECT_FALSE(SeSkillUI::Instance().RefreshGetSkill());
    LoadSkills({{1, 3}, {2, 1}, {3, 1}});  // the rejection leaves two
    EXPECT_FALSE(SeSkillUI::Instance().RefreshGetSkill());
}

// A confirm works in two steps: the skill is learned and the other offers hide at once, while the
// hand-back and the closing wait for a delay. The counters are therefore read before, during and
// after it.
TEST_F(SkillPanelTest, SelectThenLearnOnceAndHandBackAfterTheDelay) {
    LoadSkills({{1, 1}, {2, 1}, {3, 1}});
    OpenOffer(false);
    ASSERT_TRUE(TapPanel("SeSkillUI/info/Grid/1"));
    EXPECT_EQ(SeSkillUI::Instance().seIndex, 1);
    EXPECT_TRUE(Active("SeSkillUI/info/btn"));
    EXPECT_TRUE(Active("SeSkillUI/info/Grid/1/se")) << "the marker sits on the chosen offer";
    // Any of the three skills may sit at position 1, so its id is read here for the comparisons
    // below.
    const int chosen = SeSkillUI::Instance().SkillIDList[1];
    ASSERT_TRUE(TapPanel("SeSkillUI/info/btn"));
    // The exact comparisons that follow, one learned id at level 1, are what show that this call
    // taught nothing more.
    SeSkillUI::Instance().BtnClick(nullptr);  // a second tap inside the closing delay
    EXPECT_EQ(run.skills, std::vector<int>{chosen});
    EXPECT_EQ(run.skillLevels[chosen], 1);
    EXPECT_FALSE(Active("SeSkillUI/info/Grid/0"));
    EXPECT_TRUE(Active("SeSkillUI/info/Grid/1"));
    EXPECT_FALSE(Active("SeSkillUI/info/tiaoguo"));
    EXPECT_EQ(run.choiceBacks, 0);
    // The first half second brings the hand-back. After the second half the panel is gone and the
    // count must still be 1.
    Seconds(0.5);
    EXPECT_EQ(run.choiceBacks, 1);
    Seconds(0.5);
    EXPECT_FALSE(Panel("SeSkillUI"));
    EXPECT_EQ(run.choiceBacks, 1);
}

TEST_F(SkillPanelTest, ASkillAtItsCapIsRefusedAndThePanelStays) {
    LoadSkills({{1, 1}, {2, 1}, {3, 1}});
    run.skills = {1, 2, 3};
    // All three skills stand at level 5, their cap, so whichever one lands at position 0 is
    // refused and the order of the offer does not matter.
    run.skillLevels = {{1, 5}, {2, 5}, {3, 5}};
    OpenOffer(false);
    ASSERT_TRUE(TapPanel("SeSkillUI/info/Grid/0"));
    ASSERT_TRUE(TapPanel("SeSkillUI/info/btn"));
    Frames(2);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"技能已满！"});
    // This is as long as a successful confirm takes to close the panel, so a panel still present
    // here is not just slow to go.
    Seconds(1);
    EXPECT_TRUE(Panel("SeSkillUI"));
    EXPECT_EQ(run.choiceBacks, 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Active("SeSkillUI/info/Grid/" + std::to_string(i) + "/up"));
}

TEST_F(SkillPanelTest, SkipPaysTwentyGoldAndHandsBack) {
    LoadSkills({{1, 1}, {2, 1}, {3, 1}});
    OpenOffer(false);
    ASSERT_TRUE(TapPanel("SeSkillUI/info/tiaoguo"));
    EXPECT_EQ(run.goldChanges, std::vector<int>{20});
    // Unlike after a confirm, the hand-back is counted right after the tap, before the closing
    // time has passed.
    EXPECT_EQ(run.choiceBacks, 1);
    Seconds(1);
    EXPECT_FALSE(Panel("SeSkillUI"));
    EXPECT_TRUE(run.skills.empty());
}

TEST_F(SkillPanelTest, OpenedByTheDiceGambleHasNoHideAndDoesNotHandBackToTheRun) {
    LoadSkills({{1, 1}, {2, 1}, {3, 1}});
    SeSkillUI::Instance().OpenByDuchang();
    Seconds(1.5);
    ASSERT_TRUE(Panel("SeSkillUI"));
    // A normal opening records the scene event; this route must leave the list empty.
    EXPECT_TRUE(run.tracked.empty());
    EXPECT_FALSE(Active("SeSkillUI/info/hide"));
    ASSERT_TRUE(TapPanel("SeSkillUI/info/tiaoguo"));
    EXPECT_EQ(run.goldChanges, std::vector<int>{20});
    EXPECT_EQ(run.choiceBacks, 0) << "the dice gamble takes the hand-back";
}

TEST_F(SkillPanelTest, AdvertisedRedrawOffersTopQualityAndKeepsTheSelection) {
    // There are exactly three rows of quality 3, so the re-draw can only offer 11, 12 and 13.
    LoadSkills({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {11, 3}, {12, 3}, {13, 3}});
    OpenOffer(false);
    // The selection is a position, not a skill. After the re-draw position 2 may hold another id,
    // and that new id is the one the confirm learns.
    ASSERT_TRUE(TapPanel("SeSkillUI/info/Grid/2"));
    ASSERT_TRUE(TapPanel("SeSkillUI/info/re"));
    ASSERT_EQ(run.adScenes, std::vector<std::string>{"SetSkill"});
    ASSERT_TRUE(run.pendingAd);
    // The fake keeps the video's completion callback in pendingAd; running it plays the part of a
    // video watched to the end.
    run.pendingAd();
    Seconds(1.5);
    for (int id : SeSkillUI::Instance().SkillIDList) EXPECT_EQ(Quality(id), 3) << id;
    EXPECT_TRUE(Active("SeSkillUI/info/re")) << "a further video re-draws again";
    EXPECT_TRUE(Active("SeSkillUI/info/btn"));
    ASSERT_TRUE(TapPanel("SeSkillUI/info/btn"));
    EXPECT_EQ(run.skills, std::vector<int>{SeSkillUI::Instance().SkillIDList[2]});
}

TEST_F(SkillPanelTest, HiddenOfferComesBackOnASkillTap) {
    LoadSkills({{1, 1}, {2, 1}, {3, 1}});
    slots->AddAndUpdateSkill(1, false);
    OpenOffer(false);
    ASSERT_TRUE(TapPanel("SeSkillUI/info/hide"));
    EXPECT_FALSE(Panel("SeSkillUI")->activeSelf());
    // A tap on the hero's first skill slot face.
    auto* slot = eng::GameObject::Create("0");
    // The two objects copy the shape of the slot grid: a slot named by its index, with a child s
    // that receives the tap.
    auto* face = eng::GameObject::Create("s", slot);
    // Normal state and a living hero rule out the usual reasons for ignoring a tap, so the
    // unchanged state checked below comes from the waiting offer.
    skillRun.state = SkillRunState::Normal;
    heroCard.hp = 10;
    slots->SkillClick(face);
    EXPECT_TRUE(Panel("SeSkillUI")->activeSelf());
    Frames(2);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"请先选择"});
    EXPECT_EQ(skillRun.state, SkillRunState::Normal) << "the skill panel did not open";
    EXPECT_TRUE(skillRun.autoAttack);
}

// --- upgrade and breakthrough ---

std::vector<SkillRow> PickRows() {
    // maxlevel is the cap a skill starts with, and btp decides whether a breakthrough may raise
    // it: skills 1 and 3 qualify, skill 2 does not. The cap of 3 differs from the others so that a
    // level text shows whose cap it used.
    return {{.id = 1, .maxlevel = 5, .btp = 1},
            {.id = 2, .maxlevel = 5, .btp = 0},
            {.id = 3, .maxlevel = 3, .btp = 1}};
}

TEST_F(SkillPanelTest, UpgradeListsSkillsBelowTheirCapAndLevelsThePickedOne) {
    ::LoadSkills(PickRows());
    slots->AddAndUpdateSkill(1, false);
    slots->AddAndUpdateSkill(2, false);
    // The first call for an id learns it at level 1 and each further call adds one level, so 1 + 4
    // gives 5, the cap of skill 2.
    for (int i = 0; i < 4; ++i) slots->AddAndUpdateSkill(2, false);  // 5/5
    slots->AddAndUpdateSkill(3, false);
    UpSkillUI::Instance().Open();
    Seconds(1);
    ASSERT_TRUE(Panel("UpSkillUI"));
    // Entries are named by skill id, not by position: skill 3 is grid/3 although it is the second
    // one listed.
    EXPECT_TRUE(Panel("UpSkillUI/info/grid/1"));
    EXPECT_FALSE(Panel("UpSkillUI/info/grid/2")) << "at its cap";
    EXPECT_TRUE(Panel("UpSkillUI/info/grid/3"));
    EXPECT_EQ(Text("UpSkillUI/info/grid/3/level"), "1/3");
    EXPECT_FALSE(Active("UpSkillUI/info/item"));
    Shot("skill_upgrade.png");
    // No skill has the id 0, so a seID of 0 means that nothing is picked.
    UpSkillUI::Instance().seID = 0;
    UpSkillUI::Instance().Confim(nullptr);
    EXPECT_TRUE(Panel("UpSkillUI")) << "nothing selected: nothing happens";
    ASSERT_TRUE(TapPanel("UpSkillUI/info/grid/3"));
    EXPECT_EQ(UpSkillUI::Instance().seID, 3);
    ASSERT_TRUE(TapPanel("UpSkillUI/info/Button"));
    // Slots fill in the order of learning, so index 2 holds skill 3, which goes from level 1 to 2.
    EXPECT_EQ(slots->SkillList[2].Level, 2);
    Seconds(1);
    EXPECT_FALSE(Panel("UpSkillUI"));
}

TEST_F(SkillPanelTest, UpgradeWithNothingToRaiseClosesAtOnce) {
    ::LoadSkills(PickRows());
    // One call learns skill 3 and two more bring it to its cap of 3, so no candidate is left to
    // list.
    slots->AddAndUpdateSkill(3, false);
    slots->AddAndUpdateSkill(3, false);
    slots->AddAndUpdateSkill(3, false);
    UpSkillUI::Instance().Open();
    Seconds(1);
    EXPECT_FALSE(Panel("UpSkillUI"));
}

TEST_F(SkillPanelTest, BreakthroughRaisesTheCapAndHandsBack) {
    ::LoadSkills(PickRows());
    slots->AddAndUpdateSkill(1, false);
    for (int i = 0; i < 4; ++i) slots->AddAndUpdateSkill(1, false);
    slots->AddAndUpdateSkill(2, false);
    TpSkillUI::Instance().Open();
    Seconds(1);
    ASSERT_TRUE(Panel("TpSkillUI"));
    EXPECT_FALSE(Active("TpSkillUI/info/tip"));
    EXPECT_TRUE(Panel("TpSkillUI/info/grid/1"));
    EXPECT_FALSE(Panel("TpSkillUI/info/grid/2")) << "btp 0";
    EXPECT_EQ(Text("TpSkillUI/info/grid/1/level"), "5/5");
    Shot("skill_breakthrough.png");
    ASSERT_TRUE(TapPanel("TpSkillUI/info/grid/1"));
    ASSERT_TRUE(TapPanel("TpSkillUI/info/Button"));
    // The cap goes from 5 to 6. Without that room the extra call below could not take the level
    // past 5.
    EXPECT_EQ(slots->SkillList[0].MaxLevel, 6);
    EXPECT_EQ(run.choiceBacks, 1);
    slots->AddAndUpdateSkill(1, false);
    EXPECT_EQ(slots->SkillList[0].Level, 6) << "a later offer levels it once more";
    Seconds(1);
    EXPECT_FALSE(Panel("TpSkillUI"));
}

TEST_F(SkillPanelTest, BreakthroughWithNothingEligibleShowsItsHintAndCancelHandsBack) {
    ::LoadSkills(PickRows());
    // The only known skill has btp 0, so the list stays empty. This panel then remains open with a
    // hint, where the upgrade panel closes itself.
    slots->AddAndUpdateSkill(2, false);
    TpSkillUI::Instance().Open();
    Seconds(1);
    ASSERT_TRUE(Panel("TpSkillUI"));
    EXPECT_TRUE(Active("TpSkillUI/info/tip"));
    ASSERT_TRUE(TapPanel("TpSkillUI/info/can"));
    EXPECT_EQ(run.choiceBacks, 1);
    Seconds(1);
    EXPECT_FALSE(Panel("TpSkillUI"));
    EXPECT_EQ(slots->SkillList[0].MaxLevel, 5);
}

}  // namespace

namespace {

// No table is loaded here on purpose: a call to LoadSkills would replace the content that this
// test is about. Both kinds of offer are drawn many times, since a pool that is too small makes
// RefreshGetSkill return false.
TEST_F(SkillPanelTest, TheContentSkillTableAlwaysFillsBothKindsOfOffer) {
    // The built table, as the game ships it (the fixture loaded it).
    for (bool big : {false, true}) {
        for (int round = 0; round < 50; ++round) {
            SeSkillUI::Instance().bBig = big;
            ASSERT_TRUE(SeSkillUI::Instance().RefreshGetSkill()) << big;
            for (int id : SeSkillUI::Instance().SkillIDList) {
                auto c = DataManager::Instance().GetSkillConfig(id);
                // This has to be an ASSERT, because c is dereferenced on the next line.
                ASSERT_TRUE(c) << id;
                EXPECT_GE(c->Profession(), 0) << id;
                if (big) {
                    EXPECT_EQ(c->Quality(), 3) << id;
                }
            }
        }
    }
}

}  // namespace
