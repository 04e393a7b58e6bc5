#pragma once
// The content check: every resource name that the tables, the layouts and
// (optionally) the game's code name is in the built resource folder and loads
// as its kind's object. Run by the content build over the tables and layouts,
// and by the tests over the code as well.
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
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

// The table fields that name a picture of a thing (a monster or card's model,
// a hero's portrait and icon, the icons of items, skills and buffs).
// Each problem names the row and field whose name has no glyph in `pictured`
// (the names of content/pictures.json).
std::vector<std::string> PictureProblems(const nlohmann::json& table, const std::string& file,
                                         const std::vector<std::string>& fields,
                                         const std::map<std::string, std::string>& pictured);
// The buffs' own rules: no row repeats another in all but its id and icon,
// and no two buffs show one picture (`pictured`: picture names to glyphs).
std::vector<std::string> BuffRowProblems(const nlohmann::json& table, const std::string& file,
                                         const std::map<std::string, std::string>& pictured);
// Which fields of which table (by file name without .json) name pictures.
const std::map<std::string, std::vector<std::string>>& PictureFields();

// Which fields of which table hold ids of another table's rows (a hero's
// skills, team skill and buffs).
const std::map<std::string, std::map<std::string, std::string>>& IdFields();
// Each problem names the row and field whose id (a number or a list of them)
// has no row in the table it refers to; `rows` holds the ids of each table by
// file name without .json. A table not in `rows` is not checked against.
std::vector<std::string> ShownIdProblems(const nlohmann::json& table, const std::string& file,
                                         const std::map<std::string, std::string>& fields,
                                         const std::map<std::string, std::vector<long long>>& rows);

// The sprite and texture names of one layout's widgets, each located by the
// bundle file and the object path.
std::vector<Reference> LayoutPictureNames(const nlohmann::json& layout, const std::string& file);
// Whether the built picture of that sprite or resource name (under the
// application's resource folder) has a pixel that is not transparent.
bool PictureHasPixels(const std::string& name);
// Each problem names where the name is and the name: a name that is not one
// of `frames` and whose built picture has no pixels (or no file). A layout's
// empty name shows nothing and is not asked about.
std::vector<std::string> PicturePixelProblems(const std::vector<Reference>& names,
                                              const std::set<std::string>& frames);

struct CheckOptions {
    std::string contentDir;             // content/: tables/, ui/, other/, assets.json
    std::string resDir;                 // the built resource folder
    std::vector<std::string> codeDirs;  // source folders whose literals count too
};

// One line per problem, each naming the resource and where it is named (or
// the manifest entry): a name with no file, a file that does not load as its
// kind, a name of a kind the resource manager refuses, a manifest entry that
// is also authored under content/other, a table row whose picture name has
// no glyph in content/pictures.json, a table row that refers to an id
// without a row, a sprite or texture of a bundle or a table row's picture
// name without a picture that has pixels.
std::vector<std::string> CheckResources(const CheckOptions& options);

}  // namespace assetgen
