#pragma once
// Turning manifest entries into files of the built resource folder, at the
// paths the game's loader reads (AssetManager::LocalResourcePath plus the
// extension that decides the object: .wav, .png, .layout.json).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/emoji.h"
#include "tools/assetgen/manifest.h"

namespace assetgen {

// "ResSound/ui_dianji_soundpkg.wav", "BuildResData/ResUI/Texture/hero_1_texpkg.png",
// "BuildResData/ResEffect/EffectPKG/kz_hit_effectpkg.layout.json", ...
std::string OutputPath(const Asset& asset);

// The file's bytes.
std::vector<uint8_t> BuildAsset(const Asset& asset, const Image* glyph = nullptr);

// Placeholder templates in the layout format: an effect is a coloured flash
// that pulses (a "burst") or breathes (a "glow") in its own panel above its
// parent's widgets; a model is a plain object.
std::string EffectLayout(const Asset& asset);
// The picture of an effect's flash sprite (core: its core's), white for the
// layout's colour to tint.
Image EffectSprite(bool core);
std::string ModelLayout(const Asset& asset);

struct GenerateResult {
    int written = 0;    // new or changed files
    int unchanged = 0;  // files already holding the same bytes (left untouched)
    int removed = 0;    // files of an earlier run no longer in the manifest
    std::vector<std::string> errors;
};

// Writes every asset under `resDir`, rewriting only files whose bytes
// change. `listFile` keeps the paths written, one a line: files listed by an
// earlier run and no longer generated are removed, so a name dropped from the
// manifest does not linger in the resource folder. With `pictures`, the
// pictures it names show their glyph, and each plain name in it becomes a
// sprite picture (SpritePath); a glyph the font lacks is an error naming it.
GenerateResult Generate(const std::vector<Asset>& assets, const std::string& resDir,
                        const std::string& listFile, const PictureMap* pictures = nullptr);

}  // namespace assetgen
