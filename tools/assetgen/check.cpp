/*
 * Gathers the resource names that tables, layouts and source code mention and reports those that
 * do not resolve or load, one line of text per problem. CheckResources drives the work: it sets
 * the engine's resource path, collects references, resolves each name through the engine, then
 * checks the manifest, the ids between tables and the pictures. Collectors return names paired
 * with the place they were found, and the judging functions turn them into lines. Verify and
 * PictureHasPixels read files through the engine's global resource path, so that path has to be
 * set before either runs.
 */
#include "tools/assetgen/check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "core/asset_manager.h"
#include "core/file_path.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/layout.h"
#include "tools/assetgen/emoji.h"
#include "tools/assetgen/generate.h"
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/picture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace assetgen {
namespace {

// What CheckResources does with a reference: Follow resolves and loads it, Refused reports it
// without looking for a file, Skip passes over it silently.
enum class Rule { Follow, Refused, Skip };

Rule RuleOf(EAssetType kind) {
    switch (kind) {
        // The resource manager has no list for these and refuses the name.
        case EAssetType::Music:
        case EAssetType::Version:
        case EAssetType::Movie:
            return Rule::Refused;
        // Code bundles are not used; scenes load by name, not from the
        // resource folder (the scene table's map names have no reader).
        case EAssetType::Lua:
        case EAssetType::Scene:
        case EAssetType::AssetDataEnd:
        case EAssetType::Other:
        case EAssetType::Max:
            return Rule::Skip;
        // Kinds not listed above are verified, so a new one added to EAssetType is checked until
        // someone decides otherwise here.
        default:
            return Rule::Follow;
    }
}

// The ranges are spelled out instead of calling isalnum, so the result does not depend on the
// locale, and bytes of UTF-8 text, which may be negative as char, are simply rejected. An empty
// string is not a plain name.
bool PlainName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Every string under `v`, with its location below `where`.
void Strings(const json& v, const std::string& where, std::vector<Reference>& out) {
    // Only values are tested, at any depth; object keys just extend the location. A hit in the
    // second entry of a list "drops" is placed at where + ".drops[1]".
    if (v.is_string()) {
        if (LooksLikeResourceName(v.get<std::string>())) out.push_back({v.get<std::string>(), where});
    } else if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) Strings(v[i], where + "[" + std::to_string(i) + "]", out);
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) Strings(it.value(), where + "." + it.key(), out);
    }
}

// Walks the object tree of a layout depth first. Within an object only its components are searched
// for names, so other properties, the object's own name among them, never count as references. A
// place reads like "file: Root/Panel.components[0].sprite".
void LayoutObject(const json& obj, const std::string& path, const std::string& file,
                  std::vector<Reference>& out) {
    if (!obj.is_object()) return;
    if (obj.contains("components") && obj["components"].is_array()) {
        const json& comps = obj["components"];
        for (size_t i = 0; i < comps.size(); ++i)
            Strings(comps[i], file + ": " + path + ".components[" + std::to_string(i) + "]", out);
    }
    if (obj.contains("children") && obj["children"].is_array()) {
        const json& kids = obj["children"];
        for (size_t i = 0; i < kids.size(); ++i) {
            const json& k = kids[i];
            // A child without a usable name is shown by its index, so the place can still be found
            // in the file.
            std::string name = k.is_object() && k.contains("name") && k["name"].is_string()
                                   ? k["name"].get<std::string>()
                                   : "children[" + std::to_string(i) + "]";
            LayoutObject(k, path + "/" + name, file, out);
        }
    }
}

// Both kinds of failure end up as text in err, so callers need no exception handling. When parsing
// throws, the assignment has not happened and out keeps its former value.
bool ReadJson(const fs::path& p, json& out, std::string& err) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        err = "cannot be read";
        return false;
    }
    try {
        out = json::parse(in);
    } catch (const std::exception& e) {
        err = e.what();
        return false;
    }
    return true;
}

