// What a tap does by the tapped card's kind: the panel it opens, the wait it
// leaves, and whether the card is used up and replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/tap_effects.h"
#include "engine/application.h"
#include "engine/backend/sdl_backend.h"
#include "engine/ui/draw.h"
#include "tests/battle/screen_env.h"
#include "ui/panel_manager.h"

using namespace screentest;

namespace {

// Card ids of the content tables, by kind.
constexpr int kMonster = 101, kHpPotion = 8, kMpPotion = 10, kBox = 12, kShop = 13, kGold = 5,
              kAttrAltar = 16, kAltar = 17, kMine = 18, kDice = 19, kBossReward = 20, kPoison = 15,
              kPortal = 4, kBreak = 3, kBottom = 1;

// The panels that a tapped card may open for a choice. Deal closes all of them and
// OpenChoicePanels looks only for these, so a panel of a new card kind has to be added here to be
// seen by the tests.
const char* const kChoicePanels[] = {"SeSkillUI", "ShopUI",  "SeAttUI",  "RanSJUI",
                                     "DuchangUI", "BossRUI", "TpSkillUI"};

class TapTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        OpenBattle();
    }
    // A fresh row with no choice panel left open.
    std::shared_ptr<CardBase> Deal(int id) {
        // Closed before the new row is dealt, because a panel left from the case before would be
        // listed as opened by the next card.
        for (const char* p : kChoicePanels) PanelManager::Instance().ClosePanel(p);
        h().Seconds(0.5);  // fading panels go after their fade
        return DealBetweenMonsters(id);
    }
    std::vector<std::string> OpenChoicePanels() const {
        std::vector<std::string> out;
        // Keeps the order of the table, so comparing with a list of one name proves that this
        // panel is open and no other.
        for (const char* p : kChoicePanels)
            if (Active(p)) out.push_back(p);
        return out;
    }
};

}  // namespace

TEST_F(TapTest, EachKindOpensItsPanelOrIsUsedUp) {
    struct Case {
        int id;
        const char* panel;  // "" for none
        // The state right after the tap, before any frame has run.
        EBattleState after;
        // Whether another card object lies in the slot one second later. The kinds that open a
        // panel keep their card here, since no choice is made.
        bool usedUp;
    } cases[] = {
        {kHpPotion, "", EBattleState_Wait, true},
        {kMpPotion, "", EBattleState_Wait, true},
        {kGold, "", EBattleState_Wait, true},
        {kPoison, "", EBattleState_Wait, true},
        {kBox, "SeSkillUI", EBattleState_Wait, false},
        {kShop, "ShopUI", EBattleState_Wait, false},
        {kAttrAltar, "SeAttUI", EBattleState_Wait, false},
        {kAltar, "RanSJUI", EBattleState_Wait, false},
        {kDice, "DuchangUI", EBattleState_Normal, false},
        {kBossReward, "BossRUI", EBattleState_Wait, false},
    };
    auto& b = Battlelogic::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE("card " + std::to_string(c.id));
        auto card = Deal(c.id);
        b.CardClickEff(1);
        // Compares the card objects, not their ids: the run must remember the very card that was
        // tapped.
        EXPECT_EQ(b.LastChoiceCard, card);
        EXPECT_EQ(b.battleState, c.after);
        // Panels need a few frames to appear, while the state checked above changes within the
        // call.
        h().Frames(3);
        const auto open = OpenChoicePanels();
        if (*c.panel)
            EXPECT_EQ(open, std::vector<std::string>{c.panel});
        else
            EXPECT_TRUE(open.empty());
        h().Seconds(1.0);
        // Object identity again, so a replacement with the same id still counts as a new card.
        EXPECT_EQ(b.CardList[1] != card, c.usedUp) << "replacement";
    }
}

TEST_F(TapTest, PotionsAndGoldPayTheirValue) {
    auto& b = Battlelogic::Instance();
    auto& hero = *b.Hero;

    auto hp = Deal(kHpPotion);
    // Low HP leaves room for the healing. With a value of 20 and a maximum of 100 the hero would
    // have 21; the maximum caps anything beyond it.
    hero.HP = 1;
    const int hpValue = hp->Value;
    b.CardClickEff(1);
    EXPECT_EQ(hero.HP, std::min(1 + hpValue, hero.MaxHp));
    // A used card is marked by its HP falling to zero or below.
    EXPECT_LE(hp->HP, 0);

    // Lets the used card be replaced first, so that this replacement does not run into the next
    // deal.
    h().Seconds(1.0);
    auto mp = Deal(kMpPotion);
    hero.MP = 0;
    const int mpValue = mp->Value;
    b.CardClickEff(1);
    EXPECT_EQ(hero.MP, std::min(mpValue, hero.MaxMp));

    h().Seconds(1.0);
    auto gold = Deal(kGold);
    // Read after the deal and right before the tap, so that only the tapped card can account for
    // the difference.
    const int before = b.GetGold();
    b.CardClickEff(1);
    EXPECT_EQ(b.GetGold(), before + gold->Value);
    // Without this, a gold card worth nothing would pass the check above.
    EXPECT_GT(gold->Value, 0);
}

