/*
 * Turns the JSON manifest into a list of checked Asset records and supplies the repeatable values
 * that fill in what an entry leaves out. One table of kinds drives the checks: it says which name
 * type, tones and fields each kind accepts. ParseManifest first vets the per-kind defaults, then
 * builds each entry by applying those defaults and laying the entry's own fields over them.
 * Problems are collected as text and not thrown, so one run can report many; a caller must look at
 * the error list, since the entries that passed are still returned. The hash and generator at the
 * end depend on nothing but their seed, so the same name gives the same look on each run.
 */
#include "tools/assetgen/manifest.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/file_path.h"

namespace assetgen {
namespace {

using nlohmann::json;

// One row of the rules for a kind. An empty tones list means the kind refuses a tone, picture
// allows size and emblem, and sound allows seconds. The type is what a name is checked against;
// the suffix is the text shown to people when that check fails.
struct KindInfo {
    Kind kind;
    const char* name;
    EAssetType type;
    const char* suffix;
    std::vector<std::string> tones;
    bool picture;
    bool sound;
};

// Built on the first call and constant from then on, so the pointers and references that FindKind
// and Info hand out stay valid until the program ends.
const std::vector<KindInfo>& Kinds() {
    static const std::vector<KindInfo> kinds = {
        {Kind::Sound,
         "sound",
         EAssetType::Sound,
         "_soundpkg",
         {"blip", "tone", "chord", "arp", "fall", "noise", "pulse"},
         false,
         true},
        {Kind::Music, "music", EAssetType::Sound, "_soundpkg", {"major", "minor"}, false, true},
        {Kind::Texture, "texture", EAssetType::Texture, "_texpkg", {}, true, false},
        {Kind::Icon, "icon", EAssetType::Icon, "_iconpkg", {}, true, false},
        {Kind::Effect, "effect", EAssetType::Effect, "_effectpkg", {"burst", "glow"}, false, false},
        {Kind::Model, "model", EAssetType::Model, "_modelpkg", {}, false, false},
    };
    return kinds;
}

// The match is exact and case-sensitive; an unknown name gives null, which callers turn into an
// error.
const KindInfo* FindKind(const std::string& name) {
    for (const auto& k : Kinds())
        if (name == k.name) return &k;
    return nullptr;
}
const KindInfo& Info(Kind kind) {
    for (const auto& k : Kinds())
        if (k.kind == kind) return k;
    // A Kind without a row falls back to the first one, sound, so a new enumerator needs its own
    // row to get the right name and suffix.
    return Kinds().front();
}

// Each name accepted here needs a shape in the Emblem struct of picture.cpp; one without a shape
// there has an empty polygon and draws nothing.
const std::vector<std::string> kEmblems = {"circle",   "ring",    "diamond", "star",
                                           "triangle", "hexagon", "cross",   "shield"};

bool ValidName(const std::string& s) {
    // Names become file names in the resource folder: keep them plain.
    if (s.empty() || s.size() > 120) return false;
    // Slashes, dots and spaces are refused, so a name cannot spell a path. The explicit ranges do
    // not depend on the locale.
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Takes exactly seven characters, in either case: "#FF8000" gives the digits 15, 15, 8, 0, 0, 0
// and so the colour 255, 128, 0. Anything else gives nullopt, and the caller words the error.
std::optional<Rgb> ParseColour(const json& v) {
    if (!v.is_string()) return std::nullopt;
    const std::string s = v.get<std::string>();
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int d[6];
    for (int i = 0; i < 6; ++i)
        if ((d[i] = hex(s[static_cast<size_t>(i) + 1])) < 0) return std::nullopt;
    return Rgb{static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3]),
               static_cast<uint8_t>(d[4] * 16 + d[5])};
}

// Applies the optional fields of `src` (an entry or a kind's defaults) to `a`;
// returns false after adding an error.
bool ApplyOptions(const json& src, const KindInfo& k, const std::string& where, Asset& a,
                  std::vector<std::string>& errors, bool isEntry) {
    bool ok = true;
    // Records the problem and lets the loop go on, so one call reports every bad field. Good
    // fields are already stored in `a` by then, so a caller must drop `a` when the result is
    // false.
    auto fail = [&](const std::string& field, const std::string& why) {
        errors.push_back(where + "." + field + ": " + why);
        ok = false;
    };
    for (auto it = src.begin(); it != src.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        // ParseManifest reads these two itself. Inside defaults they are not skipped and end up as
        // unknown fields.
        if (isEntry && (key == "kind" || key == "name")) continue;
        if (key == "size") {
            if (!k.picture) {
                fail(key, "only pictures have a size");
            } else if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() ||
                       !v[1].is_number_integer()) {
                fail(key, "expected [width, height] in whole pixels");
            } else {
                const int w = v[0].get<int>(), h = v[1].get<int>();
                if (w < 8 || h < 8 || w > 2048 || h > 2048)
                    fail(key, "sizes go from 8 to 2048");
                else
                    a.width = w, a.height = h;
            }
        } else if (key == "colour") {
            if (auto c = ParseColour(v))
                a.colour = *c;
            else
                fail(key, "expected \"#RRGGBB\"");
        } else if (key == "tone") {
            if (k.tones.empty()) {
                fail(key, std::string("a ") + k.name + " has no tone");
            } else if (!v.is_string() ||
                       std::find(k.tones.begin(), k.tones.end(), v.get<std::string>()) == k.tones.end()) {
                std::string list;
                for (const auto& t : k.tones) list += (list.empty() ? "" : ", ") + t;
                fail(key, "expected one of " + list);
            } else {
                a.tone = v.get<std::string>();
            }
        } else if (key == "emblem") {
            if (!k.picture)
                fail(key, "only pictures have an emblem");
            else if (!v.is_string() ||
                     std::find(kEmblems.begin(), kEmblems.end(), v.get<std::string>()) == kEmblems.end())
                fail(key, "unknown emblem");
            else
                a.emblem = v.get<std::string>();
        } else if (key == "seconds") {
            // Zero is refused because 0 in Asset::seconds means "derived". Leaving the field out
            // asks for that, so an entry can replace a default length but cannot go back to a
            // derived one.
            if (!k.sound)
                fail(key, "only sounds and music have a length");
            else if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0 ||
                     v.get<double>() > 30)
                fail(key, "expected a length above 0 and at most 30 seconds");
            else
                a.seconds = v.get<double>();
        } else {
            fail(key, "unknown field");
        }
    }
    return ok;
}

}  // namespace

