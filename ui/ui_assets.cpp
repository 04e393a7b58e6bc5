/*
 * Narrows loaded objects to the type a panel needs, giving null on a mismatch, and finds or
 * applies textures.
 */
#include "ui/ui_assets.h"

#include "engine/render.h"
#include "engine/resources.h"
#include "ui/render_state.h"

namespace uiassets {

std::shared_ptr<eng::GameObject> AsTemplate(const std::shared_ptr<eng::Object>& asset) {
    return std::dynamic_pointer_cast<eng::GameObject>(asset);
}

std::shared_ptr<eng::Texture2D> AsTexture(const std::shared_ptr<eng::Object>& asset) {
    return std::dynamic_pointer_cast<eng::Texture2D>(asset);
}

void SetRendererMainTexture(eng::GameObject* go, const std::shared_ptr<eng::Object>& asset) {
    if (!go) return;
    auto* r = go->GetComponent<eng::MeshRenderer>();
    auto tex = AsTexture(asset);
    // The material receives the texture's name; without a renderer or a real texture it keeps what
    // it had.
    if (r && tex) r->material()->mainTexture = tex->name();
}

std::shared_ptr<eng::Texture2D> SpritePicture(const std::string& name) {
    const std::string path = "BuildResData/ResUI/Sprite/" + name;
    // Checks for the file first, so a name without a picture never reaches Load.
    if (name.empty() || eng::Resources::ResolveFile(path).empty()) return nullptr;
    return eng::Resources::Load<eng::Texture2D>(path);
}

}  // namespace uiassets
