#pragma once
// Resources from the built resource folder, by path without extension:
// Resources::Load("ResTxt/HeroConfig_txtpkg") reads <res>/ResTxt/HeroConfig_txtpkg.bytes.
// The resource folder is the build's QORV_RES_DIR, or the environment's
// QORV_RES_DIR when set (see Application::resourcePath).
//
// The file's extension decides the object:
//   .bytes .txt .json  -> TextAsset (raw bytes)
//   .layout.json       -> a scene-object template (detached GameObject), made
//                         by the layout loader the UI toolkit installs
//   .wav               -> AudioClip (length from the header; no samples kept:
//                         an audio device reads them from the file)
//   .png               -> Texture2D (size from the header; no pixels kept)
// Two files of one stem are an error (the load fails and says so), as is a
// path that leaves the resource folder. A loaded object is shared: loading
// the same path again while it is held gives the same object.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

class TextAsset : public Object {
  public:
    TextAsset(std::string name, std::vector<uint8_t> bytes)
        : name_(std::move(name)), bytes_(std::move(bytes)) {}
    const std::string& name() const { return name_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

  private:
    std::string name_;
    std::vector<uint8_t> bytes_;
};

class AudioClip : public Object {
  public:
    AudioClip(std::string name, double lengthSeconds, int frequency = 44100, int channels = 1,
              std::string file = {})
        : name_(std::move(name)),
          length_(lengthSeconds),
          frequency_(frequency),
          channels_(channels),
          file_(std::move(file)) {}
    static std::shared_ptr<AudioClip> Create(std::string name, double lengthSeconds) {
        return std::make_shared<AudioClip>(std::move(name), lengthSeconds);
    }
    const std::string& name() const { return name_; }
    double length() const { return length_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // The WAV file it came from, for an audio device that plays its samples.
    const std::string& file() const { return file_; }

  private:
    std::string name_;
    double length_;
    int frequency_, channels_;
    std::string file_;
};

class Texture2D : public Object {
  public:
    // The largest picture the engine loads or draws: each side at most
    // kMaxSide pixels and at most kMaxPixels in all (128 MiB of RGBA). A
    // larger one is refused before any pixel memory is taken.
    static constexpr int64_t kMaxSide = 8192;
    static constexpr int64_t kMaxPixels = int64_t{32} << 20;
    static bool SizeAllowed(int64_t width, int64_t height) {
        return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
               width * height <= kMaxPixels;
    }

    Texture2D(std::string name, int width, int height, std::string file = {})
        : name_(std::move(name)), width_(width), height_(height), file_(std::move(file)) {}
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The PNG file it came from, for a backend that wants its pixels.
    const std::string& file() const { return file_; }

  private:
    std::string name_;
    int width_, height_;
    std::string file_;
};

// Makes a template from a parsed layout file; throws (std::exception) with a
// message naming the field for a bad layout. Installed by the UI toolkit.
using LayoutLoader =
    std::function<std::shared_ptr<GameObject>(const nlohmann::json&, const std::string& file)>;

class Resources {
  public:
    // The object at `path`, or null (logged at error level unless the file
    // is simply absent: callers report missing resources their own way).
    static std::shared_ptr<Object> Load(const std::string& path);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(Load(path));
    }
    // The file a path resolves to ("" when none or ambiguous).
    static std::string ResolveFile(const std::string& path, std::string* error = nullptr);

    // Requests to free unreferenced assets and to collect garbage: no-ops
    // here, counted so that tests can see them.
    static void UnloadUnusedAssets();
    static void CollectGarbage();
    static int unloadUnusedAssetsCount();
    static int collectGarbageCount();

    static void SetLayoutLoader(LayoutLoader loader);
    static const LayoutLoader& layoutLoader();

    // Stems with more than one resource file under `root`, as "dir/stem"
    // paths relative to it (the build check).
    static std::vector<std::string> FindDuplicateStems(const std::string& root);

    // Forgets shared objects and counters (the layout loader stays).
    static void Reset();
};

}  // namespace eng
