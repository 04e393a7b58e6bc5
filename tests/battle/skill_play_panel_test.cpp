// The skill panel a tap on a hero slot opens: a ready self skill casts at
// once, otherwise the panel shows cost, cooldown, type and aim buttons, and
// the aim refuses a cooling or too costly skill with a toast.
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "tests/battle/skill_panel_env.h"

namespace {

// Builds by hand the object tree that the slots bind to, then sends taps to slots and aim buttons
// and reads back labels, visibility, magic and run state. SetUp makes the tree, binds it, places
// three cards and learns three skills, in that order. A tap moves skillRun.state from Normal to
// skillWait when the panel opens, or to skillPlay when a cast starts, and closing the panel brings
// back Normal. Later steps of a test build on the state its earlier taps left.
const std::string kHero = "UIRoot_uipkg/Camera/hero";

class SkillPlayPanelTest : public SkillPanelTest {
  protected:
    // The possible targets, placed in the run's row. An index here is also the index of the aim
    // button that selects the card.
    FakeCard m[3];

    // The label flag matters because Label() uses the UILabel component without checking that it
    // exists.
    static eng::GameObject* Make(const std::string& name, eng::GameObject* parent, bool label = false) {
        auto* go = eng::GameObject::Create(name, parent);
        if (label) go->AddComponent<eng::ui::UILabel>();
        return go;
    }

    void SetUp() override {
        SkillPanelTest::SetUp();
        ::LoadSkills(
            {{.id = 1, .target = 2, .type = {1}, .targets = {2}, .v1 = {100}, .maxcd = 3, .mp = 10},
             {.id = 2, .target = 1, .type = {19}, .targets = {1}, .v1 = {5}, .v2 = {1}, .maxcd = 2, .mp = 20},
             {.id = 3, .cast_type = 2, .target = 1, .type = {3}, .targets = {1}, .v1 = {1}, .v2 = {1}}});
        // The tree hangs under the existing camera object, so that paths starting with kHero lead
        // to it.
        auto* hero = Make("hero", eng::GameObject::FindPath("UIRoot_uipkg/Camera", true));
        auto* skill = Make("skill", hero);
        auto* grid = Make("grid", skill);
        // Slots the hero has not opened yet are built too, because slot 8 must exist to be shown
        // once AddASkillNum opens it.
        for (int i = 0; i < HeroSkillSlots::kSlotCount; ++i) {
            auto* slot = Make(std::to_string(i), grid);
            auto* s = Make("s", slot);
            for (const char* n : {"name", "level"}) Make(n, s, true);
            Make("icon", s);
            Make("play", s);
            // The inner call runs first: cd is made under s with a label, then mask is made under
            // cd.
            Make("mask", Make("cd", s, true));
            Make("add", slot);
        }
        auto* ui = Make("playui", skill);
        ui->SetActive(false);
        // The test on the first letter gives a label to each of these names except bg and bd.
        for (const char* n : {"bg", "bd", "level", "desc", "name", "type"}) Make(n, ui, n[0] != 'b');
        auto* zd = Make("zd", ui);
        Make("use", zd, true);
        Make("cd", zd, true);
        auto* t1 = Make("t1", zd);
        Make("tip1", t1, true);
        auto* aim = Make("aim", t1);
        for (int i = 0; i < 3; ++i) Make(std::to_string(i), aim);
        Make("del", skill);
        slots->Bind(nullptr, hero->transform());
        for (int i = 0; i < 3; ++i) skillRun.row[i] = &m[i];
        // 100 magic pays for any of the skills, whose costs are 10 and 20; a test that needs a
        // shortage lowers mp itself.
        heroCard.maxMp = heroCard.mp = 100;
        // Learned in this order the skills fill slots 0, 1 and 2: an active skill on an enemy, an
        // active one on the hero himself, and a passive one with cast_type 2.
        slots->AddAndUpdateSkill(1, false);
        slots->AddAndUpdateSkill(2, false);
        slots->AddAndUpdateSkill(3, false);
    }
    eng::GameObject* Obj(const std::string& path) {
        return eng::GameObject::FindPath(kHero + "/" + path, true);
    }
    bool On(const std::string& path) { return h().IsActive(kHero + "/" + path); }
    std::string Label(const std::string& path) { return Obj(path)->GetComponent<eng::ui::UILabel>()->text(); }
    void Click(int slot) { slots->SkillClick(Obj("skill/grid/" + std::to_string(slot) + "/s")); }
};

TEST_F(SkillPlayPanelTest, AReadySelfSkillCastsAtOnce) {
    Click(1);
    EXPECT_EQ(skillRun.state, SkillRunState::skillPlay);
    EXPECT_FALSE(On("skill/playui"));
    // The cost is taken with the tap that starts the cast: 100 - 20 = 80.
    EXPECT_EQ(heroCard.mp, 80);
    ASSERT_TRUE(slots->currentPlaySkill);
    EXPECT_EQ(slots->currentPlaySkill->Target, &heroCard);
    EXPECT_FALSE(skillRun.autoAttack);
}

TEST_F(SkillPlayPanelTest, ASelfSkillWithoutMagicOpensThePanelInRed) {
    // 5 is less than the cost of 20, so the same tap that would cast at once now falls back to the
    // panel.
    heroCard.mp = 5;
    Click(1);
    EXPECT_EQ(skillRun.state, SkillRunState::skillWait);
    EXPECT_TRUE(On("skill/playui"));
    // Only the part that blocks the cast is red. The cooldown text stays white, as 0 of 2 rounds
    // are left.
    EXPECT_EQ(Label("skill/playui/zd/use"), "[ff0000]20");
    EXPECT_EQ(Label("skill/playui/zd/cd"), "[ffffff]0/2");
    EXPECT_EQ(Label("skill/playui/type"), "[ffffff]主动-目标自己");
    EXPECT_FALSE(On("skill/playui/zd/t1"));
    EXPECT_EQ(Label("skill/playui/level"), "1/5");
    slots->CloseSkillPlayUI(nullptr);
    EXPECT_FALSE(On("skill/playui"));
    EXPECT_EQ(skillRun.state, SkillRunState::Normal);
}

TEST_F(SkillPlayPanelTest, AimButtonsOnlyOverMonsters) {
    m[1].monster = false;
    Click(0);
    EXPECT_EQ(Label("skill/playui/type"), "[ffffff]主动-目标敌人");
    // Button i follows card i: m[0] is still a monster and m[1] no longer is.
    EXPECT_TRUE(On("skill/playui/zd/t1/aim/0"));
    EXPECT_FALSE(On("skill/playui/zd/t1/aim/1"));
    EXPECT_EQ(Label("skill/playui/zd/t1/tip1"), "选择目标");
    for (auto& c : m) c.monster = false;
    // Closing and tapping again makes the panel judge the cards afresh, now with no monster among
    // them.
    slots->CloseSkillPlayUI(nullptr);
    Click(0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(On("skill/playui/zd/t1/aim/" + std::to_string(i)));
    EXPECT_EQ(Label("skill/playui/zd/t1/tip1"), "当前无目标");
}

TEST_F(SkillPlayPanelTest, PassiveShowsItsTypeOnly) {
    Click(2);
    // zd is the parent of the cost, the cooldown and the aim buttons, so hiding it takes all of
    // them away for a passive skill.
    EXPECT_FALSE(On("skill/playui/zd"));
    EXPECT_TRUE(On("skill/playui/bd"));
    EXPECT_EQ(Label("skill/playui/type"), "[ffffff]被动");
}

TEST_F(SkillPlayPanelTest, AimRefusesCooldownAndMagicThenCasts) {
    Click(0);
    // Each refusal has a single cause: the first tap has 100 magic but a cooldown of 1, the second
    // has no cooldown but only 5 magic for a cost of 10.
    slots->SkillList[0].CD = 1;
    slots->SkillAimClick(Obj("skill/playui/zd/t1/aim/2"));
    heroCard.mp = 5;
    slots->SkillList[0].CD = 0;
    slots->SkillAimClick(Obj("skill/playui/zd/t1/aim/2"));
    Frames(2);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{" CD 中", "魔法不足"}));
    // The cast below raises this counter to 1, so 0 here shows that neither refused tap had an
    // effect.
    EXPECT_EQ(skillRun.thorns, 0);
    heroCard.mp = 50;
    slots->SkillAimClick(Obj("skill/playui/zd/t1/aim/2"));
    EXPECT_EQ(slots->TargetIndex, 2);
    EXPECT_EQ(skillRun.thorns, 1);
    EXPECT_EQ(slots->currentPlaySkill->Target, &m[2]);
    // The cast costs 10 of the 50 set above; the refused taps took nothing.
    EXPECT_EQ(heroCard.mp, 40);
}

