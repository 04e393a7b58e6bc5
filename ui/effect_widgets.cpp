/*
 * Implements four independent effects that act on cameras, materials and render settings. For the
 * blur, the helper picks the cameras when it is enabled, has DralmUIBlur render them into a
 * texture, shows that on its UITexture and gives it back when disabled or destroyed. The overlay
 * copies the meshes once and then scrolls their texture, while the colour fade is a state machine
 * stepped from Update against a start time. The map settings copy their fields into global render
 * state.
 */
#include "ui/effect_widgets.h"

#include <algorithm>

#include "core/singleton.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/root.h"
#include "engine/ui/sprite.h"

using eng::Color;
using eng::GameObject;
using eng::Vector2;
using eng::Vector3;

namespace {
Color Add(Color a, Color b) {
    return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
}
Vector2 Lerp2(Vector2 a, Vector2 b, float k) {
    return a + (b - a) * k;
}
float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
}  // namespace

// --- blur -----------------------------------------------------------------------------------------

std::shared_ptr<eng::Material>& DralmUIBlur::mat() {
    // One material serves all captures. CreateRenderTexture makes it at first need, and it is
    // returned by reference so that both that method and the reset hook can replace it.
    static std::shared_ptr<eng::Material> m;
    return m;
}

DralmUIBlur::Texture DralmUIBlur::CreateRenderTexture(int width, int height) {
    if (!mat()) {
        auto shader = eng::Shader::Find(kShaderName);
        if (!shader) {
            eng::Log::Error("DralmUIBlur CreateRenderTexture  Shader.Find(Dralm/DralmUIBlur) =null ");
            return nullptr;
        }
        mat() = std::make_shared<eng::Material>(shader);
    }
    auto rt = render::NewTexture(width, height, 24);
    rt->name = "DralmUIBlur";
    rt->wrapMode = render::TextureWrap::Clamp;
    rt->filterMode = render::TextureFilter::Bilinear;
    return rt;
}

void DralmUIBlur::ReleaseRenderTexture(const Texture& texture) {
    if (texture) render::ReleaseTexture(texture);
}

DralmUIBlur::Texture DralmUIBlur::CaptureScreenshot(const std::vector<eng::Camera*>& cameras, int width,
                                                    int height, int blurTimes) {
    std::vector<eng::Camera*> taken;
    std::vector<CameraParam> saved;
    auto screen = eng::ui::UIRoot::ScreenSize();
    float screenAspect = screen.y > 0 ? screen.x / screen.y : 1;
    for (eng::Camera* c : cameras) {
        // A camera that already draws into a texture is skipped, which is why setting
        // targetTexture back to null after the capture restores what the taken cameras had before.
        if (!c || !c->enabled() || c->targetTexture) continue;
        if (std::find(taken.begin(), taken.end(), c) != taken.end()) continue;
        taken.push_back(c);
        CameraParam p;
        p.cullingMask = c->cullingMask;
        p.aspect = c->aspect() != screenAspect ? c->aspect() : -1;
        saved.push_back(p);
    }
    auto src = CreateRenderTexture(width, height);
    // No camera has been changed at this point, so giving up here leaves nothing to restore.
    if (!src) return nullptr;
    int headBar = render::NameToLayer("HeadBar");
    // The cameras keep their aspect (the engine's cameras always follow the screen).
    for (eng::Camera* c : taken) {
        c->targetTexture = src;
        // HeadBar objects are left out of the snapshot. The test also keeps a negative layer index
        // out of the shift; the saved masks bring the layer back afterwards.
        if (headBar > 0) c->cullingMask &= ~(1 << headBar);
    }
    for (eng::Camera* c : taken) render::RenderCamera(c);
    for (size_t i = 0; i < taken.size(); ++i) {
        taken[i]->cullingMask = saved[i].cullingMask;
        taken[i]->targetTexture = nullptr;
    }
    auto tmp = render::NewTexture(width, height, 0);
    tmp->wrapMode = src->wrapMode;
    tmp->filterMode = src->filterMode;
    render::Blit(src, tmp, mat().get());
    // Alternate passes so that the last one lands in the source.
    for (int j = 0; j < 2 * blurTimes; ++j) {
        // With blurTimes at 3 this makes six passes, j from 0 to 5. Even ones write tmp and odd
        // ones write src, so the count must stay even for the returned src to hold the final
        // image.
        if (j % 2 == 0)
            render::Blit(src, tmp, mat().get());
        else
            render::Blit(tmp, src, mat().get());
    }
    render::ReleaseTexture(tmp);
    return src;
}

void DralmUIBlurHelper::Awake() {
    mTexure = eng::Ref<eng::ui::UITexture>(GetComponent<eng::ui::UITexture>());
    if (!mTexure) eng::Log::Error("DralmUIBlurHelper: no UITexture on " + gameObject()->name());
}