// Lists the regular files whose names end in one of the given endings. Directory iteration has no
// defined order, so the list is sorted to keep reports the same from run to run.
std::vector<fs::path> Sorted(const fs::path& dir, bool recursive, const std::vector<std::string>& endings) {
    std::vector<fs::path> files;
    // With an error code the iterators do not throw: a folder that does not exist gives an empty
    // list, and an error on the way ends the walk with the files found so far.
    std::error_code ec;
    auto take = [&](const fs::directory_entry& e) {
        if (!e.is_regular_file()) return;
        const std::string n = e.path().filename().string();
        // The name must be longer than the ending, so a file called just ".json" is not taken. One
        // match is enough, and the return keeps a file from being listed twice.
        for (const auto& end : endings)
            if (n.size() > end.size() && n.compare(n.size() - end.size(), end.size(), end) == 0) {
                files.push_back(e.path());
                return;
            }
    };
    if (recursive) {
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            take(*it);
    } else {
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            take(*it);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Whether the resource `name` is present and loads as its kind's object;
// "" when it does, else why not.
std::string Verify(const std::string& name) {
    const EAssetType kind = FilePath::GetAssetType(name);
    const std::string path = AssetManager::LocalResourcePath(kind, name);
    std::string why;
    // ResolveFile may explain a failure through why. If it leaves that empty, the message names
    // the path that was searched, with ".*" standing for the file ending.
    const std::string file = eng::Resources::ResolveFile(path, &why);
    if (file.empty()) return why.empty() ? "no resource file " + path + ".*" : why;
    // Layouts are loaded by the layout loader directly, because it throws with a reason that can
    // be told apart from an unknown component type.
    if (file.ends_with(".layout.json")) {
        try {
            eng::ui::LoadLayoutFile(file);
        } catch (const std::exception& e) {
            // The game registers component types of its own, which this tool
            // does not know; anything else wrong with the layout counts.
            if (std::string(e.what()).find("unknown component type") == std::string::npos)
                return std::string("does not load: ") + e.what();
        }
        return {};
    }
    std::string logged;
    // Load signals failure with a null object and puts the cause in the log, so a handler listens
    // for the duration of the call. If several errors are logged, the last one is kept.
    const int token = eng::Log::AddHandler([&](const eng::LogEntry& e) {
        if (e.level >= eng::LogLevel::Error) logged = e.message;
    });
    auto obj = eng::Resources::Load(path);
    // The handler refers to the local string logged, so it has to be removed before this function
    // returns.
    eng::Log::RemoveHandler(token);
    // Only a missing object counts as failure. Errors logged while an object was still produced
    // are not reported.
    if (!obj) return logged.empty() ? file + " does not load" : logged;
    auto wants = [&](bool ok, const char* what) { return ok ? std::string() : file + " is not " + what; };
    // A file can load and still be of the wrong class, for instance when a sound's name resolves
    // to a picture. The cast gives null then, and the message says what was expected. Kinds
    // without a case here only need to load.
    switch (kind) {
        case EAssetType::Sound:
            return wants(std::dynamic_pointer_cast<eng::AudioClip>(obj) != nullptr, "a sound (.wav)");
        case EAssetType::Texture:
        case EAssetType::Icon:
        case EAssetType::Atlas:
            return wants(std::dynamic_pointer_cast<eng::Texture2D>(obj) != nullptr, "a picture (.png)");
        case EAssetType::Txt:
            return wants(std::dynamic_pointer_cast<eng::TextAsset>(obj) != nullptr, "a text asset");
        default:
            return {};
    }
}

}  // namespace

// Filters ordinary strings out of data and code. In "UISample_uipkg" the last underscore is at
// position 8, so a name stands before the suffix; in "_uipkg" it is at 0 and the text is rejected.
// Text without an underscore, or one whose kind comes back as Max, is rejected too.
bool LooksLikeResourceName(const std::string& text) {
    // A suffix alone ("_uipkg" in code that appends it) names nothing.
    const size_t at = text.rfind('_');
    return PlainName(text) && at != std::string::npos && at > 0 &&
           FilePath::GetAssetType(text) != EAssetType::Max;
}

std::vector<Reference> TableReferences(const json& table, const std::string& file) {
    std::vector<Reference> out;
    // A table without a "Data" array yields no references and no complaint.
    if (!table.is_object() || !table.contains("Data") || !table["Data"].is_array()) return out;
    const json& rows = table["Data"];
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string where = file + ": Data[" + std::to_string(i) + "]";
        // The id is added only when it is a whole number; the index alone still identifies the
        // row.
        if (rows[i].is_object() && rows[i].contains("id") && rows[i]["id"].is_number_integer())
            where += " (id " + std::to_string(rows[i]["id"].get<long long>()) + ")";
        Strings(rows[i], where, out);
    }
    return out;
}

