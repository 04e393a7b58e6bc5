// Dependent loads and the dependency table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/depend_resource_manager.h"
#include "core/resource_manager.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "tests/support/expect_log.h"
#include "tests/support/loader.h"
#include "tests/support/reset.h"

namespace {

// The fixture answers each load with an empty text asset, since these tests look at order, counts
// and callbacks and not at content. A name containing "Missing" fails to load.
class DependTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        AssetManager::SetResourceLoader(
            LoaderOf([this](const std::string& path) -> std::shared_ptr<eng::Object> {
                requested.push_back(path);
                if (path.find("Missing") != std::string::npos) return nullptr;
                return std::make_shared<eng::TextAsset>(path, std::vector<uint8_t>{});
            }));
    }
    void TearDown() override {
        // The switch is static and would otherwise stay on for the tests that follow.
        ResourceManager::isUseBundle = false;
        FreshProcessTest::TearDown();
    }
    void Frame() {
        eng::World::Get().Frame();
        AssetManager::Instance().Update();
    }
    static DependResourceManager& DRM() { return DependResourceManager::Instance(); }
    std::vector<std::string> requested;
};

TEST_F(DependTest, WithoutTheBundleSwitchOnlyTheResourceLoads) {
    // The table knows two dependencies, yet with the switch off they are not requested.
    DRM().ParseDependInfo("LoginUI_uipkg:common_atlaspkg#font_fontpkg");
    int runs = 0;
    DRM().CreateResource("LoginUI_uipkg", [&] { ++runs; });
    EXPECT_EQ(requested, (std::vector<std::string>{"BuildResData/ResUI/UIPKG/LoginUI_uipkg"}));
    EXPECT_EQ(runs, 0);
    Frame();
    EXPECT_EQ(runs, 1);
    Frame();
    EXPECT_EQ(runs, 1);
}

TEST_F(DependTest, DependenciesLoadFirstAndTheActionRunsOnce) {
    ResourceManager::isUseBundle = true;
    DRM().ParseDependInfo("LoginUI_uipkg:common_atlaspkg#font_fontpkg#common_atlaspkg");
    int runs = 0;
    DRM().CreateResource("LoginUI_uipkg", [&] { ++runs; });
    // Three dependencies give two loader requests, as the second mention of common_atlaspkg joins
    // the load already under way. The resource itself is not requested yet.
    EXPECT_EQ(requested, (std::vector<std::string>{"BuildResData/ResUI/Atlas/common_atlaspkg",
                                                   "BuildResData/Resfont/font_fontpkg"}));
    // A dependency listed twice is requested and counted twice.
    EXPECT_EQ(AssetManager::Instance().GetLocalAssetFinsishInfo("common_atlaspkg")->RefCount(), 2);
    // The third dependency callback requests the resource, whose delivery
    // comes later in the same pass.
    Frame();
    ASSERT_EQ(requested.size(), 3u);
    EXPECT_EQ(requested.back(), "BuildResData/ResUI/UIPKG/LoginUI_uipkg");
    EXPECT_EQ(runs, 1);
    // A further frame shows that the action is not run again by a later pass.
    Frame();
    EXPECT_EQ(runs, 1);

    DRM().ReleaseResource("LoginUI_uipkg");
    EXPECT_TRUE(DRM().Loads().empty());
    // The release must mirror the requests, returning both references on common_atlaspkg; one
    // returned too few would keep its count at 1.
    for (auto* name : {"common_atlaspkg", "font_fontpkg", "LoginUI_uipkg"})
        EXPECT_EQ(AssetManager::Instance().GetLocalAssetFinsishInfo(name)->RefCount(), 0) << name;
}

