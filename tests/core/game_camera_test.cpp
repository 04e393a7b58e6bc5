// The game camera's follow and size easing, panning and pinch zoom, and the
// view helpers.
#include "core/game_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/global_function.h"
#include "core/global_variable.h"
#include "core/timer_manager.h"
#include "core/view_helpers.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/support/reset.h"

namespace {

using eng::GameObject;
using eng::Vector3;

// The camera sits under MapRoot with both the engine component and the follow component, and a
// separate Hero object serves as the target. Tests set state directly, queue pointer events and
// then call Frame, so results depend on the dt they pass and not on the wall clock.
class CameraTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        eng::Input::Reset();
        CameraMove::SetUiSelectedQuery([this] { return uiSelected; });
        root = GameObject::Create("MapRoot");
        camObj = GameObject::Create("Camera", root);
        cam = camObj->AddComponent<eng::Camera>();
        gc = camObj->AddComponent<GameCamera>();
        target = GameObject::Create("Hero");
    }
    void TearDown() override {
        eng::Input::Reset();
        GlobalVariable::BBloom = true;
        FreshProcessTest::TearDown();
    }
    // Runs one engine step. The frame time is fixed first, and BeginFrame opens the input frame
    // before the queued events go in, so the world updates with that input. Timers are driven
    // last, by hand, so their callbacks act after the components have run.
    void Frame(double dt) {
        eng::Time::SetFixedFrameTime(dt);
        eng::Input::BeginFrame();
        for (auto& e : pending) eng::Input::InjectPointer(e);
        pending.clear();
        eng::World::Get().Frame();
        TimerManager::Instance().OnUpdate();
    }
    // Queues an event without delivering it. Several calls before one Frame arrive together, which
    // is how two fingers go down at once.
    void Pointer(eng::PointerPhase phase, float x, float y, int id = 0) {
        pending.push_back({phase, eng::Vector2(x, y), id});
    }

    GameObject* root = nullptr;
    GameObject* camObj = nullptr;
    eng::Camera* cam = nullptr;
    GameCamera* gc = nullptr;
    GameObject* target = nullptr;
    bool uiSelected = false;
    std::vector<eng::PointerEvent> pending;
};

// At 0.1 s a step covers half the gap, which fits a rate of 5 per second, and the fraction is then
// dropped: 75 + 12.5 gives 87, and 87 + 6.5 gives 93. The target's z of 40 is not followed.
TEST_F(CameraTest, ADampedFollowTruncatesToWholeUnits) {
    EXPECT_EQ(GameCamera::Instance.get(), gc);
    EXPECT_EQ(gc->GetCamera(), cam);
    target->transform()->localPosition = Vector3(100, 0, 40);
    gc->SetTarget(target->transform(), false);
    const float expected[] = {50, 75, 87, 93};
    for (float x : expected) {
        Frame(0.1);
        EXPECT_EQ(camObj->transform()->localPosition, Vector3(x, 0, 0));
    }
    // A long frame clamps the step to the goal.
    camObj->transform()->localPosition = Vector3(0, 0, 0);
    target->transform()->localPosition = Vector3(10.7f, 20.2f, 0);
    gc->UpDistance = 5;
    // At that rate 0.25 s would cover 1.25 times the gap, so the step is held to 1 and the camera
    // does not overshoot. The fractions of 10.7 and 25.2 are dropped.
    Frame(0.25);
    EXPECT_EQ(camObj->transform()->localPosition, Vector3(10, 25, 0));
}

// The distance left halves per frame: 200, 100, 50. The action has not run at 200 and has run once
// by 50. The next frame is nearer still, yet the count stays at 1, so arrival is not reported
// again while the camera stays close.
TEST_F(CameraTest, MoveEndFiresOnceNearTheGoal) {
    int ends = 0;
    gc->MoveEndAction = [&] { ++ends; };
    target->transform()->localPosition = Vector3(400, 0, 0);
    gc->SetTarget(target->transform(), false);
    Frame(0.1);  // 200: 200 away
    EXPECT_EQ(ends, 0);
    Frame(0.1);  // 300
    Frame(0.1);  // 350: 50 away
    EXPECT_EQ(ends, 1);
    Frame(0.1);
    EXPECT_EQ(ends, 1);
}