// Which fields of which table hold picture names. Two checks read this list, one for an entry in
// pictures.json and one for real pixels, so a field added here is covered by both. The map is
// built on the first call and lives until the program ends, so the reference stays valid.
const std::map<std::string, std::vector<std::string>>& PictureFields() {
    static const std::map<std::string, std::vector<std::string>> fields = {
        {"CardConfig", {"model"}}, {"HeroConfig", {"model", "icon"}}, {"ItemConfig", {"icon"}},
        {"SkillConfig", {"icon"}}, {"BuffConfig", {"icon"}},          {"BattleSkillConfig", {"icon"}}};
    return fields;
}

std::vector<std::string> PictureProblems(const json& table, const std::string& file,
                                         const std::vector<std::string>& fields,
                                         const std::map<std::string, std::string>& pictured) {
    std::vector<std::string> out;
    if (!table.is_object() || !table.contains("Data") || !table["Data"].is_array()) return out;
    const json& rows = table["Data"];
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].is_object()) continue;
        std::string where = file + ": Data[" + std::to_string(i) + "]";
        if (rows[i].contains("id") && rows[i]["id"].is_number_integer())
            where += " (id " + std::to_string(rows[i]["id"].get<long long>()) + ")";
        for (const auto& f : fields) {
            if (!rows[i].contains(f) || !rows[i][f].is_string()) continue;
            const std::string name = rows[i][f].get<std::string>();
            // An empty name means the row shows no picture and is accepted. Only the presence of
            // the name in pictured matters here, not the glyph it maps to.
            if (name.empty() || pictured.count(name)) continue;
            out.push_back(where + "." + f + ": \"" + name + "\" has no picture in content/pictures.json");
        }
    }
    return out;
}

// Looks for two separate faults between rows: the same content under another id, and different
// icon names that lead to the same glyph. A row can be reported for both.
std::vector<std::string> BuffRowProblems(const json& table, const std::string& file,
                                         const std::map<std::string, std::string>& pictured) {
    std::vector<std::string> out;
    if (!table.is_object() || !table.contains("Data") || !table["Data"].is_array()) return out;
    const json& rows = table["Data"];
    auto where = [&](size_t i) {
        std::string w = file + ": Data[" + std::to_string(i) + "]";
        if (rows[i].contains("id") && rows[i]["id"].is_number_integer())
            w += " (id " + std::to_string(rows[i]["id"].get<long long>()) + ")";
        return w;
    };
    // Both maps keep the index of the first row with a given content or glyph, which the messages
    // about later rows refer back to.
    std::map<std::string, size_t> byRow, byGlyph;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].is_object()) continue;
        // The same buff twice: every field but the id and the picture alike.
        json rest = rows[i];
        // Works on a copy, so the table itself keeps its id and icon for the messages.
        rest.erase("id");
        rest.erase("icon");
        // emplace leaves an existing entry alone, so repeats are reported against the first row:
        // if rows 2, 5 and 7 are alike, 5 and 7 are both said to repeat 2. dump writes keys in
        // sorted order, so the order of fields in the file does not hide a repeat.
        auto [row, newRow] = byRow.emplace(rest.dump(), i);
        if (!newRow)
            out.push_back(where(i) + " repeats " + where(row->second) + " in every field but its id");
        if (!rows[i].contains("icon") || !rows[i]["icon"].is_string()) continue;
        auto glyph = pictured.find(rows[i]["icon"].get<std::string>());
        if (glyph == pictured.end() || glyph->second.empty()) continue;  // PictureProblems tells
        auto [first, newGlyph] = byGlyph.emplace(glyph->second, i);
        if (!newGlyph)
            out.push_back(where(i) + ".icon: \"" + rows[i]["icon"].get<std::string>() +
                          "\" shows the picture of " + where(first->second) + " (" + glyph->second + ")");
    }
    return out;
}

