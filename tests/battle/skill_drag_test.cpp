// Dragging a skill between slots and onto the bin, on a hero panel built in
// code with the drag components placed as the battle screen places them.
#include "battle/run/skill_drag.h"

#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "tests/battle/skill_panel_env.h"

namespace {

// Beside the panel layer: the panel manager clears the layer's design-time children.
const std::string kHero = "UIRoot_uipkg/Camera/hero";

// Builds the smallest panel that the drag code can work on: slots with a face each, a bin, and a
// surface that accepts nothing. Skills 1, 2 and 3 lie in slots 0, 1 and 2 at the start of each
// test, and the other slots are empty.
class SkillDragTest : public SkillPanelTest {
  protected:
    void SetUp() override {
        SkillPanelTest::SetUp();
        ::LoadSkills({{.id = 1}, {.id = 2}, {.id = 3}});
        auto* layer = eng::GameObject::FindPath("UIRoot_uipkg/Camera", true);
        auto* hero = eng::GameObject::Create("hero", layer);
        hero->AddComponent<eng::ui::UIPanel>()->depth = 10;
        auto* skill = eng::GameObject::Create("skill", hero);
        auto* grid = eng::GameObject::Create("grid", skill);
        for (int i = 0; i < HeroSkillSlots::kSlotCount; ++i) {
            auto* slot = eng::GameObject::Create(std::to_string(i), grid);
            // Slot 0 lies at -245, slot 5 at 105 and slot 7 at 245. The remainder starts a ninth
            // slot at -245 again, so drops should aim at the first eight.
            slot->transform()->localPosition = {-245.f + 70.f * static_cast<float>(i % 8), 0, 0};
            slot->AddComponent<eng::ui::UIWidget>()->SetDimensions(64, 64);
            slot->AddComponent<eng::ui::BoxCollider>();
            // The slot and its face both have a collider and this marker, because a release may
            // hit either: the bare slot when it is empty, the face when a skill lies on it.
            slot->AddComponent<SkillDrag2Contener>();
            auto* face = eng::GameObject::Create("s", slot);
            auto* sp = face->AddComponent<eng::ui::UISprite>();
            sp->SetDimensions(60, 60);
            sp->depth = 2;
            face->AddComponent<eng::ui::BoxCollider>();
            face->AddComponent<SkillDrag2Contener>();
            face->AddComponent<SkillDragDropItem>();
            eng::GameObject::Create("add", slot);
        }
        auto* bin = eng::GameObject::Create("del", skill);
        bin->transform()->localPosition = {0, -300, 0};
        bin->AddComponent<eng::ui::UIWidget>()->SetDimensions(120, 120);
        bin->AddComponent<eng::ui::BoxCollider>();
        // The bin has a marker class of its own, which tells a drop here from a drop on a slot.
        bin->AddComponent<SkillDragContener>();
        auto* empty = eng::GameObject::Create("nothing", hero);  // a surface without a marker
        empty->transform()->localPosition = {0, 300, 0};
        empty->AddComponent<eng::ui::UIWidget>()->SetDimensions(120, 120);
        empty->AddComponent<eng::ui::BoxCollider>();
        // Binding comes after the tree is complete and before the skills are added, so that they
        // have faces to appear on.
        slots->Bind(nullptr, hero->transform());
        slots->AddAndUpdateSkill(1, false);  // slot 0
        slots->AddAndUpdateSkill(2, false);  // slot 1
        slots->AddAndUpdateSkill(3, false);  // slot 2
        Frames(1);
    }
    std::string Slot(int i) { return kHero + "/skill/grid/" + std::to_string(i); }
    // Looks the face up anew on each call. The path has to exist, as the result is used without a
    // check.
    eng::Transform* Face(int i) { return eng::GameObject::FindPath(Slot(i) + "/s", true)->transform(); }
};

TEST_F(SkillDragTest, DropOnAnotherSlotOrItsFaceSwapsTheSkills) {
    ASSERT_TRUE(h().Drag(Slot(2) + "/s", Slot(5))) << h().LastError();  // slot 5 is empty: the slot takes it
    Frames(1);
    EXPECT_EQ(slots->SkillList[5].ID, 3);
    // An ID of 0 means an empty slot, so swapping with an empty slot is simply a move.
    EXPECT_EQ(slots->SkillList[2].ID, 0);
    // The bin was switched on once when the drag began and off once when it ended.
    EXPECT_EQ(skillRun.delStates, (std::vector<bool>{true, false}));
    // The skills change places but the faces do not: the dragged face returns to the middle of its
    // own slot.
    EXPECT_EQ(Face(2)->localPosition, eng::Vector3(0, 0, 0));

    ASSERT_TRUE(h().Drag(Slot(0) + "/s", Slot(5) + "/s"))
        << h().LastError();  // onto the face of a filled slot
    Frames(1);
    // Slot 5 held skill 3 from the first drag, so now 1 and 3 change places.
    EXPECT_EQ(slots->SkillList[5].ID, 1);
    EXPECT_EQ(slots->SkillList[0].ID, 3);
}

TEST_F(SkillDragTest, BinAsksAndOnlyYesForgetsTheSkill) {
    ASSERT_TRUE(h().Drag(Slot(1) + "/s", kHero + "/skill/del")) << h().LastError();
    // Gives the message box time to open before it is read and tapped.
    Seconds(1);
    ASSERT_TRUE(Panel("MessageBoxUI"));
    EXPECT_EQ(Text("MessageBoxUI/infoLabel"), "确定删除此技能吗？");
    ASSERT_TRUE(TapPanel("MessageBoxUI/ButtonCancle/Button"));
    Seconds(0.5);
    // Refusing keeps the skill, and the face goes back to its place and normal size.
    EXPECT_EQ(slots->SkillList[1].ID, 2);
    EXPECT_EQ(Face(1)->localPosition, eng::Vector3(0, 0, 0)) << "slid home";
    EXPECT_NEAR(Face(1)->localScale.x, 1.0f, 1e-4f);
    EXPECT_EQ(skillRun.delStates.back(), false);

    ASSERT_TRUE(h().Drag(Slot(1) + "/s", kHero + "/skill/del")) << h().LastError();
    Seconds(1);
    ASSERT_TRUE(TapPanel("MessageBoxUI/ButtonConfim/Button"));
    Frames(2);
    EXPECT_EQ(slots->SkillList[1].ID, 0);
    // Forgetting a skill costs a short pause: the last change asked of the run is the wait, with
    // 0.3 as its time.
    EXPECT_EQ(skillRun.changes.back(), std::make_pair(SkillRunState::Wait, 0.3f));
    EXPECT_EQ(skillRun.delStates.back(), false);
}

TEST_F(SkillDragTest, AnAnswerAfterTheScreenWentDoesNothing) {
    ASSERT_TRUE(h().Drag(Slot(1) + "/s", kHero + "/skill/del")) << h().LastError();
    Seconds(1);
    // The panel goes while the question is still open. The message box lives in another branch of
    // the tree, so it can still be answered.
    eng::GameObject::Destroy(eng::GameObject::FindPath(kHero, true));
    Frames(1);
    ASSERT_TRUE(TapPanel("MessageBoxUI/ButtonConfim/Button"));
    Frames(2);
    // The slot list outlives the panel, so it can be read here, and the late yes has not touched
    // it.
    EXPECT_EQ(slots->SkillList[1].ID, 2);
}

TEST_F(SkillDragTest, ReleaseElsewhereSlidesHomeThenShrinks) {
    ASSERT_TRUE(h().Drag(Slot(0) + "/s", kHero + "/nothing")) << h().LastError();
    eng::Transform* face = Face(0);
    // Read right after the release with no further frame, so the face is caught on its slide.
    EXPECT_NE(face->localPosition, eng::Vector3(0, 0, 0)) << "still on its way home";
    // The face is home after 0.25 seconds; its size gets another 0.2 before it is checked, because
    // shrinking follows the slide.
    Seconds(0.25);
    EXPECT_EQ(face->localPosition, eng::Vector3(0, 0, 0));
    Seconds(0.2);
    EXPECT_NEAR(face->localScale.x, 1.0f, 1e-4f);
    EXPECT_EQ(slots->SkillList[0].ID, 1);
    EXPECT_EQ(skillRun.delStates, (std::vector<bool>{true, false}));
    auto* collider = face->gameObject()->GetComponent<eng::ui::BoxCollider>();
    // The collider has to be on again at the end, or the skill could not be picked up a second
    // time.
    EXPECT_TRUE(collider->enabled());
}

TEST_F(SkillDragTest, ADragOutsideTheHerosOwnTurnMovesNothing) {
    struct Case {
        const char* when;
        SkillRunState state;
        int hp;
    } cases[] = {
        {"during a cast", SkillRunState::skillPlay, 100},
        {"while aiming", SkillRunState::skillWait, 100},
        {"in the wait after a cast", SkillRunState::Wait, 100},
        {"after the hero's death", SkillRunState::Normal, 0},
    };
    for (const auto& c : cases) {
        skillRun.state = c.state;
        // Emptied for each case, so that a record left by an earlier one cannot be taken for this
        // one's.
        skillRun.changes.clear();
        skillRun.delStates.clear();
        heroCard.hp = c.hp;
        // The drag itself must succeed as input; it is the game that has to ignore it.
        ASSERT_TRUE(h().Drag(Slot(0) + "/s", Slot(5))) << h().LastError();
        Seconds(0.5);
        EXPECT_EQ(slots->SkillList[0].ID, 1) << c.when;
        EXPECT_EQ(slots->SkillList[5].ID, 0) << c.when;
        EXPECT_TRUE(skillRun.delStates.empty()) << c.when << ": the bin showed";
        EXPECT_TRUE(skillRun.changes.empty()) << c.when << ": the run's state changed";
        EXPECT_EQ(Face(0)->localPosition, eng::Vector3(0, 0, 0)) << c.when;
    }
}

}  // namespace
