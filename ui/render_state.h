#pragma once
// The rendering pieces the effect components need beyond the engine's render
// state (engine/render.h): mesh filters, skinned renderers, sorting groups,
// layer names, the scene's further fog and sky settings, and a count of the
// draws that would have been made into render textures. Nothing draws.
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render.h"

namespace render {

class MeshFilter : public eng::Component {
    QORV_COMPONENT(MeshFilter)
  public:
    MeshFilter() = default;
    MeshFilter(const MeshFilter&) = default;
    std::string mesh;
};

class SkinnedMeshRenderer : public eng::Renderer {
    QORV_COMPONENT(SkinnedMeshRenderer)
  public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer&) = default;
};

// The drawing order of a model's renderers.
class SortingGroup : public eng::Component {
    QORV_COMPONENT(SortingGroup)
  public:
    SortingGroup() = default;
    SortingGroup(const SortingGroup&) = default;
    int sortingOrder = 0;
};

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

// Scene settings the engine's RenderSettings does not hold.
struct SceneSettings {
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0;
    static inline float fogEndDistance = 300;
    static inline std::shared_ptr<eng::Material> skybox;
    static inline float haloStrength = 0.5f;
    static inline float flareStrength = 1;
    static inline float flareFadeSpeed = 3;
    static void Reset();
};

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Point, Bilinear, Trilinear };

// Render textures made for effects, with the settings the engine's type lacks.
class EffectTexture : public eng::RenderTexture {
  public:
    EffectTexture(int w, int h, int depthBits) : eng::RenderTexture(w, h, depthBits) {}
    TextureWrap wrapMode = TextureWrap::Repeat;
    TextureFilter filterMode = TextureFilter::Bilinear;
    int draws = 0;  // renders and blits that landed here
};

// Makes (and counts) an effect texture; Release gives it back once.
std::shared_ptr<EffectTexture> NewTexture(int w, int h, int depthBits);
void ReleaseTexture(const std::shared_ptr<eng::RenderTexture>& t);
int LiveTextures();

// Draws: a camera rendering once into its target, a blit through a material.
void RenderCamera(eng::Camera* cam);
void Blit(const std::shared_ptr<EffectTexture>& src, const std::shared_ptr<EffectTexture>& dst,
          const eng::Material* mat);
int BlitCount();
int RenderCount(const eng::Camera* cam);

// Layer names of the scene ("UI" 5, "HeadBar" 8); -1 for an unknown name.
int NameToLayer(const std::string& name);

}  // namespace render
