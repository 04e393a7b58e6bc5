#pragma once
// Visual effects outside the widgets' own drawing: a blurred snapshot of the
// screen behind a panel, a scrolling overlay mesh, a timed material fade and a
// scene's fog and light settings. They drive the rendering state stand-ins
// (nothing is drawn in this build).
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/widget.h"
#include "ui/render_state.h"

namespace eng::ui {
class UITexture;
}

class DralmUIBlur : public eng::Component {
    QORV_COMPONENT(DralmUIBlur)
  public:
    static constexpr const char* kShaderName = "Dralm/DralmUIBlur";

    struct CameraParam {
        int cullingMask = -1;
        float aspect = -1;  // -1: the camera kept the screen's aspect
    };
    using Texture = std::shared_ptr<render::EffectTexture>;

    DralmUIBlur() = default;
    DralmUIBlur(const DralmUIBlur&) = default;

    static std::shared_ptr<eng::Material>& mat();
    static Texture CaptureScreenshot(const std::vector<eng::Camera*>& cameras, int width, int height,
                                     int blurTimes);
    static Texture CreateRenderTexture(int width, int height);
    static void ReleaseRenderTexture(const Texture& texture);
};

// Shows a blurred snapshot of what the cameras below the panel's see.
class DralmUIBlurHelper : public eng::Component {
    QORV_COMPONENT(DralmUIBlurHelper)
  public:
    DralmUIBlurHelper() = default;
    DralmUIBlurHelper(const DralmUIBlurHelper&) = default;

    eng::Ref<eng::ui::UITexture> mTexure;
    int width = 128, height = 128;
    int blurTimes = 3;
    eng::ui::PathRef<eng::Camera> OwnerCamera;
    bool UseAllCamerasCapture = true;
    // The snapshot the widget shows (null when none).
    std::shared_ptr<render::EffectTexture> shown;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Release();
};

// A second copy of the object's meshes drawn with a scrolling texture.
class MeshOverlay : public eng::Component {
    QORV_COMPONENT(MeshOverlay)
  public:
    MeshOverlay() = default;
    MeshOverlay(const MeshOverlay&) = default;

    std::shared_ptr<eng::Material> overlayMaterial;
    eng::Vector2 scrollUVSpeed{0.3f, 0.3f};
    eng::Vector3 meshScaleOffest{0, 0, 0};
    eng::Ref<eng::GameObject> overlayObject;
    std::vector<eng::Ref<eng::MeshRenderer>> overlayRenders;

    void Start() override;
    void Update() override;
};

// Fades a model's material colour, tiling and offset in, holds, and out.
class ChangeMatColor : public eng::Component {
    QORV_COMPONENT(ChangeMatColor)
  public:
    enum class ChangeMatState : int32_t {
        None = 0,
        FadeIn = 1,
        Max = 2,
        MaxInStay = 3,
        Stay = 4,
        FadeOut = 5
    };
    static constexpr const char* MAT_COLOR = "_Color";
    static constexpr const char* MAT_UV = "_MainTex";

    ChangeMatColor() = default;
    ChangeMatColor(const ChangeMatColor&) = default;

    eng::Material* m_ChangeMat = nullptr;  // the renderer's own material
    float m_StartTime = 0;
    ChangeMatState m_eState = ChangeMatState::None;
    eng::Color StartColor{1, 1, 1, 1}, MaxColor{1, 1, 1, 1}, StayColor{1, 1, 1, 1}, EndColor{1, 1, 1, 1};
    eng::Vector2 StartTiling{1, 1}, StayTiling{1, 1}, EndTiling{1, 1};
    eng::Vector2 StartOffset{0, 0}, StayOffset{0, 0}, EndOffset{0, 0};
    float FadeInTime = 1, Durtime = 1, FadeOutTime = 1, MaxStayTime = 1, MaxFadeStayTime = 1;
    eng::Color oldColor;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void Apply(eng::Color c, eng::Vector2 tiling, eng::Vector2 offset);
    eng::Ref<eng::Renderer> renderer_;
};

// A scene's fog, ambient light and sky, applied when it starts (and each
// frame while `IsEditor` is set).
class MapSetting : public eng::Component {
    QORV_COMPONENT(MapSetting)
  public:
    MapSetting() = default;
    MapSetting(const MapSetting&) = default;

    bool Fog = false;
    eng::Color FogColor{0.5f, 0.5f, 0.5f, 1};
    render::FogMode Fogmode = render::FogMode::ExponentialSquared;
    float FogDensity = 0.01f;
    float LinearFogStart = 0, LinearFogEnd = 300;
    eng::Color AmbientLight{0.2f, 0.2f, 0.2f, 1};
    std::shared_ptr<eng::Material> SkyboxMaterial;
    float HaloStrength = 0.5f, FlareStrength = 1, FlareFadeSpeed = 3;
    bool IsEditor = false;

    void ChangeValue();
    void Start() override;
    void Update() override;
};
