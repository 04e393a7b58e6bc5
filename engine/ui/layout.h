#pragma once
// Panel-bundle layouts: readable JSON files that describe an object tree with
// its widgets, colliders and tweens (see docs/ui_layout.md). A layout loads
// as a detached template for Instantiate.
//
// Component types are looked up by name in a registry; the toolkit registers
// its own, and the game registers its components (markers, effects) the same
// way so that layouts can place them.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/widget.h"

namespace eng::ui {

// A bad layout: the message names the file and the field.
class LayoutError : public std::runtime_error {
  public:
    LayoutError(const std::string& file, const std::string& field, const std::string& problem);
    const std::string& file() const { return file_; }
    const std::string& field() const { return field_; }

  private:
    std::string file_, field_;
};

// Reads one JSON object with its place in the file, for error messages.
// Every key must be read: Finish() reports the keys nobody asked for.
class LayoutReader {
  public:
    LayoutReader(const nlohmann::json& j, std::string file, std::string path);
    // It keeps a reference to the value: a temporary would dangle.
    LayoutReader(const nlohmann::json&& j, std::string file, std::string path) = delete;

    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    bool Has(const std::string& key) const;
    const nlohmann::json& Raw(const std::string& key);  // marks it read

    std::optional<double> Number(const std::string& key);
    double Number(const std::string& key, double def) { return Number(key).value_or(def); }
    std::optional<int> Int(const std::string& key);
    int Int(const std::string& key, int def) { return Int(key).value_or(def); }
    std::optional<bool> Bool(const std::string& key);
    bool Bool(const std::string& key, bool def) { return Bool(key).value_or(def); }
    std::optional<std::string> String(const std::string& key);
    std::string String(const std::string& key, const std::string& def) { return String(key).value_or(def); }
    // [x, y] or [x, y, z]
    std::optional<Vector3> Vec3(const std::string& key, float defZ = 0);
    std::optional<Vector2> Vec2(const std::string& key);
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] on 0..1
    std::optional<Color> ColorValue(const std::string& key);
    // One of the given names; the index of the match.
    std::optional<int> Enum(const std::string& key, std::initializer_list<const char*> names);
    std::optional<std::vector<std::string>> Strings(const std::string& key);

    // A reader of a nested object or array element.
    LayoutReader Child(const std::string& key);
    [[noreturn]] void Fail(const std::string& key, const std::string& problem) const;
    void Finish() const;

  private:
    const nlohmann::json& j_;
    std::string file_, path_;
    std::set<std::string> read_;
};

// Makes a component from its layout object (the "type" key is already read).
using ComponentFactory = std::function<std::shared_ptr<Component>(LayoutReader&)>;
void RegisterComponentType(const std::string& type, ComponentFactory f);
bool IsComponentTypeRegistered(const std::string& type);

// Builds the detached template tree. Throws LayoutError.
std::shared_ptr<GameObject> LoadLayout(const nlohmann::json& layout, const std::string& file);
// Reads and parses a layout file, then LoadLayout. Throws LayoutError.
std::shared_ptr<GameObject> LoadLayoutFile(const std::string& path);

// Registers the toolkit's own component types (done by InstallToolkit).
void RegisterToolkitComponentTypes();

}  // namespace eng::ui
