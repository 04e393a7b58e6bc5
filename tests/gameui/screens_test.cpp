// The pop-ups as drawn: a toast, a message box and a fade, rendered headless
// to PNG through the same painter as the window. Set QORV_SCREENSHOT_DIR to
// keep the pictures for a look.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "tests/gameui/gameui_env.h"
#include "tests/support/picture.h"
#include "ui/change_day_effect_ui.h"
#include "ui/get_item_pop_ui.h"
#include "ui/message_box_ui.h"
#include "ui/pop_word_ui.h"

using namespace gameuitest;

namespace {

class ScreensTest : public GameUITest {
  protected:
    std::string Shot(const std::string& name) { return WriteScreenshot(h(), name); }
};

TEST_F(ScreensTest, ToastMessageBoxAndFadeAreDrawn) {
    LoadContentLanguageTable();
    Picture empty = Picture::Read(Shot("gameui_empty.png"));
    ASSERT_GT(empty.width, 0);

    PopWordUI::Instance().Open();
    Frames(2);
    PopWordUI::Instance().Pop("请先选择");
    Seconds(1);
    Picture toast = Picture::Read(Shot("gameui_toast.png"));
    ASSERT_GT(toast.width, 0);
    // The toast has risen into the upper half; the lower half is untouched.
    EXPECT_GT(std::abs(toast.Brightness(0.2, 0.05, 0.8, 0.45) - empty.Brightness(0.2, 0.05, 0.8, 0.45)), 1.0);
    EXPECT_NEAR(toast.Brightness(0.2, 0.6, 0.8, 0.9), empty.Brightness(0.2, 0.6, 0.8, 0.9), 0.5);

    MessageBoxUI::Instance().OpenMassageConfim("有未完成关卡，是否继续!", nullptr);
    Frames(2);
    Picture box = Picture::Read(Shot("gameui_messagebox.png"));
    // The dialog lights the centre; the mask darkens the edges.
    EXPECT_GT(box.Brightness(0.3, 0.45, 0.7, 0.55), box.Brightness(0.0, 0.8, 0.1, 0.9) + 20);

    ChangeDayEffectUI::Instance().Open(1.f);
    Frames(2);
    Seconds(0.5);
    Picture fade = Picture::Read(Shot("gameui_fade.png"));
    EXPECT_LT(fade.Brightness(0.0, 0.0, 1.0, 1.0), 6.0);  // covered
    Seconds(1);
    Picture after = Picture::Read(Shot("gameui_after_fade.png"));
    EXPECT_GT(after.Brightness(0.3, 0.45, 0.7, 0.55), 20.0);  // the box shows again
}

// The design window (750 x 1334): the reward pop-up with items, and the back bar.
class DesignWindowScreensTest : public ScreensTest {
  protected:
    void Configure(eng::HarnessOptions& o) override {
        o.screenWidth = 750;
        o.screenHeight = 1334;
    }
};

TEST_F(DesignWindowScreensTest, RewardPopUpIsDrawnInsideTheWindow) {
    auto fragment = std::make_shared<ItemConfig>();
    fragment->SetId(401);
    fragment->SetName("英雄碎片");
    fragment->SetType(9);
    fragment->SetQuality(2);
    auto sword = std::make_shared<ItemConfig>();
    sword->SetId(402);
    sword->SetName("铁剑");
    sword->SetType(3);
    sword->SetQuality(3);
    LoadTable("ItemConfig", ItemConfigTable(std::vector<std::shared_ptr<ItemConfig>>{fragment, sword}));
    GetItemPopUI::Instance().Open({{2, 401, 5}, {2, 402, 1}, {2, 401, 2}}, nullptr);
    Frames(3);
    Seconds(0.5);
    Picture pop = Picture::Read(Shot("gameui_reward.png"));
    ASSERT_EQ(pop.width, 750);
    // Slots light the band above the centre; the dark backdrop covers the corners.
    EXPECT_GT(pop.Brightness(0.15, 0.33, 0.85, 0.43), pop.Brightness(0.0, 0.9, 0.1, 1.0) + 10);
}

}  // namespace
