#pragma once
// What the backend draws: the visible widgets in drawing order, reduced to
// rectangles in design units with their final colours, clips and texts.
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"

namespace eng::ui {

struct DrawItem {
    enum class Kind { Sprite, Texture, Text, Bar, Fill };  // Fill: a plain rectangle (canvas images)
    Kind kind = Kind::Sprite;
    const GameObject* source = nullptr;
    // Design units, bottom-left corner and size (y up).
    Rect rect;
    Color color;               // tint with the final alpha
    std::optional<Rect> clip;  // design units
    // Sprites and textures.
    std::string atlas;
    std::string name;  // sprite or texture name
    std::string file;  // textures: the picture's file, when it has one
    UIBasicSprite::Type type = UIBasicSprite::Type::Simple;
    UIBasicSprite::FillDirection fillDirection = UIBasicSprite::FillDirection::Radial360;
    float fillAmount = 1;
    bool invert = false;
    // Bars (a slider without a foreground): the value.
    float value = 0;
    // Texts: the pieces placed in design units, colours with the final alpha.
    struct TextPiece {
        std::string text;
        Rect rect;
        Color color;
        bool underline = false, bold = false, italic = false, strike = false;
        bool operator==(const TextPiece&) const = default;
    };
    std::vector<TextPiece> pieces;
    float fontSize = 0;  // design units, with the object's world scale
    UILabel::Effect effect = UILabel::Effect::None;
    Color effectColor;
    Vector2 effectDistance;  // design units, with the world scale

    // The same pixels: every field but the source object.
    bool operator==(const DrawItem& o) const {
        return kind == o.kind && rect == o.rect && color == o.color && clip == o.clip && atlas == o.atlas &&
               name == o.name && file == o.file && type == o.type && fillDirection == o.fillDirection &&
               fillAmount == o.fillAmount && invert == o.invert && value == o.value && pieces == o.pieces &&
               fontSize == o.fontSize && effect == o.effect && effectColor == o.effectColor &&
               effectDistance == o.effectDistance;
    }
};

// Every visible widget of the scene, in drawing order.
std::vector<DrawItem> BuildDrawList();

// The fill colour the backend uses for a sprite with no art: a pleasant
// colour derived from its atlas and sprite names.
Color SpriteColor(const std::string& atlas, const std::string& sprite);

}  // namespace eng::ui
