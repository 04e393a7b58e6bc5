#pragma once
// The generated-asset manifest (content/assets.json): which sounds, music,
// pictures and placeholder templates the build makes, and how each looks or
// sounds. Everything not given is derived from the name, so an entry needs
// only its kind and name.
//
//   { "defaults": { "icon": { "size": [128, 128] } },
//     "assets": [ { "kind": "sound", "name": "ui_dianji_soundpkg", "tone": "blip" }, ... ] }
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

enum class Kind { Sound, Music, Texture, Icon, Effect, Model };

const char* KindName(Kind kind);

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Asset {
    Kind kind = Kind::Sound;
    std::string name;
    // Pictures: pixel size (0: the default 256).
    int width = 0, height = 0;
    std::optional<Rgb> colour;
    // Sounds: "blip", "tone", "chord", "arp", "fall", "noise", "pulse";
    // music: "major" or "minor"; effects: "burst" or "glow". Empty: derived.
    std::string tone;
    // Pictures: "circle", "ring", "diamond", "star", "triangle", "hexagon",
    // "cross", "shield". Empty: derived.
    std::string emblem;
    // Sounds and music: length in seconds (0: derived).
    double seconds = 0;
    // Where the entry is in the manifest, for messages ("assets[3]").
    std::string where;
};

// The kind a name's suffix must have for each manifest kind, as the resource
// manager reads it ("_soundpkg" for both sounds and music: the loader refuses
// "_musicpkg").
const char* RequiredSuffix(Kind kind);

// Reads the manifest; every problem (unknown kind or key, a name whose suffix
// does not fit its kind, a repeated name, a bad colour or size) is one line in
// `errors` naming the entry and field. Entries with problems are left out.
std::vector<Asset> ParseManifest(const nlohmann::json& manifest, std::vector<std::string>& errors);
// The same from a file; a file that is not JSON is one error.
std::vector<Asset> LoadManifest(const std::string& file, std::vector<std::string>& errors);

// Stable 64-bit hash of a name (FNV-1a): the seed of everything derived.
uint64_t NameHash(const std::string& name);

// A small deterministic generator (splitmix64), the same on every platform.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    // Uniform in [0, 1).
    double Unit();
    // Uniform whole number in [lo, hi].
    int Range(int lo, int hi);

  private:
    uint64_t state_;
};

// The colour of an asset: the manifest's, or a pleasant one from the name.
Rgb AssetColour(const Asset& asset);

}  // namespace assetgen
