// The collection panels: the hidden reward's quick taps, the collection's
// order, the reveal's rarity word and colour, and the skill-book codex.
#include <filesystem>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "core/global_variable.h"
#include "engine/prefs.h"
#include "engine/ui/label.h"
#include "legacy/panels/card_book_ui.h"
#include "legacy/panels/tujian_book_ui.h"
#include "save/game_data.h"
#include "tests/legacy/legacy_env.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_tools.h"

namespace legacytest {
namespace {

// Checks the collection panels against the real item table, with the player's items and diamonds
// emptied before each test. A test prepares GameData, binds or opens a panel, and then reads the
// labels it filled or the data it changed. The panels and GameData are singletons, and binding the
// collection reorders the player's own item list, so items have to be added before the panel is
// bound. The tap reward also depends on a stored preference, which is why the set-up removes that
// key.
class CardBookTest : public LegacyTest {
  protected:
    void SetUp() override {
        LegacyTest::SetUp();
        eng::PlayerPrefs::DeleteKey(CardUI::kPaidKey);
        auto& gd = GameData::Instance();
        gd.ItemList.clear();
        // Spending the whole balance brings the diamonds to zero, so the reward test can compare
        // plain totals.
        gd.UseDiamond(gd.GetDiamond());
    }
};

TEST_F(CardBookTest, SevenQuickTapsPayTwoHundredDiamondsOncePerInstallation) {
    CardUI& ui = CardUI::Instance();
    ASSERT_NE(BindDirect(ui, EUILogicType::CardUI), nullptr);
    auto& gd = GameData::Instance();
    const std::string label = P("CardUI", "info/Label");
    struct Tap {
        double pauseBefore;
        int32_t diamondsAfter;
    };
    const double quick = 0.1;
    // The tap after 0.6 seconds breaks the run but counts as the first of a new one. Without that
    // restart the reward would come with the seventh entry, where the table still expects 0; with
    // it, 1 + 5 quick taps make six and the next one pays.
    std::vector<Tap> taps = {
        {quick, 0}, {quick, 0}, {quick, 0}, {quick, 0}, {quick, 0}, {0.6, 0},  // the pause starts over
    };
    for (int i = 0; i < 5; ++i) taps.push_back({quick, 0});    // six in a row give nothing
    taps.push_back({quick, 200});                              // the seventh pays
    // Seven more quick taps would complete another run, so an unchanged 200 shows that the reward
    // is held back by more than the tap count.
    for (int i = 0; i < 7; ++i) taps.push_back({quick, 200});  // never again
    for (size_t i = 0; i < taps.size(); ++i) {
        SCOPED_TRACE(i);
        h().Seconds(taps[i].pauseBefore);
        ASSERT_TRUE(h().Tap(label)) << h().LastError();
        h().Frames(1);
        EXPECT_EQ(gd.GetDiamond(), taps[i].diamondsAfter);
    }
    EXPECT_EQ(eng::PlayerPrefs::GetInt(CardUI::kPaidKey), 1);
    EXPECT_TRUE(std::filesystem::exists(gd.SavePath())) << "the reward is saved";
}

TEST_F(CardBookTest, CollectionListsHigherQualityFirstThenTheLargerCount) {
    auto& gd = GameData::Instance();
    // The order of adding, 502, 505, 503, differs from the expected one, so an unsorted list would
    // fail. The single 503 has to come first in spite of its low count, which shows that quality
    // is compared before count; 5 against 3 then decides between the other two.
    gd.AddItem(502, 3);  // quality 2
    gd.AddItem(505, 5);  // quality 2
    gd.AddItem(503, 1);  // quality 3
    ASSERT_NE(BindDirect(CardUI::Instance(), EUILogicType::CardUI), nullptr);
    // The panel sorts the stored list itself, not a copy, so the new order can be read from
    // GameData.
    ASSERT_EQ(gd.ItemList.size(), 3u);
    EXPECT_EQ(gd.ItemList[0].ID, 503);
    EXPECT_EQ(gd.ItemList[1].ID, 505);
    EXPECT_EQ(gd.ItemList[2].ID, 502);
    eng::GameObject* grid = h().Find(P("CardUI", "info/ScrollView/Grid"));
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> names;
    // Children without a name label are skipped, and the names are gathered in child order, which
    // is the order the cells were made in.
    for (auto& cell : grid->children())
        if (auto* l = cell->transform()->Find("name"))
            names.push_back(l->gameObject()->GetComponent<eng::ui::UILabel>()->text());
    const auto& dm = DataManager::Instance();
    EXPECT_EQ(names, (std::vector<std::string>{dm.GetItemConfig(503)->Name(), dm.GetItemConfig(505)->Name(),
                                               dm.GetItemConfig(502)->Name()}));
    Shot("CardUI_cards.png");
}

TEST_F(CardBookTest, RevealNamesTheRarityInItsQualityColour) {
    struct Case {
        int32_t item;  // quality
        std::string word;
    };
    // Qualities 1 to 3 have a word. The ones on either side, 0 and 4, leave the brackets empty, so
    // both ends of the range are covered.
    const std::vector<Case> cases = {
        {100, "[]"},                              // 0
        {501, "[" + Language::putong + "]"},      // 1
        {502, "[" + Language::xiyou + "]"},       // 2
        {503, "[" + Language::chuangshuo + "]"},  // 3
        {402, "[]"},                              // 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto cfg = DataManager::Instance().GetItemConfig(c.item);
        ASSERT_TRUE(cfg);
        ShowCardUI& ui = ShowCardUI::Instance();
        // The panel takes its card from this field, so it has to be set before binding.
        ui.cardID = c.item;
        ASSERT_NE(BindDirect(ui, EUILogicType::ShowCardUI), nullptr);
        EXPECT_EQ(Label(P("ShowCardUI", "info/card/name")), cfg->Name() + ":");
        EXPECT_EQ(Label(P("ShowCardUI", "info/card/q")), c.word);
        auto* q = h().Find(P("ShowCardUI", "info/card/q"))->GetComponent<eng::ui::UILabel>();
        // The colour table is shifted by one against the quality: quality 3 reads entry 4, and
        // quality 0 reads entry 1.
        const eng::Color want = BattleConfig::SkillColor[static_cast<size_t>(cfg->Quality() + 1)];
        EXPECT_EQ(q->color.r, want.r);
        EXPECT_EQ(q->color.g, want.g);
        EXPECT_EQ(q->color.b, want.b);
        if (c.item == 503) {
            h().Seconds(1.5);  // the take button fades in
            Shot("ShowCardUI_card.png");
        }
        TapAndWait(P("ShowCardUI", "info/shouji/Button"));
        EXPECT_EQ(h().Find(P("ShowCardUI")), nullptr);
    }
}

TEST_F(CardBookTest, CodexListsEverySkillBookWithItsFirstLevelText) {
    std::vector<std::shared_ptr<ItemConfig>> books;
    // Type 8 marks the skill books. They are gathered in table order, because the cells are
    // compared with them by index below.
    for (const auto& row : DataManager::Instance().GetItemTable()->Data())
        if (row && row->Type() == 8) books.push_back(row);
    ASSERT_FALSE(books.empty());
    OpenPanel(EUILogicType::TujianBookUI);
    eng::GameObject* grid = h().Find(P("TujianBookUI", "info/ScrollView/Grid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->children().size(), books.size());
    for (size_t i = 0; i < books.size(); ++i) {
        SCOPED_TRACE(books[i]->Id());
        eng::Transform* cell = grid->children()[i]->transform();
        auto text = [&](const char* path) {
            return cell->Find(path)->gameObject()->GetComponent<eng::ui::UILabel>()->text();
        };
        EXPECT_EQ(text("name"), books[i]->Name());
        EXPECT_EQ(text("lv"), Language::kexuedengji + std::to_string(books[i]->Value1()));
        // The same helper supplies the expected text here, so this line proves that the cell uses
        // level 1. The helper's own result is checked against a fixed text after the loop.
        EXPECT_EQ(text("desc"), UITools::GetBookDesc(books[i].get(), 1));
    }
    // "重击伤害提高%s点。" with att_value (5): the value at level 1
    EXPECT_EQ(UITools::GetBookDesc(DataManager::Instance().GetItemConfig(301).get(), 1), "重击伤害提高5点。");
    EXPECT_FALSE(h().IsActive(P("TujianBookUI", "info/item"))) << "the template stays hidden";
}

}  // namespace
}  // namespace legacytest
