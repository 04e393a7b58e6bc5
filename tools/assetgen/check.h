#pragma once
// The content check: every resource name that the tables, the layouts and
// (optionally) the game's code name is in the built resource folder and loads
// as its kind's object. Run by the content build over the tables and layouts,
// and by the tests over the code as well.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace assetgen {

// A resource name and where it is named ("content/tables/HeroConfig.json:
// Data[0] (id 1).die_sound", "app/startup.cpp:234").
struct Reference {
    std::string name;
    std::string where;
};

// Whether a text is a resource name the check follows: letters, digits and
// underscores, a stem and the suffix of a kind (any kind, refused ones too).
bool LooksLikeResourceName(const std::string& text);

// Names in one table file's rows ({"Data": [...]}), located by row and field.
std::vector<Reference> TableReferences(const nlohmann::json& table, const std::string& file);
// Names in one layout, located by object path and component field.
std::vector<Reference> LayoutReferences(const nlohmann::json& layout, const std::string& file);
// Names in string literals of the .cpp and .h files under `dir`; `display`
// is the folder's name in the locations.
std::vector<Reference> CodeReferences(const std::string& dir, const std::string& display);

struct CheckOptions {
    std::string contentDir;             // content/: tables/, ui/, other/, assets.json
    std::string resDir;                 // the built resource folder
    std::vector<std::string> codeDirs;  // source folders whose literals count too
};

// One line per problem, each naming the resource and where it is named (or
// the manifest entry): a name with no file, a file that does not load as its
// kind, a name of a kind the resource manager refuses, a manifest entry that
// is also authored under content/other.
std::vector<std::string> CheckResources(const CheckOptions& options);

}  // namespace assetgen
