#pragma once
// Image widgets: atlas sprites, textures and sprite-sequence animation.
// There is no art: the backend draws a sprite as a tinted rounded panel whose
// colour comes from its atlas and sprite name. Native image sizes (for
// pixel-perfect sizing) come from the atlas table below.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/widget.h"

namespace eng::ui {

// Native sizes of atlas sprites, for MakePixelPerfect.
class UIAtlas {
  public:
    static void SetSpriteSize(const std::string& atlas, const std::string& sprite, int w, int h);
    static std::optional<Vector2> GetSpriteSize(const std::string& atlas, const std::string& sprite);
    static void Clear();
};

class UIBasicSprite : public UIWidget {
  public:
    enum class Type { Simple, Sliced, Tiled, Filled, Advanced };
    enum class FillDirection { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    enum class Flip { Nothing, Horizontally, Vertically, Both };

    Type type = Type::Simple;
    FillDirection fillDirection = FillDirection::Radial360;
    float fillAmount = 1;  // 0..1, for the filled type
    bool invert = false;
    Flip flip = Flip::Nothing;
};

class UISprite : public UIBasicSprite {
    QORV_COMPONENT(UISprite)
  public:
    UISprite() = default;
    UISprite(const UISprite&) = default;

    std::string atlas;
    const std::string& spriteName() const { return spriteName_; }
    void SetSpriteName(std::string name) { spriteName_ = std::move(name); }

    // Sizes to the sprite's native size when the atlas table knows it.
    void MakePixelPerfect() override;

  private:
    std::string spriteName_;
};

// A picture: an engine texture (Texture2D, loaded by resource name) or a
// render texture. The backend draws it like a sprite with its name on it.
class UITexture : public UIBasicSprite {
    QORV_COMPONENT(UITexture)
  public:
    UITexture() = default;
    UITexture(const UITexture&) = default;

    const std::shared_ptr<Object>& mainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<Object> t) { mainTexture_ = std::move(t); }
    // Name of the shown texture ("" when none).
    std::string mainTextureName() const;
    // Pixel size of the shown texture (0 x 0 when none).
    Vector2 mainTextureSize() const;

    // Sizes to the texture's pixel size (nothing without a texture).
    void MakePixelPerfect() override;

  private:
    std::shared_ptr<Object> mainTexture_;
};

// Plays a sequence of sprite names on the object's sprite.
class UISpriteAnimation : public Component {
    QORV_COMPONENT(UISpriteAnimation)
  public:
    UISpriteAnimation() = default;
    UISpriteAnimation(const UISpriteAnimation&) = default;

    int framesPerSecond = 30;
    // Frames: the explicit list, or else namePrefix followed by 0..frameCount-1.
    std::vector<std::string> frames;
    std::string namePrefix;
    int frameCount = 0;
    bool loop = true;
    bool snap = false;  // pixel-perfect after each frame

    bool isPlaying() const { return playing_; }
    int frameIndex() const { return index_; }
    void Play() { playing_ = true; }
    void Pause() { playing_ = false; }
    // Back to the first frame, playing.
    void ResetToBeginning();

    void OnEnable() override;
    void Update() override;

  private:
    std::vector<std::string> FrameNames() const;
    void Show();
    int index_ = 0;
    double elapsed_ = 0;
    bool playing_ = true;
};

}  // namespace eng::ui
