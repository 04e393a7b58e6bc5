#pragma once
// Resource kinds from a name's suffix, the folders of each kind, and the
// save-folder and streaming-folder paths.
#include <cstdint>
#include <string>
#include <string_view>

enum class EAssetType : int32_t {
    Txt = 0,
    Lua = 1,
    UI = 2,
    Music = 3,
    Sound = 4,
    Effect = 5,
    Model = 6,
    Animation = 7,
    Scene = 8,
    Icon = 9,
    AssetDataEnd = 10,
    Version = 11,
    Texture = 12,
    Movie = 13,
    Font = 14,
    Other = 15,
    Atlas = 16,
    Max = 17,  // also: no known kind
};

class FilePath {
  public:
    // Declared for older layouts (values of this build); nothing reads them.
    static constexpr const char* ResourcePath = "Resources";
    static constexpr const char* IOS_RelativePath = "/Raw/";
    static constexpr const char* Android_RelativePath = "!/assets/";
    static constexpr const char* Desktop_RelativePath = "/StreamingAssets/";

    // The kind of a name, from its last underscore to its end, ignoring case;
    // Max for no known suffix.
    static EAssetType GetAssetType(std::string_view name);

    // Without the flag: the persistent data folder + "/android/" + name (the
    // save folder on every platform); with it: the streaming folder + "/" + name.
    static std::string GetDataFilePath(std::string_view fileName, bool streaming);

    static std::string GetAssetTypeName(EAssetType kind);      // kinds 0..12
    static std::string GetResourceFirstPath(EAssetType kind);  // kinds 0..14
    static std::string GetResourceSecPath(EAssetType kind);    // kinds 2..11
    static std::string GetDocumentResource(EAssetType kind);   // kinds 0..13
    static std::string GetBuildPath(EAssetType kind);          // type word + "/"
    static std::string GetBuildPath() { return {}; }
    // First folder, "/", second folder, then the name.
    static std::string GetResourcePath(std::string_view name);
    static std::string GetInstallPath(EAssetType kind);
    static std::string GetSavePath(bool web);
    static std::string GetSavePath(EAssetType kind, bool web);
    static std::string getDatePath();
};