const char* KindName(Kind kind) {
    return Info(kind).name;
}
const char* RequiredSuffix(Kind kind) {
    return Info(kind).suffix;
}

std::vector<Asset> ParseManifest(const json& manifest, std::vector<std::string>& errors) {
    std::vector<Asset> out;
    if (!manifest.is_object()) {
        errors.push_back("the manifest must be an object with an \"assets\" list");
        return out;
    }
    for (auto it = manifest.begin(); it != manifest.end(); ++it)
        if (it.key() != "assets" && it.key() != "defaults") errors.push_back(it.key() + ": unknown field");

    // Holds just the defaults that passed, so a bad one is reported once here and not again for
    // each entry of its kind.
    std::map<std::string, json> defaults;
    if (manifest.contains("defaults")) {
        const json& d = manifest["defaults"];
        if (!d.is_object()) {
            errors.push_back("defaults: expected an object of kinds");
        } else {
            for (auto it = d.begin(); it != d.end(); ++it) {
                const KindInfo* k = FindKind(it.key());
                if (!k) {
                    errors.push_back("defaults." + it.key() + ": unknown kind");
                } else if (!it.value().is_object()) {
                    errors.push_back("defaults." + it.key() + ": expected an object");
                } else {
                    // A throwaway target: the options are applied to it for their checks alone.
                    Asset probe;
                    if (ApplyOptions(it.value(), *k, "defaults." + it.key(), probe, errors, false))
                        defaults[it.key()] = it.value();
                }
            }
        }
    }

    // The contains test must come first, because operator[] on a const json object has no defined
    // result for a missing key.
    const json* list = manifest.contains("assets") ? &manifest["assets"] : nullptr;
    if (!list || !list->is_array()) {
        errors.push_back("assets: expected a list");
        return out;
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        std::string where = "assets[" + std::to_string(i) + "]";
        if (!e.is_object()) {
            errors.push_back(where + ": expected an object");
            continue;
        }
        // Added before the other checks so that their messages can show the name too, as in
        // "assets[3] (ui_dianji_soundpkg)".
        if (e.contains("name") && e["name"].is_string()) where += " (" + e["name"].get<std::string>() + ")";
        if (!e.contains("kind") || !e["kind"].is_string()) {
            errors.push_back(where + ".kind: expected a kind name");
            continue;
        }
        const KindInfo* k = FindKind(e["kind"].get<std::string>());
        if (!k) {
            errors.push_back(where + ".kind: unknown kind \"" + e["kind"].get<std::string>() + "\"");
            continue;
        }
        if (!e.contains("name") || !e["name"].is_string() || !ValidName(e["name"].get<std::string>())) {
            errors.push_back(where + ".name: expected letters, digits and underscores");
            continue;
        }
        Asset a;
        a.kind = k->kind;
        a.name = e["name"].get<std::string>();
        a.where = where;
        if (FilePath::GetAssetType(a.name) != k->type) {
            errors.push_back(where + ".name: a " + k->name + " name ends in \"" + k->suffix + "\"");
            continue;
        }
        // Names are unique across kinds, so a sound and a music entry cannot share one. The name
        // is recorded before the options are checked, so a repeat is reported even when the first
        // entry is later left out.
        if (!seen.insert(a.name).second) {
            errors.push_back(where + ".name: \"" + a.name + "\" is listed twice");
            continue;
        }
        bool ok = true;
        // Defaults go in first so that the entry's own fields win: with an icon default of [128,
        // 128], an entry with size [64, 64] ends up 64 by 64.
        if (auto d = defaults.find(k->name); d != defaults.end())
            ok = ApplyOptions(d->second, *k, where, a, errors, false);
        // The call stands left of && so that it runs, and reports the entry's errors, whatever the
        // defaults gave.
        ok = ApplyOptions(e, *k, where, a, errors, true) && ok;
        if (ok) out.push_back(std::move(a));
    }
    return out;
}

