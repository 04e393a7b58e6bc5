/*
 * Builds the resource files for a list of assets and deletes those an earlier run made that are no
 * longer wanted. Generate gathers all jobs first, then makes each one's bytes in memory and writes
 * them only if they differ from the file on disk. An effect becomes three jobs, a layout and two
 * sprites, tied together by name alone. The list file carries the relative paths from one run to
 * the next: it is read for removals after the jobs and then replaced. A failed job adds an error
 * line and the rest go on, but a font that cannot be opened ends the run before any file is
 * touched.
 */
#include "tools/assetgen/generate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "core/asset_manager.h"
#include "core/file_path.h"
#include "tools/assetgen/picture.h"
#include "tools/assetgen/synth.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

using ojson = nlohmann::ordered_json;

std::string Hex(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}
// Moves each channel the fraction `t` of its way to 255: 55 with t = 0.6 gives 175. `t` must lie
// in 0..1 for the result to fit a byte.
Rgb Lighter(Rgb c, double t) {
    auto up = [t](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) * t); };
    return {up(c.r), up(c.g), up(c.b)};
}

// Cuts at the last underscore, so "monster_49_iconpkg" gives "monster_49". A name without one
// comes back whole.
std::string Stem(const std::string& name) {
    const size_t at = name.rfind('_');
    return at == std::string::npos ? name : name.substr(0, at);
}

std::string Extension(Kind kind) {
    switch (kind) {
        case Kind::Sound:
        case Kind::Music:
            return ".wav";
        case Kind::Texture:
        case Kind::Icon:
            return ".png";
        case Kind::Effect:
        case Kind::Model:
            break;
    }
    return ".layout.json";
}

// False for a file that is not there, which Generate takes as "must be written".
bool ReadAll(const fs::path& p, std::vector<uint8_t>& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside the target and renamed over it, so a reader never sees half
// a file.
bool WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes, std::string& err) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    if (ec) {
        err = p.parent_path().string() + ": " + ec.message();
        return false;
    }
    // In the same folder as the target, so the rename stays within one file system.
    const fs::path tmp = p.string() + ".tmp";
    {
        // The inner block closes the stream before the rename, so buffered bytes are in the file
        // by then.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            err = tmp.string() + ": cannot be written";
            return false;
        }
    }
    fs::rename(tmp, p, ec);
    if (ec) {
        // The message is built before the cleanup, which reuses `ec` and would overwrite the
        // reason.
        err = p.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// Decides which lines of the list file may be joined to the resource folder for deletion. It
// compares whole path parts as text: "a/../b" is refused, "a..b" is accepted, and links on disk
// are not looked at.
bool SafeRelative(const std::string& rel) {
    if (rel.empty() || rel.front() == '/') return false;
    for (const auto& part : fs::path(rel))
        if (part == "..") return false;
    return true;
}

}  // namespace

// The path is relative to the resource folder: Generate joins it to `resDir` and also stores it in
// the list file.
std::string OutputPath(const Asset& asset) {
    return AssetManager::LocalResourcePath(FilePath::GetAssetType(asset.name), asset.name) +
           Extension(asset.kind);
}

Image EffectSprite(bool core) {
    // White, so the layout's colour tints it: a soft ring that fades out at
    // its edge (the flash), or a disc brightest at its centre (the core).
    const int side = kSpriteSide;
    Image img{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4, 255)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Pixel centres are mapped to -1..1, so r is 0 at the middle and 1 where the circle
            // touches the sides. The corners lie beyond 1 and stay transparent.
            const double dx = (x + 0.5) / side * 2 - 1, dy = (y + 0.5) / side * 2 - 1;
            const double r = std::sqrt(dx * dx + dy * dy);
            double a = 0;
            if (core) {
                // The exponent makes the disc fall off faster than a straight line: alpha is about
                // 0.33 at r = 0.5.
                a = r >= 1 ? 0 : std::pow(1 - r, 1.6);
            } else {
                // A bell curve that peaks at r = 0.78 and has dropped to about 0.37 at r = 0.9.
                const double ring = std::exp(-std::pow((r - 0.78) / 0.12, 2));
                // The faint 0.25 * (1 - r) fills the inside of the ring. The last factor fades the
                // outer 0.06 to nothing (half at r = 0.97), since the curve alone would end in a
                // visible step at r = 1.
                a = r >= 1 ? 0 : std::max(ring, 0.25 * (1 - r)) * std::min(1.0, (1 - r) / 0.06);
            }
            img.rgba[(static_cast<size_t>(y) * side + x) * 4 + 3] =
                static_cast<uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
        }
    return img;
}