// For each table, the fields that hold ids and the table those ids must exist in. The target name
// is also used as the file name in the message.
const std::map<std::string, std::map<std::string, std::string>>& IdFields() {
    static const std::map<std::string, std::map<std::string, std::string>> fields = {
        {"HeroConfig",
         {{"skillidlist", "SkillConfig"}, {"team_skill", "SkillConfig"}, {"bufflist", "BuffConfig"}}},
    };
    return fields;
}

std::vector<std::string> ShownIdProblems(const json& table, const std::string& file,
                                         const std::map<std::string, std::string>& fields,
                                         const std::map<std::string, std::vector<long long>>& rows) {
    std::vector<std::string> out;
    if (!table.is_object() || !table.contains("Data") || !table["Data"].is_array()) return out;
    const json& data = table["Data"];
    for (size_t i = 0; i < data.size(); ++i) {
        if (!data[i].is_object()) continue;
        std::string where = file + ": Data[" + std::to_string(i) + "]";
        if (data[i].contains("id") && data[i]["id"].is_number_integer())
            where += " (id " + std::to_string(data[i]["id"].get<long long>()) + ")";
        for (const auto& [field, target] : fields) {
            auto known = rows.find(target);
            // A target table without known ids is passed over, as there is nothing to compare
            // with.
            if (known == rows.end() || !data[i].contains(field)) continue;
            const json& v = data[i][field];
            // A single number and a list of numbers are brought to one form here, so one loop
            // judges both. With known ids 1 to 10, the list [3, 0, 900] gives one line, for 900.
            std::vector<long long> ids;
            if (v.is_number_integer()) ids.push_back(v.get<long long>());
            if (v.is_array())
                for (const auto& e : v)
                    if (e.is_number_integer()) ids.push_back(e.get<long long>());
            for (long long id : ids) {
                // 0 and below mean "none" in every id field.
                if (id <= 0 || std::count(known->second.begin(), known->second.end(), id)) continue;
                out.push_back(where + "." + field + ": id " + std::to_string(id) +
                              " has no row in content/tables/" + target + ".json");
            }
        }
    }
    return out;
}

namespace {
// Unlike LayoutObject, this takes the sprite or texture name of a component whatever it looks
// like, because a plain atlas sprite name has no resource suffix and would be filtered out there.
void PictureNamesOf(const json& obj, const std::string& path, const std::string& file,
                    std::vector<Reference>& out) {
    if (!obj.is_object()) return;
    if (obj.contains("components") && obj["components"].is_array()) {
        for (const auto& c : obj["components"]) {
            if (!c.is_object() || !c.contains("type")) continue;
            // Other component types leave key null and are passed over. A type that is not a
            // string compares unequal to both names, so it ends up there as well.
            const char* key = c["type"] == "UISprite"    ? "sprite"
                              : c["type"] == "UITexture" ? "texture"
                                                         : nullptr;
            if (key && c.contains(key) && c[key].is_string())
                out.push_back({c[key].get<std::string>(), file + ": " + path});
        }
    }
    if (obj.contains("children") && obj["children"].is_array())
        for (const auto& k : obj["children"]) {
            const std::string name = k.is_object() && k.contains("name") && k["name"].is_string()
                                         ? k["name"].get<std::string>()
                                         : "?";
            PictureNamesOf(k, path + "/" + name, file, out);
        }
}
}  // namespace