void DralmUIBlurHelper::OnEnable() {
    eng::ui::UITexture* tex = mTexure.get();
    if (!tex) {
        eng::Log::Error("DralmUIBlurHelper: no UITexture on " + gameObject()->name());
        return;
    }
    if (!eng::ui::UIRoot::instance()) {
        eng::Log::Error("DralmUIBlurHelper: no UIRoot in the scene");
        return;
    }
    // Without an owner camera, all cameras count as below. The list is used only when
    // UseAllCamerasCapture is off.
    std::vector<eng::Camera*> below;
    eng::Camera* owner = OwnerCamera.Get(this);
    auto all = eng::Camera::allCameras();
    for (eng::Camera* c : all)
        if (!owner || c->depth < owner->depth) below.push_back(c);
    // The previous snapshot goes back before shown is overwritten, or its texture would never
    // reach ReleaseRenderTexture.
    Release();
    shown = DralmUIBlur::CaptureScreenshot(UseAllCamerasCapture ? all : below, width, height, blurTimes);
    tex->SetMainTexture(shown);
    tex->SetEnabled(true);
}

void DralmUIBlurHelper::Release() {
    // Resetting shown makes a second call do nothing, so OnDisable and OnDestroy can both come
    // here for the same snapshot.
    if (!shown) return;
    DralmUIBlur::ReleaseRenderTexture(shown);
    shown.reset();
    if (auto* tex = mTexure.get()) tex->SetMainTexture(nullptr);
}

void DralmUIBlurHelper::OnDisable() {
    Release();
}
void DralmUIBlurHelper::OnDestroy() {
    Release();
}

// --- overlay --------------------------------------------------------------------------------------------

void MeshOverlay::Start() {
    GameObject* child = GameObject::Create(gameObject()->name() + "(Overlay)", gameObject());
    child->layer = gameObject()->layer;
    child->transform()->localPosition = Vector3::zero();
    child->transform()->localEulerAngles = Vector3::zero();
    // The offset counts in thousandths: 5 on an axis gives a scale of 1.005, so the copy is
    // slightly larger than the original.
    child->transform()->localScale = Vector3::one() + meshScaleOffest * 0.001f;
    overlayObject = eng::Ref<GameObject>(child);
    for (auto& c : gameObject()->components()) {
        auto* mf = dynamic_cast<render::MeshFilter*>(c.get());
        if (!mf || mf->IsDestroyed()) continue;
        auto* f = child->AddComponent<render::MeshFilter>();
        f->mesh = mf->mesh;
        auto* r = child->AddComponent<eng::MeshRenderer>();
        r->castShadows = false;
        r->receiveShadows = false;
        r->sharedMaterial = overlayMaterial;
        overlayRenders.emplace_back(r);
    }
}

void MeshOverlay::Update() {
    float dt = static_cast<float>(eng::Time::deltaTime());
    for (auto& ref : overlayRenders) {
        eng::MeshRenderer* r = ref.get();
        if (!r || !r->sharedMaterial) continue;
        Vector2& o = r->material()->mainTextureOffset;
        o = o + scrollUVSpeed * dt;
        for (float* axis : {&o.x, &o.y}) {
            // Passing one end jumps to the other and drops the overshoot: 1.02 becomes 0 and -0.02
            // becomes 1, so the offset stays between 0 and 1.
            if (*axis > 1) *axis = 0;
            if (*axis < 0) *axis = 1;
        }
    }
}

// --- material fade
// ------------------------------------------------------------------------------------------

void ChangeMatColor::Apply(Color c, Vector2 tiling, Vector2 offset) {
    m_ChangeMat->color = c;
    m_ChangeMat->mainTextureScale = tiling;
    m_ChangeMat->mainTextureOffset = offset;
}

void ChangeMatColor::Start() {
    eng::Renderer* r = GetComponent<eng::MeshRenderer>();
    if (!r) r = GetComponent<render::SkinnedMeshRenderer>();
    if (!r) return;
    renderer_ = eng::Ref<eng::Renderer>(r);
    m_ChangeMat = r->material();
    // The original colour must be read before the first Apply, or StartColor would already be part
    // of it and be added twice.
    oldColor = m_ChangeMat->color;
    Apply(Add(oldColor, StartColor), StartTiling, StartOffset);
    m_StartTime = static_cast<float>(eng::Time::time());
    m_eState = ChangeMatState::FadeIn;
}

void ChangeMatColor::OnEnable() {
    // Restarts the timeline but keeps the material and oldColor that Start found. Until Start has
    // run, m_ChangeMat is null and Update returns early.
    m_StartTime = static_cast<float>(eng::Time::time());
    m_eState = ChangeMatState::FadeIn;
}