TEST_F(DependTest, ReleasesTakeTheOldestLoadOfTheName) {
    // A null action is allowed. Each call adds its own load entry, even for the same name.
    DRM().CreateResource("BagUI_uipkg", nullptr);
    DRM().CreateResource("BagUI_uipkg", nullptr);
    Frame();
    ASSERT_EQ(DRM().Loads().size(), 2u);
    // Kept to compare identity, since both entries carry the same name and could not be told apart
    // by it.
    auto second = DRM().Loads()[1];
    DRM().ReleaseResource("BagUI_uipkg");
    ASSERT_EQ(DRM().Loads().size(), 1u);
    EXPECT_EQ(DRM().Loads()[0], second);
    // The second load still holds its reference, so the resource stays available.
    EXPECT_NE(ResourceManager::Instance().GetResource("BagUI_uipkg"), nullptr);

    eng::Log::Clear();
    // Releasing a name that was never started changes nothing and logs nothing.
    DRM().ReleaseResource("NeverStarted_uipkg");
    EXPECT_EQ(DRM().Loads().size(), 1u);
    EXPECT_TRUE(eng::Log::Captured().empty());
}

TEST_F(DependTest, AReleaseBeforeTheDeliveryMeansNoAction) {
    int runs = 0;
    DRM().CreateResource("ShopUI_uipkg", [&] { ++runs; });
    // The release comes before the frame that would deliver, so the waiting action is dropped with
    // its entry.
    DRM().ReleaseResource("ShopUI_uipkg");
    Frame();
    EXPECT_EQ(runs, 0);
}

TEST_F(DependTest, RefusedOrMissingResourcesNeverRunTheAction) {
    ExpectLog missing({"Missing_atlaspkg: Load resource error!!!",
                       "ReleaseResource   type null  name=Shop_musicpkg",
                       "资源加载出错  name=Shop_musicpkg"});
    int runs = 0;
    // This name is refused within the call, so the error is there before a frame has run.
    DRM().CreateResource("Shop_musicpkg", [&] { ++runs; });
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "资源加载出错  name=Shop_musicpkg"));
    ResourceManager::isUseBundle = true;
    DRM().ParseDependInfo("HeroUI_uipkg:Missing_atlaspkg");
    // The failed dependency holds back the action of the resource that needs it, however many
    // frames pass.
    DRM().CreateResource("HeroUI_uipkg", [&] { ++runs; });
    Frame();
    Frame();
    EXPECT_EQ(runs, 0);
    // Failed loads keep their entries until they are released, so callers must pair each create
    // with a release even after an error.
    EXPECT_EQ(DRM().Loads().size(), 2u);
    DRM().ReleaseResource("HeroUI_uipkg");
    DRM().ReleaseResource("Shop_musicpkg");
    EXPECT_TRUE(DRM().Loads().empty());
}

struct ParseCase {
    const char* text;
    std::map<std::string, std::vector<std::string>> table;
};

// "$" separates entries, ":" a name from its list, and "#" the dependencies. Empty pieces are
// kept: "a:" lists one empty name, and a trailing "$" adds an entry with an empty key. Text after
// a second ":" is dropped, and a repeated name replaces the earlier list.
TEST_F(DependTest, TheDependencyTextFormat) {
    const ParseCase cases[] = {
        {"a:b#c$d", {{"a", {"b", "c"}}, {"d", {}}}},
        {"a:", {{"a", {""}}}},
        {"a:b$", {{"a", {"b"}}, {"", {}}}},
        {"a:b:ignored$c:#d", {{"a", {"b"}}, {"c", {"", "d"}}}},
        {"a:x$a:y", {{"a", {"y"}}}},
    };
    for (const auto& c : cases) {
        // A new manager for each case, so entries of one text cannot show up in the table of the
        // next.
        SingletonRegistry::ResetAll();
        DRM().ParseDependInfo(c.text);
        EXPECT_EQ(DRM().DependsData(), c.table) << c.text;
    }
}

TEST_F(DependTest, InitDependInfoReadsTheTableFromTheSaveFolder) {
    namespace fs = std::filesystem;
    // A missing file is a warning and not an error; the table just stays empty.
    DRM().InitDependInfo();  // no file yet
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "DependResourceManager   data==null"));
    EXPECT_TRUE(DRM().DependsData().empty());

    fs::path folder = fs::path(SandboxDataDir()) / "android" / "ResBundle";
    fs::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before it is read below.
    std::ofstream(folder / "Depends.assetBundle") << "BagUI_uipkg:common_atlaspkg";
    DRM().InitDependInfo();
    EXPECT_EQ(DRM().DependsData().at("BagUI_uipkg"), std::vector<std::string>{"common_atlaspkg"});
}

}  // namespace
