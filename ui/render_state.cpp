/*
 * Counts texture and draw calls instead of drawing, and holds scene settings. The counters are
 * shared by the whole program and return to their starting values through a singleton reset hook.
 */
#include "ui/render_state.h"

#include <map>

#include "core/singleton.h"

namespace render {
namespace {

int g_live = 0;
int g_blits = 0;
std::map<const eng::Camera*, int>& Renders() {
    static std::map<const eng::Camera*, int> m;
    return m;
}

// The lambda runs once, when this constant is initialised, and registers the hook.
const bool kResetHook = [] {
    SingletonRegistry::AddResetHook([] {
        g_live = 0;
        g_blits = 0;
        Renders().clear();
        SceneSettings::Reset();
    });
    return true;
}();

}  // namespace

// Repeats the initial values from the header, so a changed default must be changed in both places.
void SceneSettings::Reset() {
    fogMode = FogMode::ExponentialSquared;
    fogDensity = 0.01f;
    fogStartDistance = 0;
    fogEndDistance = 300;
    skybox.reset();
    haloStrength = 0.5f;
    flareStrength = 1;
    flareFadeSpeed = 3;
}

std::shared_ptr<EffectTexture> NewTexture(int w, int h, int depthBits) {
    (void)kResetHook;
    auto t = std::make_shared<EffectTexture>(w, h, depthBits);
    t->Create();
    ++g_live;
    return t;
}

// The created check keeps a second release from lowering the count again. Pass only textures from
// NewTexture, since only those were counted.
void ReleaseTexture(const std::shared_ptr<eng::RenderTexture>& t) {
    if (!t || !t->IsCreated()) return;
    t->Release();
    --g_live;
}

int LiveTextures() {
    return g_live;
}

void RenderCamera(eng::Camera* cam) {
    if (!cam) return;
    ++Renders()[cam];
    // A null or plain target fails the cast, and then only the camera's count rises.
    if (auto* t = dynamic_cast<EffectTexture*>(cam->targetTexture.get())) ++t->draws;
}

void Blit(const std::shared_ptr<EffectTexture>& src, const std::shared_ptr<EffectTexture>& dst,
          const eng::Material*) {
    (void)src;
    ++g_blits;
    if (dst) ++dst->draws;
}

int BlitCount() {
    return g_blits;
}

int RenderCount(const eng::Camera* cam) {
    // Uses find because indexing would insert an entry for an unknown camera.
    auto it = Renders().find(cam);
    return it == Renders().end() ? 0 : it->second;
}

int NameToLayer(const std::string& name) {
    if (name == "Default") return 0;
    if (name == "UI") return 5;
    if (name == "HeadBar") return 8;
    return -1;
}

}  // namespace render