TEST_F(TapTest, PoisonBottleGivesEveryMonsterItsLayers) {
    auto& b = Battlelogic::Instance();
    auto bottle = Deal(kPoison);
    b.CardClickEff(1);
    // The monsters stand left and right of the bottle, in slots 0 and 2.
    for (int i : {0, 2}) {
        auto& m = *b.CardList[static_cast<size_t>(i)];
        ASSERT_TRUE(m.buffManager);
        // This 101 is the id of a buff; that the monster's card has the same number is a
        // coincidence of two separate tables.
        auto poison = m.buffManager->GetABuffByID(101);
        // An ASSERT, since the following lines read through the pointer.
        ASSERT_TRUE(poison) << i;
        EXPECT_EQ(poison->Layer, bottle->Value) << i;
        // The bottle gives it, not the hero: no adder.
        EXPECT_EQ(poison->addunitId, nullptr) << i;
    }
}

TEST_F(TapTest, AGoldMinePaysEveryTapAndLeavesAfterItsLast) {
    auto& b = Battlelogic::Instance();
    auto mine = Deal(kMine);
    // The mine's HP counts the taps it has left. From 4 it goes to 3, 2, 1 and 0, and the tap that
    // reaches 0 uses the card up.
    mine->HP = 4;
    int gold = b.GetGold();
    for (int tap = 1; tap <= 4; ++tap) {
        SCOPED_TRACE("tap " + std::to_string(tap));
        // Each round starts from the state in which the run takes taps, whatever the tap before
        // has left behind.
        b.ChangeState(EBattleState_Normal, 0);
        b.CardClickEff(1);
        EXPECT_GT(b.GetGold(), gold);
        gold = b.GetGold();
        EXPECT_EQ(mine->HP, 4 - tap);
        // The first three taps leave the run ready for the next one; the fourth goes to the wait
        // in which the card is replaced.
        EXPECT_EQ(b.battleState, tap < 4 ? EBattleState_Normal : EBattleState_Wait);
        h().Seconds(1.0);
        EXPECT_EQ(b.CardList[1] == mine, tap < 4);
    }
}

TEST_F(TapTest, BottomCardsEndTheRunOnlyWhenTheWholeRowIsBottom) {
    auto& b = Battlelogic::Instance();
    // Monsters still lie on both sides, so the middle card alone must not end the run.
    Deal(kBottom);
    b.CardClickEff(1);
    h().Frames(3);
    EXPECT_EQ(b.battleState, EBattleState_Normal);
    EXPECT_FALSE(Active("BattleEndUI"));

    // Now all three slots hold bottom cards, and the same tap on the same middle card ends the
    // run.
    b.PlaceCard(0, kBottom);
    b.PlaceCard(2, kBottom);
    b.CardClickEff(1);
    EXPECT_EQ(b.battleState, EBattleState_End);
    h().Frames(3);
    EXPECT_TRUE(Active("BattleEndUI"));
    const auto toasts = Toasts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "到达底层"), toasts.end());
}

TEST_F(TapTest, APortalReplacesTheWholeRowWithItsCave) {
    auto& b = Battlelogic::Instance();
    auto portal = Deal(kPortal);
    // A copy of the row, which keeps the old cards alive. No new card can then get the address of
    // an old one, so comparing the pointers below is reliable.
    const auto before = b.CardList;
    b.CardClickEff(1);
    EXPECT_EQ(b.battleState, EBattleState_Wait);
    const int cave = b.chuansongUnitID;
    // The cave is drawn at random, so each of the three possible ids is accepted; which roll gives
    // which id is tested separately below.
    EXPECT_TRUE(cave == 48 || cave == 49 || cave == 18) << cave;
    h().Seconds(1.2);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(b.CardList[i], before[i]) << i;
        // Stops on an empty slot before its id is read.
        ASSERT_TRUE(b.CardList[i]);
        EXPECT_EQ(b.CardList[i]->ID, cave) << i;
    }
}

// The rolls stand at both ends of each range: 0 to 32 gives the bats, 33 to 65 the snakes, 66 to
// 100 the gold mine. Moving a border by one breaks a case. The mine's cave has 5 cards where the
// others have 9.
TEST(TapRules, PortalRollChoosesTheCave) {
    struct Case {
        int roll, card, count;
        const char* toast;
    } cases[] = {{0, 49, 9, "进入蝙蝠洞窟"},  {32, 49, 9, "进入蝙蝠洞窟"}, {33, 48, 9, "进入毒蛇洞窟"},
                 {65, 48, 9, "进入毒蛇洞窟"}, {66, 18, 5, "进入黄金矿洞"}, {100, 18, 5, "进入黄金矿洞"}};
    for (const auto& c : cases) {
        const auto cave = battletap::PortalRoll(c.roll);
        EXPECT_EQ(cave.cardId, c.card) << c.roll;
        EXPECT_EQ(cave.count, c.count) << c.roll;
        EXPECT_EQ(cave.toast, c.toast) << c.roll;
    }
}

