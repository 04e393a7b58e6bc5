/*
 * Turns a resource path without extension into a loaded object. ResolveFile finds the one matching
 * file, Load reads it and picks a maker by extension: clip, texture, layout or plain text. Results
 * are shared through a table of weak pointers, so a second Load returns the same object while
 * somebody still holds it. Layouts need a loader installed beforehand with SetLayoutLoader.
 */
#include "engine/resources.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/application.h"
#include "engine/log.h"

namespace fs = std::filesystem;

namespace eng {
namespace {
// Longest first, so "x.layout.json" is a layout and not a ".json" text.
constexpr std::array<const char*, 6> kExtensions = {".layout.json", ".bytes", ".txt",
                                                    ".json",        ".wav",   ".png"};

// shared is keyed by the resolved file path. Its weak pointers keep nothing alive: an asset goes
// when its last user drops it, and the stale entry is overwritten by the next Load.
struct ResState {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<Object>> shared;
    LayoutLoader loader;
    int unloads = 0;
    int collects = 0;
};
ResState& S() {
    static ResState s;
    return s;
}

bool EndsWith(const std::string& s, const std::string& end) {
    // The size test comes first because the unsigned subtraction would wrap for a shorter name.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The known extension of a file name ("" for none).
std::string KnownExtension(const std::string& file) {
    // The first match wins, which is why the order of the table matters. A file called just ".txt"
    // has no stem and counts as having no known extension.
    for (const char* e : kExtensions)
        if (EndsWith(file, e) && file.size() > std::char_traits<char>::length(e)) return e;
    return {};
}

bool ReadAll(const std::string& file, std::vector<uint8_t>& out) {
    // One block read at the file's size, not a byte at a time.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // The stream was opened at its end, so this position is the size; seekg goes back before the
    // read.
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file is a success with no bytes.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) return false;
    return true;
}

uint32_t Le32(const uint8_t* p) {
    // The top byte is widened first, since shifting an int by 24 could reach its sign bit. Bytes
    // 2C 01 00 00 give 300.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Walks the chunks of a WAVE file until "data", taking the format from "fmt " on the way. Only the
// length and format are worked out; the samples are not handed to the clip, which gets the file
// path instead. On failure it returns null with the reason in err.
std::shared_ptr<Object> MakeClip(const std::string& name, const std::string& file,
                                 const std::vector<uint8_t>& b, std::string& err) {
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        err = "not a RIFF WAVE file";
        return nullptr;
    }
    uint16_t channels = 0;
    uint32_t rate = 0, byteRate = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        std::string id(b.begin() + pos, b.begin() + pos + 4);
        uint32_t size = Le32(&b[pos + 4]);
        size_t body = pos + 8;
        if (id == "fmt ") {
            // The fields read below lie in the first 16 bytes of the chunk, so a shorter or
            // cut-off one ends the walk.
            if (size < 16 || body + 16 > b.size()) break;
            channels = Le16(&b[body + 2]);
            rate = Le32(&b[body + 4]);
            byteRate = Le32(&b[body + 8]);
        } else if (id == "data") {
            // Needs fmt to have come first; this also keeps the division below from having a zero
            // divisor.
            if (!byteRate || !channels || !rate) {
                err = "data before a valid fmt chunk";
                return nullptr;
            }
            // A truncated file plays what it has.
            size_t have = std::min<size_t>(size, b.size() - body);
            // Length is bytes over bytes per second: 88200 bytes at 44100 give 2 seconds.
            return std::make_shared<AudioClip>(name, static_cast<double>(have) / byteRate,
                                               static_cast<int>(rate), channels, file);
        }
        // Chunks are padded to an even length: after a size of 5 the next header starts 6 bytes
        // past body.
        pos = body + size + (size & 1);
    }
    err = "no data chunk";
    return nullptr;
}

std::shared_ptr<Object> MakeTexture(const std::string& name, const std::string& file,
                                    const std::vector<uint8_t>& b, std::string& err) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes cover the signature, the header chunk's length and type, and the width and height
    // at 16 and 20. Pixels are not decoded here.
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin()) ||
        std::string(b.begin() + 12, b.begin() + 16) != "IHDR") {
        err = "not a PNG file";
        return nullptr;
    }
    // 64 bits hold any unsigned 32-bit side without turning negative; the narrowing to int waits
    // until the size has been accepted.
    int64_t w = Be32(&b[16]), h = Be32(&b[20]);
    if (!Texture2D::SizeAllowed(w, h)) {
        err = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than " +
              std::to_string(Texture2D::kMaxSide) + " x " + std::to_string(Texture2D::kMaxSide) + " or " +
              std::to_string(Texture2D::kMaxPixels) + " pixels in all";
        return nullptr;
    }
    return std::make_shared<Texture2D>(name, static_cast<int>(w), static_cast<int>(h), file);
}

bool SafeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    // Compares whole path parts, so "a..b/c" passes while "a/../b" is refused.
    for (auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}
}  // namespace

