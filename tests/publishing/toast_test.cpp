// The publishing toasts on the engine's canvas, stepped by the fixed step.
#include <gtest/gtest.h>

#include "engine/runtime/harness.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/root.h"
#include "publishing/core/toast_notification.h"

namespace {

using eng::ui::CanvasGroup;
using eng::ui::CanvasRect;

// Runs the toast on a bare engine, without the game's start. toast_ is owned by the scene, so a
// test that makes several has to destroy the previous one itself.
class Toast : public ::testing::Test {
  protected:
    eng::Harness h_{[] {
        eng::HarnessOptions o;
        o.useGameStart = false;
        o.screenWidth = 750;
        o.screenHeight = 1334;
        return o;
    }()};
    ToastNotification* toast_ = nullptr;
    void Make(bool fading = true, TimerDirection dir = TimerDirection::LeftToRight) {
        toast_ = ToastNotification::MakeDefault();
        // Has to happen before the Awake below, so that the toast wakes without a group to fade.
        if (!fading) toast_->gameObject()->RemoveComponent<CanvasGroup>();
        toast_->_timerDirection = dir;
        toast_->Awake();  // the settings changed after it woke: as a scene would set them
    }
    // Null once the message has closed, which is how the tests tell that it is gone.
    eng::GameObject* Message() const {
        auto* t = toast_->gameObject()->transform()->Find("Message");
        return t ? t->gameObject() : nullptr;
    }
    // Valid only while a message is shown, since Message() is not checked for null.
    eng::GameObject* Part(const char* name) const { return Message()->transform()->Find(name)->gameObject(); }
    float Alpha() const { return toast_->gameObject()->GetComponent<CanvasGroup>()->alpha; }
    // Seconds of fixed steps.
    void Run(double seconds) { h_.Seconds(seconds); }
};

// An expired message stays on screen while it fades: 13 steps of 0.02 s are 0.26 s. With the
// minimum of 3 s it is gone at about 3.26 s, so it is still there at 2.8 s and gone at 3.5 s. With
// 2 s it is gone at about 2.26 s. A time of 0 never expires and hides the timer bar.
TEST_F(Toast, TimeRulesOfAMessage) {
    struct Case {
        const char* name;
        float seconds;
        double runFor;
        bool shown;  // still on screen after runFor
        bool timerBar;
    };
    // Fixed steps of 0.02 s; the fade out takes 13 steps after the expiry.
    const std::vector<Case> cases = {
        {"0 stays until closed", 0, 30, true, false},
        {"-5 lasts the minimum (3 s)", -5, 2.8, true, true},
        {"-5 is gone after the minimum and the fade", -5, 3.5, false, true},
        {"2 s", 2, 1.9, true, true},
        {"2 s then gone", 2, 2.5, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        ToastNotification::Show("消息", c.seconds);
        ASSERT_NE(Message(), nullptr);
        EXPECT_EQ(Part("Timer")->activeSelf(), c.timerBar);
        Run(c.runFor);
        EXPECT_EQ(Message() != nullptr, c.shown);
        // Show is static and takes no toast, so the old one is removed, and a frame run, before
        // the next case makes its own.
        eng::GameObject::Destroy(toast_->gameObject());
        h_.Frames(1);
    }
}

TEST_F(Toast, OneAtATimeFadingInAndClosedByAClick) {
    Make();
    ToastNotification::Show("first", 0);
    eng::GameObject* first = Message();
    // The fade in starts from 0 and needs frames to advance; none has run yet.
    EXPECT_EQ(Alpha(), 0);
    ToastNotification::Show("second", 0, "warn");
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(Part("Text")->GetComponent<eng::ui::CanvasText>()->text, "second");
    // The type is passed as "warn" while the icon's object is named "Warn": the name is
    // capitalized before the lookup.
    EXPECT_TRUE(Part("Icons")
                    ->transform()
                    ->Find("Warn")
                    ->gameObject()
                    ->GetComponent<eng::ui::CanvasImage>()
                    ->enabled());
    Run(1);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    // A tap on the message closes it at once.
    const eng::Rect r = toast_->gameObject()->GetComponent<CanvasRect>()->WorldRect();
    // The rectangle is in canvas units, while a tap takes screen pixels.
    eng::Vector2 centre = eng::ui::UIRoot::UiToScreen({r.x + r.width / 2, r.y + r.height / 2});
    h_.TapAt(centre);
    EXPECT_EQ(Message(), nullptr);
}

TEST_F(Toast, APointerOverTheToastStopsItsClock) {
    Make();
    ToastNotification::Show("hover", 1);
    toast_->OnPointerEnter();
    // Three times the message's own second. After the pointer leaves, at most 1 s and the fade of
    // 0.26 s remain, which the 1.5 s below cover.
    Run(3);
    ASSERT_NE(Message(), nullptr);
    toast_->OnPointerExit();
    Run(1.5);
    EXPECT_EQ(Message(), nullptr);
}

TEST_F(Toast, WithoutAFadingGroupAnExpiredMessageGoesAtOnce) {
    Make(false);
    ToastNotification::Show("plain", 1);
    Run(0.9);
    ASSERT_NE(Message(), nullptr);
    // 1.1 s in all. With a fade the message would last until about 1.26 s, so its absence here
    // shows that none was played.
    Run(0.2);
    EXPECT_EQ(Message(), nullptr);
}

TEST_F(Toast, TheTimerBarShrinksTowardItsDirection) {
    for (TimerDirection dir : {TimerDirection::LeftToRight, TimerDirection::RightToLeft}) {
        SCOPED_TRACE(static_cast<int>(dir));
        Make(true, dir);
        ToastNotification::Show("bar", 2);
        h_.Frames(2);
        const eng::Rect start = Part("Timer")->GetComponent<CanvasRect>()->WorldRect();
        Run(1);
        const eng::Rect mid = Part("Timer")->GetComponent<CanvasRect>()->WorldRect();
        // After half of the 2 s the bar should be at about half its width; 0.6 leaves room for the
        // frames before the first measurement.
        EXPECT_LT(mid.width, start.width * 0.6f);
        // One edge stays in place while the other moves: the left edge for RightToLeft, the right
        // edge for LeftToRight.
        if (dir == TimerDirection::RightToLeft)
            EXPECT_NEAR(mid.x, start.x, 0.01);
        else
            EXPECT_NEAR(mid.x + mid.width, start.x + start.width, 0.01);
        eng::GameObject::Destroy(toast_->gameObject());
        h_.Frames(1);
    }
}

TEST_F(Toast, WithoutAnIconTheBoxNarrows) {
    Make();
    ToastNotification::Show("narrow", 0);
    // 600 less 1.5 times the 64-unit icon.
    EXPECT_FLOAT_EQ(toast_->gameObject()->GetComponent<CanvasRect>()->sizeDelta.x, 504);
    // Top centre: the box's middle on the screen's middle, 100 below the top.
    const eng::Rect r = toast_->gameObject()->GetComponent<CanvasRect>()->WorldRect();
    EXPECT_NEAR(r.x + r.width / 2, 0, 0.01);
    // The origin is the middle of the screen, so the top edge is at 1334 / 2 = 667 and the box's
    // top at 567.
    EXPECT_NEAR(r.y + r.height, 1334.f / 2 - 100, 0.01);
}

TEST(ToastCapitalize, FirstUpperRestLower) {
    for (auto [in, out] : {std::pair{"wARN", "Warn"}, std::pair{"x", "X"}, std::pair{"", ""}})
        EXPECT_EQ(ToastNotification::Capitalize(in), out);
}

}  // namespace
