// The choice panels as drawn on the design window, headless. Set
// QORV_SCREENSHOT_DIR to keep the pictures for a look.
#include <functional>
#include <string>

#include "battle/panels/boss_rui.h"
#include "battle/panels/duchang_ui.h"
#include "battle/panels/ran_sjui.h"
#include "battle/panels/se_att_ui.h"
#include "battle/panels/se_skill_ui.h"
#include "battle/panels/shop_ui.h"
#include "engine/ui/widget.h"
#include "tests/battle/panel_env.h"
#include "tests/support/picture.h"

using namespace paneltest;

namespace {

// The name serves three times: as the panel's object name, in the screenshot's file name and as
// the test's suffix, so it must be made of characters gtest accepts there. settle is the wait in
// seconds before the picture is taken.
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
    // Every widget shown, but the masks and backdrops that fill the screen,
    // lies inside the 600 units a tall phone shows.
    auto* root = eng::GameObject::FindPath(std::string(kNormalLayer) + "/" + GetParam().name, true);
    ASSERT_NE(root, nullptr);
    // Positions are measured from the panel's own centre, so the limits hold wherever the root
    // stands in world space. They are 300 units to each side, plus half a unit for rounding.
    const float cx = root->transform()->position().x;
    int checked = 0;
    // A std::function, because the lambda has to call itself by name. An inactive object ends its
    // whole branch, while an object that is merely transparent or has no widget is passed over and
    // its children are still visited.
    std::function<void(eng::GameObject*)> walk = [&](eng::GameObject* g) {
        if (!g->activeInHierarchy()) return;
        if (auto* w = g->GetComponent<eng::ui::UIWidget>(); w && w->alpha() > 0.01f) {
            const eng::Rect r = w->worldRect();
            // Widths of 700 and more count as backdrops and are left out, as are empty rects. A
            // centred widget 640 wide is checked and fails, since it reaches from -320 to 320.
            if (r.width > 0 && r.width < 700) {
                EXPECT_GE(r.x - cx, -300.5f) << g->Path();
                EXPECT_LE(r.x + r.width - cx, 300.5f) << g->Path();
                ++checked;
            }
        }
        for (const auto& c : g->children()) walk(c.get());
    };
    walk(root);
    // Without this the walk could pass by finding nothing to measure, for instance when the panel
    // is still faded out.
    EXPECT_GT(checked, 3);
}

// The lambdas put off Instance() and Open until the test body runs, because the parameters are
// built before any fixture has set up its environment. The waits differ per panel, and RanSJUI and
// BossRUI get the longest ones before they are measured.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelScreensTest,
    ::testing::Values(ScreenCase{"ShopUI", [] { ShopUI::Instance().Open(nullptr); }, 1.5},
                      ScreenCase{"SeAttUI", [] { SeAttUI::Instance().Open(nullptr); }, 1.5},
                      ScreenCase{"SeSkillUI", [] { SeSkillUI::Instance().Open(false); }, 1.5},
                      ScreenCase{"RanSJUI", [] { RanSJUI::Instance().Open(nullptr); }, 6},
                      ScreenCase{"DuchangUI", [] { DuchangUI::Instance().Open(nullptr); }, 0.5},
                      ScreenCase{"BossRUI", [] { BossRUI::Instance().Open(); }, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// A price's coin icon lies left of its number with a gap: the number's
// widget starts after the icon, for the shop's offers and its refresh and for
// the dice game's throw.
struct CoinCase {
    // The same panel appears in several cases, so this field alone does not identify a case.
    const char* panel;
    std::function<void()> open;
    const char* coin;   // under the panel
    const char* price;  // under the panel
};

class CoinPriceTest : public PanelTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(CoinPriceTest, TheCoinKeepsClearOfItsPrice) {
    run.gold = 120;
    GetParam().open();
    Seconds(1.5);
    ASSERT_TRUE(Panel(GetParam().panel));
    // Resolves a path below the panel. A missing object fails the expectation and gives an empty
    // rect, so the test goes on without reading through a null pointer.
    auto rect = [&](const std::string& sub) {
        const std::string path = std::string(kNormalLayer) + "/" + GetParam().panel + "/" + sub;
        auto* go = eng::GameObject::FindPath(path, true);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<eng::ui::UIWidget>()->worldRect() : eng::Rect{};
    };
    const eng::Rect icon = rect(GetParam().coin), price = rect(GetParam().price);
    // At least 4 units must stay free: an icon ending at x = 100 needs a number starting at 104 or
    // later.
    EXPECT_LE(icon.x + icon.width + 4, price.x) << "the coin touches the price";
    // The middles are compared, not the edges, because icon and number may differ in height. Up to
    // 2 units of difference pass.
    EXPECT_NEAR(icon.y + icon.height / 2, price.y + price.height / 2, 2.0f) << "coin and price on one line";
}

INSTANTIATE_TEST_SUITE_P(Prices, CoinPriceTest,
                         ::testing::Values(CoinCase{"ShopUI", [] { ShopUI::Instance().Open(nullptr); },
                                                    "info/card/0/jb/icon", "info/card/0/jb/Label"},
                                           CoinCase{"ShopUI", [] { ShopUI::Instance().Open(nullptr); },
                                                    "info/card/1/jb/icon", "info/card/1/jb/Label"},
                                           CoinCase{"ShopUI", [] { ShopUI::Instance().Open(nullptr); },
                                                    "info/card/2/jb/icon", "info/card/2/jb/Label"},
                                           CoinCase{"ShopUI", [] { ShopUI::Instance().Open(nullptr); },
                                                    "info/re/coin", "info/re/num"},
                                           CoinCase{"DuchangUI", [] { DuchangUI::Instance().Open(nullptr); },
                                                    "info/b/btn/coin", "info/b/btn/num"}),
                         [](const auto& info) {
                             // gtest needs unique names within a suite and the shop occurs four
                             // times, so the index is added, giving ShopUI_0 to ShopUI_3 and then
                             // DuchangUI_4.
                             return std::string(info.param.panel) + "_" + std::to_string(info.index);
                         });

// The shop's descriptions stay inside their cards.
TEST_F(PanelTest, TheShopsDescriptionsStayInsideTheirCards) {
    run.gold = 120;
    ShopUI::Instance().Open(nullptr);
    Seconds(1.5);
    ASSERT_TRUE(Panel("ShopUI"));
    for (int i = 0; i < 3; ++i) {
        const std::string card = std::string(kNormalLayer) + "/ShopUI/info/card/" + std::to_string(i);
        auto rect = [&](const std::string& sub) {
            auto* go = eng::GameObject::FindPath(card + "/" + sub, true);
            EXPECT_NE(go, nullptr) << sub;
            return go ? go->GetComponent<eng::ui::UIWidget>()->worldRect() : eng::Rect{};
        };
        // The card's own widget is the frame that both texts are held against.
        const eng::Rect frame = rect("");
        // Both layouts are measured on each card, including the one its offer does not show, so
        // both have to exist under all three cards. Only the left and right edges are checked; the
        // height is left open.
        for (const char* text : {"yao/desc", "skill/desc"}) {
            const eng::Rect r = rect(text);
            EXPECT_GE(r.x, frame.x) << text;
            EXPECT_LE(r.x + r.width, frame.x + frame.width) << text;
        }
    }
}

}  // namespace
