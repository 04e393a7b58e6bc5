// The hero's skill slots on the real battle screen: a tap opens the skill
// panel, a drag swaps two slots, a drag to the bin asks before forgetting.
#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/hero_skill_slots.h"
#include "tests/battle/screen_env.h"

namespace {

using screentest::kBattle;

class SkillScreenTest : public screentest::ScreenTest {
  protected:
    std::string Slot(int i) const {
        return std::string(kBattle) + "/info/hero/info/skill/grid/" + std::to_string(i);
    }
    HeroSkillSlots& Slots() { return *Battlelogic::Instance().Hero->slots; }
};

TEST_F(SkillScreenTest, TapOpensTheSkillPanelAndDragSwapsSlots) {
    OpenBattle();
    CHero& hero = *Battlelogic::Instance().Hero;
    hero.AddAndUpdateSkill(1, false);  // an active skill on an enemy
    hero.AddAndUpdateSkill(3, false);  // a passive one
    h().Frames(2);
    ASSERT_TRUE(h().IsActive(Slot(0) + "/s"));
    Shot("skill_slots.png");

    ASSERT_TRUE(h().Tap(Slot(0) + "/s")) << h().LastError();
    h().Frames(2);
    EXPECT_EQ(Battlelogic::Instance().battleState, EBattleState_skillWait);
    EXPECT_TRUE(Active("BattleUI/info/hero/info/skill/playui"));
    h().TapAt({375, 40});  // the panel's backdrop, away from its box
    h().Frames(2);
    EXPECT_FALSE(Active("BattleUI/info/hero/info/skill/playui"));
    ASSERT_TRUE(WaitNormal());

    ASSERT_TRUE(h().Drag(Slot(0) + "/s", Slot(4))) << h().LastError();
    h().Seconds(0.5);
    EXPECT_EQ(Slots().SkillList[4].ID, 1);
    EXPECT_EQ(Slots().SkillList[0].ID, 0);
    EXPECT_EQ(hero.SkillList[4].ID, 1) << "the card's records follow";
    EXPECT_FALSE(Active("BattleUI/info/hero/info/skill/del"));

    ASSERT_TRUE(WaitNormal());
    ASSERT_TRUE(h().Drag(Slot(1) + "/s", Slot(4) + "/s")) << h().LastError();
    h().Seconds(0.5);
    EXPECT_EQ(Slots().SkillList[4].ID, 3);
    EXPECT_EQ(Slots().SkillList[1].ID, 1);
}

}  // namespace
