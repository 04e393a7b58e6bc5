/*
 * Checks how a resource name becomes a path and how files are then written and read. The suffix of
 * a name gives its kind, the kind gives the folders, and GetResourcePath joins both steps. The
 * file tests work on real files in a folder of their own, with the persistent data path moved
 * below it. They cover round trips, missing files, byte-order marks and saves that fail, where the
 * old content has to survive.
 */
#include "core/file_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_utils.h"
#include "engine/application.h"
#include "engine/log.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"

namespace fs = std::filesystem;

namespace {

// The kind comes from the text after the last underscore, which must match a known suffix as a
// whole, ignoring case. "x_txtpk", "x_txtpkgs" and "x_ txtpkg" miss by one character and give Max,
// as does a name without an underscore.
TEST(FilePathTest, AssetTypeOfNames) {
    struct Case {
        const char* name;
        EAssetType kind;
    } cases[] = {
        {"HeroConfig_txtpkg", EAssetType::Txt},
        {"eff_ui_HudText_effectpkg", EAssetType::Effect},  // only the last underscore counts
        {"LoginUI_UIPKG", EAssetType::UI},                 // case is ignored
        {"MainScene", EAssetType::Max},                    // no underscore
        {"name_", EAssetType::Max},                        // bare underscore
        {"_txtpkg", EAssetType::Txt},
        {"HeroConfig_txtpkg.bytes", EAssetType::Max},
        {"", EAssetType::Max},
        {"a_luapkg", EAssetType::Lua},
        {"bgm_musicpkg", EAssetType::Music},
        {"hit_SoundPkg", EAssetType::Sound},
        {"hero_modelpkg", EAssetType::Model},
        {"run_anipkg", EAssetType::Animation},
        {"map_scenepkg", EAssetType::Scene},
        {"coin_iconpkg", EAssetType::Icon},
        {"v_versionpkg", EAssetType::Version},
        {"bg_texpkg", EAssetType::Texture},
        {"intro_moviepkg", EAssetType::Movie},
        {"cn_fontpkg", EAssetType::Font},
        {"common_atlaspkg", EAssetType::Atlas},
        {"x_txtpk", EAssetType::Max},
        {"x_txtpkgs", EAssetType::Max},
        {"x_ txtpkg", EAssetType::Max},
    };
    for (const auto& c : cases) EXPECT_EQ(FilePath::GetAssetType(c.name), c.kind) << c.name;
}

TEST(FilePathTest, FoldersPerKind) {
    struct Case {
        // Given as a number so that the table can also hold values such as -1 and 17, which must
        // yield empty strings.
        int kind;
        const char *type, *first, *sec, *doc;
    } cases[] = {
        {0, "Txt", "ResTxt", "", "resTxt/"},
        {1, "", "", "", ""},
        {2, "UI", "ResUI", "UIPKG/", ""},
        {3, "Music", "ResMusic", "", ""},
        {4, "Sound", "ResSound", "", ""},
        {5, "Effect", "ResEffect", "EffectPKG/", "resScene/"},
        {6, "Model", "ResModel", "ModelPKG/", "resScene/"},
        {7, "Animation", "ResAni", "", "resScene/"},
        {8, "Map", "ResMap", "MapPKG/", "resScene/"},
        {9, "Icon", "ResIcon", "", "resIcon/"},
        {10, "", "", "", ""},
        {11, "Version", "Version", "Version/", ""},
        {12, "Texture", "ResUI/Texture", "", "Texture_5th/"},
        {13, "", "ResMovie", "", "resBundle/"},
        {14, "", "ResFont", "", ""},
        {15, "", "", "", ""},
        {16, "", "", "", ""},
        {17, "", "", "", ""},
        {-1, "", "", "", ""},
    };
    for (const auto& c : cases) {
        auto k = static_cast<EAssetType>(c.kind);
        EXPECT_EQ(FilePath::GetAssetTypeName(k), c.type) << c.kind;
        EXPECT_EQ(FilePath::GetResourceFirstPath(k), c.first) << c.kind;
        EXPECT_EQ(FilePath::GetResourceSecPath(k), c.sec) << c.kind;
        EXPECT_EQ(FilePath::GetDocumentResource(k), c.doc) << c.kind;
        // The slash is added even when the kind has no folder name, so such a kind gives "/",
        // while the call without an argument gives an empty string.
        EXPECT_EQ(FilePath::GetBuildPath(k), std::string(c.type) + "/") << c.kind;
    }
    EXPECT_EQ(FilePath::GetBuildPath(), "");
    // The path is first folder, slash, second folder, name. The second folder brings its own
    // slash: "ResUI" + "/" + "UIPKG/" + name.
    EXPECT_EQ(FilePath::GetResourcePath("LoginUI_uipkg"), "ResUI/UIPKG/LoginUI_uipkg");
    EXPECT_EQ(FilePath::GetResourcePath("HeroConfig_txtpkg"), "ResTxt/HeroConfig_txtpkg");
    // A name of no known kind has two empty folders, so just the joining slash is left in front.
    EXPECT_EQ(FilePath::GetResourcePath("nothing"), "/nothing");
}

// Every case gets an empty data folder of its own.
class FileTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        dir = SandboxDataDir();
        // The "data" subfolder is not created here, which lets the tests see who makes it.
        eng::Application::SetPersistentDataPath(dir + "/data");
    }
    // Reads the raw bytes without FileUtils, so a byte-order mark or leftover text would show up
    // in the comparison.
    static std::string Read(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string dir;
};

