/*
 * Steps tweens on a fixed clock of 0.1 s a frame and reads the values they write to one shared
 * sprite. Many cases build their tween through the Alpha helper; others use the static Begin
 * calls, which take an object, a duration and an end value. Frames moves the world on, so each
 * expected value follows from elapsed time over duration, and finish callbacks are counted with
 * captured integers.
 */
#include "tests/engine_ui/ui_fixture.h"

namespace uitest {
namespace {

class TweenTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Time::SetFixedFrameTime(0.1);
        go = Box("Sprite", Panel("P", 0), {0, 0}, 100, 100);
        sprite = go->GetComponent<UISprite>();
    }
    // The fields are set before ResetToBeginning, because the reset writes the start value to the
    // sprite at once. Each call adds another component to the same object.
    TweenAlpha* Alpha(float from, float to, float duration, float delay = 0) {
        auto* t = go->AddComponent<TweenAlpha>();
        t->from = from;
        t->to = to;
        t->duration = duration;
        t->delay = delay;
        t->ResetToBeginning();
        t->PlayForward();
        return t;
    }
    GameObject* go = nullptr;
    UISprite* sprite = nullptr;
};

TEST_F(TweenTest, RunsOnScaledTimeAndFinishesOnceAtTheEnd) {
    struct Case {
        double timeScale;
        int framesToHalf;
        int framesToEnd;
    };
    // At scale 0.5 a frame moves the tween by 0.05 s, so the 1 s tween takes 20 frames instead of
    // 10.
    for (Case c : {Case{1, 5, 10}, Case{0.5, 10, 20}}) {
        SCOPED_TRACE(c.timeScale);
        Time::setTimeScale(c.timeScale);
        int finished = 0;
        auto* t = Alpha(0, 1, 1);
        t->SetOnFinished([&] { ++finished; });
        EXPECT_FLOAT_EQ(sprite->color.a, 0);  // reset samples the start
        Frames(c.framesToHalf);
        EXPECT_NEAR(sprite->color.a, 0.5, 1e-4);
        // Stops one frame short of the end, so the next single frame must be the one that finishes
        // it.
        Frames(c.framesToEnd - c.framesToHalf - 1);
        EXPECT_EQ(finished, 0);
        Frames(1);
        EXPECT_EQ(finished, 1);
        EXPECT_FLOAT_EQ(sprite->color.a, 1);
        EXPECT_FALSE(t->enabled());
        Frames(5);
        EXPECT_EQ(finished, 1);
        // Leaves the next round's tween as the only one writing the alpha.
        go->RemoveComponent<TweenAlpha>();
    }
}

TEST_F(TweenTest, DelayHoldsTheStartValue) {
    Alpha(1, 0, 0.5, 0.3);
    // Three frames use up the 0.3 s delay.
    Frames(3);
    EXPECT_FLOAT_EQ(sprite->color.a, 1);
    Frames(2);  // 0.2 s into the tween
    EXPECT_NEAR(sprite->color.a, 0.6, 1e-4);
}

TEST_F(TweenTest, ReverseRunsBackAndOneShotCallbacksRunOnce) {
    auto* t = Alpha(0, 1, 0.5);
    int always = 0, once = 0;
    t->AddOnFinished([&] { ++always; });
    t->AddOnFinished([&] { ++once; }, true);
    Frames(5);
    EXPECT_EQ(always, 1);
    EXPECT_EQ(once, 1);
    t->PlayReverse();
    // Going back 0.2 s of 0.5 s from 1 gives 1 - 0.4 = 0.6.
    Frames(2);
    EXPECT_NEAR(sprite->color.a, 0.6, 1e-4);
    Frames(3);
    EXPECT_FLOAT_EQ(sprite->color.a, 0);
    EXPECT_EQ(always, 2);
    EXPECT_EQ(once, 1);
}

TEST_F(TweenTest, AFinishCallbackMayRestartTheTween) {
    auto* t = Alpha(0, 1, 0.2);
    int rounds = 0;
    t->SetOnFinished([&] {
        // The third finish no longer restarts, so the remaining frames add no rounds.
        if (++rounds < 3) {
            t->ResetToBeginning();
            t->PlayForward();
        }
    });
    Frames(20);
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(t->enabled());
}

TEST_F(TweenTest, PositionScaleColourAndWidthTweens) {
    auto* pos = TweenPosition::Begin(go, 1, {100, 200, 0});
    auto* scale = TweenScale::Begin(go, 1, {2, 2, 1});
    auto* color = TweenColor::Begin(go, 1, {0, 0, 0, 1});
    auto* width = TweenWidth::Begin(go, 1, 300);
    // Half way, the width is 100 + (300 - 100) / 2 = 200.
    Frames(5);
    EXPECT_NEAR(go->transform()->localPosition.x, 50, 1e-3);
    EXPECT_NEAR(go->transform()->localPosition.y, 100, 1e-3);
    EXPECT_NEAR(go->transform()->localScale.x, 1.5, 1e-4);
    EXPECT_NEAR(sprite->color.r, 0.5, 1e-4);
    EXPECT_EQ(sprite->width(), 200);
    Frames(5);
    EXPECT_FALSE(pos->enabled() || scale->enabled() || color->enabled() || width->enabled());
    EXPECT_EQ(sprite->width(), 300);
}

TEST_F(TweenTest, AlphaOfAnObjectWithoutWidgetsReachesItsChildren) {
    GameObject* root = GameObject::Create("Root", go->parent());
    GameObject* child = Box("child", root, {0, 0}, 10, 10);
    auto* t = TweenAlpha::Begin(root, 1, 0.f);
    t->from = 1;
    t->ResetToBeginning();
    Frames(5);
    EXPECT_NEAR(child->GetComponent<UISprite>()->finalAlpha(), 0.5, 1e-4);
}

TEST_F(TweenTest, CurveShapesTheValue) {
    auto* t = Alpha(0, 1, 1);
    // Each key is a time and a value, so the finished tween ends back at 0.
    t->animationCurve = {{0, 0}, {0.5f, 1}, {1, 0}};  // up and back down
    Frames(5);
    EXPECT_NEAR(sprite->color.a, 1, 1e-4);
    Frames(5);
    EXPECT_NEAR(sprite->color.a, 0, 1e-4);
}

}  // namespace
}  // namespace uitest
