#pragma once
// Pictures (hero portraits, card icons): a rounded card with a vertical
// gradient in the asset's colour, a thin border, and a simple geometric
// emblem on a medallion, all derived from the name. PNG through libpng.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"

namespace assetgen {

constexpr int kDefaultPictureSize = 256;

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// With a glyph (a picture of the thing), the glyph takes the emblem's place on
// a larger medallion.
Image Paint(const Asset& asset, const Image* glyph = nullptr);
// A PNG file of the image (RGBA, 8 bits a channel, no time stamp, so the
// same image always gives the same bytes). Throws std::runtime_error when
// libpng fails.
std::vector<uint8_t> EncodePng(const Image& image);
// Reads a PNG back to RGBA (tests, and the check of generated files); an
// empty image when the bytes are not a PNG libpng can read.
Image DecodePng(const std::vector<uint8_t>& bytes);

// The emblem a picture shows: the manifest's, or one from its name.
std::string EmblemOf(const Asset& asset);

}  // namespace assetgen