TEST_F(FileTest, SaveFolderPaths) {
    EXPECT_EQ(FilePath::GetDataFilePath("gamedata21_", false), dir + "/data/android/gamedata21_");
    EXPECT_EQ(FilePath::GetDataFilePath("", false), dir + "/data/android/");
    // The flag switches from the save folder to StreamingAssets, and the path is still absolute.
    EXPECT_EQ(FilePath::GetDataFilePath("Depends.assetBundle", true).substr(0, 1), "/");
    EXPECT_NE(FilePath::GetDataFilePath("x", true).find("/StreamingAssets/x"), std::string::npos);

    const std::string folder = FilePath::GetDataFilePath("", false);
    // Asking for a path must not create anything on disk.
    EXPECT_FALSE(fs::exists(dir + "/data/android"));
    // The trailing slash matters: the part before the last slash is what gets created, here
    // "android" itself.
    FileUtils::ensureFolder(folder);
    EXPECT_TRUE(fs::is_directory(dir + "/data/android")) << "the save folder itself";
    // An empty path and one without a slash name no folder to make, and both calls must simply
    // return.
    FileUtils::ensureFolder("");
    FileUtils::ensureFolder("nofolder");
}

TEST_F(FileTest, WholeFileRoundTrips) {
    const std::string p = dir + "/a/b/text.txt";
    EXPECT_FALSE(FileUtils::FileExists(p));
    ASSERT_TRUE(FileUtils::SaveStringFile(p, "最高分获得600分解锁 long text"));
    EXPECT_TRUE(FileUtils::FileExists(p)) << "folders made on the way";
    EXPECT_EQ(FileUtils::LoadStringFile(p), "最高分获得600分解锁 long text");
    // Shorter than the text before it, so a save that overwrote in place without cutting would
    // leave the old tail behind.
    ASSERT_TRUE(FileUtils::SaveStringFile(p, "short"));
    EXPECT_EQ(Read(p), "short") << "cut to the new length, no byte-order mark";

    // Zero bytes in the middle show that the length comes from the array and not from a
    // terminator.
    const std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0, 7};
    ASSERT_TRUE(FileUtils::SaveFileByteArray(dir + "/bin", bytes));
    auto back = FileUtils::LoadByteFile(dir + "/bin");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
    // An empty array still produces a file, so loading gives a value of size 0 and not the empty
    // optional of a missing file.
    ASSERT_TRUE(FileUtils::SaveFileByteArray(dir + "/bin", {}));
    EXPECT_EQ(FileUtils::LoadByteFile(dir + "/bin")->size(), 0u);
    // Saving goes through a scratch file beside the target, which must be gone after a successful
    // save.
    EXPECT_FALSE(fs::exists(dir + "/bin.tmp"));

    FileUtils::DeleteFile(p);
    EXPECT_FALSE(FileUtils::FileExists(p));
    FileUtils::DeleteFile(p);  // already gone: nothing
    EXPECT_FALSE(FileUtils::FileExists(dir + "/a")) << "a folder is not a file";
}

TEST_F(FileTest, MissingFilesGiveEmptyResultsAndWarnings) {
    const std::string p = dir + "/missing";
    // The string form returns "" for a missing file, the same as for an empty one; the byte form
    // below keeps the two apart with an empty optional.
    EXPECT_EQ(FileUtils::LoadStringFile(p), "");
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "LoadStringFile. Path Inexistent: " + p));
    EXPECT_FALSE(FileUtils::LoadByteFile(p).has_value());
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "LoadByteFile. Path Inexistent: " + p));
}

TEST_F(FileTest, ByteOrderMarkIsDroppedOnRead) {
    // The last escape ends at "h", which is no hex digit. A text starting with a letter from a to
    // f would be drawn into the escape.
    std::ofstream(dir + "/bom", std::ios::binary) << "\xEF\xBB\xBFhello";
    EXPECT_EQ(FileUtils::LoadStringFile(dir + "/bom"), "hello");
    // Bytes are returned as stored: three for the mark and five for the text.
    EXPECT_EQ(FileUtils::LoadByteFile(dir + "/bom")->size(), 8u);
}

TEST_F(FileTest, FailedSaveKeepsTheOldFileAndSaysSo) {
    ExpectLog failed({"SaveFileByteArray cannot create ", "SaveStringFile cannot create ", "ensureFolder "});
    const std::string p = dir + "/save";
    ASSERT_TRUE(FileUtils::SaveStringFile(p, "old content"));
    // A folder under the scratch name blocks the save before the target is touched, which is why
    // the old content is still there afterwards.
    fs::create_directory(p + ".tmp");  // the scratch file cannot be made
    // Cleared so that the error found below must come from the failed save.
    eng::Log::Clear();
    EXPECT_FALSE(FileUtils::SaveStringFile(p, "new"));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, " FileUtils  SaveStringFile "));
    EXPECT_EQ(Read(p), "old content");

    std::ofstream(dir + "/plain") << "x";
    // "plain" is a file, so no folder can be made under that name, and the save reports false.
    EXPECT_FALSE(FileUtils::SaveFileByteArray(dir + "/plain/inside", {1, 2}));
}

}  // namespace
