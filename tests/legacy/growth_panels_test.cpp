// The hero growth panels: training prices and caps, the cultivation book's
// level-up refusals, the experience item picker's bounds and the skill tip.
#include <algorithm>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "engine/ui/label.h"
#include "legacy/panels/hero_growth_ui.h"
#include "save/game_data.h"
#include "tests/legacy/legacy_env.h"
#include "tests/support/expect_log.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_tools.h"

namespace legacytest {
namespace {

// Shared helpers for the growth panels. The setters put gold and items at exact amounts, the
// readers look at toasts, sounds and label colours, and Settle clears the screen between the cases
// of one test.
class GrowthPanelsTest : public LegacyTest {
  protected:
    void SetGold(int32_t gold) {
        auto& gd = GameData::Instance();
        // Gold is spent down to nothing first, so the balance ends at exactly `gold` whatever the
        // previous case left.
        gd.UseGold(gd.GetGold());
        gd.AddGold(gold);
    }
    void SetItems(int32_t id, int32_t count) {
        auto& gd = GameData::Instance();
        // Every entry with this id is removed before the new count is added, so a count of 0
        // leaves the item not owned at all.
        std::erase_if(gd.ItemList, [id](const ItemData& it) { return it.ID == id; });
        if (count > 0) gd.AddItem(id, count);
    }
    // Matches the whole text against the toasts the harness reports now. Toasts go away with time,
    // so ask before Settle.
    bool Toasted(const std::string& text) {
        const auto t = Toasts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // Counts every play of the clip among the recorded events, earlier cases included. Callers in
    // loops therefore take the count before the action and compare it afterwards.
    size_t Sounds(const std::string& clip) {
        size_t n = 0;
        for (const auto& e : h().Events("sound"))
            if (e.value("clip", "") == clip) ++n;
        return n;
    }
    // A missing object or label gives transparent black instead of a crash; its green of 0 is the
    // same value the tests read as red.
    eng::Color Colour(const std::string& path) {
        auto* go = h().Find(path);
        auto* l = go ? go->GetComponent<eng::ui::UILabel>() : nullptr;
        return l ? l->color : eng::Color(0, 0, 0, 0);
    }
    // A toast left over from one case would be found by Toasted in the next, so this waits until
    // they are gone. The ASSERT leaves only this helper when it fails, not the calling test.
    void Settle() {
        PanelManager::Instance().CloseAllPanel();
        ASSERT_TRUE(h().RunUntil([&] { return Toasts().empty(); }, 3000));
        h().Frames(2);
    }
};

// Each case sets one slot's level and the purse, clicks that row's button once and checks money,
// level, label, button and sound together.
TEST_F(GrowthPanelsTest, TrainingCostsRiseWithTheLevelAndStopAtTheCap) {
    struct Case {
        std::string name;
        int32_t slot, level, gold;
        bool refused;
        int32_t goldLeft, levelAfter;
        bool buttonShown;
    };
    // Slot 0 at level 299 costs 1595 and lands on its cap of 300, which hides the button. Slot 2
    // at level 0 costs 3000, so 2999 is refused. Slot 4 at its cap of 8 gives the gold toast with
    // 6999 but stays silent with 99999, which shows that the gold check comes first.
    const std::vector<Case> cases = {
        {"last step of slot 0", 0, 299, 1595, false, 0, 300, false},
        {"slot 2 one gold short", 2, 0, 2999, true, 2999, 0, true},
        {"slot 2 from level 0", 2, 0, 3000, false, 0, 1, true},
        {"slot 4 at its cap is silent", 4, 8, 99999, false, 99999, 8, false},
        {"gold is checked before the cap", 4, 8, 6999, true, 6999, 8, false},
    };
    auto& gd = GameData::Instance();
    const int32_t hero = 1;
    if (!gd.BHaveHero(hero)) gd.AddHero(hero);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gd.GetHeroData(hero)->TrainData.fill(0);
        gd.GetHeroData(hero)->TrainData[static_cast<size_t>(c.slot)] = c.level;
        SetGold(c.gold);
        HeroTrainUI& ui = HeroTrainUI::Instance();
        // The hero has to be chosen before the bind, because the rows are read for that hero's
        // levels as soon as it returns.
        ui.heroid = hero;
        ASSERT_NE(BindDirect(ui, EUILogicType::HeroTrainUI), nullptr);
        // Rows are named from 1 and slots count from 0, so slot 4 is row "5".
        const std::string row = P("HeroTrainUI", "info/Grid/" + std::to_string(c.slot + 1));
        // Taken before the click, since the price depends on the level and a successful training
        // raises it.
        const std::string cost = std::to_string(ui.Cost(c.slot));
        EXPECT_EQ(Label(row + "/Button/Label"), cost);
        // Only the green channel is compared: 1 when the gold covers the price, 0 when it does
        // not. With 2999 gold against 3000 it is 0.
        EXPECT_EQ(Colour(row + "/Button/Label").g, c.gold >= ui.Cost(c.slot) ? 1.0f : 0.0f)
            << "red when short";
        const size_t trains = Sounds("xunlian_soundpkg");
        ui.TrainClick(h().Find(row + "/Button"));
        h().Seconds(0.3);
        EXPECT_EQ(Toasted(Language::GetLanguage(Language::jinbibuzu)), c.refused);
        EXPECT_EQ(gd.GetGold(), c.goldLeft);
        EXPECT_EQ(gd.GetHeroData(hero)->TrainData[static_cast<size_t>(c.slot)], c.levelAfter);
        EXPECT_EQ(Label(row), std::to_string(c.levelAfter) + "/" + std::to_string(ui.transMax[c.slot]));
        EXPECT_EQ(h().IsActive(row + "/Button"), c.buttonShown);
        // The sound belongs to a training that went through; a refusal and a click at the cap both
        // leave the count as it was.
        EXPECT_EQ(Sounds("xunlian_soundpkg") > trains, c.levelAfter != c.level);
        Settle();
    }
}

TEST_F(GrowthPanelsTest, AHeroTrainedToEveryCapSavesAndLoadsBack) {
    // The training panel's caps lie above the hero screen's: a save that
    // holds them is the player's progress, not junk to refuse.
    ExpectLog::GameTraces();  // "load"
    auto& gd = GameData::Instance();
    if (!gd.BHaveHero(1)) gd.AddHero(1);
    HeroTrainUI& ui = HeroTrainUI::Instance();
    // The caps are written straight into the save data, so no gold or clicks are involved.
    for (size_t i = 0; i < ui.transMax.size(); ++i) gd.GetHeroData(1)->TrainData[i] = ui.transMax[i];
    ASSERT_TRUE(gd.Save());
    // Zeroing the levels in memory means the caps found after Load can only have come from the
    // saved data.
    gd.GetHeroData(1)->TrainData.fill(0);
    ASSERT_EQ(gd.Load(), GameDataLoad::Loaded);
    for (size_t i = 0; i < ui.transMax.size(); ++i)
        EXPECT_EQ(gd.GetHeroData(1)->TrainData[i], ui.transMax[i]) << i;
}

// Clicks that name no valid row or hero must leave both gold and levels alone.
TEST_F(GrowthPanelsTest, TrainingIgnoresRowsOutsideTheFiveAndHeroesNotOwned) {
    auto& gd = GameData::Instance();
    if (!gd.BHaveHero(1)) gd.AddHero(1);
    gd.GetHeroData(1)->TrainData.fill(0);
    // Far above the 1595 and 3000 paid in the cost cases, so a lack of gold is not what stops
    // these clicks.
    SetGold(100000);
    HeroTrainUI& ui = HeroTrainUI::Instance();
    ui.heroid = 1;
    ASSERT_NE(BindDirect(ui, EUILogicType::HeroTrainUI), nullptr);
    eng::GameObject* grid = h().Find(P("HeroTrainUI", "info/Grid"));
    // The row number is taken from the name of the clicked object's parent. A row's button has the
    // numbered row above it, while the grid has "info".
    ui.TrainClick(grid);  // parent "info" is no row number
    ui.TrainClick(nullptr);
    EXPECT_EQ(gd.GetGold(), 100000);
    // Changed after the bind, so row 1 and its button are still there and only the ownership of
    // the hero can stop the click.
    ui.heroid = 999;  // not owned
    ui.TrainClick(h().Find(P("HeroTrainUI", "info/Grid/1/Button")));
    EXPECT_EQ(gd.GetGold(), 100000);
    EXPECT_EQ(gd.GetHeroData(1)->TrainData[0], 0);
}

TEST_F(GrowthPanelsTest, TalentBookLevelUpRefusesInOrderAndPaysBookAndGold) {
    const int32_t book = 301;  // five levels
    auto cfg = DataManager::Instance().GetItemConfig(book);
    ASSERT_TRUE(cfg);
    // The cases below are written for a book that ends at level 5; the test stops here if the
    // table says otherwise.
    ASSERT_EQ(cfg->Value1(), 5);
    struct Case {
        std::string name;
        int32_t level, books, gold;
        std::string toast;
        bool errorSound;
        int32_t levelAfter, booksAfter, goldAfter;
    };
    const std::string noGold = Language::GetLanguage(Language::jinbibuzu);
    // An empty toast marks the case that succeeds. The top level refuses with a toast but no error
    // sound, even with 3 books and 9999 gold. Below the top, a missing book and missing gold each
    // give their own toast with the error sound, and nothing is taken.
    const std::vector<Case> cases = {
        {"at the top whatever is owned", 5, 3, 9999, Language::yidazuigaodengji, false, 5, 3, 9999},
        {"exactly one book and 500 gold", 2, 1, 500, "", false, 3, 0, 0},
        {"no book", 2, 0, 500, Language::wupinbuzu, true, 2, 0, 500},
        {"one gold short", 2, 1, 499, noGold, true, 2, 1, 499},
    };
    auto& gd = GameData::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetItems(book, c.books);
        SetGold(c.gold);
        TalentUpUI& ui = TalentUpUI::Instance();
        // Both fields are the panel's input and have to be set before the bind. The panel raises
        // bookLevel itself on success, which is why it is read back after the tap.
        ui.bookID = book;
        ui.bookLevel = c.level;
        ASSERT_NE(BindDirect(ui, EUILogicType::TalentUpUI), nullptr);
        const size_t errors = Sounds("error_soundpkg");
        TapAndWait(P("TalentUpUI", "info/ButtonUp"));
        if (!c.toast.empty()) {
            EXPECT_TRUE(Toasted(c.toast));
        }
        EXPECT_EQ(Sounds("error_soundpkg") > errors, c.errorSound);
        EXPECT_EQ(ui.bookLevel, c.levelAfter);
        EXPECT_EQ(gd.GetItemNum(book), c.booksAfter);
        EXPECT_EQ(gd.GetGold(), c.goldAfter);
        EXPECT_EQ(Label(P("TalentUpUI", "info/level")),
                  Language::GetLanguage(Language::dengji) + ":" + std::to_string(c.levelAfter) + "/5");
        // desc2 previews the next level, so it is hidden once level 5 is reached.
        EXPECT_EQ(h().IsActive(P("TalentUpUI", "info/desc2")), c.levelAfter < 5);
        // The success case goes from level 2 to 3 and spends the last book and all 500 gold. Both
        // amounts then turn red, and the preview describes level 4.
        if (c.toast.empty()) {
            EXPECT_EQ(Colour(P("TalentUpUI", "info/Grid/1/num")).g, 0.0f) << "no book left: red";
            EXPECT_EQ(Colour(P("TalentUpUI", "info/Grid/2/num")).g, 0.0f) << "no gold left: red";
            EXPECT_EQ(Label(P("TalentUpUI", "info/desc2")),
                      Language::xiayiji + ":" + UITools::GetBookDesc(cfg.get(), 4));
        }
        Settle();
    }
}

TEST_F(GrowthPanelsTest, ExperiencePickerShowsOwnedItemsAndKeepsTheAmountInBounds) {
    // Ids 100 to 103 stand behind cells 0 to 3. Owning only 101 and 103 gives both filled and
    // empty cells to check.
    SetItems(100, 0);
    SetItems(101, 3);
    SetItems(102, 0);
    SetItems(103, 1);
    LevelUpUI& ui = LevelUpUI::Instance();
    ASSERT_NE(BindDirect(ui, EUILogicType::LevelUpUI), nullptr);
    // Redraws the item side from the current inventory; the same call is used below after the
    // items are taken away.
    ui.InitRight();
    h().Frames(1);
    const std::string cells = P("LevelUpUI", "info/Griditem/");
    EXPECT_FALSE(h().IsActive(cells + "0"));
    EXPECT_TRUE(h().IsActive(cells + "1"));
    EXPECT_FALSE(h().IsActive(cells + "2"));
    EXPECT_EQ(Label(cells + "1/num"), "x3");
    EXPECT_FALSE(h().IsActive(P("LevelUpUI", "info/nulltip")));

    ui.addClick(nullptr);  // nothing chosen: nothing moves
    EXPECT_EQ(ui.expitemid, 0);
    ui.ExpItemClick(h().Find(cells + "0"));  // not owned
    EXPECT_EQ(ui.expitemid, 0);
    ui.ExpItemClick(h().Find(P("LevelUpUI", "info/Griditem")));  // no cell number
    EXPECT_EQ(ui.expitemid, 0);

    // Choosing an owned item starts with the full count selected: 3 owned, 3 chosen.
    ui.ExpItemClick(h().Find(cells + "1"));
    EXPECT_EQ(ui.expitemid, 101);
    EXPECT_EQ(ui.Expnum, 3);
    EXPECT_EQ(ui.currentExpNum, 3);
    EXPECT_TRUE(h().IsActive(P("LevelUpUI", "info/select")));
    struct Step {
        void (LevelUpUI::*click)(eng::GameObject*);
        int32_t after;
    };
    // The amount stays between 1 and the 3 owned: adding at 3 stays at 3, two steps down reach 1,
    // a third stays at 1, then max and min jump to the ends. The order matters, as each step
    // starts from the amount the previous one left.
    const std::vector<Step> steps = {{&LevelUpUI::addClick, 3}, {&LevelUpUI::decClick, 2},
                                     {&LevelUpUI::decClick, 1}, {&LevelUpUI::decClick, 1},
                                     {&LevelUpUI::maxClick, 3}, {&LevelUpUI::minClick, 1}};
    for (const Step& s : steps) {
        (ui.*s.click)(nullptr);
        EXPECT_EQ(ui.currentExpNum, s.after);
    }
    ui.AddExpConfim(nullptr);
    EXPECT_EQ(GameData::Instance().GetItemNum(101), 3) << "nothing is spent";

    // With all four items gone, the redraw has to show the empty notice and also drop the earlier
    // choice of 101.
    SetItems(101, 0);
    SetItems(103, 0);
    ui.InitRight();
    h().Frames(1);
    EXPECT_TRUE(h().IsActive(P("LevelUpUI", "info/nulltip")));
    EXPECT_EQ(ui.expitemid, 0);
}

TEST_F(GrowthPanelsTest, SkillTipNamesActiveAndPassiveSkills) {
    struct Case {
        int32_t skill;
        std::string type;
        bool activeMark;
    };
    for (const Case& c :
         std::vector<Case>{{1, Language::zhudongjineng, true}, {3, Language::beidongjineng, false}}) {
        SCOPED_TRACE(c.skill);
        auto cfg = DataManager::Instance().GetSkillConfig(c.skill);
        ASSERT_TRUE(cfg);
        SkillInfoTipUI& ui = SkillInfoTipUI::Instance();
        // Set before the bind, because the name, description and type are read right after it.
        ui.SkillID = c.skill;
        ASSERT_NE(BindDirect(ui, EUILogicType::SkillInfoTipUI), nullptr);
        EXPECT_EQ(Label(P("SkillInfoTipUI", "info/name")), cfg->Name());
        // The description's value placeholders are filled from the skill's row.
        const std::string desc = Label(P("SkillInfoTipUI", "info/desc"));
        EXPECT_FALSE(desc.empty());
        // A placeholder still in the text would mean that its value was not filled in.
        for (const char* placeholder : {"s1", "s2", "s3"})
            EXPECT_EQ(desc.find(placeholder), std::string::npos) << desc;
        EXPECT_EQ(Label(P("SkillInfoTipUI", "info/type")), c.type);
        EXPECT_EQ(h().IsActive(P("SkillInfoTipUI", "info/active")), c.activeMark);
        if (c.skill == 1) Shot("SkillInfoTipUI_skill.png");
        TapBackdrop();
        EXPECT_EQ(h().Find(P("SkillInfoTipUI")), nullptr) << "a tap beside the frame closes";
    }
}

TEST_F(GrowthPanelsTest, ViewPanelsCloseTheirOwnWay) {
    // The talent view fades out and goes 0.2 s later.
    HeroTalentUI& talent = HeroTalentUI::Instance();
    ASSERT_NE(BindDirect(talent, EUILogicType::HeroTalentUI), nullptr);
    // Lets the view finish opening, so that what is seen after Close is the fade out.
    h().Seconds(0.5);
    talent.Close();
    h().Frames(1);
    EXPECT_NE(h().Find(P("HeroTalentUI")), nullptr) << "still fading";
    h().Seconds(0.4);
    EXPECT_EQ(h().Find(P("HeroTalentUI")), nullptr);

    // The skill level-up view is bound when opened by name and closes on its button.
    OpenPanel(EUILogicType::SkillUpUI);
    TapAndWait(P("SkillUpUI", "info/closeButton"), 0.6);
    EXPECT_TRUE(h().IsGone(P("SkillUpUI")));

    // The rank-up view's action only plays its sound; nothing is spent.
    auto& gd = GameData::Instance();
    const int32_t gold = gd.GetGold();
    // Called on the instance without binding the panel first, so the action must not depend on its
    // objects being there.
    HeroUpUI::Instance().Jinjie(nullptr);
    h().Frames(2);
    EXPECT_EQ(gd.GetGold(), gold);
    EXPECT_GE(Sounds("ui_levelup1_soundpkg"), 1u);
}

}  // namespace
}  // namespace legacytest