TEST_F(CameraTest, TargetsAndLocks) {
    target->transform()->localPosition = Vector3(30, 40, 50);
    // Passing true places the camera at once, z included, without a frame in between.
    gc->SetTarget(target->transform(), true);
    EXPECT_EQ(camObj->transform()->localPosition, Vector3(30, 40, 50));
    gc->bLockTarget = true;
    gc->SetTarget(nullptr, true);
    EXPECT_EQ(gc->m_LookTarget.get(), target);
    gc->SetLockCam(false);
    target->transform()->localPosition = Vector3(0, 0, 0);
    Frame(0.1);
    EXPECT_EQ(camObj->transform()->localPosition, Vector3(30, 40, 50));
    // The target is destroyed while the camera still refers to it. Following is then switched back
    // on, so the next frame is one in which a live target would be followed.
    GameObject::Destroy(target);
    gc->SetLockCam(true);
    Frame(0.1);  // a target gone is no target
    EXPECT_EQ(camObj->transform()->localPosition, Vector3(30, 40, 50));
}

// The size changes by at most dt per frame, so 1.5 reaches 1.0 in two frames of 0.25 s. The later
// goal of 1.1 is nearer than one full step, so the size lands on it instead of passing it. With
// m_bActive false the goal of 2 has no effect.
TEST_F(CameraTest, TheSizeEasesTowardsItsGoalAtOneUnitPerSecond) {
    cam->orthographicSize = 1.5f;
    gc->size = 1;
    Frame(0.25);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 1.25f);
    Frame(0.25);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 1.0f);
    Frame(0.25);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 1.0f);
    gc->size = 1.1f;
    Frame(0.25);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 1.1f);
    gc->m_bActive = false;
    gc->size = 2;
    Frame(0.25);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 1.1f);
}

TEST_F(CameraTest, BloomFollowsTheSwitchUnlessSetByValue) {
    auto* bloom = camObj->AddComponent<ImageEffect_MoblieBloom>();
    bloom->SetEnabled(false);
    GlobalVariable::BBloom = false;
    gc->SetBloomState(true);
    EXPECT_FALSE(bloom->enabled());
    gc->SetBloomValue(eng::Color(1, 0, 0), 0.5f, 2, 3);
    EXPECT_TRUE(bloom->enabled());
    EXPECT_EQ(bloom->colorMix, eng::Color(1, 0, 0));
    EXPECT_FLOAT_EQ(bloom->BlurSize, 3);
    GlobalVariable::BBloom = true;
    gc->SetBloomState(false);
    EXPECT_FALSE(bloom->enabled());
    gc->SetBloomState(true);
    EXPECT_TRUE(bloom->enabled());
}

// A second call neither extends nor replaces the first. After three frames the first timer stands
// at 0.75 s and switches the blur off, although the second has run for just 0.5 s. That one is
// still counted, so a timer ends after passing its duration, not on reaching it. The fourth frame
// removes it.
TEST_F(CameraTest, EachRadialBlurHasItsOwnTimer) {
    TimerManager::Instance().Init();
    auto* blur = camObj->AddComponent<ImageEffect_RadialBlur>();
    blur->SetEnabled(false);
    gc->ShowRadialBlur(0.5f, 0.8f);
    EXPECT_TRUE(blur->enabled());
    EXPECT_FLOAT_EQ(blur->SampleStrength, 0.8f);
    Frame(0.25);
    gc->ShowRadialBlur(0.5f, 0.3f);
    EXPECT_EQ(TimerManager::Instance().Count(), 2);
    Frame(0.25);
    Frame(0.25);  // the first timer is over 0.5 s
    EXPECT_FALSE(blur->enabled());
    EXPECT_EQ(TimerManager::Instance().Count(), 1);
    Frame(0.25);
    EXPECT_EQ(TimerManager::Instance().Count(), 0);
}

class CameraMoveTest : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        eng::Screen::SetScreenSize(1080, 2400);
        map = GameObject::Create("Map");
        move = map->AddComponent<CameraMove>();
        map->transform()->localPosition = Vector3(0, 200, 0);
        cam->orthographicSize = 0.8f;
        gc->size = 0.8f;
        gc->m_bActive = false;  // no easing: the zoom alone moves the size
    }
    GameObject* map = nullptr;
    CameraMove* move = nullptr;
};