std::string EffectLayout(const Asset& asset) {
    const Rgb c = AssetColour(asset);
    const bool glow = asset.tone == "glow";
    // The layout refers to the sprites as the stem and the stem plus "_core". Generate makes the
    // pictures under these same names, so a change here must be made there too.
    const std::string sprite = Stem(asset.name);
    ojson outer = {{"type", "UISprite"}, {"atlas", "fx"}, {"sprite", sprite},
                   {"size", {160, 160}}, {"depth", 1},    {"color", Hex(c)}};
    // The core sits above the flash by its higher depth, and is smaller and 60% nearer to white.
    ojson inner = {{"type", "UISprite"}, {"atlas", "fx"}, {"sprite", sprite + "_core"},
                   {"size", {90, 90}},   {"depth", 2},    {"color", Hex(Lighter(c, 0.6))}};
    ojson outerTweens, innerTweens;
    if (glow) {
        // Lasting states (shields, poison, curses): a slow breath.
        outerTweens = {
            {{"type", "TweenAlpha"}, {"from", 0.3}, {"to", 0.75}, {"duration", 0.8}, {"style", "PingPong"}},
            {{"type", "TweenScale"},
             {"from", 0.95},
             {"to", 1.08},
             {"duration", 0.8},
             {"method", "EaseInOut"},
             {"style", "PingPong"}}};
        innerTweens = {
            {{"type", "TweenAlpha"}, {"from", 0.2}, {"to", 0.5}, {"duration", 0.8}, {"style", "PingPong"}}};
    } else {
        // Hits and pick-ups: a flash that spreads and fades, repeated while shown.
        outerTweens = {
            {{"type", "TweenScale"},
             {"from", 0.6},
             {"to", 1.25},
             {"duration", 0.5},
             {"method", "EaseOut"},
             {"style", "Loop"}},
            {{"type", "TweenAlpha"}, {"from", 0.9}, {"to", 0.0}, {"duration", 0.5}, {"style", "Loop"}}};
        innerTweens = {
            {{"type", "TweenScale"},
             {"from", 0.3},
             {"to", 0.9},
             {"duration", 0.35},
             {"method", "EaseOut"},
             {"style", "Loop"}},
            {{"type", "TweenAlpha"}, {"from", 1.0}, {"to", 0.0}, {"duration", 0.35}, {"style", "Loop"}}};
    }
    // array() is spelled out because a brace list around a single JSON value can be taken as a
    // copy of that value. The sprite comes first and its tweens follow in the same component list.
    ojson outerComps = ojson::array({outer});
    for (auto& t : outerTweens) outerComps.push_back(t);
    ojson innerComps = ojson::array({inner});
    for (auto& t : innerTweens) innerComps.push_back(t);
    ojson layout = {{"layout", 1},
                    {"root",
                     {{"name", asset.name},
                      {"components", ojson::array({{{"type", "UIPanel"}, {"depth", 30}}})},
                      {"children", ojson::array({{{"name", "flash"}, {"components", outerComps}},
                                                 {{"name", "core"}, {"components", innerComps}}})}}}};
    // ordered_json keeps the keys in the order written, so the same asset gives the same bytes and
    // Generate can see that its file has not changed.
    return layout.dump(1) + "\n";
}

// A model's layout is a single root node with the asset's name and no components or children.
std::string ModelLayout(const Asset& asset) {
    ojson layout = {{"layout", 1}, {"root", {{"name", asset.name}}}};
    return layout.dump(1) + "\n";
}

// Returns the whole file's contents. `glyph` may be null and matters only for textures and icons;
// the other kinds ignore it.
std::vector<uint8_t> BuildAsset(const Asset& asset, const Image* glyph) {
    switch (asset.kind) {
        case Kind::Sound:
        case Kind::Music:
            return EncodeWav(Synthesize(asset));
        case Kind::Texture:
        case Kind::Icon:
            return EncodePng(Paint(asset, glyph));
        case Kind::Effect: {
            const std::string s = EffectLayout(asset);
            return {s.begin(), s.end()};
        }
        case Kind::Model:
            break;
    }
    const std::string s = ModelLayout(asset);
    return {s.begin(), s.end()};
}

