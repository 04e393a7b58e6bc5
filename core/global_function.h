#pragma once
// Small helpers many parts share: resource folder tables, object-tree,
// layer and material helpers, text parsing, screen checks; and the scene
// roots and the screen size in UI units (GlobalScripts).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_path.h"
#include "engine/math.h"
#include "engine/object.h"

namespace eng {
class Material;
namespace ui {
class TweenScale;
}
}  // namespace eng

class GlobalFunction {
  public:
    // Resource folder tables by kind (0 to 16; anything else is empty).
    static std::string GetResourcePath(EAssetType kind);
    static std::string GetAssetDocumentPath(EAssetType kind);
    static std::string GetResourceSuffix(EAssetType kind);
    // The suffix of scene bundles (kind Scene).
    static constexpr const char* kSceneBundleExtension = ".scenebundle";

    // The layer of the object and of everything below it.
    static void SetLayerRecurrence(eng::GameObject* go, int layer);
    // The same with the layer of the parent transform's object.
    static void SetLayerRecurrence(eng::GameObject* go, eng::Transform* parent);
    static void FixupEditorMaterials() {}
    static void FixupEditorMaterials(eng::GameObject*) {}

    // The object's renderer materials (those whose name contains `name`, all
    // when it is empty), then the same for each child in order.
    static std::vector<std::shared_ptr<eng::Material>> GatherMaterials(eng::GameObject* go,
                                                                       std::string_view name);
    // The first transform of that exact name: the transform itself, else
    // depth first through the children in order.
    static eng::Transform* FindChild(eng::Transform* t, std::string_view name);

    // "RGBA(r, g, b, a)"; on failure the colour is white and false returned.
    static bool TryParse(std::string_view text, eng::Color& color);
    // "(x, y, z)"; on failure the vector is (0, 0, 0) and false returned.
    static bool TryParse(std::string_view text, eng::Vector3& vector);

    // The first scale tween of the object with that tween group.
    static eng::ui::TweenScale* GetTweenScaleGroup(eng::GameObject* go, int group);
    // Distance in the x-y plane (z ignored); callers compare it with a radius.
    static float XZSqrMagnitude(eng::Vector3 a, eng::Vector3 b);
    // Destroys every child's object, last child first.
    static void ClearChild(eng::Transform* t);
    // The object's widget bounds relative to its parent; without a widget the
    // clip region of its clipping panel (unless ignorePanel), or the bounds of
    // all widgets below it relative to itself. A panel that does not clip
    // leaves the rectangle unchanged.
    static void GetWidgetInfo(eng::GameObject* go, eng::Rect& rect, bool ignorePanel);

    // Reads the preferences "shake" and "bloom" (a value other than "0" is
    // on); a bloom value is applied to the game camera as well.
    static void InitSetting();
    static std::string GetAppVersionName();
    // Puts the screen object at the UI position of the world object.
    static void WorldObjPositionToScreenObjPosition(eng::GameObject* worldObj, eng::GameObject* screenObj);
    // Screen height over width in pixels above 1.8277777.
    static bool IsIphoneX();
    static bool IsIphoneX(int widthPixels, int heightPixels);
};

class GameCamera;

// The scene roots and the screen size in UI units (design height 1334).
class GlobalScripts {
  public:
    static GlobalScripts& Instance();

    // Looks up "MainRoot/EffectRoot", "UIRoot_uipkg/Camera/EffectObject" and
    // "MapRoot/Camera" again; an object not found leaves its field as it was.
    void Reset();

    eng::Transform* mEffectRoot() const;
    eng::Transform* mUIEffectRoot() const;
    GameCamera* mGameCamera() const;

    // UI units; measured from the UI root "UIRoot_uipkg" once, then cached.
    static float ScreenWidth();
    static void SetScreenWidth(float w) { m_ScreenWidth = w; }
    static float ScreenHeight();
    static void SetScreenHeight(float h) { m_ScreenHeight = h; }
    static float UIpixelAdjustment();
    static float GetScreenScale() { return ScreenHeight() / ScreenWidth(); }
    // Drops the three cached sizes (the next read measures again).
    static void ForgetMeasurements() { m_ScreenWidth = m_ScreenHeight = m_UIpixelAdjustment = 0; }

    // The game camera's side, installed by the camera code: the component on
    // a camera object (null when none), adding it, bloom on or off, and a
    // world point's viewport point (0..1).
    struct CameraHooks {
        std::function<GameCamera*(eng::GameObject*)> get;
        std::function<GameCamera*(eng::GameObject*)> add;
        std::function<void(GameCamera*, bool)> setBloom;
        std::function<eng::Vector3(GameCamera*, eng::Vector3)> worldToViewport;
    };
    static CameraHooks& cameraHooks();

  private:
    GlobalScripts();

    eng::Ref<eng::GameObject> effectRoot_;
    eng::Ref<eng::GameObject> uiEffectRoot_;
    eng::Ref<eng::GameObject> cameraObject_;

    static float m_ScreenWidth;
    static float m_ScreenHeight;
    static float m_UIpixelAdjustment;
};
