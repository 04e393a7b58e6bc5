/*
 * Builds asset paths from a name's suffix and the folders the engine reports. GetAssetType maps
 * the suffix to a kind, the kind picks a row of kKinds, and the getters read their folder words
 * from that row. The install and save paths also branch on the platform. Only text is put together
 * here; nothing checks that a path exists.
 */
#include "core/file_path.h"

#include <array>
#include <cctype>

#include "engine/application.h"

namespace {

// The application's folders, as the engine's application service gives them.
std::string PersistentDataFolder() {
    return eng::Application::persistentDataPath();
}
std::string StreamingFolder() {
    return eng::Application::streamingAssetsPath();
}
std::string DataFolder() {
    return eng::Application::dataPath();
}
std::string TemporaryCacheFolder() {
    return eng::Application::temporaryCachePath();
}
enum class Platform { Android, IPhonePlayer, Other, Editor };
Platform CurrentPlatform() {
    switch (eng::Application::platform()) {
        case eng::RuntimePlatform::Android:
            return Platform::Android;
        case eng::RuntimePlatform::IPhonePlayer:
            return Platform::IPhonePlayer;
        case eng::RuntimePlatform::WindowsEditor:
        case eng::RuntimePlatform::OSXEditor:
            return Platform::Editor;
        // A Linux player, like any platform value not listed, ends up as Other.
        case eng::RuntimePlatform::LinuxPlayer:
            break;
    }
    return Platform::Other;
}

struct Kind {
    const char* suffix;       // null: no name has this kind
    const char* typeWord;     // GetAssetTypeName
    const char* firstFolder;  // GetResourceFirstPath
    const char* secFolder;    // GetResourceSecPath
    const char* document;     // GetDocumentResource
};
// A row's position is the numeric value of its EAssetType, so rows must stay in the enum's order.
// The rows with a null suffix hold the place of kinds that no name can have.
constexpr std::array<Kind, 17> kKinds = {{
    {"_txtpkg", "Txt", "ResTxt", "", "resTxt/"},
    {"_luapkg", "", "", "", ""},
    {"_uipkg", "UI", "ResUI", "UIPKG/", ""},
    {"_musicpkg", "Music", "ResMusic", "", ""},
    {"_soundpkg", "Sound", "ResSound", "", ""},
    {"_effectpkg", "Effect", "ResEffect", "EffectPKG/", "resScene/"},
    {"_modelpkg", "Model", "ResModel", "ModelPKG/", "resScene/"},
    {"_anipkg", "Animation", "ResAni", "", "resScene/"},
    {"_scenepkg", "Map", "ResMap", "MapPKG/", "resScene/"},
    {"_iconpkg", "Icon", "ResIcon", "", "resIcon/"},
    {nullptr, "", "", "", ""},  // AssetDataEnd
    {"_versionpkg", "Version", "Version", "Version/", ""},
    {"_texpkg", "Texture", "ResUI/Texture", "", "Texture_5th/"},
    {"_moviepkg", "", "ResMovie", "", "resBundle/"},
    {"_fontpkg", "", "ResFont", "", ""},
    {nullptr, "", "", "", ""},  // Other
    {"_atlaspkg", "", "", "", ""},
}};

// Guards the array index and gives null outside the caller's range, which the getters turn into an
// empty string. Each getter has a range of its own, so a word added to a row beyond it is not
// returned until that range is widened.
const Kind* KindIn(EAssetType kind, int first, int last) {
    const int k = static_cast<int>(kind);
    return k >= first && k <= last ? &kKinds[static_cast<size_t>(k)] : nullptr;
}

}  // namespace

// Only the part from the last underscore counts, in any letter case: "Fx_Hit_EffectPkg" gives
// "_effectpkg", which is row 5. Max stands for a name without a known suffix.
EAssetType FilePath::GetAssetType(std::string_view name) {
    if (name.empty()) return EAssetType::Max;
    const size_t at = name.rfind('_');
    if (at == std::string_view::npos) return EAssetType::Max;
    std::string suffix(name.substr(at));
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].suffix && suffix == kKinds[i].suffix) return static_cast<EAssetType>(i);
    return EAssetType::Max;
}

// The saved-file branch uses the "android" folder on every platform.
std::string FilePath::GetDataFilePath(std::string_view fileName, bool streaming) {
    if (streaming) return StreamingFolder() + "/" + std::string(fileName);
    return PersistentDataFolder() + "/android/" + std::string(fileName);
}

std::string FilePath::GetAssetTypeName(EAssetType kind) {
    const Kind* k = KindIn(kind, 0, 12);
    return k ? k->typeWord : "";
}
std::string FilePath::GetResourceFirstPath(EAssetType kind) {
    const Kind* k = KindIn(kind, 0, 14);
    return k ? k->firstFolder : "";
}
std::string FilePath::GetResourceSecPath(EAssetType kind) {
    const Kind* k = KindIn(kind, 2, 11);
    return k ? k->secFolder : "";
}
std::string FilePath::GetDocumentResource(EAssetType kind) {
    const Kind* k = KindIn(kind, 0, 13);
    return k ? k->document : "";
}
std::string FilePath::GetBuildPath(EAssetType kind) {
    return GetAssetTypeName(kind) + "/";
}

// "hero_modelpkg" gives "ResModel/ModelPKG/hero_modelpkg". A kind with no second folder adds
// nothing there, so "click_soundpkg" gives "ResSound/click_soundpkg".
std::string FilePath::GetResourcePath(std::string_view name) {
    const EAssetType kind = GetAssetType(name);
    return GetResourceFirstPath(kind) + "/" + GetResourceSecPath(kind) + std::string(name);
}

std::string FilePath::GetInstallPath(EAssetType kind) {
    switch (CurrentPlatform()) {
        case Platform::Android:
            return PersistentDataFolder() + "!/assets/" + GetAssetTypeName(kind) + "/";
        case Platform::IPhonePlayer:
            return PersistentDataFolder() + "/Raw/" + GetAssetTypeName(kind) + "/";
        case Platform::Editor:
            return "";
        // Leaves the switch for the file URL below, which does not depend on the kind.
        case Platform::Other:
            break;
    }
    return "file://" + DataFolder() + "/Resources/ResTxt/";
}

std::string FilePath::GetSavePath(bool web) {
    std::string path;
    switch (CurrentPlatform()) {
        case Platform::Android:
            path = PersistentDataFolder() + "/StreamingAssets/Android/";
            break;
        case Platform::IPhonePlayer:
            path = TemporaryCacheFolder() + "/StreamingAssets/iOS/";
            break;
        case Platform::Editor:
            path = "";
            break;
        case Platform::Other:
            path = DataFolder() + "/StreamingAssets/Web/";
            break;
    }
    return web ? "file://" + path : path;
}

// In the editor the base is empty, so the Effect kind without web gives the relative path
// "Effect/".
std::string FilePath::GetSavePath(EAssetType kind, bool web) {
    return GetSavePath(web) + GetAssetTypeName(kind) + "/";
}

// Despite the name, this is the application's data folder and has nothing to do with dates.
std::string FilePath::getDatePath() {
    return DataFolder();
}
