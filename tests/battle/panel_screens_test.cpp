// The choice panels as drawn on the design window, headless. Set
// QORV_SCREENSHOT_DIR to keep the pictures for a look.
#include "tests/support/picture.h"

#include "battle/boss_rui.h"
#include "battle/duchang_ui.h"
#include "battle/ran_sjui.h"
#include "battle/se_att_ui.h"
#include "battle/shop_ui.h"
#include "tests/battle/panel_env.h"

using namespace paneltest;

namespace {


struct ScreenCase {
    const char* name;
    std::function<void()> open;
    double settle;
};

class PanelScreensTest : public PanelTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(PanelScreensTest, ThePanelIsDrawnInsideTheNarrowSafeArea) {
    run.gold = 120;
    run.skills = {3};
    run.skillLevels = {{3, 1}};
    GetParam().open();
    Seconds(GetParam().settle);
    ASSERT_TRUE(Panel(GetParam().name));
    Picture pic = Picture::Read(Shot(std::string("panel_") + GetParam().name + ".png"));
    ASSERT_EQ(pic.width, 750);
    // The panel lights the middle; the mask darkens the board at the edges.
    EXPECT_GT(pic.Brightness(0.3, 0.4, 0.7, 0.6), pic.Brightness(0.0, 0.0, 0.05, 0.05) + 5);
    // Nothing important in the 75-unit strips a 600-unit phone cuts off.
    EXPECT_NEAR(pic.Brightness(0.0, 0.1, 0.09, 0.9), pic.Brightness(0.0, 0.0, 0.05, 0.05), 25);
    EXPECT_NEAR(pic.Brightness(0.91, 0.1, 1.0, 0.9), pic.Brightness(0.95, 0.0, 1.0, 0.05), 25);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelScreensTest,
    ::testing::Values(ScreenCase{"ShopUI", [] { ShopUI::Instance().Open(nullptr); }, 1.5},
                      ScreenCase{"SeAttUI", [] { SeAttUI::Instance().Open(nullptr); }, 1.5},
                      ScreenCase{"RanSJUI", [] { RanSJUI::Instance().Open(nullptr); }, 6},
                      ScreenCase{"DuchangUI", [] { DuchangUI::Instance().Open(nullptr); }, 0.5},
                      ScreenCase{"BossRUI", [] { BossRUI::Instance().Open(); }, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