// A tap's flash is drawn from its bundle's sprites: round pictures that the
// layout tints, scales and fades, never the opaque square of a sprite with no
// picture.
TEST_F(TapTest, TheTapFlashDrawsItsSprites) {
    Deal(kMonster);
    // CardClickIndex, not the CardClickEff of the tests above: this is the tap with its flash.
    Battlelogic::Instance().CardClickIndex(1);
    h().Frames(2);
    // A set, so a sprite that is listed twice still counts once.
    std::set<std::string> drawn;
    // Starting values that fail the checks at the end, so a flash that was never drawn cannot
    // pass.
    float scale = 0, alpha = 1;
    for (const auto& it : eng::ui::BuildDrawList()) {
        if (it.name != "kz_card_click" && it.name != "kz_card_click_core") continue;
        drawn.insert(it.name);
        if (it.name == "kz_card_click") {
            // The width against the full size of 160: a rectangle 96 wide means a scale of 0.6.
            scale = it.rect.width / 160.f;
            alpha = it.color.a;
        }
        const std::string file =
            eng::Application::resourcePath() + "/BuildResData/ResUI/Sprite/" + it.name + ".png";
        int w = 0, hgt = 0;
        std::vector<unsigned char> rgba;
        std::string why;
        ASSERT_TRUE(eng::ReadPng(file, w, hgt, rgba, &why)) << it.name << ": " << why;
        // Four bytes a pixel, row after row, with alpha as the fourth: pixel (1, 0) has its alpha
        // at index 7.
        auto a = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; };
        EXPECT_EQ(a(0, 0), 0) << it.name << ": a round picture, clear at its corners";
        EXPECT_EQ(a(w - 1, hgt - 1), 0) << it.name;
        int shown = 0;
        // Counts the clearly visible pixels along the middle row. A picture 160 wide needs more
        // than 20 of them, so an empty image fails although its corners are clear.
        for (int x = 0; x < w; ++x) shown += a(x, hgt / 2) > 64;
        EXPECT_GT(shown, w / 8) << it.name << ": something to see across its middle";
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"kz_card_click", "kz_card_click_core"}));
    Shot("tap_flash.png");
    // The bundle's tweens: it spreads from 0.6 of its size and fades from 0.9.
    EXPECT_GT(scale, 0.55f);
    // The range is wider than the starting 0.6 because the tween has already moved on during the
    // two frames.
    EXPECT_LT(scale, 1.3f);
    EXPECT_LT(alpha, 0.95f);
}

// The guide's bubble belongs to the row under a modal panel: a shop or an
// altar opened over the guide draws above it, bubble and all.
TEST_F(TapTest, TheGuidesBubbleStaysUnderModalPanels) {
    constexpr int kGuide = 21;
    auto& b = Battlelogic::Instance();
    for (const char* panel : {"ShopUI", "RanSJUI", "SeAttUI"}) {
        SCOPED_TRACE(panel);
        auto guide = Deal(kGuide);
        // Puts the card that opens this panel in place of the right monster, beside the guide. The
        // name is compared as std::string, since comparing two char pointers would compare
        // addresses.
        b.PlaceCard(2, panel == std::string("ShopUI")    ? kShop
                       : panel == std::string("RanSJUI") ? kAltar
                                                         : kAttrAltar);
        // Makes the guide speak, so that there is a bubble to be covered before the panel opens.
        guide->InitChatShow();
        h().Seconds(0.5);
        b.CardClickEff(2);
        h().Seconds(0.6);
        ASSERT_TRUE(Active(panel));
        // Climbs from an object to the root and answers whether the object or one of its parents
        // has the name, so texts and pictures deep inside a panel count as part of it.
        auto under = [](const eng::GameObject* go, const std::string& name) {
            for (; go; go = go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr)
                if (go->name() == name) return true;
            return false;
        };
        // The list is in drawing order: a later item covers an earlier one.
        const auto items = eng::ui::BuildDrawList();
        int lastBubble = -1, firstPanel = -1;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const auto* src = items[static_cast<size_t>(i)].source;
            if (!src) continue;
            // Keeps the last bubble item and the first panel item. If the last of the bubble comes
            // before the first of the panel, nothing of the two is mixed: a bubble at 10 and 11
            // passes with a panel from 12, while a bubble text at 14 fails.
            if (under(src, "chat")) lastBubble = i;
            if (under(src, panel) && firstPanel < 0) firstPanel = i;
        }
        // Still -1 if no bubble was drawn, which would make the comparison below pass for nothing.
        ASSERT_GE(lastBubble, 0) << "the guide speaks";
        ASSERT_GE(firstPanel, 0);
        EXPECT_LT(lastBubble, firstPanel) << "the bubble is drawn before (under) the panel";
        h().Seconds(2.5);  // the panel's texts and offers in place
        Shot(std::string("guide_under_") + panel + ".png");
    }
}