TEST_F(SkillPlayPanelTest, TapsAreIgnoredWhileCastingWaitingOrDead) {
    for (SkillRunState s : {SkillRunState::skillPlay, SkillRunState::Wait}) {
        skillRun.state = s;
        Click(0);
        EXPECT_FALSE(On("skill/playui"));
    }
    // Each obstacle is removed before the next one is set up, so that one cause at a time explains
    // the ignored tap.
    skillRun.state = SkillRunState::Normal;
    heroCard.hp = 0;
    Click(0);
    EXPECT_FALSE(On("skill/playui"));
    heroCard.hp = 10;
    Click(5);  // an empty slot
    EXPECT_FALSE(On("skill/playui"));
}

TEST_F(SkillPlayPanelTest, SlotDisplayFollowsTheRecords) {
    slots->SkillList[0].CD = 2;
    // CD was written straight into the record, so the display has to be refreshed by hand before
    // its labels are read.
    slots->UpdateSkillUI();
    EXPECT_EQ(Label("skill/grid/0/s/cd"), "2");
    EXPECT_TRUE(On("skill/grid/0/s/cd"));
    EXPECT_FALSE(On("skill/grid/0/s/play"));
    EXPECT_TRUE(On("skill/grid/1/s/play")) << "an active skill ready";
    EXPECT_FALSE(On("skill/grid/2/s/play")) << "passive";
    EXPECT_FALSE(On("skill/grid/5/s"));
    EXPECT_TRUE(On("skill/grid/5/add"));
    EXPECT_FALSE(On("skill/grid/8")) << "beyond SkillNum";
    // Eight slots, 0 to 7, are open before this call; one more makes slot 8 visible.
    slots->AddASkillNum();
    EXPECT_TRUE(On("skill/grid/8"));
    EXPECT_EQ(Label("skill/grid/0/s/level"), "1/5");
}

}  // namespace
