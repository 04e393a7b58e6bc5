#pragma once
// What the panels make of loaded resources: templates of scene objects and
// textures. One place, so the panel code never guesses at asset types.
#include <memory>
#include <string>

#include "engine/object.h"

namespace eng {
class Texture2D;
}

namespace uiassets {

// The loaded object as a scene-object template, or null when it is none.
std::shared_ptr<eng::GameObject> AsTemplate(const std::shared_ptr<eng::Object>& asset);
// The loaded object as a texture, or null when it is none.
std::shared_ptr<eng::Texture2D> AsTexture(const std::shared_ptr<eng::Object>& asset);
// The picture of an atlas sprite of that plain name (an item's or hero's
// icon), which is a file of its own; null when it has none.
std::shared_ptr<eng::Texture2D> SpritePicture(const std::string& name);
// Sets a loaded texture as the main texture of the object's renderer material.
void SetRendererMainTexture(eng::GameObject* go, const std::shared_ptr<eng::Object>& asset);

}  // namespace uiassets