// An empty result has two meanings, told apart by error: an empty text means no such file, any
// other text says why the path was refused. On success error is not touched.
std::string Resources::ResolveFile(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::string();
    };
    if (!SafeRelative(path)) return fail("resource path \"" + path + "\" leaves the resource folder");
    fs::path full = fs::path(Application::resourcePath()) / path;
    fs::path dir = full.parent_path();
    std::string stem = full.filename().string();
    std::vector<std::string> found;
    for (const char* e : kExtensions) {
        std::error_code ec;
        // The extension is appended, not replaced, so a dotted name survives: "v1.2" looks for
        // "v1.2.png" and not "v1.png".
        fs::path candidate = dir / (stem + e);
        if (fs::is_regular_file(candidate, ec)) found.push_back(candidate.string());
    }
    if (found.empty()) return fail({});
    if (found.size() > 1) {
        std::string list;
        for (auto& f : found) list += (list.empty() ? "" : ", ") + fs::path(f).filename().string();
        return fail("resource \"" + path + "\" is ambiguous: " + list);
    }
    return found.front();
}

std::shared_ptr<Object> Resources::Load(const std::string& path) {
    std::string why;
    std::string file = ResolveFile(path, &why);
    if (file.empty()) {
        // A missing file is not logged; the caller just gets null. A refused or ambiguous path is.
        if (!why.empty()) Log::Error(why);
        return nullptr;
    }
    auto& s = S();
    {
        // Held for the lookup only. Reading and making the object run unlocked, so a layout loader
        // may itself call Load without deadlocking on this non-recursive mutex.
        std::lock_guard lock(s.mutex);
        auto it = s.shared.find(file);
        if (it != s.shared.end())
            if (auto alive = it->second.lock()) return alive;
    }
    std::vector<uint8_t> bytes;
    if (!ReadAll(file, bytes)) {
        Log::Error("resource file " + file + " cannot be read");
        return nullptr;
    }
    std::string ext = KnownExtension(fs::path(file).filename().string());
    std::string name = fs::path(path).filename().string();
    std::shared_ptr<Object> obj;
    std::string err;
    if (ext == ".layout.json") {
        LayoutLoader loader;
        {
            std::lock_guard lock(s.mutex);
            // Copied out, so the call below runs without the lock and on a loader that
            // SetLayoutLoader cannot swap midway.
            loader = s.loader;
        }
        if (!loader) {
            err = "no layout loader is installed";
        } else {
            // Parse errors and whatever standard exception the loader throws become a logged
            // failure and a null result.
            try {
                auto j = nlohmann::json::parse(bytes.begin(), bytes.end());
                auto go = loader(j, file);
                if (!go)
                    err = "the layout loader made nothing";
                else
                    obj = go;
            } catch (const std::exception& e) {
                err = e.what();
            }
        }
    } else if (ext == ".wav") {
        obj = MakeClip(name, file, bytes, err);
    } else if (ext == ".png") {
        obj = MakeTexture(name, file, bytes, err);
    } else {
        // Takes the remaining extensions, .bytes, .txt and .json, as raw bytes; JSON is not parsed
        // here.
        obj = std::make_shared<TextAsset>(name, std::move(bytes));
    }
    if (!obj) {
        Log::Error("resource " + file + ": " + err);
        return nullptr;
    }
    std::lock_guard lock(s.mutex);
    // Overwrites an expired entry for the same file. Failed loads never get here, so they are
    // tried again on the next call.
    s.shared[file] = obj;
    return obj;
}

// Only counts the call, as CollectGarbage does; assets are freed by their last owner.
void Resources::UnloadUnusedAssets() {
    std::lock_guard lock(S().mutex);
    S().unloads++;
}
void Resources::CollectGarbage() {
    std::lock_guard lock(S().mutex);
    S().collects++;
}
int Resources::unloadUnusedAssetsCount() {
    return S().unloads;
}
int Resources::collectGarbageCount() {
    return S().collects;
}

// Affects later loads; layouts already shared are still returned as they are.
void Resources::SetLayoutLoader(LayoutLoader loader) {
    std::lock_guard lock(S().mutex);
    S().loader = std::move(loader);
}
const LayoutLoader& Resources::layoutLoader() {
    return S().loader;
}

// Lists the paths that ResolveFile would refuse as ambiguous: "ui/a.png" and "ui/a.wav" both count
// towards "ui/a". The result is sorted, as it comes from a map, and a root that cannot be opened
// gives an empty list.
std::vector<std::string> Resources::FindDuplicateStems(const std::string& root) {
    std::map<std::string, int> stems;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string fname = it->path().filename().string();
        std::string ext = KnownExtension(fname);
        if (ext.empty()) continue;
        fs::path rel = fs::relative(it->path(), root, ec);
        // The folder stays part of the stem, so equal names in different folders do not clash.
        std::string stem = (rel.parent_path() / fname.substr(0, fname.size() - ext.size())).generic_string();
        stems[stem]++;
    }
    std::vector<std::string> out;
    for (auto& [stem, n] : stems)
        if (n > 1) out.push_back(stem);
    return out;
}

// Objects still held elsewhere live on, but the next Load of their file makes a new one. The
// installed layout loader is kept.
void Resources::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.shared.clear();
    s.unloads = 0;
    s.collects = 0;
}

}  // namespace eng
