/*
 * Holds the lookups and arithmetic behind the rendering state: shaders shared by name, a
 * renderer's own material, cameras found by walking the scene, and the mapping between pixels and
 * world units. Cameras are searched anew on each call, so enabling or retagging one takes effect
 * at once.
 */
#include "engine/render.h"

#include <algorithm>
#include <mutex>

#include "engine/input.h"
#include "engine/world.h"

namespace eng {

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<Shader>> shaders;
    std::lock_guard lock(m);
    // A new name gets a null entry here, filled on the next line; the map keeps its shaders for
    // the life of the process.
    auto& s = shaders[name];
    if (!s) s = std::make_shared<Shader>(name);
    return s;
}

Material* Renderer::material() {
    if (!own_) {
        own_ = sharedMaterial ? std::make_shared<Material>(*sharedMaterial)
                              : std::make_shared<Material>(Shader::Find("Standard"));
        // The public pointer now names the private copy too, so edits through either reach this
        // renderer alone. Copying the renderer does not copy own_, so the copy makes its own
        // material when asked.
        sharedMaterial = own_;
    }
    return own_.get();
}

namespace {
void CollectCameras(const GameObject* g, std::vector<Camera*>& out) {
    if (g->IsDestroyed() || !g->activeSelf()) return;
    for (auto& c : g->components())
        if (auto* cam = c->As<Camera>())
            if (!cam->IsDestroyed() && cam->enabled()) out.push_back(cam);
    for (auto& ch : g->children()) CollectCameras(ch.get(), out);
}
}  // namespace

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (auto& r : World::Get().roots()) CollectCameras(r.get(), out);
    // Stable, so cameras of equal depth keep their scene order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::main() {
    std::vector<Camera*> all;
    for (auto& r : World::Get().roots()) CollectCameras(r.get(), all);
    // Scene order decides here, not depth.
    for (auto* c : all)
        if (c->gameObject()->tag == "MainCamera") return c;
    return nullptr;
}

float Camera::aspect() const {
    float w = static_cast<float>(Screen::width()) * rect.width;
    float h = static_cast<float>(Screen::height()) * rect.height;
    return h > 0 ? w / h : 1.0f;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float h = static_cast<float>(Screen::height());
    float w = static_cast<float>(Screen::width());
    if (h <= 0 || w <= 0) return transform()->position();
    // orthographicSize is half the visible height. With size 5 and a full viewport 600 pixels high
    // this is 10 / 600, so 60 pixels above the centre is 1 unit up.
    float unitsPerPixel = 2.0f * orthographicSize / (h * rect.height);
    Vector3 centre = transform()->position();
    float cx = w * (rect.x + rect.width / 2), cy = h * (rect.y + rect.height / 2);
    return {centre.x + (screen.x - cx) * unitsPerPixel, centre.y + (screen.y - cy) * unitsPerPixel, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    float h = static_cast<float>(Screen::height());
    float w = static_cast<float>(Screen::width());
    if (orthographicSize <= 0) return {};
    // The inverse of the scale in ScreenToWorldPoint; the early return above avoids dividing by a
    // size of zero.
    float pixelsPerUnit = h * rect.height / (2.0f * orthographicSize);
    Vector3 centre = transform()->position();
    float cx = w * (rect.x + rect.width / 2), cy = h * (rect.y + rect.height / 2);
    return {cx + (world.x - centre.x) * pixelsPerUnit, cy + (world.y - centre.y) * pixelsPerUnit,
            world.z - centre.z};
}

bool RenderSettings::fog = false;
Color RenderSettings::fogColor = Color(0.5f, 0.5f, 0.5f, 1);
Color RenderSettings::ambientLight = Color(0.2f, 0.2f, 0.2f, 1);
// Repeats the initial values above; keep the two in step.
void RenderSettings::Reset() {
    fog = false;
    fogColor = Color(0.5f, 0.5f, 0.5f, 1);
    ambientLight = Color(0.2f, 0.2f, 0.2f, 1);
}

}  // namespace eng
