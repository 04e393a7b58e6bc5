// Start-up load of the 13 tables through the resource manager, from the
// resources the content build made.
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "core/asset_manager.h"
#include "core/resource_manager.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "tests/support/expect_log.h"
#include "tests/support/loader.h"
#include "tests/support/reset.h"

namespace {

// Runs the table load with frames stepped by hand and checks when the finish callback fires and
// what was counted by then. LoadAllData only makes requests. Frame then steps the world and lets
// AssetManager deliver; a delivered table is parsed and counted, and the callback fires once all
// of them have counted. OverrideResources swaps the loader to alter or withhold chosen tables, so
// it has to be called before LoadAllData.
class TableLoadTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        // The load makes sure the save folder exists; keep it out of the user's data.
        eng::Application::SetPersistentDataPath(::testing::TempDir() + "qorv_tables_load");
    }
    // The base teardown runs first, so the redirected save path stays in force until it is done.
    void TearDown() override {
        FreshProcessTest::TearDown();
        eng::Application::Reset();
    }
    void Frame() {
        eng::World::Get().Frame();
        AssetManager::Instance().Update();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Serves the built resources, with some replaced or left out.
    void OverrideResources(std::map<std::string, std::vector<uint8_t>> replaced,
                           std::vector<std::string> missing) {
        // The loader is called long after this function has returned, so the lambda holds its own
        // copies of both containers.
        AssetManager::SetResourceLoader(LoaderOf([replaced, missing](const std::string& path) -> AssetObject {
            // Missing names are tried before replaced ones, and any other path falls through to
            // the built resources. A null result tells the asset manager that there is no such
            // resource.
            for (const auto& m : missing)
                if (path == "ResTxt/" + m) return nullptr;
            for (const auto& [name, bytes] : replaced)
                if (path == "ResTxt/" + name) return std::make_shared<eng::TextAsset>(name, bytes);
            return eng::Resources::Load(path);
        }));
    }
    DataManager& dm() { return DataManager::Instance(); }
    int calls = 0;
    std::vector<bool> paramWasEmpty;
    // The returned callback counts into this fixture and captures this, so it must not run after
    // the test has ended.
    ResourceLoadFinish Counter() {
        return [this](const std::any& p) {
            ++calls;
            paramWasEmpty.push_back(!p.has_value());
        };
    }
};

TEST_F(TableLoadTest, CompletesOnceAfterTheThirteenthTable) {
    dm().LoadAllData(Counter());
    EXPECT_EQ(calls, 0);  // deliveries come with the next frame, never inside the request
    // Nothing has been parsed yet, and the getter answers that with null, not with an empty list.
    EXPECT_EQ(dm().GetHeroList(), nullptr);
    Frames(3);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(paramWasEmpty.size(), 1u);
    EXPECT_TRUE(paramWasEmpty[0]);
    EXPECT_EQ(dm().LoadCount(), 13);
    EXPECT_TRUE(dm().FailedTables().empty());
    for (int i = 0; i < DataManager::kTableCount; ++i)
        EXPECT_NE(dm().GetHolder(static_cast<ETXT_NAME>(i)), nullptr);

    // The built content: heroes 1 to 8 in order, stages 1 and 18, the bottom card, skill 1.
    auto heroes = dm().GetHeroList();
    ASSERT_TRUE(heroes);
    ASSERT_GE(heroes->size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ((*heroes)[i]->Id(), i + 1);
    EXPECT_NE(dm().GetStageConfig(1), nullptr);
    EXPECT_EQ(dm().GetStageConfig(18)->Open_id(), 8);
    EXPECT_EQ(dm().GetCardConfig(1)->Type(), 15);
    EXPECT_NE(dm().GetSkillConfig(1), nullptr);
    EXPECT_FALSE(dm().GetLanguageConfig(2000)->Cn().empty());

    // Further frames give a repeated callback the chance to show up; the count must stay at 1.
    Frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(TableLoadTest, ALaterLoadReplacesTablesAndCallsItsOwnCallback) {
    dm().LoadAllData(Counter());
    Frames(2);
    // The old rows are held across the second load. Their size is read afterwards, and while they
    // live the new table cannot get the same address, which would spoil the comparison of the two
    // pointers.
    auto before = dm().GetStageData();
    int second = 0;
    dm().LoadAllData([&](const std::any&) { ++second; });
    // The count starts again with each load. Left at 13, it could not mark the end of the new one.
    EXPECT_EQ(dm().LoadCount(), 0);
    Frames(2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(dm().GetStageData(), before);  // a new table object
    EXPECT_EQ(dm().GetStageData()->size(), before->size());
}

TEST_F(TableLoadTest, AMissingOrBrokenTableNeverCompletes) {
    ExpectLog failed({"LoadTxtCallBack CardConfig_txtpkg: ", "LoadTxtCallBack HeroConfig_txtpkg: ",
                      "ResTxt/SJConfig_txtpkg: Load resource error!!!"});
    struct Case {
        const char* what;
        std::map<std::string, std::vector<uint8_t>> replaced;
        std::vector<std::string> missing;
        // How many entries FailedTables must have. A resource that cannot be loaded never reaches
        // the parser and adds none, while bytes that do not parse add one. Either way the table is
        // not counted, so the total stops at 12 and the callback stays silent.
        size_t failed;
    } cases[] = {
        {"missing resource", {}, {"SJConfig_txtpkg"}, 0},
        {"stop field only", {{"CardConfig_txtpkg", {0x00}}}, {}, 1},
        {"truncated", {{"HeroConfig_txtpkg", {0x19, 0x1C, 0x15}}}, {}, 1},
    };
    for (const Case& c : cases) {
        // The singletons keep their tables and counts from the case before, so each case needs a
        // fresh state, made before the loader is replaced.
        ResetProcessState();
        calls = 0;
        OverrideResources(c.replaced, c.missing);
        dm().LoadAllData(Counter());
        Frames(3);
        EXPECT_EQ(calls, 0) << c.what;
        EXPECT_EQ(dm().LoadCount(), 12) << c.what;
        EXPECT_EQ(dm().FailedTables().size(), c.failed) << c.what;
    }
}

TEST_F(TableLoadTest, AResourceWithEmptyBytesFailsButTheOthersLoad) {
    ExpectLog failed("LoadTxtCallBack LevelConfig_txtpkg: ");
    // The resource exists but has no bytes. That is a failed parse, not a table without rows, and
    // it costs only this one table.
    OverrideResources({{"LevelConfig_txtpkg", {}}}, {});
    dm().LoadAllData(Counter());
    Frames(2);
    EXPECT_EQ(dm().LoadCount(), 12);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "LevelConfig_txtpkg"));
    EXPECT_NE(dm().GetHeroData(1), nullptr);
}

TEST_F(TableLoadTest, CallbackWithoutANameIsLoggedAndNotCounted) {
    ExpectLog unnamed("Load txtname is null!");
    // Three ways of having no usable name: no value at all, an empty string, and a value of
    // another type. None of them may throw.
    dm().LoadTxtCallBack(1, std::any());
    dm().LoadTxtCallBack(1, std::any(std::string()));
    dm().LoadTxtCallBack(1, std::any(42));
    EXPECT_EQ(dm().LoadCount(), 0);
    int logged = 0;
    // The comparison yields 0 or 1, so the sum is the number of log entries with exactly this
    // text.
    for (const auto& e : eng::Log::Captured()) logged += e.message == "Load txtname is null!";
    EXPECT_EQ(logged, 3);
}

}  // namespace
