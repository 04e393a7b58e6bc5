#pragma once
// Pictures of things (monsters, heroes, items, skills, buffs) drawn from a
// colour emoji font: content/pictures.json names one glyph for each picture
// name, and the generator renders it (SDL2_ttf over FreeType) and scales it
// to the size each picture is made at.
//
//   { "font": "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
//     "pictures": { "monster_49_iconpkg": "🦇", "skill_2": "🔥", ... } }
//
// Names with a resource suffix (_iconpkg, _texpkg) are manifest pictures:
// the glyph takes the emblem's place on the card. Plain names are atlas
// sprites: each is made as BuildResData/ResUI/Sprite/<name>.png on its own.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/assetgen/picture.h"

namespace assetgen {

struct PictureMap {
    std::string font;
    std::map<std::string, std::string> glyphs;  // name -> one code point, UTF-8
    // Sprites of the bundles that are drawn as framed panels by design
    // (backgrounds, buttons, bars, slots), not pictures of things.
    std::set<std::string> frames;
    std::string file;  // where it was read, for messages
};

// Reads the map; each problem (not JSON, no font, a picture that is not one
// code point) is one line in `errors`.
PictureMap LoadPictureMap(const std::string& file, std::vector<std::string>& errors);

// The side of a sprite picture, in pixels.
constexpr int kSpriteSide = 128;

// "BuildResData/ResUI/Sprite/<name>.png".
std::string SpritePath(const std::string& name);

// Renders glyphs of one font. Throws std::runtime_error naming the picture
// when the font cannot be opened or has no glyph for it.
class GlyphRenderer {
  public:
    explicit GlyphRenderer(const std::string& fontFile);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // The glyph at the font's own size, RGBA.
    Image Render(const std::string& name, const std::string& glyph);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// `src` scaled to fit inside w x h (aspect kept, centred, area-averaged),
// on a transparent image of that size.
Image FitInto(const Image& src, int w, int h);

// Paints `top` over `base` with its top-left corner at (x, y).
void Composite(Image& base, const Image& top, int x, int y);

}  // namespace assetgen
