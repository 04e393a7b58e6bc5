// Talents through the real game: the strip of chosen skills, points bought
// for gold up to 8, and the selection from the codex paid in quality points.
#include <algorithm>

#include "config/data_manager.h"
#include "engine/ui/sprite.h"
#include "meta/herokz_ui.h"
#include "save/game_data.h"
#include "tests/meta/stage_env.h"
#include "ui/language.h"

using namespace metatest;

namespace {

const std::string kInfo = kHero + "/info";
// The strip lives inside the info panel, so its paths stop resolving as active once that panel or
// the whole hero screen is hidden.
const std::string kStrip = kInfo + "/tianfu";
// The selection panel is a sibling of the info panel rather than a child, which is why its cards
// have paths of their own under the hero screen.
const std::string kSetf = kHero + "/setf";

// Codex skills by quality: 1 (id 1), 2 (id 2), 3 (id 8).
class HeroTalents : public MetaTest {
  protected:
    // Writes the whole starting state into GameData after Boot and before OpenHub, so the hero
    // screen is built from these values. The existing gold is spent first, which makes the balance
    // exactly the given amount. The codex list is deliberately out of order, so a sorted selection
    // can be told from one that merely copies it. An ASSERT here leaves only this helper, not the
    // calling test.
    void Open(int gold, std::vector<int32_t> talents, int points) {
        Boot();
        auto& data = GameData::Instance();
        data.UseGold(data.GetGold());
        data.AddGold(gold);
        data.TuJianSkillIDList = {8, 2, 1};
        auto& hero = *data.GetHeroData(1);
        hero.SkillList = std::move(talents);
        hero.TFPoint = points;
        OpenHub(0);
        ASSERT_TRUE(h().IsActive(kHero));
    }
    HeroData& Hero() { return *GameData::Instance().GetHeroData(1); }
    std::string Slot(int i) { return kStrip + "/Grid/" + std::to_string(i); }
    std::string Card(int id) { return kSetf + "/SV/Grid/" + std::to_string(id); }
    // Reads the sprite of the slot itself, not of its icon child. Its name is "q" plus the quality
    // of the skill, and "q0" marks an empty slot.
    std::string SlotSprite(int i) {
        return h().Find(Slot(i))->GetComponent<eng::ui::UISprite>()->spriteName();
    }
    bool Toasted(const std::string& text) {
        auto t = Toasts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
};

// Skills 2 and 1 have qualities 2 and 1, so they use 3 of the 5 points. Slots follow the order of
// SkillList, then comes one empty slot showing its Label instead of an icon, and the slots behind
// it are hidden.
TEST_F(HeroTalents, StripShowsChosenSkillsThenOneEmptySlot) {
    Open(0, {2, 1}, 5);
    EXPECT_EQ(Label(kStrip + "/name"), "天赋点：3/5");
    EXPECT_EQ(SlotSprite(0), "q2");
    EXPECT_EQ(SlotSprite(1), "q1");
    EXPECT_EQ(h().Find(Slot(0) + "/Sprite")->GetComponent<eng::ui::UISprite>()->spriteName(),
              DataManager::Instance().GetSkillConfig(2)->Icon());
    EXPECT_TRUE(h().IsActive(Slot(1) + "/name"));
    EXPECT_TRUE(h().IsGone(Slot(1) + "/Label"));
    EXPECT_EQ(SlotSprite(2), "q0");
    EXPECT_TRUE(h().IsActive(Slot(2) + "/Label"));
    EXPECT_TRUE(h().IsGone(Slot(2) + "/Sprite"));
    for (int i = 3; i < HerokzUI::kTalentSlots; ++i) EXPECT_TRUE(h().IsGone(Slot(i))) << i;
    EXPECT_TRUE(h().IsActive(kStrip + "/add"));
}

// Open stores 9 directly, bypassing the purchase, so it is the opening of the screen that must
// bring the number down to 8. At the cap the add button disappears.
TEST_F(HeroTalents, PointsAreCappedAtEight) {
    Open(0, {}, 9);
    EXPECT_EQ(Hero().TFPoint, 8);
    EXPECT_EQ(Label(kStrip + "/name"), "天赋点：0/8");
    EXPECT_TRUE(h().IsGone(kStrip + "/add"));
}

// Follows the gold through three attempts: 999 pays once and leaves 499, which is one short for
// the second, and one more coin makes exactly 500, so the third succeeds and leaves 0.
TEST_F(HeroTalents, BuyingAPointCostsFiveHundred) {
    Open(999, {}, 6);
    const std::string ok = kMessageBox + "/ButtonConfim/Button";
    TapAndWait(kStrip + "/add", 0.3);
    EXPECT_TRUE(ScreenShows("花费500金币，可增加一个天赋点"));
    TapAndWait(ok, 0.5);
    EXPECT_EQ(Hero().TFPoint, 7);
    EXPECT_EQ(GameData::Instance().GetGold(), 499);
    EXPECT_TRUE(h().IsActive(kStrip + "/add"));
    // Saved at once.
    Hero().TFPoint = 3;
    // Memory now says 3, so reading 7 after the load proves that the purchase reached the file.
    ASSERT_EQ(GameData::Instance().LoadFile(GameData::Instance().SavePath()), GameDataLoad::Loaded);
    EXPECT_EQ(Hero().TFPoint, 7);

    TapAndWait(kStrip + "/add", 0.3);
    TapAndWait(ok, 0.5);
    EXPECT_TRUE(Toasted(Language::GetLanguage(Language::jinbibuzu)));
    EXPECT_EQ(Hero().TFPoint, 7);

    GameData::Instance().AddGold(1);
    TapAndWait(kStrip + "/add", 0.3);
    TapAndWait(ok, 0.5);
    EXPECT_EQ(Hero().TFPoint, 8);
    EXPECT_EQ(GameData::Instance().GetGold(), 0);
    EXPECT_TRUE(h().IsGone(kStrip + "/add"));
}

TEST_F(HeroTalents, SelectionSpendsQualityPointsAndIsSavedOnClose) {
    Open(0, {2}, 3);
    ASSERT_TRUE(GameData::Instance().Save());
    // Taken right after an explicit save, so the bytes can be compared later to show that nothing
    // was written while talents were being chosen.
    const std::string saved = h().ReadFile("android/gamedata21_");
    TapAndWait(Slot(1), 0.35);  // the empty slot
    ASSERT_TRUE(h().IsActive(kSetf));
    // The chosen talent first, then the rest of the sorted codex.
    auto* grid = h().Find(kSetf + "/SV/Grid");
    // Children already marked destroyed are skipped, since they would otherwise count as cards.
    std::vector<std::string> order;
    for (auto& c : grid->children())
        if (!c->IsDestroyed()) order.push_back(c->name());
    EXPECT_EQ(order, (std::vector<std::string>{"2", "1", "8"}));
    EXPECT_TRUE(h().IsActive(Card(2) + "/btn/se"));
    EXPECT_TRUE(h().IsGone(Card(8) + "/btn/se"));
    EXPECT_EQ(Label(kSetf + "/num"), "天赋点：2/3");
    EXPECT_EQ(Label(Card(8) + "/lv"),
              "最大等级：" + std::to_string(DataManager::Instance().GetSkillConfig(8)->Maxlevel()));

    // The config of skill 8, whose quality is 3; it has nothing to do with the hero's money.
    auto gold = DataManager::Instance().GetSkillConfig(8);
    EXPECT_EQ(Label(Card(8) + "/type"),
              "类型:主动  CD:" + std::to_string(gold->Maxcd()) + "  魔法消耗:" + std::to_string(gold->Mp()));
    // Skill 2 already uses 2 of 3 points, so 3 more would make 5 and the tap is refused.
    TapAndWait(Card(8) + "/btn", 0.35);  // quality 3 does not fit
    EXPECT_TRUE(Toasted("天赋点不足"));
    EXPECT_TRUE(h().IsGone(Card(8) + "/btn/se"));
    TapAndWait(Card(1) + "/btn", 0.35);
    EXPECT_EQ(Label(kSetf + "/num"), "天赋点：3/3");
    TapAndWait(Card(2) + "/btn", 0.35);  // give one back
    EXPECT_EQ(Label(kSetf + "/num"), "天赋点：1/3");
    // Taking skill 2 again puts it behind skill 1: {2} grew by 1, lost 2 and got it back, ending
    // as {1, 2}. The strip's slots show the same order below.
    TapAndWait(Card(2) + "/btn", 0.35);
    EXPECT_EQ(Hero().SkillList, (std::vector<int32_t>{1, 2}));

    TapAndWait(kSetf + "/back", 0.35);
    EXPECT_TRUE(h().IsGone(kSetf));
    EXPECT_EQ(Label(kStrip + "/name"), "天赋点：3/3");
    EXPECT_EQ(SlotSprite(0), "q1");
    EXPECT_EQ(SlotSprite(1), "q2");

    // Not saved yet: the screen's back control saves the choice.
    EXPECT_EQ(h().ReadFile("android/gamedata21_"), saved);
    TapAndWait(kInfo + "/btn/back", 0.7);
    EXPECT_TRUE(h().IsGone(kHero));
    // Emptied in memory so that the list checked after the load can only come from the file.
    Hero().SkillList.clear();
    ASSERT_EQ(GameData::Instance().LoadFile(GameData::Instance().SavePath()), GameDataLoad::Loaded);
    EXPECT_EQ(Hero().SkillList, (std::vector<int32_t>{1, 2}));
}

// Opens the selection from a filled slot, where the test above used the empty one. The brightness
// limit only tells a drawn area from a dark one; it does not check what the cards show.
TEST_F(HeroTalents, SelectionIsDrawnAsCards) {
    Open(0, {2}, 3);
    TapAndWait(Slot(0), 0.5);
    Picture pic = Picture::Read(Shot("hero_talents.png"));
    ASSERT_GT(pic.width, 0);
    EXPECT_GT(pic.Brightness(0.1, 0.2, 0.9, 0.4), 15.0);
}

}  // namespace