std::vector<Reference> LayoutPictureNames(const json& layout, const std::string& file) {
    std::vector<Reference> out;
    if (!layout.is_object() || !layout.contains("root")) return out;
    const json& root = layout["root"];
    PictureNamesOf(root, root.is_object() && root.contains("name") ? root["name"].get<std::string>() : "root",
                   file, out);
    return out;
}

// Decides whether a picture would actually be visible: it must resolve to a .png file and hold at
// least one pixel that is not fully transparent.
bool PictureHasPixels(const std::string& name) {
    // A plain name is an atlas sprite with its own picture; a resource name is its file.
    const EAssetType kind = FilePath::GetAssetType(name);
    // Paths are resolved without their ending, so the last four characters of the sprite path, the
    // length of ".png", are cut off. The resolved file's ending is then tested below.
    const std::string rel = LooksLikeResourceName(name)
                                ? AssetManager::LocalResourcePath(kind, name)
                                : SpritePath(name).substr(0, SpritePath(name).size() - 4);
    const std::string file = eng::Resources::ResolveFile(rel);
    if (file.empty() || !file.ends_with(".png")) return false;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const Image img = DecodePng(bytes);
    // Pixels are four bytes each with alpha last, so alpha sits at 3, 7, 11 and so on. An image
    // without pixel data never enters the loop and counts as having none.
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i] > 0) return true;
    return false;
}

std::vector<std::string> PicturePixelProblems(const std::vector<Reference>& names,
                                              const std::set<std::string>& frames) {
    std::vector<std::string> out;
    // Remembers the answer per name, since each one costs reading and decoding a file. Every place
    // that names a bad picture still gets its own line.
    std::map<std::string, bool> known;
    for (const auto& r : names) {
        // Names found in frames are accepted without a file of their own.
        if (r.name.empty() || frames.count(r.name)) continue;
        auto it = known.find(r.name);
        if (it == known.end()) it = known.emplace(r.name, PictureHasPixels(r.name)).first;
        if (!it->second)
            out.push_back(r.where + ": \"" + r.name +
                          "\" has no picture with pixels (nor is it a frame in content/pictures.json)");
    }
    return out;
}

std::vector<Reference> LayoutReferences(const json& layout, const std::string& file) {
    std::vector<Reference> out;
    if (!layout.is_object() || !layout.contains("root")) return out;
    const json& root = layout["root"];
    const std::string name = root.is_object() && root.contains("name") && root["name"].is_string()
                                 ? root["name"].get<std::string>()
                                 : "root";
    LayoutObject(root, name, file, out);
    return out;
}

std::vector<Reference> CodeReferences(const std::string& dir, const std::string& display) {
    std::vector<Reference> out;
    // Matches only literals made up wholly of letters, digits and underscores, so paths, sentences
    // and format strings fall out here. The static keeps the expression from being compiled again
    // on each call.
    static const std::regex literal("\"([A-Za-z0-9_]+)\"");
    for (const auto& f : Sorted(dir, true, {".cpp", ".h"})) {
        std::ifstream in(f);
        const std::string rel = display + "/" + fs::relative(f, dir).generic_string();
        int line = 0;
        for (std::string text; std::getline(in, text);) {
            ++line;
            for (auto it = std::sregex_iterator(text.begin(), text.end(), literal);
                 it != std::sregex_iterator(); ++it) {
                // Group 1 is the text between the quotes.
                const std::string name = (*it)[1];
                if (LooksLikeResourceName(name)) out.push_back({name, rel + ":" + std::to_string(line)});
            }
        }
    }
    return out;
}