std::vector<Asset> LoadManifest(const std::string& file, std::vector<std::string>& errors) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(file + ": cannot be read");
        return {};
    }
    json j;
    try {
        j = json::parse(in);
    } catch (const std::exception& e) {
        errors.push_back(file + ": " + e.what());
        return {};
    }
    // A separate list, so that the file name is put before the messages of this parse and not
    // before those the caller already had.
    std::vector<std::string> local;
    auto assets = ParseManifest(j, local);
    for (auto& l : local) errors.push_back(file + ": " + l);
    return assets;
}

uint64_t NameHash(const std::string& name) {
    uint64_t h = 1469598103934665603ull;
    // Bytes are taken as unsigned, so those above 127 hash alike whether char is signed or not.
    // The product wraps modulo 2^64 by design. Any change here changes every derived colour,
    // emblem and stripe.
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t Rng::Next() {
    // The state moves by a fixed step and the mixing works on a copy, so the n-th result depends
    // on the seed and n alone.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
double Rng::Unit() {
    // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53. The largest
    // result is 1 - 2^-53, so 1 is not reached.
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}
int Rng::Range(int lo, int hi) {
    // An empty or one-value range returns without drawing, so the state does not advance.
    if (hi <= lo) return lo;
    // Both ends count: Range(6, 12) takes the remainder by 7, 0 to 6, and adds 6.
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
}

Rgb AssetColour(const Asset& asset) {
    if (asset.colour) return *asset.colour;
    // A hue from the name; saturation and value kept in a calm band.
    Rng rng(NameHash(asset.name) ^ 0xC0105ull);
    // The three draws happen in this order, and swapping them would change every derived colour.
    // Hue runs over [0, 6), saturation from 0.45 to 0.65 and value from 0.70 to 0.85.
    const double h = rng.Unit() * 6.0, s = 0.45 + 0.2 * rng.Unit(), v = 0.70 + 0.15 * rng.Unit();
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    // HSV to RGB by sixths of the hue circle. With h = 1.5, s = 0.5 and v = 0.8, the sector is 1,
    // f = 0.5, p = 0.4 and q = 0.6, giving 0.6, 0.8, 0.4, or 153, 204, 102 in bytes.
    switch (sector) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
    }
    auto byte = [](double x) { return static_cast<uint8_t>(std::lround(std::clamp(x, 0.0, 1.0) * 255.0)); };
    return {byte(r), byte(g), byte(b)};
}

}  // namespace assetgen