void ChangeMatColor::OnDisable() {
    m_StartTime = 0;
    m_eState = ChangeMatState::None;
}

void ChangeMatColor::Update() {
    if (!renderer_) m_ChangeMat = nullptr;  // the renderer went, and its material with it
    if (!m_ChangeMat || m_eState == ChangeMatState::None) return;
    float t = static_cast<float>(eng::Time::time()) - m_StartTime;
    // These are offsets from m_StartTime, one built on the other. With all durations at 1, the
    // fade-in ends at 1, the maximum lasts until 2, the move to StayColor until 3, the hold until
    // 4 and the fade-out until 5.
    const float maxEnd = FadeInTime + MaxStayTime;
    const float stayStart = maxEnd + MaxFadeStayTime;
    const float fadeOutStart = stayStart + Durtime;
    // One call moves on by at most one state, so after a long frame the phases already missed are
    // passed through on successive frames instead of being skipped.
    switch (m_eState) {
        case ChangeMatState::FadeIn:
            if (t < FadeInTime) {
                float k = Clamp01(FadeInTime > 0 ? t / FadeInTime : 1);
                Apply(Add(oldColor, Color::Lerp(StartColor, MaxColor, k)), Lerp2(StartTiling, StayTiling, k),
                      Lerp2(StartOffset, StayOffset, k));
            } else {
                Apply(MaxColor, StayTiling, StayOffset);
                m_eState = ChangeMatState::Max;
            }
            break;
        case ChangeMatState::Max:
            if (t <= maxEnd)
                Apply(MaxColor, StayTiling, StayOffset);
            else
                m_eState = ChangeMatState::MaxInStay;
            break;
        case ChangeMatState::MaxInStay:
            if (t < stayStart) {
                float k = Clamp01(MaxFadeStayTime > 0 ? (t - maxEnd) / MaxFadeStayTime : 1);
                Apply(Add(oldColor, Color::Lerp(MaxColor, StayColor, k)), Lerp2(StartTiling, StayTiling, k),
                      Lerp2(StartOffset, StayOffset, k));
            } else {
                Apply(Add(oldColor, StayColor), StayTiling, StayOffset);
                m_eState = ChangeMatState::Stay;
            }
            break;
        case ChangeMatState::Stay:
            // Nothing is applied while holding, because the values set on entering Stay are still
            // in the material.
            if (t >= fadeOutStart) m_eState = ChangeMatState::FadeOut;
            break;
        case ChangeMatState::FadeOut:
            if (t < fadeOutStart + FadeOutTime) {
                float k = Clamp01(FadeOutTime > 0 ? (t - fadeOutStart) / FadeOutTime : 1);
                Apply(Add(oldColor, Color::Lerp(StayColor, EndColor, k)), Lerp2(StayTiling, EndTiling, k),
                      Lerp2(StayOffset, EndOffset, k));
            } else {
                Apply(Add(oldColor, EndColor), EndTiling, EndOffset);
                m_eState = ChangeMatState::None;
                // The component switches itself off when the run is over; enabling it again plays
                // the whole fade from the start through OnEnable.
                SetEnabled(false);
            }
            break;
        case ChangeMatState::None:
            break;
    }
}

// --- scene settings
// -----------------------------------------------------------------------------------------------

void MapSetting::ChangeValue() {
    // These settings are global and their earlier values are not kept, so they outlast this
    // component until something else writes them.
    eng::RenderSettings::fog = Fog;
    eng::RenderSettings::fogColor = FogColor;
    render::SceneSettings::fogMode = Fogmode;
    render::SceneSettings::fogDensity = FogDensity;
    render::SceneSettings::fogStartDistance = LinearFogStart;
    render::SceneSettings::fogEndDistance = LinearFogEnd;
    eng::RenderSettings::ambientLight = AmbientLight;
    render::SceneSettings::skybox = SkyboxMaterial;
    render::SceneSettings::haloStrength = HaloStrength;
    render::SceneSettings::flareStrength = FlareStrength;
    render::SceneSettings::flareFadeSpeed = FlareFadeSpeed;
}

void MapSetting::Start() {
    ChangeValue();
}

void MapSetting::Update() {
    if (IsEditor) ChangeValue();
}

namespace {
// A fresh process has made no blur material yet.
const bool kBlurResetHook = [] {
    // The constant exists for its initialiser, which registers the hook at program start. After a
    // reset the next CreateRenderTexture looks the shader up again and builds a new material.
    SingletonRegistry::AddResetHook([] { DralmUIBlur::mat().reset(); });
    return true;
}();
}  // namespace