namespace {
// Every sprite and texture a shipped bundle names, and every picture name of a
// table row, is a picture with pixels (or, in a bundle, a frame).
std::vector<std::string> BundleAndTablePictureProblems(const fs::path& content, const PictureMap& pictures) {
    std::vector<Reference> names;
    for (const auto& p : Sorted(content / "ui", true, {".layout.json"})) {
        json j;
        std::string err;
        if (!ReadJson(p, j, err)) continue;  // reported with the resource names
        auto found = LayoutPictureNames(j, "content/ui/" + fs::relative(p, content / "ui").generic_string());
        names.insert(names.end(), found.begin(), found.end());
    }
    // Kept apart from the bundle names because the two are judged differently: a frame satisfies a
    // bundle, but not a table row.
    std::vector<Reference> rows;
    for (const auto& [table, fields] : PictureFields()) {
        json j;
        std::string err;
        const fs::path p = content / "tables" / (table + ".json");
        if (!fs::exists(p) || !ReadJson(p, j, err) || !j.contains("Data") || !j["Data"].is_array()) continue;
        for (size_t i = 0; i < j["Data"].size(); ++i) {
            const json& r = j["Data"][i];
            if (!r.is_object()) continue;
            std::string where = "content/tables/" + table + ".json: Data[" + std::to_string(i) + "]";
            if (r.contains("id") && r["id"].is_number_integer())
                where += " (id " + std::to_string(r["id"].get<long long>()) + ")";
            for (const auto& f : fields)
                if (r.contains(f) && r[f].is_string() && !r[f].get<std::string>().empty())
                    rows.push_back({r[f].get<std::string>(), where + "." + f});
        }
    }
    auto out = PicturePixelProblems(names, pictures.frames);
    // A table row's picture is never a frame.
    for (auto& line : PicturePixelProblems(rows, {})) out.push_back(line);
    return out;
}
}  // namespace

