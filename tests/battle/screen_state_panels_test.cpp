// The card details and hero state panels: what they show for a card kind,
// the attribute explanation, and the skill type line.
#include <gtest/gtest.h>

#include <string>

#include "battle/panels/card_info_ui.h"
#include "battle/panels/hero_state_ui.h"
#include "battle/panels/state_list.h"
#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "config/data_manager.h"
#include "tests/battle/screen_env.h"
#include "ui/language.h"

using namespace screentest;

namespace {

const std::string kInfo = std::string(kLayer) + "CardInfoUI";
const std::string kHero = std::string(kLayer) + "HeroStateUI";

class StatePanelTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        OpenBattle();
    }
    std::string L(const std::string& path) { return h().Label(path).value_or("<missing>"); }
};

}  // namespace

TEST_F(StatePanelTest, APotionShowsNameAndDescriptionWithoutStats) {
    auto& b = Battlelogic::Instance();
    // Slot 1 is the middle of the row, and id 8 is a health potion.
    b.PlaceCard(1, 8);
    // Holds the card itself, so the expected texts come from the same configuration the panel
    // reads.
    auto card = b.CardList[1];
    CardInfoUI::Instance().Open(card);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kInfo); }, 30));
    EXPECT_EQ(L(kInfo + "/info/name"), card->cardConfig->Name());
    EXPECT_EQ(L(kInfo + "/info/desc"), card->cardConfig->Desc());
    // A potion has no fighting values, so the whole stats block is hidden, not filled with zeros.
    EXPECT_TRUE(h().IsGone(kInfo + "/info/bs"));
    // A tap on the background (above the panel) closes it.
    h().TapAt(eng::Vector2(375, 40));
    // The closing takes some frames, hence the wait instead of an immediate check.
    EXPECT_TRUE(h().RunUntil([&] { return h().IsGone(kInfo); }, 30));
}

TEST_F(StatePanelTest, AMonsterShowsItsStatsAndClearsTheDescription) {
    auto& b = Battlelogic::Instance();
    b.PlaceCard(1, 101);
    auto card = b.CardList[1];
    // Four different numbers, set before the panel opens, so that two swapped rows cannot pass
    // unnoticed.
    card->HP = 17;
    card->Attack = 6;
    card->Defense = 2;
    card->Gold = 9;
    CardInfoUI::Instance().Open(card);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kInfo); }, 30));
    EXPECT_TRUE(h().IsActive(kInfo + "/info/bs"));
    // In the order of the rows: HP, attack, defense, gold.
    const char* shown[] = {"17", "6", "2", "9"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(L(kInfo + "/info/bs/att/" + std::to_string(i) + "/Label"), shown[i]) << i;
    // The label has to be emptied for a monster, or the text of a card shown earlier could remain.
    EXPECT_EQ(L(kInfo + "/info/desc"), "");
    EXPECT_TRUE(h().IsGone(kInfo + "/info/bs/item"));
    EXPECT_TRUE(h().IsGone(kInfo + "/info/bs/buffitem"));
    EXPECT_TRUE(h().IsGone(kInfo + "/info/bs/tip"));
    h().Seconds(0.5);  // faded in
    Shot("battle_card_info.png");
}

TEST_F(StatePanelTest, HeroStateShowsTheAttributesAndExplainsATappedOne) {
    auto& b = Battlelogic::Instance();
    auto& hero = *b.Hero;
    // Six different values again, written to the live hero before the panel reads them.
    hero.HP = 77;
    hero.Attack = 12;
    hero.Defense = 3;
    hero.MP = 9;
    hero.XingYun = 4;
    hero.Diaolv = 6;
    // Opens the panel through the button on the battle screen, so the wiring of that button is
    // tested as well.
    ASSERT_TRUE(h().Tap(std::string(kBattle) + "/info/hero/info/tip")) << h().LastError();
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kHero); }, 30));
    auto cfg = DataManager::Instance().GetHeroData(hero.ID);
    // Stops here when the hero has no configuration, as the next line reads through the pointer.
    ASSERT_TRUE(cfg);
    EXPECT_EQ(L(kHero + "/info/name"), cfg->Name() + ":" + cfg->Name2());
    // Rows 0 to 5 follow the order of the assignments above: HP, attack, defense, MP, XingYun,
    // Diaolv.
    const char* shown[] = {"77", "12", "3", "9", "4", "6"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(L(kHero + "/info/att/" + std::to_string(i) + "/Label"), shown[i]) << i;
    // The explanation stays hidden until an attribute is tapped.
    EXPECT_TRUE(h().IsGone(kHero + "/info/atttip"));
    // The skills header is always there (a clone under the list).
    EXPECT_TRUE(h().IsGone(kHero + "/info/tip"));

    ASSERT_TRUE(h().Tap(kHero + "/info/att/0")) << h().LastError();
    h().Frames(1);
    EXPECT_TRUE(h().IsActive(kHero + "/info/atttip"));
    // The tapped row's number is the index into the explanations: row 0 shows entry 0.
    EXPECT_EQ(L(kHero + "/info/atttip/Label"), Language::atttip.at(0));
    h().Seconds(0.5);
    Shot("battle_hero_state.png");

    ASSERT_TRUE(h().Tap(kHero + "/info/btn/back"));
    EXPECT_TRUE(h().RunUntil([&] { return h().IsGone(kHero); }, 30));
}

// A plain TEST, as the line is built from its arguments alone and needs no running game. The
// values 2 and 5 become "CD:2/5" and the last one, 8, is the magic cost. The cost appears only for
// an active skill on a panel that asks for it; a passive skill shows neither part, whatever is
// passed.
TEST(StateList, SkillTypeLineByCastKindAndPanel) {
    struct Case {
        bool active;
        bool withMp;
        const char* line;
    } cases[] = {
        {true, true, "类型:主动  CD:2/5  魔法消耗:8"},
        {true, false, "类型:主动  CD:2/5"},
        {false, true, "类型:被动"},
        {false, false, "类型:被动"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statelist::SkillTypeLine(c.active, 2, 5, c.withMp, 8), c.line) << c.active << c.withMp;
}
