/*
 * Draws an asset's picture in memory and converts pictures to and from PNG bytes. Paint works
 * pixel by pixel, laying card, medallion and emblem over each other by coverage, with edges
 * softened by signed distances or by sampling. A glyph, when given, replaces the emblem and is
 * composited once the card is finished. Sizes scale with the shorter side, and choices the
 * manifest leaves open come from generators seeded by the name, so equal input gives equal pixels.
 */
#include "tools/assetgen/picture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include "tools/assetgen/emoji.h"

namespace assetgen {
namespace {

// Collects the layers of one pixel, starting fully transparent. Paint divides the alpha out again
// when it stores the bytes.
struct Px {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied, 0..1
};
struct Col {
    double r, g, b;
};

Col Mix(Col a, Col b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
constexpr Col kWhite{1, 1, 1}, kBlack{0, 0, 0};

// Paints `c` over `p` with the given coverage.
void Over(Px& p, Col c, double cover) {
    // Callers pass raw distances such as 0.5 - d, which run far outside 0 to 1, so the clamp is
    // what makes them a coverage.
    cover = std::clamp(cover, 0.0, 1.0);
    p.r = c.r * cover + p.r * (1 - cover);
    p.g = c.g * cover + p.g * (1 - cover);
    p.b = c.b * cover + p.b * (1 - cover);
    p.a = cover + p.a * (1 - cover);
}

// Signed distance to a rounded rectangle centred at the origin (negative inside).
double RoundedBox(double x, double y, double hw, double hh, double r) {
    // Measures from a box shrunk by r, then takes r off again, which rounds the corners. With hw =
    // hh = 128 and r = 30.72, the point (128, 0) gives 30.72 - 30.72 = 0, on the edge, and the
    // centre gives -128.
    const double qx = std::abs(x) - hw + r, qy = std::abs(y) - hh + r;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

struct Pt {
    double x, y;
};

bool InPolygon(const std::vector<Pt>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt &a = poly[i], &b = poly[j];
        // Even-odd test: each edge crossed to the right of the point flips the answer. The first
        // condition rules out horizontal edges, so the division cannot be by zero.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

std::vector<Pt> Regular(int points, double r, double inner) {
    // Point up (image y grows downwards).
    std::vector<Pt> out;
    // A positive inner radius doubles the corners and alternates the two radii: five points make
    // the ten corners of a star.
    const int n = inner > 0 ? points * 2 : points;
    for (int i = 0; i < n; ++i) {
        const double rr = inner > 0 && (i % 2) ? inner : r;
        const double ang = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / n;
        out.push_back({rr * std::cos(ang), rr * std::sin(ang)});
    }
    return out;
}

// An emblem of radius R centred at the origin: a disc, a ring or a polygon.
struct Emblem {
    std::string name;
    double R = 0;
    std::vector<Pt> poly;

    // Tests the member, since n has been moved from. "circle" and "ring" get no polygon; Contains
    // decides them by distance.
    Emblem(std::string n, double r) : name(std::move(n)), R(r) {
        if (name == "diamond") {
            poly = {{0, -R}, {R * 0.72, 0}, {0, R}, {-R * 0.72, 0}};
        } else if (name == "star") {
            poly = Regular(5, R, R * 0.45);
        } else if (name == "triangle") {
            poly = Regular(3, R, 0);
            for (auto& p : poly) p.y += R * 0.15;  // optical centre
        } else if (name == "hexagon") {
            poly = Regular(6, R * 0.9, 0);
        } else if (name == "cross") {
            const double a = R * 0.3, b = R * 0.9;
            poly = {{-a, -b}, {a, -b}, {a, -a}, {b, -a}, {b, a},   {a, a},
                    {a, b},   {-a, b}, {-a, a}, {-b, a}, {-b, -a}, {-a, -a}};
        } else if (name == "shield") {
            poly = {{-0.75 * R, -0.85 * R}, {0.75 * R, -0.85 * R}, {0.75 * R, 0.05 * R},
                    {0.6 * R, 0.45 * R},    {0.32 * R, 0.75 * R},  {0, 0.95 * R},
                    {-0.32 * R, 0.75 * R},  {-0.6 * R, 0.45 * R},  {-0.75 * R, 0.05 * R}};
        }
    }
    bool Contains(double x, double y) const {
        const double d = std::sqrt(x * x + y * y);
        if (name == "circle") return d <= R * 0.8;
        if (name == "ring") return d <= R * 0.9 && d >= R * 0.55;
        return InPolygon(poly, x, y);
    }
};

// The derived emblem is an index into this list, so reordering it changes existing pictures, and
// its length must match the range in EmblemOf.
const char* kEmblemNames[] = {"circle", "ring", "diamond", "star", "triangle", "hexagon", "cross", "shield"};

}  // namespace

std::string EmblemOf(const Asset& asset) {
    if (!asset.emblem.empty()) return asset.emblem;
    // The constant mixed into the hash gives the emblem its own random sequence, apart from those
    // of the colour and the stripes.
    Rng rng(NameHash(asset.name) ^ 0xE3B1Eull);
    return kEmblemNames[rng.Range(0, 7)];
}

Image Paint(const Asset& asset, const Image* glyph) {
    Image img;
    img.width = asset.width > 0 ? asset.width : kDefaultPictureSize;
    img.height = asset.height > 0 ? asset.height : kDefaultPictureSize;
    const Rgb rgb = AssetColour(asset);
    const Col base{rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0};
    const Col top = Mix(base, kWhite, 0.25), bottom = Mix(base, kBlack, 0.35);
    const Col border = Mix(base, kBlack, 0.55);
    const Col medal = Mix(base, kBlack, 0.3), medalRim = Mix(base, kWhite, 0.55);
    const Col mark = Mix(base, kWhite, 0.88);

    // The shorter side m sets the proportions. At 256 by 256 the corner is 30.72, the border 6.4
    // and the plain medallion radius 76.8 pixels; the lower limits keep the border and rim visible
    // on tiny pictures.
    const double W = img.width, H = img.height, m = std::min(W, H);
    const double corner = 0.12 * m, edge = std::max(2.0, 0.025 * m);
    const double medalR = (glyph ? 0.40 : 0.30) * m, rim = std::max(1.5, 0.02 * m), emblemR = 0.19 * m;
    const Emblem emblem(EmblemOf(asset), emblemR);
    // Faint diagonal stripes, their spacing from the name, so that two
    // pictures of one colour still differ at a glance.
    Rng rng(NameHash(asset.name) ^ 0x57121Eull);
    const double stripe = m / rng.Range(6, 12);

    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // The pixel's centre, measured from the middle of the picture, as the distance
            // functions expect.
            const double px = x + 0.5 - W / 2, py = y + 0.5 - H / 2;
            Px p;
            // The card: gradient fill, border, anti-aliased rounded edge.
            const double d = RoundedBox(px, py, W / 2, H / 2, corner);
            Col fill = Mix(top, bottom, (y + 0.5) / H);
            if (static_cast<int>(std::floor((x + y) / stripe)) % 2) fill = Mix(fill, kWhite, 0.05);
            // d is negative inside the card. With a border of 6.4 the fill is pure below d = -6.9
            // and fully border colour from -5.9 on.
            fill = Mix(fill, border, std::clamp(d + edge + 0.5, 0.0, 1.0));
            // Coverage falls from 1 half a pixel inside the edge to 0 half a pixel outside, which
            // smooths the outline.
            Over(p, fill, 0.5 - d);
            // The medallion and its rim.
            const double dc = std::sqrt(px * px + py * py) - medalR;
            // The rim is a full disc, and the smaller medallion painted over it leaves just a ring
            // showing, so the order matters.
            Over(p, medalRim, 0.5 - dc);
            Over(p, medal, 0.5 - (dc + rim));
            // The emblem, 4 x 4 samples a pixel near it.
            if (!glyph && std::abs(px) <= emblemR + 1 && std::abs(py) <= emblemR + 1) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += emblem.Contains(x + (sx + 0.5) / 4 - W / 2, y + (sy + 0.5) / 4 - H / 2);
                Over(p, mark, hits / 16.0);
            }
            uint8_t* o = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            const double a = p.a;
            // PNG stores colour not multiplied by alpha, so it is divided out here; a fully
            // transparent pixel becomes black and avoids a division by zero.
            auto ch = [&](double v) {
                return static_cast<uint8_t>(std::lround(std::clamp(a > 0 ? v / a : 0.0, 0.0, 1.0) * 255));
            };
            o[0] = ch(p.r);
            o[1] = ch(p.g);
            o[2] = ch(p.b);
            o[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
        }
    }
    if (glyph) {
        // At 256 pixels the side is 158.72, rounded to 159, and the glyph's box starts at (256 -
        // 159) / 2 = 48.
        const int side = static_cast<int>(std::lround(0.62 * m));
        Composite(img, FitInto(*glyph, side, side), (img.width - side) / 2, (img.height - side) / 2);
    }
    return img;
}

std::vector<uint8_t> EncodePng(const Image& image) {
    png_image pi;
    // libpng needs the struct zeroed and the version set before its first call.
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(image.width);
    pi.height = static_cast<png_uint_32>(image.height);
    pi.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer this call just reports the size needed; the second one writes. A row stride
    // of 0 means tightly packed rows, so rgba must hold width * height * 4 bytes.
    if (!png_image_write_to_memory(&pi, nullptr, &size, 0, image.rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("libpng: ") + pi.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&pi, out.data(), &size, 0, image.rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("libpng: ") + pi.message);
    out.resize(size);
    png_image_free(&pi);
    return out;
}

Image DecodePng(const std::vector<uint8_t>& bytes) {
    Image img;
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&pi, bytes.data(), bytes.size())) return img;
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format as well
    // as the dimensions.
    pi.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(pi));
    if (!png_image_finish_read(&pi, nullptr, px.data(), 0, nullptr)) {
        png_image_free(&pi);
        return img;
    }
    // Filled in after a successful read, so a failure returns an image of size 0 by 0 with no
    // pixels.
    img.width = static_cast<int>(pi.width);
    img.height = static_cast<int>(pi.height);
    img.rgba = std::move(px);
    return img;
}

}  // namespace assetgen
