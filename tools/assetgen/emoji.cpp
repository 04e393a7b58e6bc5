/*
 * Turns named emoji into RGBA pixel images. LoadPictureMap reads which glyph each name stands for,
 * GlyphRenderer draws one glyph at the font's own size, FitInto scales an image to a wanted size,
 * and Composite paints one image over another. Images pass between these steps with straight (not
 * premultiplied) alpha and rows without padding. Problems in the map are collected as lines of
 * text and reading goes on where it can, while a rendering failure throws, so a caller has to
 * handle both.
 */
#include "tools/assetgen/emoji.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace assetgen {
namespace {

// The code points of a UTF-8 text (bad bytes give U+FFFD).
std::vector<uint32_t> CodePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length, and 0 marks a byte that cannot start
        // one. 0xF0 >> 3 is 30, so four bytes follow that pattern.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so decoding picks up again at the next possible lead byte.
            // This also keeps a sequence cut off by the end of the text from being read past it.
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits, and each further byte adds six. For F0 9F
        // 94 A5 the mask is 0x07, the lead gives 0, and the rest build up 0x1F525.
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string Hex(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", cp);
    return buf;
}

}  // namespace

PictureMap LoadPictureMap(const std::string& file, std::vector<std::string>& errors) {
    PictureMap map;
    // Set before anything can fail, so that even a map returned early can name its file in
    // messages.
    map.file = file;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(file + ": cannot be read");
        return map;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        errors.push_back(file + ": not JSON: " + e.what());
        return map;
    }
    if (!j.is_object() || !j.contains("font") || !j["font"].is_string()) {
        errors.push_back(file + ": font: expected the font file's path");
        return map;
    }
    map.font = j["font"].get<std::string>();
    if (!j.contains("pictures") || !j["pictures"].is_object()) {
        errors.push_back(file + ": pictures: expected { name: glyph }");
        return map;
    }
    for (auto& [name, glyph] : j["pictures"].items()) {
        // The test counts code points, not visible symbols: an emoji followed by the variation
        // selector U+FE0F counts as two and is refused. A refused entry is left out of the map and
        // the others are still read.
        if (!glyph.is_string() || CodePoints(glyph.get<std::string>()).size() != 1) {
            errors.push_back(file + ": pictures." + name + ": expected one emoji (one code point)");
            continue;
        }
        map.glyphs[name] = glyph.get<std::string>();
    }
    // The frames are optional; without them the set stays empty and no error is added.
    if (j.contains("frames")) {
        if (!j["frames"].is_array()) {
            errors.push_back(file + ": frames: expected [ sprite name, ... ]");
            return map;
        }
        for (const auto& f : j["frames"]) {
            if (!f.is_string()) {
                errors.push_back(file + ": frames: expected sprite names");
                continue;
            }
            const std::string name = f.get<std::string>();
            // A name in both places is reported but still goes into the frames, so the map holds
            // it twice and the caller must look at `errors`.
            if (map.glyphs.count(name)) errors.push_back(file + ": frames: " + name + " is a picture too");
            map.frames.insert(name);
        }
    }
    return map;
}

std::string SpritePath(const std::string& name) {
    return "BuildResData/ResUI/Sprite/" + name + ".png";
}

struct GlyphRenderer::Impl {
    TTF_Font* font = nullptr;
    // Whether this object still owes SDL_ttf a TTF_Quit for its TTF_Init.
    bool ttfUp = false;
};

GlyphRenderer::GlyphRenderer(const std::string& fontFile) : impl_(std::make_unique<Impl>()) {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf could not start: ") + TTF_GetError());
    impl_->ttfUp = true;
    // The colour font has one bitmap size; FreeType picks it for this one.
    impl_->font = TTF_OpenFont(fontFile.c_str(), 109);
    if (!impl_->font) {
        // The destructor does not run when a constructor throws, so SDL_ttf is shut down here by
        // hand. The message is copied first because TTF_Quit comes before its use.
        std::string why = TTF_GetError();
        TTF_Quit();
        impl_->ttfUp = false;
        throw std::runtime_error("the picture font " + fontFile + " cannot be opened: " + why +
                                 " (install fonts-noto-color-emoji: tools/deps.sh)");
    }
}

GlyphRenderer::~GlyphRenderer() {
    // The font has to be closed while SDL_ttf is still up, so this comes before TTF_Quit.
    if (impl_->font) TTF_CloseFont(impl_->font);
    if (impl_->ttfUp) TTF_Quit();
}