// Returns one line per problem; an empty list means that nothing was found wrong. A failing step
// does not end the run, so one call reports problems from all the checks.
std::vector<std::string> CheckResources(const CheckOptions& o) {
    std::vector<std::string> problems;
    const fs::path content(o.contentDir);
    // Has to come before anything is resolved. The setting is global to the engine and stays in
    // place after the return.
    eng::Application::SetResourcePath(o.resDir);

    std::vector<Reference> refs;
    // A file that cannot be read or parsed becomes a problem itself and contributes no references.
    // Later steps rely on this and skip such files without a second message.
    auto addJson = [&](const fs::path& p, const std::string& shown, bool layout) {
        json j;
        std::string err;
        if (!ReadJson(p, j, err)) {
            problems.push_back(shown + ": " + err);
            return;
        }
        auto found = layout ? LayoutReferences(j, shown) : TableReferences(j, shown);
        refs.insert(refs.end(), found.begin(), found.end());
    };
    for (const auto& p : Sorted(content / "tables", false, {".json"}))
        addJson(p, "content/tables/" + p.filename().string(), false);
    for (const auto& p : Sorted(content / "ui", true, {".layout.json"}))
        addJson(p, "content/ui/" + fs::relative(p, content / "ui").generic_string(), true);
    for (const auto& p : Sorted(content / "other", true, {".layout.json"}))
        addJson(p, "content/other/" + fs::relative(p, content / "other").generic_string(), true);
    for (const auto& d : o.codeDirs) {
        auto found = CodeReferences(d, fs::path(d).filename().string());
        refs.insert(refs.end(), found.begin(), found.end());
    }

    // Each name is verified once; every place that names a missing one is told.
    std::map<std::string, std::string> verdict;
    // The verdict is an empty string for a name that loads, otherwise the reason it does not.
    // Refused kinds never reach that cache, since their answer follows from the kind alone.
    for (const auto& r : refs) {
        const EAssetType kind = FilePath::GetAssetType(r.name);
        const Rule rule = RuleOf(kind);
        if (rule == Rule::Skip) continue;
        if (rule == Rule::Refused) {
            problems.push_back(r.where + ": \"" + r.name + "\" is of a kind the resource manager refuses");
            continue;
        }
        auto it = verdict.find(r.name);
        if (it == verdict.end()) it = verdict.emplace(r.name, Verify(r.name)).first;
        if (!it->second.empty()) problems.push_back(r.where + ": \"" + r.name + "\": " + it->second);
    }

    // The manifest's own files, and no name both generated and authored.
    std::vector<std::string> errors;
    // Manifest errors are added to the report, and the assets that were returned are still
    // checked.
    const auto assets = LoadManifest((content / "assets.json").string(), errors);
    for (auto& e : errors) problems.push_back(e);
    for (const auto& a : assets) {
        const std::string rel = OutputPath(a);
        std::error_code ec;
        // Looks for an authored file at the very path the generator writes to, which would leave
        // two sources for one output.
        if (fs::exists(content / "other" / rel, ec))
            problems.push_back("content/assets.json: " + a.where + ": also authored as content/other/" + rel);
        auto it = verdict.find(a.name);
        // Shares the cache with the references above. Assets that nothing mentions are verified
        // here too, so a generated file that does not load is found even while unused.
        if (it == verdict.end()) it = verdict.emplace(a.name, Verify(a.name)).first;
        if (!it->second.empty()) problems.push_back("content/assets.json: " + a.where + ": " + it->second);
    }

    // Every id a table row refers to has a row.
    {
        // All tables are read before any is judged, because a row may refer to a table that sorts
        // later: HeroConfig needs the ids of SkillConfig.
        std::map<std::string, std::vector<long long>> rows;
        std::map<std::string, json> tables;
        for (const auto& p : Sorted(content / "tables", false, {".json"})) {
            json j;
            std::string err;
            if (!ReadJson(p, j, err) || !j.is_object() || !j.contains("Data") || !j["Data"].is_array())
                continue;
            const std::string stem = p.stem().string();
            for (const auto& r : j["Data"])
                if (r.is_object() && r.contains("id") && r["id"].is_number_integer())
                    rows[stem].push_back(r["id"].get<long long>());
            // The move empties j, so the ids have to be collected before it.
            tables[stem] = std::move(j);
        }
        for (const auto& [table, fields] : IdFields()) {
            auto it = tables.find(table);
            if (it == tables.end()) continue;
            for (auto& line : ShownIdProblems(it->second, "content/tables/" + table + ".json", fields, rows))
                problems.push_back(line);
        }
    }

    // Every thing a table row shows has a picture.
    if (fs::exists(content / "pictures.json")) {
        // Problems found while loading the map go straight into the same report.
        const PictureMap pictures = LoadPictureMap((content / "pictures.json").string(), problems);
        for (auto& line : BundleAndTablePictureProblems(content, pictures)) problems.push_back(line);
        // This asks whether pictures.json lists the name, while the call above asks whether a file
        // with pixels exists. A row can fail both and then gets two lines.
        for (const auto& [table, fields] : PictureFields()) {
            json j;
            std::string err;
            const fs::path p = content / "tables" / (table + ".json");
            if (!fs::exists(p)) continue;
            if (!ReadJson(p, j, err)) continue;  // reported above
            for (auto& line :
                 PictureProblems(j, "content/tables/" + table + ".json", fields, pictures.glyphs))
                problems.push_back(line);
        }
        json buffs;
        std::string err;
        const fs::path p = content / "tables" / "BuffConfig.json";
        // An unreadable BuffConfig.json was already reported when references were collected, so it
        // is skipped here.
        if (fs::exists(p) && ReadJson(p, buffs, err))
            for (auto& line : BuffRowProblems(buffs, "content/tables/BuffConfig.json", pictures.glyphs))
                problems.push_back(line);
    }
    return problems;
}

}  // namespace assetgen
