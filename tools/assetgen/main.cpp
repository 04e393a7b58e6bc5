// qorv-assetgen: makes the game's sounds, music, pictures and placeholder
// templates from content/assets.json (pictures of things from the glyphs
// content/pictures.json names), and checks that every resource the
// content names is in the built resource folder.
//
//   qorv-assetgen generate MANIFEST RESDIR LISTFILE [PICTURES]
//   qorv-assetgen check CONTENTDIR RESDIR [--code DIR]...
//
// generate writes only files whose bytes change and removes files an earlier
// run listed in LISTFILE that the manifest no longer names. check prints one
// line per problem, naming the resource and where it is named. Exit status 0
// on success, 1 on a failure, 2 on a usage error.
#include <iostream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "tools/assetgen/check.h"
#include "tools/assetgen/generate.h"
#include "tools/assetgen/manifest.h"

namespace {

int Usage() {
    std::cerr << "usage: qorv-assetgen generate MANIFEST RESDIR LISTFILE [PICTURES]\n"
                 "       qorv-assetgen check CONTENTDIR RESDIR [--code DIR]...\n";
    return 2;
}

int Generate(const std::string& manifest, const std::string& resDir, const std::string& listFile,
             const std::string& picturesFile) {
    std::vector<std::string> errors;
    const auto assets = assetgen::LoadManifest(manifest, errors);
    assetgen::PictureMap pictures;
    if (!picturesFile.empty()) pictures = assetgen::LoadPictureMap(picturesFile, errors);
    if (!errors.empty()) {
        for (const auto& e : errors) std::cerr << "qorv-assetgen: " << e << "\n";
        return 1;
    }
    const auto r = assetgen::Generate(assets, resDir, listFile, picturesFile.empty() ? nullptr : &pictures);
    for (const auto& e : r.errors) std::cerr << "qorv-assetgen: " << e << "\n";
    std::cout << "qorv-assetgen: " << assets.size() << " assets, " << r.written << " written, " << r.unchanged
              << " unchanged, " << r.removed << " removed\n";
    return r.errors.empty() ? 0 : 1;
}

int Check(const assetgen::CheckOptions& options) {
    // Load failures are reported below with the place that names them.
    eng::Log::SetStderr(false);
    const auto problems = assetgen::CheckResources(options);
    for (const auto& p : problems) std::cerr << p << "\n";
    if (!problems.empty()) {
        std::cerr << "qorv-assetgen: " << problems.size()
                  << " resource problem(s); add generated assets to content/assets.json or author them under "
                     "content/other\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if ((args.size() == 4 || args.size() == 5) && args[0] == "generate")
        return Generate(args[1], args[2], args[3], args.size() == 5 ? args[4] : std::string());
    if (args.size() >= 3 && args[0] == "check") {
        assetgen::CheckOptions o{args[1], args[2], {}};
        for (size_t i = 3; i < args.size(); ++i) {
            if (args[i] != "--code" || i + 1 >= args.size()) return Usage();
            o.codeDirs.push_back(args[++i]);
        }
        return Check(o);
    }
    return Usage();
}