GenerateResult Generate(const std::vector<Asset>& assets, const std::string& resDir,
                        const std::string& listFile, const PictureMap* pictures) {
    GenerateResult r;
    const fs::path root(resDir);
    std::set<std::string> now;
    std::string list;
    // Stays null when no picture map is given; pictures are then painted without a glyph.
    std::unique_ptr<GlyphRenderer> glyphs;
    if (pictures) {
        try {
            glyphs = std::make_unique<GlyphRenderer>(pictures->font);
        } catch (const std::exception& e) {
            r.errors.push_back(pictures->file + ": " + e.what());
            return r;
        }
    }
    struct Job {
        // Points into `assets`, which outlives the jobs.
        const Asset* asset = nullptr;  // null: a sprite picture
        std::string name, where, rel;
        int effectPart = 0;  // an effect's sprite: 1 its flash, 2 its core
    };
    std::vector<Job> jobs;
    std::set<std::string> manifestNames;
    for (const auto& a : assets) {
        jobs.push_back({&a, a.name, a.where, OutputPath(a)});
        // Collected in full before the picture map is gone through, so that its "pkg" names can be
        // checked against the whole manifest.
        manifestNames.insert(a.name);
        if (a.kind == Kind::Effect) {
            // The pictures of the effect's two sprites (EffectLayout), tinted
            // and animated by the layout's colours and tweens.
            const std::string stem = Stem(a.name);
            jobs.push_back({nullptr, stem, a.where + ": its flash", SpritePath(stem), 1});
            jobs.push_back({nullptr, stem + "_core", a.where + ": its core", SpritePath(stem + "_core"), 2});
        }
    }
    if (pictures)
        for (const auto& [name, glyph] : pictures->glyphs) {
            // Such a name adds no job: it only supplies the glyph for a picture the manifest
            // already lists, so one missing there is an error.
            if (name.ends_with("pkg")) {
                if (!manifestNames.count(name))
                    r.errors.push_back(pictures->file + ": pictures." + name +
                                       ": no such picture in the manifest");
                continue;
            }
            jobs.push_back({nullptr, name, pictures->file + ": pictures." + name, SpritePath(name)});
        }
    for (const auto& job : jobs) {
        const std::string& rel = job.rel;
        // The path is claimed before the build, so the first job keeps it. If the map names a
        // sprite that an effect also makes, the effect's job was queued earlier and the map's
        // entry is reported.
        if (!now.insert(rel).second) {
            r.errors.push_back(job.where + ": " + rel + " is made twice");
            continue;
        }
        // Listed before the build can fail. The file of a failed job thus stays known to later
        // runs, and the removal below leaves the old copy in place.
        list += rel + "\n";
        std::vector<uint8_t> bytes;
        try {
            std::optional<Image> glyph;
            if (glyphs)
                if (auto it = pictures->glyphs.find(job.name); it != pictures->glyphs.end())
                    glyph = glyphs->Render(job.name, it->second);
            if (job.effectPart) {
                bytes = EncodePng(EffectSprite(job.effectPart == 2));
            } else if (job.asset) {
                const bool picture = job.asset->kind == Kind::Texture || job.asset->kind == Kind::Icon;
                // Null unless the asset is a texture or icon that has a glyph in the map.
                bytes = BuildAsset(*job.asset, picture && glyph ? &*glyph : nullptr);
            } else {
                // A job with neither an asset nor an effect part comes from the map's own glyphs,
                // so the lookup above has found it and `glyph` is set.
                bytes = EncodePng(FitInto(*glyph, kSpriteSide, kSpriteSide));
            }
        } catch (const std::exception& e) {
            r.errors.push_back(job.where + ": " + e.what());
            continue;
        }
        const fs::path target = root / rel;
        std::vector<uint8_t> old;
        // An equal file is not written again, so its modification time stays as it was.
        if (ReadAll(target, old) && old == bytes) {
            r.unchanged++;
            continue;
        }
        std::string err;
        if (WriteAll(target, bytes, err))
            r.written++;
        else
            r.errors.push_back(job.where + ": " + err);
    }
    // Files an earlier run made and this one does not.
    std::ifstream before(listFile);
    // On a first run there is no list file and the loop does not start. Deletion waits until all
    // jobs are done, because only then does `now` hold every path of this run.
    for (std::string line; std::getline(before, line);) {
        if (line.empty() || now.count(line) || !SafeRelative(line)) continue;
        std::error_code ec;
        // remove() returns false for a file that is already gone, so only real deletions are
        // counted.
        if (fs::remove(root / line, ec)) r.removed++;
    }
    // Closed before the list file is replaced under the same name.
    before.close();
    std::string err;
    if (!WriteAll(listFile, {list.begin(), list.end()}, err)) r.errors.push_back(err);
    return r;
}

}  // namespace assetgen
