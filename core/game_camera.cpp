/*
 * Moves the map camera after its target and eases its zoom, and switches two image effects on the
 * same object. SetTarget stores whom to follow, Goal turns that into a position, and LateUpdate
 * closes the gap and fires MoveEndAction. Static initialisers register functions with
 * GlobalScripts, through which shared helpers find, add and use a camera, and a reset hook that
 * drops Instance.
 */
#include "core/game_camera.h"

#include <algorithm>
#include <cmath>

#include "core/global_function.h"
#include "core/global_variable.h"
#include "core/singleton.h"
#include "core/timer_manager.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"

eng::Ref<GameCamera> GameCamera::Instance;

namespace {
const bool kResetHook = (SingletonRegistry::AddResetHook([] { GameCamera::Instance.reset(); }), true);
// The shared helpers reach the camera through these.
const bool kHooks = (GameCamera::InstallGlobalScriptsHooks(), true);
}  // namespace

void GameCamera::InstallGlobalScriptsHooks() {
    auto& hooks = GlobalScripts::cameraHooks();
    hooks.get = [](eng::GameObject* go) { return go ? go->GetComponent<GameCamera>() : nullptr; };
    hooks.add = [](eng::GameObject* go) { return go ? go->AddComponent<GameCamera>() : nullptr; };
    hooks.setBloom = [](GameCamera* cam, bool on) {
        if (cam) cam->SetBloomState(on);
    };
    hooks.worldToViewport = [](GameCamera* cam, eng::Vector3 world) {
        eng::Camera* c = cam ? cam->GetCamera() : nullptr;
        // Division by the screen size turns pixels into fractions, 640 of 1280 becoming 0.5, so an
        // empty screen is ruled out first; z passes through undivided.
        if (!c || eng::Screen::width() <= 0 || eng::Screen::height() <= 0) return eng::Vector3();
        eng::Vector3 s = c->WorldToScreenPoint(world);
        return eng::Vector3(s.x / static_cast<float>(eng::Screen::width()),
                            s.y / static_cast<float>(eng::Screen::height()), s.z);
    };
}

void GameCamera::Awake() {
    Instance = eng::Ref<GameCamera>(this);
    camera = eng::Ref<eng::Camera>(GetComponent<eng::Camera>());
}

// Reads m_LookTarget unchecked, so callers make sure it is set. The result is in local
// coordinates, the kind the camera's own position is written in.
eng::Vector3 GameCamera::Goal() const {
    eng::Transform* t = m_LookTarget->transform();
    return {t->localPosition.x, t->localPosition.y + UpDistance, t->localPosition.z};
}

void GameCamera::SetTarget(eng::Transform* target, bool atOnce) {
    if (bLockTarget) return;
    m_LookTarget = eng::Ref<eng::GameObject>(target ? target->gameObject() : nullptr);
    // Goal reads the field set just above, hence the order. A null target ends the follow and
    // leaves the camera where it is.
    if (target && atOnce) transform()->localPosition = Goal();
}

void GameCamera::SetCameraPos(eng::Vector3 position) {
    // Moves the parent, since the camera's own localPosition is rewritten by the follow in
    // LateUpdate.
    if (eng::Transform* parent = transform()->parent()) parent->SetPosition(position);
}

void GameCamera::SetCameraRot(eng::Vector3 eulerAngles) {
    // The camera's parent is a scene root ("MapRoot"): its local angles are its world angles.
    if (eng::Transform* parent = transform()->parent()) parent->localEulerAngles = eulerAngles;
}

bool GameCamera::SceneObjectGone() const {
    return !gameObject() || gameObject()->IsDestroyed();
}

void GameCamera::SetBloomState(bool on) {
    if (SceneObjectGone()) {
        eng::Log::Error("SetBloomState  gameObject==null");
        return;
    }
    if (auto* bloom = GetComponent<ImageEffect_MoblieBloom>())
        bloom->SetEnabled(on && GlobalVariable::BBloom);
}

void GameCamera::SetBloomValue(eng::Color colour, float threshold, float intensity, float blurSize) {
    if (SceneObjectGone()) {
        eng::Log::Error("SetBloomState  gameObject==null");
        return;
    }
    auto* bloom = GetComponent<ImageEffect_MoblieBloom>();
    if (!bloom) return;
    bloom->SetEnabled(true);
    bloom->colorMix = colour;
    bloom->threshold = threshold;
    bloom->intensity = intensity;
    bloom->BlurSize = blurSize;
}

void GameCamera::ShowRadialBlur(float seconds, float strength) {
    auto* blur = GetComponent<ImageEffect_RadialBlur>();
    if (!blur) return;
    blur->SampleStrength = strength;
    blur->SetEnabled(true);
    eng::Ref<ImageEffect_RadialBlur> ref(blur);
    // Each call has a timer of its own; the first to fire turns the blur off.
    TimerManager::Instance().Schedule(seconds, TimerTickCallback([ref](Timer* t) {
                                          // Copied to the stack before Dispose, which may release
                                          // this callback together with what it captured.
                                          eng::Ref<ImageEffect_RadialBlur> target = ref;
                                          TimerManager::Instance().Dispose(t->onTimerTick);
                                          if (auto* b = target.get()) b->SetEnabled(false);
                                      }),
                                      true);
}

void GameCamera::LateUpdate() {
    if (!m_bActive) return;
    float dt = static_cast<float>(eng::Time::deltaTime());
    eng::Transform* self = transform();
    if (m_bLock && m_LookTarget) {
        eng::Vector3 goal = Goal();
        if (needDamping) {
            // The share of the gap covered this frame: 0.02 s at damping 5 gives 0.1, so a gap of
            // 100 shrinks by 10. The clamp keeps a long frame from overshooting the goal.
            float t = std::clamp(dt * damping, 0.0f, 1.0f);
            eng::Vector3 cur = self->localPosition;
            float x = cur.x + (goal.x - cur.x) * t;
            float y = cur.y + (goal.y - cur.y) * t;
            self->localPosition = {std::trunc(x), std::trunc(y), 0};
            if (MoveEndAction && eng::Vector3::Distance(self->localPosition, goal) < kMoveEndDistance) {
                // Moved out and cleared before the call, so the action may set a new MoveEndAction
                // without losing it.
                auto action = std::move(MoveEndAction);
                MoveEndAction = nullptr;
                action();
            }
        } else {
            self->localPosition = goal;
        }
    }
    if (eng::Camera* cam = camera.get()) {
        float& ortho = cam->orthographicSize;
        // Changes by one unit per second and stops exactly on size: from 1.2 towards 1, a step of
        // 0.5 would pass it, so 1 is set.
        if (ortho > size) {
            ortho -= dt;
            if (ortho <= size) ortho = size;
        } else if (ortho < size) {
            ortho += dt;
            if (ortho >= size) ortho = size;
        }
    }
}