Image GlyphRenderer::Render(const std::string& name, const std::string& glyph) {
    const auto cps = CodePoints(glyph);
    if (cps.size() != 1) throw std::runtime_error(name + ": the picture must be one emoji");
    const uint32_t cp = cps[0];
    // Asked first because a font may draw a placeholder box for a code point it lacks, which would
    // pass as a picture.
    if (!TTF_GlyphIsProvided32(impl_->font, cp))
        throw std::runtime_error(name + ": the picture font has no glyph for " + Hex(cp) + " (\"" + glyph +
                                 "\")");
    SDL_Surface* s = TTF_RenderGlyph32_Blended(impl_->font, cp, SDL_Color{255, 255, 255, 255});
    if (!s) throw std::runtime_error(name + ": " + Hex(cp) + " could not be rendered: " + TTF_GetError());
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which is the layout Image
    // uses and the alpha test below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) throw std::runtime_error(name + ": " + Hex(cp) + " could not be converted: " + SDL_GetError());
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be larger than width * 4, while Image rows
    // follow each other directly.
    for (int y = 0; y < img.height; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                    img.width * 4, img.rgba.data() + static_cast<size_t>(y) * img.width * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    bool any = false;
    // Looks at the alpha bytes alone (3, 7, 11, ...) and stops at the first that is not zero. A
    // glyph that the font lists but draws empty becomes an error instead of an invisible picture.
    for (size_t i = 3; i < img.rgba.size() && !any; i += 4) any = img.rgba[i] != 0;
    if (!any) throw std::runtime_error(name + ": the picture font drew nothing for " + Hex(cp));
    return img;
}

Image FitInto(const Image& src, int w, int h) {
    Image out;
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    if (src.width <= 0 || src.height <= 0) return out;
    // The smaller ratio makes both sides fit. A 200 x 100 source in 128 x 128 gets scale 0.64 and
    // becomes 128 x 64, with oy = 32, so rows 0 to 31 and 96 to 127 stay transparent.
    const double scale = std::min(static_cast<double>(w) / src.width, static_cast<double>(h) / src.height);
    const double dw = src.width * scale, dh = src.height * scale;
    const double ox = (w - dw) / 2, oy = (h - dh) / 2;
    // Each target pixel averages the source area it covers (premultiplied).
    for (int y = 0; y < h; ++y) {
        // Maps the target row back to a span of source rows. At scale 0.64 one target pixel spans
        // 1 / 0.64 = 1.5625 source pixels.
        const double sy0 = (y - oy) / scale, sy1 = (y + 1 - oy) / scale;
        if (sy1 <= 0 || sy0 >= src.height) continue;
        for (int x = 0; x < w; ++x) {
            const double sx0 = (x - ox) / scale, sx1 = (x + 1 - ox) / scale;
            if (sx1 <= 0 || sx0 >= src.width) continue;
            double r = 0, g = 0, b = 0, a = 0, area = 0;
            for (int yy = std::max(0, static_cast<int>(std::floor(sy0)));
                 yy < std::min(src.height, static_cast<int>(std::ceil(sy1))); ++yy) {
                const double cy = std::min<double>(yy + 1, sy1) - std::max<double>(yy, sy0);
                for (int xx = std::max(0, static_cast<int>(std::floor(sx0)));
                     xx < std::min(src.width, static_cast<int>(std::ceil(sx1))); ++xx) {
                    // The share of this source column inside the span: for a span from 0 to
                    // 1.5625, column 0 counts 1 and column 1 counts 0.5625.
                    const double cx = std::min<double>(xx + 1, sx1) - std::max<double>(xx, sx0);
                    const double cov = cx * cy;
                    const uint8_t* p = &src.rgba[(static_cast<size_t>(yy) * src.width + xx) * 4];
                    // Colours are weighted by alpha so that the hidden colour of transparent
                    // pixels does not bleed into the edges.
                    const double pa = p[3] / 255.0;
                    r += p[0] * pa * cov;
                    g += p[1] * pa * cov;
                    b += p[2] * pa * cov;
                    a += pa * cov;
                    area += cov;
                }
            }
            // Scale factor area: the full pixel is 1 / scale^2 source pixels.
            const double full = 1.0 / (scale * scale);
            uint8_t* o = &out.rgba[(static_cast<size_t>(y) * w + x) * 4];
            if (a <= 0) continue;
            // Dividing by the summed alpha turns the weighted colour back into straight alpha.
            o[0] = static_cast<uint8_t>(std::lround(std::clamp(r / a, 0.0, 255.0)));
            o[1] = static_cast<uint8_t>(std::lround(std::clamp(g / a, 0.0, 255.0)));
            o[2] = static_cast<uint8_t>(std::lround(std::clamp(b / a, 0.0, 255.0)));
            o[3] =
                static_cast<uint8_t>(std::lround(std::clamp(a / std::max(area, full) * 255.0, 0.0, 255.0)));
        }
    }
    return out;
}

// Blends with the usual "over" rule on straight alpha and changes `base` in place. The base keeps
// its size: parts of `top` outside it are clipped, so x0 and y0 may be negative.
void Composite(Image& base, const Image& top, int x0, int y0) {
    for (int y = 0; y < top.height; ++y) {
        const int by = y + y0;
        if (by < 0 || by >= base.height) continue;
        for (int x = 0; x < top.width; ++x) {
            const int bx = x + x0;
            if (bx < 0 || bx >= base.width) continue;
            const uint8_t* t = &top.rgba[(static_cast<size_t>(y) * top.width + x) * 4];
            uint8_t* b = &base.rgba[(static_cast<size_t>(by) * base.width + bx) * 4];
            const double ta = t[3] / 255.0, ba = b[3] / 255.0;
            // White at alpha 51 (0.2) over opaque black gives oa = 1 and a channel value of 51.
            // Where both are fully transparent oa is 0, and the pixel is skipped to avoid dividing
            // by it.
            const double oa = ta + ba * (1 - ta);
            if (oa <= 0) continue;
            for (int c = 0; c < 3; ++c)
                b[c] = static_cast<uint8_t>(std::lround((t[c] * ta + b[c] * ba * (1 - ta)) / oa));
            b[3] = static_cast<uint8_t>(std::lround(oa * 255));
        }
    }
}

}  // namespace assetgen