TEST_F(CameraMoveTest, DraggingMovesAgainstThePointerWithinBounds) {
    Pointer(eng::PointerPhase::Press, 500, 1000);
    Frame(0.1);
    Pointer(eng::PointerPhase::Move, 400, 1000);  // 100 px to the left
    Frame(0.1);
    // Moves by (start - pointer) x frame time x 0.1 in its own axes.
    EXPECT_FLOAT_EQ(map->transform()->localPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(map->transform()->localPosition.y, 200.0f);
    EXPECT_EQ(move->mx, 0.0f);
    // Each event lies another 100000 px to the left, worth thousands of units at 0.5 s, so x runs
    // into its upper limit of 1715 and stays there.
    for (int i = 0; i < 40; ++i) {
        Pointer(eng::PointerPhase::Move, 400.0f - 100000.0f * static_cast<float>(i + 1), 1000);
        Frame(0.5);
    }
    EXPECT_FLOAT_EQ(map->transform()->localPosition.x, 1715.0f);
    EXPECT_EQ(map->transform()->localPosition.z, 0.0f);
}

TEST_F(CameraMoveTest, NothingPansWhileAUiElementIsUnderThePointer) {
    uiSelected = true;
    Pointer(eng::PointerPhase::Press, 500, 1000);
    Frame(0.1);
    Pointer(eng::PointerPhase::Move, 100, 600);
    Frame(0.1);
    EXPECT_EQ(map->transform()->localPosition, Vector3(0, 200, 0));
}

TEST_F(CameraMoveTest, PinchZoomStaysWithinItsBounds) {
    // Two fingers moving together zoom out (size grows), apart zoom in.
    Pointer(eng::PointerPhase::Press, 300, 1000, 0);
    Pointer(eng::PointerPhase::Press, 700, 1000, 1);
    // The first frame with two fingers has no earlier gap to compare with, so it records 400 px
    // and leaves distance at 0.
    Frame(0.1);
    EXPECT_EQ(move->distance, 0.0f);
    Pointer(eng::PointerPhase::Move, 400, 1000, 0);
    Pointer(eng::PointerPhase::Move, 600, 1000, 1);
    Frame(0.1);
    EXPECT_FLOAT_EQ(move->distance, 20.0f);  // (400 - 200) x 1 x 0.1
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 1.0f);

    Pointer(eng::PointerPhase::Move, 0, 1000, 0);
    Pointer(eng::PointerPhase::Move, 1000, 1000, 1);
    Frame(0.1);
    EXPECT_LT(move->distance, 0.0f);
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 0.5f);

    // Lifting to one finger: the first drag frame only resets the anchor.
    Vector3 before = map->transform()->localPosition;
    // Finger 0 still rests at x = 0 after the pinch. Had the anchor kept an older start point, the
    // map would jump as soon as one finger was left.
    Pointer(eng::PointerPhase::Release, 1000, 1000, 1);
    Frame(0.1);  // the lifted finger still counts in its last frame
    Frame(0.1);
    EXPECT_EQ(map->transform()->localPosition, before);
    Pointer(eng::PointerPhase::Move, 200, 1000, 0);
    Frame(0.1);
    EXPECT_FLOAT_EQ(map->transform()->localPosition.x, before.x - 2.0f);  // (0 - 200) x 0.1 x 0.1
}

TEST_F(CameraTest, LookAtCameraYTakesOnlyTheCamerasYaw) {
    GlobalScripts::Instance().Reset();  // finds "MapRoot/Camera"
    ASSERT_EQ(GlobalScripts::Instance().mGameCamera(), gc);
    camObj->transform()->localEulerAngles = Vector3(30, 45, 10);
    GameObject* board = GameObject::Create("Board");
    board->AddComponent<LookAtCameraY>();
    // The x of -20 reads back as 340, because the angles are returned in the range from 0 to 360.
    board->transform()->localEulerAngles = Vector3(-20, 200, 5);
    Frame(0.1);
    EXPECT_EQ(board->transform()->localEulerAngles, Vector3(340, 45, 5));
}

TEST_F(CameraTest, RenderQueueAndSortingReachTheWholeTree) {
    GameObject* ui = GameObject::Create("UIParent");
    ui->layer = 5;
    GameObject* fx = GameObject::Create("Fx", ui);
    auto shared = std::make_shared<eng::Material>(eng::Shader::Find("Particles"));
    // The queue is written into this material itself, not into a copy, so the test can see it
    // through its own pointer, and so would other users of the material.
    fx->AddComponent<eng::MeshRenderer>()->sharedMaterial = shared;
    GameObject* child = GameObject::Create("Glow", fx);
    auto* childRenderer = child->AddComponent<eng::SpriteRenderer>();
    childRenderer->sharedMaterial = std::make_shared<eng::Material>(eng::Shader::Find("Sprites"));
    auto* q = fx->AddComponent<WqUIRenderQueue>();
    q->renderQueue = 3100;
    q->sortingOrder = 7;
    Frame(0.1);
    EXPECT_EQ(fx->layer, 5);
    EXPECT_EQ(child->layer, 5);
    EXPECT_EQ(shared->renderQueue(), 3100);
    EXPECT_EQ(childRenderer->sharedMaterial->renderQueue(), 3100);
    EXPECT_EQ(fx->GetComponent<eng::Renderer>()->sortingOrder, 7);
    EXPECT_EQ(childRenderer->sortingOrder, 7);
}

}  // namespace
