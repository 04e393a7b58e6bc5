// The hero choice rows: model name marked once, attributes shown, the video
// button remembers its row; the close fades out.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "legacy/panels/se_hero_ui.h"
#include "tests/legacy/legacy_env.h"
#include "ui/panel_manager.h"

namespace legacytest {
namespace {

// Drives the hero choice panel through its singleton: the test fills the panel's hero id list,
// opens the panel, then reads labels and sprites back by path. Opening writes to the shared hero
// table, so the first test opens repeatedly and compares the table with the value it held
// beforehand. The same open panel then serves for the tenths format, the video button, the tip and
// the close, in that order. A second test checks that opening reports the ad scene.
class SeHeroTest : public LegacyTest {};

TEST_F(SeHeroTest, RowsShowTheHeroesAndMarkTheirModelOnce) {
    SeHeroUI& ui = SeHeroUI::Instance();
    const int32_t ids[5] = {1, 2, 3, 4, 99};  // 99 has no table row
    std::copy(std::begin(ids), std::end(ids), std::begin(ui.HeroIDS));
    // Read before the first open, because opening appends "_" to the table row itself; a second
    // mark would give model + "__".
    const std::string model = DataManager::Instance().GetHeroData(1)->Model();
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        OpenPanel(EUILogicType::SeHeroUI);
        EXPECT_EQ(DataManager::Instance().GetHeroData(1)->Model(), model + "_") << "marked once only";
        PanelManager::Instance().ForceCLosePanel("SeHeroUI");
        h().Frames(2);
    }
    OpenPanel(EUILogicType::SeHeroUI);
    for (int row = 0; row < 4; ++row) {
        auto cfg = DataManager::Instance().GetHeroData(ids[row]);
        const std::string r = P("SeHeroUI", "info/sv/Grid/" + std::to_string(row) + "/");
        EXPECT_EQ(Label(r + "name"), cfg->Name());
        EXPECT_EQ(Label(r + "a1"), std::to_string(cfg->Att_value()[0]));
        EXPECT_EQ(Label(r + "a2"), std::to_string(cfg->Att_value()[1]));
        EXPECT_TRUE(SpriteShowsAPicture(h(), r + "model/sp")) << "hero " << ids[row] << " shows no figure";
    }
    struct Tenth {
        int32_t value;
        std::string shown;
    };
    // The third attribute is stored in tenths: 15 reads "1.5", 2 reads "0.2", and whole values
    // lose the fraction, so 30 reads "3".
    for (const Tenth& c : std::vector<Tenth>{{15, "1.5"}, {12, "1.2"}, {2, "0.2"}, {0, "0"}, {30, "3"}}) {
        SCOPED_TRACE(c.value);
        auto cfg = DataManager::Instance().GetHeroData(2);
        std::vector<int32_t> att(cfg->Att_value().begin(), cfg->Att_value().end());
        att[2] = c.value;
        cfg->SetAtt_value(att);
        // Refills row 1 directly, so each value is shown without closing and reopening the panel.
        ui.InitHeroItem(h().Find(P("SeHeroUI", "info/sv/Grid/1")), 2);
        EXPECT_EQ(Label(P("SeHeroUI", "info/sv/Grid/1/a3")), c.shown);
    }
    EXPECT_EQ(Label(P("SeHeroUI", "info/sv/Grid/4/a1")), "") << "a hero without a row stays blank";
    TapAndWait(P("SeHeroUI", "info/sv/Grid/3/Button1"));
    EXPECT_EQ(ui.seIndex, 3);
    EXPECT_EQ(adScenes, std::vector<std::string>{"SetHero"});
    TapAndWait(P("SeHeroUI", "info/tip"));
    EXPECT_TRUE(h().IsActive(P("SeHeroUI", "tipinfo")));
    Shot("SeHeroUI_tip.png");
    TapAndWait(P("SeHeroUI", "tipinfo/bg"));
    EXPECT_TRUE(h().IsGone(P("SeHeroUI", "tipinfo")));
    // The wait leaves time for the fade; the panel object must then be gone, not merely hidden.
    TapAndWait(P("SeHeroUI", "B/info/Sprite2/Button"), 1.0);
    EXPECT_EQ(h().Find(P("SeHeroUI")), nullptr);
}

TEST_F(SeHeroTest, OpeningTracksTheAdScene) {
    SeHeroUI::Instance().Open();
    EXPECT_EQ(tracked, std::vector<std::string>{"ads_scene_enter:adsScene=SetHero"});
}

}  // namespace
}  // namespace legacytest
