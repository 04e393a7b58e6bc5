#pragma once
// The camera of the tile-map scene: follows a target with damping, eases its
// orthographic size towards a set size, and switches the bloom and radial
// blur image effects on its object.
#include <functional>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render.h"

class ImageEffect_MoblieBloom : public eng::ImageEffect {
    QORV_COMPONENT(ImageEffect_MoblieBloom)
  public:
    ImageEffect_MoblieBloom() = default;
    ImageEffect_MoblieBloom(const ImageEffect_MoblieBloom&) = default;
    eng::Color colorMix = eng::Color::white();
    float threshold = 0;
    float intensity = 0;
    float BlurSize = 0;
};

class ImageEffect_RadialBlur : public eng::ImageEffect {
    QORV_COMPONENT(ImageEffect_RadialBlur)
  public:
    ImageEffect_RadialBlur() = default;
    ImageEffect_RadialBlur(const ImageEffect_RadialBlur&) = default;
    float SampleStrength = 0;
};

class GameCamera : public eng::Component {
    QORV_COMPONENT(GameCamera)
  public:
    GameCamera() = default;
    GameCamera(const GameCamera&) = default;

    eng::Ref<eng::GameObject> m_LookTarget;  // the target's object
    bool needDamping = true;
    float damping = 5;
    float UpDistance = 0;
    bool m_bActive = true;
    bool bLockTarget = false;
    bool m_bLock = true;
    // The game camera made last (reads null once it is destroyed).
    static eng::Ref<GameCamera> Instance;
    float size = 1;
    eng::Ref<eng::Camera> camera;
    // Called once when a damped follow comes within 60 units of its goal.
    std::function<void()> MoveEndAction;

    // Distance to the goal under which MoveEndAction fires.
    static constexpr float kMoveEndDistance = 60;

    eng::Camera* GetCamera() const { return camera.get(); }
    void SetTarget(eng::Transform* target, bool atOnce);
    bool LockCam() const { return m_bLock; }
    void SetLockCam(bool on) { m_bLock = on; }
    void SetCameraPos(eng::Vector3 position);
    void SetCameraRot(eng::Vector3 eulerAngles);
    void SetBloomState(bool on);
    void SetBloomValue(eng::Color colour, float threshold, float intensity, float blurSize);
    void ShowRadialBlur(float seconds, float strength);
    void Shake(float) {}
    void CheckClick() {}

    void Awake() override;
    void LateUpdate() override;

    // Lets GlobalScripts find, add and drive game cameras (done at start).
    static void InstallGlobalScriptsHooks();

  private:
    eng::Vector3 Goal() const;
    bool SceneObjectGone() const;
};
