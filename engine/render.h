#pragma once
// Cameras, renderers, materials, render textures and image effects as state
// only: the game sets and reads them; nothing draws through them (the UI
// toolkit's backend draws the widgets).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace eng {

class Shader {
  public:
    explicit Shader(std::string name, int renderQueue = 2000)
        : name_(std::move(name)), renderQueue_(renderQueue) {}
    // Any name gives a shader (there are no shader programs here); the same
    // name gives the same shader.
    static std::shared_ptr<Shader> Find(const std::string& name);
    const std::string& name() const { return name_; }
    int renderQueue() const { return renderQueue_; }

  private:
    std::string name_;
    int renderQueue_;
};

class Material {
  public:
    explicit Material(std::shared_ptr<Shader> shader) : shader(std::move(shader)) {}
    Material(const Material&) = default;

    std::string name;
    std::shared_ptr<Shader> shader;
    Color color = Color::white();
    std::string mainTexture;
    // Main texture placement (scrolling overlays, material fades).
    Vector2 mainTextureOffset{0, 0};
    Vector2 mainTextureScale{1, 1};
    // -1: the shader's queue.
    int renderQueue() const {
        return renderQueue_ >= 0 ? renderQueue_ : (shader ? shader->renderQueue() : 2000);
    }
    void SetRenderQueue(int q) { renderQueue_ = q; }

    void SetFloat(const std::string& prop, float v) { floats_[prop] = v; }
    float GetFloat(const std::string& prop) const {
        auto it = floats_.find(prop);
        return it == floats_.end() ? 0.0f : it->second;
    }
    bool HasProperty(const std::string& prop) const { return floats_.count(prop) > 0; }
    void SetColor(const std::string& prop, Color c) { colors_[prop] = c; }
    Color GetColor(const std::string& prop) const {
        auto it = colors_.find(prop);
        return it == colors_.end() ? Color::white() : it->second;
    }

  private:
    int renderQueue_ = -1;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
};

class RenderTexture : public Object {
  public:
    RenderTexture(int width, int height, int depth = 24) : width(width), height(height), depth(depth) {}
    int width, height, depth;
    std::string name;
    bool Create() { return created_ = width > 0 && height > 0; }
    void Release() { created_ = false; }
    bool IsCreated() const { return created_; }

  private:
    bool created_ = false;
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
    QORV_COMPONENT(Camera)
  public:
    Camera() = default;
    Camera(const Camera&) = default;

    bool orthographic = true;
    float orthographicSize = 5.0f;
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f, farClipPlane = 1000.0f;
    float depth = 0;
    int cullingMask = -1;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor = Color::black();
    Rect rect{0, 0, 1, 1};  // viewport, fractions of the screen
    std::shared_ptr<RenderTexture> targetTexture;

    // The first enabled camera in the scene tagged "MainCamera" (or null).
    static Camera* main();
    // Enabled cameras in the scene, by depth.
    static std::vector<Camera*> allCameras();

    // Orthographic mapping between screen pixels (origin bottom left, y up,
    // as Input) and world units; z is kept.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    float aspect() const;
};

class Renderer : public Component {
    QORV_COMPONENT(Renderer)
  public:
    Renderer() = default;
    Renderer(const Renderer& o)
        : Component(o),
          sortingOrder(o.sortingOrder),
          sortingLayerName(o.sortingLayerName),
          sharedMaterial(o.sharedMaterial),
          visible(o.visible) {}

    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    std::shared_ptr<Material> sharedMaterial;
    bool visible = true;
    // This renderer's own material: a copy of the shared one made on first use.
    Material* material();

  private:
    std::shared_ptr<Material> own_;
};

class MeshRenderer : public Renderer {
    QORV_COMPONENT(MeshRenderer)
  public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer&) = default;
    bool castShadows = true, receiveShadows = true;
};

class SpriteRenderer : public Renderer {
    QORV_COMPONENT(SpriteRenderer)
  public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;
    std::string sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;
};

class LineRenderer : public Renderer {
    QORV_COMPONENT(LineRenderer)
  public:
    LineRenderer() = default;
    LineRenderer(const LineRenderer&) = default;
    std::vector<Vector3> positions;
    float startWidth = 1, endWidth = 1;
    Color startColor = Color::white(), endColor = Color::white();
    bool useWorldSpace = true;
    bool loop = false;
    bool castShadows = true, receiveShadows = true;
};

// Base of the camera's image effects: on while enabled; settings are the
// derived class's fields.
class ImageEffect : public Component {
    QORV_COMPONENT(ImageEffect)
  public:
    ImageEffect() = default;
    ImageEffect(const ImageEffect&) = default;
};

// Scene-wide render settings (fog, ambient light), state only.
struct RenderSettings {
    static bool fog;
    static Color fogColor;
    static Color ambientLight;
    static void Reset();
};

}  // namespace eng
