#include "tests/engine_ui/ui_fixture.h"

namespace uitest {
namespace {

class ButtonTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Time::SetFixedFrameTime(0.05);
        panel = Panel("Panel", 0);
        button = Box("Button", panel, {0, 0}, 200, 80);
        button->AddComponent<UIButton>();
        plain = Box("Plain", panel, {0, 300}, 200, 80);
    }
    // Clicks at the given frames (counted from now) and returns how many the
    // listener saw.
    int ClickAtFrames(GameObject* go, std::initializer_list<int> frames) {
        int* clicks = CountClicks(go);
        int at = 0;
        for (int f : frames) {
            Frames(f - at);
            at = f;
            Tap(WidgetOf(go)->worldCenter());
        }
        return *clicks;
    }
    GameObject* panel = nullptr;
    GameObject* button = nullptr;
    GameObject* plain = nullptr;
};

TEST_F(ButtonTest, SecondClickWithinAThirdOfASecondOfTheLastAcceptedIsIgnored) {
    // 0 s accepted; 0.2 s ignored; 0.35 s accepted (measured from 0 s, the
    // last accepted, not from the ignored one); 0.6 s ignored; 0.7 s accepted.
    EXPECT_EQ(ClickAtFrames(button, {0, 4, 7, 12, 14}), 3);
}

TEST_F(ButtonTest, ObjectsWithoutAButtonAreNotDebounced) {
    EXPECT_EQ(ClickAtFrames(plain, {0, 0, 1, 2}), 4);
}

TEST_F(ButtonTest, DebounceRunsOnScaledTime) {
    int* clicks = CountClicks(button);
    Tap({0, 0});
    Time::setTimeScale(0);  // the game is paused: no time passes for the button
    Frames(20);
    Tap({0, 0});
    EXPECT_EQ(*clicks, 1);
    Time::setTimeScale(1);
    Frames(7);
    Tap({0, 0});
    EXPECT_EQ(*clicks, 2);
}

TEST_F(ButtonTest, GateCoversEveryClickHandlerAndTheSound) {
    std::vector<std::string> sounds;
    UIButton::SetClickSoundHook([&](const std::string& s) { sounds.push_back(s); });
    auto* b = button->GetComponent<UIButton>();
    b->clickSound = "kz_click_soundpkg";
    int own = 0;
    b->onClick.push_back([&] { ++own; });
    int* listener = CountClicks(button);
    Tap({0, 0});
    Tap({0, 0});  // same instant: ignored by all
    EXPECT_EQ(own, 1);
    EXPECT_EQ(*listener, 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"kz_click_soundpkg"});
}

TEST_F(ButtonTest, DisabledButtonIgnoresClicksAndDoesNotStartTheInterval) {
    auto* b = button->GetComponent<UIButton>();
    int* clicks = CountClicks(button);
    b->SetIsEnabled(false);
    Tap({0, 0});
    EXPECT_EQ(*clicks, 0);
    b->SetIsEnabled(true);
    Tap({0, 0});  // no accepted click before: accepted at once
    EXPECT_EQ(*clicks, 1);
}

TEST_F(ButtonTest, CopiesAreFreshButtonsWithTheSameSettings) {
    auto* b = button->GetComponent<UIButton>();
    b->dataId = 42;
    int own = 0;
    b->onClick.push_back([&] { ++own; });
    int* origClicks = CountClicks(button);
    Tap({0, 0});
    GameObject* copy = GameObject::Instantiate(*button, panel);
    copy->transform()->localPosition = {0, -300, 0};
    int* clicks = CountClicks(copy);
    Tap({0, -300});  // at once: the original's click does not gate the copy
    EXPECT_EQ(*clicks, 1);
    EXPECT_EQ(*origClicks, 1);  // handlers set by code stay with the original
    EXPECT_EQ(own, 1);
    EXPECT_EQ(copy->GetComponent<UIButton>()->dataId, 42);
}

}  // namespace
}  // namespace uitest
