// Requests, deliveries and releases through ResourceManager and AssetManager.
#include "core/resource_manager.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/audio_tools.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/support/expect_log.h"
#include "tests/support/loader.h"
#include "tests/support/reset.h"

namespace {

// A resource folder in memory: paths that exist, and every load asked for.
class FakeFolder {
  public:
    // An asset's content is its own path, so a test can tell from the delivered bytes which file
    // was loaded.
    void Add(const std::string& path) {
        objects_[path] = std::make_shared<eng::TextAsset>(path, Bytes(path));
    }
    std::shared_ptr<eng::Object> Load(const std::string& path) {
        // Recorded before the lookup, so a request for a path that does not exist counts as a load
        // too.
        loads.push_back(path);
        auto it = objects_.find(path);
        // Repeated loads return the same object. Pointer equality therefore cannot show that a
        // load was skipped; tests count the entries in loads for that.
        return it == objects_.end() ? nullptr : it->second;
    }
    static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
    std::vector<std::string> loads;

  private:
    std::map<std::string, std::shared_ptr<eng::Object>> objects_;
};

class ResourceTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        for (auto* p : {"ResTxt/HeroConfig_txtpkg", "ResTxt/CardConfig_txtpkg", "ResSound/click_soundpkg",
                        "BuildResData/ResUI/UIPKG/LoginUI_uipkg"})
            folder.Add(p);
        // The loader looks into the folder at the time of each load and captures the fixture, so
        // it can serve requests only while the test is alive. Paths not added above come back as
        // null.
        AssetManager::SetResourceLoader(LoaderOf([this](const std::string& p) { return folder.Load(p); }));
    }
    // One frame of game time followed by the loader's passes.
    void Frame() {
        // Time moves first, so that Update stamps and measures with the new frame's time. Update
        // is also where waiting callbacks are delivered and old records are swept.
        eng::World::Get().Frame();
        AssetManager::Instance().Update();
    }
    void RunSeconds(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number does not
        // lose one. At 0.25 s per frame, 20 s gives 80 frames.
        int frames = static_cast<int>(seconds / eng::Time::FixedFrameTime() + 0.5);
        for (int i = 0; i < frames; ++i) Frame();
    }
    static ResourceManager& RM() { return ResourceManager::Instance(); }
    static AssetManager& AM() { return AssetManager::Instance(); }

    FakeFolder folder;
};

// Two results tell failures apart: -1 when the name yields no loadable kind and no folder is read,
// 0 when the kind is known but its folder has no such asset.
struct Refusal {
    const char* name;
    int32_t result;
    const char* log;  // null: nothing logged
};

TEST_F(ResourceTest, RefusedAndMissingNamesGiveSentinelsAndExactLogs) {
    ExpectLog missing({": Load resource error!!!", "资源加载出错  name="});
    const Refusal cases[] = {
        {"", -1, nullptr},
        {"MainScene", -1, "资源加载出错  name=MainScene"},
        {"bg_musicpkg", -1, "资源加载出错  name=bg_musicpkg"},
        {"v1_versionpkg", -1, "资源加载出错  name=v1_versionpkg"},
        {"intro_moviepkg", -1, "资源加载出错  name=intro_moviepkg"},
        {"HeroConfig_txtpkg.bytes", -1, "资源加载出错  name=HeroConfig_txtpkg.bytes"},
        {"Missing_txtpkg", 0, "ResTxt/Missing_txtpkg: Load resource error!!!"},
        {"Missing_uipkg", 0, "BuildResData/ResUI/UIPKG/Missing_uipkg: Load resource error!!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row expects exactly one message or none, so the messages of the row before must not
        // remain.
        eng::Log::Clear();
        bool called = false;
        EXPECT_EQ(RM().CreateResource(c.name, [&](int32_t, const std::any&) { called = true; }), c.result);
        if (c.log) {
            ASSERT_EQ(eng::Log::Captured().size(), 1u);
            EXPECT_EQ(eng::Log::Captured()[0].level, eng::LogLevel::Error);
            EXPECT_EQ(eng::Log::Captured()[0].message, c.log);
        } else {
            EXPECT_TRUE(eng::Log::Captured().empty());
        }
        // Accepted requests deliver on the next pass. A second frame would also reveal a callback
        // that came late.
        Frame();
        Frame();
        EXPECT_FALSE(called);
    }
    // No refusal consumed an id.
    EXPECT_EQ(RM().CreateResource("HeroConfig_txtpkg"), 1);
}

TEST_F(ResourceTest, LoadIdsCountFromOneForEveryAcceptedRequest) {
    ExpectLog missing("ResTxt/Missing_txtpkg: Load resource error!!!");
    EXPECT_EQ(RM().CreateResource("HeroConfig_txtpkg"), 1);
    // Both requests share one load, yet this one still takes an id of its own.
    EXPECT_EQ(RM().CreateResource("HeroConfig_txtpkg"), 2);  // waits behind the first: not stored
    EXPECT_EQ(RM().CreateResource("Missing_txtpkg"), 0);
    EXPECT_EQ(RM().CreateResource("CardConfig_txtpkg"), 3);
    Frame();
    EXPECT_EQ(RM().CreateResource("HeroConfig_txtpkg"), 4);  // already loaded
    // Requests 1, 2 and 4 each hold a reference. No frame has run since the last, so references
    // are counted when asking and not when delivering.
    EXPECT_EQ(AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg")->RefCount(), 3);
    // The resource was read from the folder once.
    EXPECT_EQ(std::count(folder.loads.begin(), folder.loads.end(), "ResTxt/HeroConfig_txtpkg"), 1);
}

// The part after the last underscore picks the folder, and the full name is appended to it. The
// lua kind has an empty folder, which leaves just the slash. Most of these paths do not exist in
// the fake folder, which is enough here because failed loads are recorded as well.
TEST_F(ResourceTest, LoaderPathsFollowTheKindFolders) {
    ExpectLog missing(": Load resource error!!!");
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"HeroConfig_txtpkg", "ResTxt/HeroConfig_txtpkg"},
        {"LoginUI_uipkg", "BuildResData/ResUI/UIPKG/LoginUI_uipkg"},
        {"click_soundpkg", "ResSound/click_soundpkg"},
        {"hit_effectpkg", "BuildResData/ResEffect/EffectPKG/hit_effectpkg"},
        {"hero_modelpkg", "BuildResData/ResModel/ModelPKG/hero_modelpkg"},
        {"run_anipkg", "ResAni/run_anipkg"},
        {"map1_scenepkg", "ResMap/MapPKG/map1_scenepkg"},
        {"gold_iconpkg", "ResIcon/gold_iconpkg"},
        {"bg_texpkg", "BuildResData/ResUI/Texture/bg_texpkg"},
        {"main_fontpkg", "BuildResData/Resfont/main_fontpkg"},
        {"cards_atlaspkg", "BuildResData/ResUI/Atlas/cards_atlaspkg"},
        {"boot_luapkg", "/boot_luapkg"},
    };
    for (const auto& c : cases) {
        // Leaves room for just this row's load, so the size check also rules out a second attempt
        // at another path.
        folder.loads.clear();
        RM().CreateResource(c.name);
        // No frame has run: the folder is read inside CreateResource, and just the delivery waits.
        ASSERT_EQ(folder.loads.size(), 1u) << c.name;
        EXPECT_EQ(folder.loads[0], c.path);
    }
}

TEST_F(ResourceTest, CallbacksWaitForTheNextPassAndComeInRequestOrder) {
    std::vector<std::string> calls;
    auto record = [&](std::string tag) {
        // The tag is captured by value because the parameter is gone once record returns. The cast
        // needs a real std::string inside the any, which is why the callers wrap their literals; a
        // plain literal would be stored as a pointer and the cast would throw.
        return [&calls, tag](int32_t id, const std::any& p) {
            calls.push_back(tag + ":" + std::to_string(id) + ":" + std::any_cast<std::string>(p));
        };
    };
    int32_t a1 = RM().CreateResource("HeroConfig_txtpkg", record("a1"), std::string("pa1"));
    RM().CreateResource("CardConfig_txtpkg", record("b"), std::string("pb"));
    int32_t a2 = RM().CreateResource("HeroConfig_txtpkg", record("a2"), std::string("pa2"));
    EXPECT_EQ(a1, 1);
    // Ids follow the order of the calls across names, so the second request for HeroConfig gets 3
    // after CardConfig took 2.
    EXPECT_EQ(a2, 3);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(RM().GetResource("HeroConfig_txtpkg"), nullptr);  // stored at delivery

    Frame();
    // Every waiting callback of a resource gets the first request's id and parameter.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1:1:pa1", "a2:1:pa1", "b:2:pb"}));
    EXPECT_NE(RM().GetResource("HeroConfig_txtpkg"), nullptr);
    auto bytes = RM().GetBytesResource("HeroConfig_txtpkg");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, FakeFolder::Bytes("ResTxt/HeroConfig_txtpkg"));

    Frame();
    EXPECT_EQ(calls.size(), 3u);  // each callback exactly once
}

TEST_F(ResourceTest, RequestsFromInsideACallbackAreDeliveredInTheSamePass) {
    RM().CreateResource("CardConfig_txtpkg");  // loaded and held by someone
    // This frame finishes the load, so the request made later inside a callback meets an asset
    // that is already there.
    Frame();

    std::vector<std::string> calls;
    // Nested requests extend the waiting callbacks while these are being walked, so delivery has
    // to cope with additions made by the callback it is running.
    RM().CreateResource("HeroConfig_txtpkg", [&](int32_t id, const std::any&) {
        calls.push_back("hero:" + std::to_string(id));
        // Another name, already loaded: delivered later in this pass.
        RM().CreateResource("CardConfig_txtpkg", [&](int32_t cid, const std::any&) {
            calls.push_back("card:" + std::to_string(cid));
            EXPECT_NE(RM().GetResource("CardConfig_txtpkg"), nullptr);
        });
        // The same name: served by the loop under way, with its id.
        RM().CreateResource("HeroConfig_txtpkg", [&](int32_t hid, const std::any&) {
            calls.push_back("hero again:" + std::to_string(hid));
        });
    });
    Frame();
    // The nested HeroConfig request was made last but runs before the card, because its group is
    // still being served. It sees id 2, the id of the group's first request.
    EXPECT_EQ(calls, (std::vector<std::string>{"hero:2", "hero again:2", "card:3"}));
    // A further pass must find nothing left over from the nested requests.
    Frame();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ResourceTest, AThrowingCallbackDropsTheRestOfThatResourceOnly) {
    ExpectLog failed("资源加载回调出错 name=HeroConfig_txtpkgboom");
    std::vector<std::string> calls;
    RM().CreateResource("HeroConfig_txtpkg", [&](int32_t, const std::any&) { calls.push_back("first"); });
    // The second of three callbacks throws. The one before it has already run, the one after it is
    // discarded, and the other resource is still delivered.
    RM().CreateResource("HeroConfig_txtpkg",
                        [&](int32_t, const std::any&) { throw std::runtime_error("boom"); });
    RM().CreateResource("HeroConfig_txtpkg", [&](int32_t, const std::any&) { calls.push_back("dropped"); });
    RM().CreateResource("CardConfig_txtpkg", [&](int32_t, const std::any&) { calls.push_back("other"); });
    eng::Log::Clear();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "other"}));
    // The exception text follows the resource name without a separator, hence "pkgboom".
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "资源加载回调出错 name=HeroConfig_txtpkgboom"));
    EXPECT_NE(RM().GetResource("HeroConfig_txtpkg"), nullptr);  // the object stays

    // The failure leaves no lasting mark on the name: a new request is accepted and delivered as
    // usual.
    RM().CreateResource("HeroConfig_txtpkg", [&](int32_t, const std::any&) { calls.push_back("later"); });
    Frame();
    EXPECT_EQ(calls.back(), "later");
}

TEST_F(ResourceTest, AThrowingProgressCallbackIsContained) {
    ExpectLog failed("资源加载回调出错 name=HeroConfig_txtpkgprogress");
    std::vector<std::string> calls;
    // The empty braces pass no parameter, so that the progress callback can be given as the fourth
    // argument.
    RM().CreateResource(
        "HeroConfig_txtpkg", [&](int32_t, const std::any&) { calls.push_back("hero"); }, {},
        [](int32_t, const std::any&, float) { throw std::runtime_error("progress"); });
    RM().CreateResource("CardConfig_txtpkg", [&](int32_t, const std::any&) { calls.push_back("card"); });
    Frame();
    // Progress is reported before the finish callback, so its exception also costs this resource
    // its finish call. The card resource is unaffected.
    EXPECT_EQ(calls, (std::vector<std::string>{"card"}));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "资源加载回调出错 name=HeroConfig_txtpkgprogress"));
    EXPECT_NE(RM().GetResource("HeroConfig_txtpkg"), nullptr);
}

TEST_F(ResourceTest, ProgressReportsOneTwiceBeforeTheFinish) {
    std::vector<std::string> calls;
    RM().CreateResource(
        "HeroConfig_txtpkg", [&](int32_t, const std::any&) { calls.push_back("finish"); }, {},
        [&](int32_t, const std::any&, float f) { calls.push_back("progress " + std::to_string(f)); });
    Frame();
    // std::to_string prints a float with six decimals. Even a load that is complete at once
    // reports progress before it finishes.
    EXPECT_EQ(calls, (std::vector<std::string>{"progress 1.000000", "progress 1.000000", "finish"}));
}

TEST_F(ResourceTest, ReleasesRemoveTheRecordOnlyWithTheLastReference) {
    ExpectLog unknown("ReleaseResource   type null  name=MainScene");
    RM().CreateResource("HeroConfig_txtpkg");
    // The second request adds a second reference, so two releases are needed before the record
    // goes.
    RM().CreateResource("HeroConfig_txtpkg");
    Frame();
    RM().ReleaseResource("HeroConfig_txtpkg");
    EXPECT_NE(RM().GetResource("HeroConfig_txtpkg"), nullptr);
    EXPECT_EQ(AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg")->LoadStatus(), ELoadStatus::Finish);
    // The last release acts on two levels: ResourceManager forgets the object at once, while
    // AssetManager marks its record for deletion and keeps it for a later sweep.
    RM().ReleaseResource("HeroConfig_txtpkg");
    EXPECT_EQ(RM().GetResource("HeroConfig_txtpkg"), nullptr);
    auto info = AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg");
    ASSERT_TRUE(info);  // kept by the loader for its keep time
    EXPECT_EQ(info->LoadStatus(), ELoadStatus::Delete);
    EXPECT_EQ(info->RefCount(), 0);

    eng::Log::Clear();
    // A name of a known kind without a record and an empty name are both ignored silently. A name
    // without a kind is an error.
    RM().ReleaseResource("HeroConfig_txtpkg");  // no record any more: nothing
    RM().ReleaseResource("");
    EXPECT_TRUE(eng::Log::Captured().empty());
    RM().ReleaseResource("MainScene");
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "ReleaseResource   type null  name=MainScene"));
}

TEST_F(ResourceTest, ARequestWithinTheKeepTimeReusesTheObject) {
    RM().CreateResource("HeroConfig_txtpkg");
    Frame();
    auto first = RM().GetResource("HeroConfig_txtpkg");
    RM().ReleaseResource("HeroConfig_txtpkg");
    // 20 s is shorter than the 30 s keep time, so the released record is still in the table.
    RunSeconds(20);
    bool called = false;
    EXPECT_GT(RM().CreateResource("HeroConfig_txtpkg", [&](int32_t, const std::any&) { called = true; }), 0);
    auto info = AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg");
    EXPECT_EQ(info->LoadStatus(), ELoadStatus::Finish);
    // Taking the record back clears its release time, so the old release no longer counts towards
    // the keep time.
    EXPECT_EQ(info->NullRefTime(), 0.0f);
    Frame();
    EXPECT_TRUE(called);
    EXPECT_EQ(RM().GetResource("HeroConfig_txtpkg"), first);
    // The single read shows that the object came from the kept record.
    EXPECT_EQ(folder.loads.size(), 1u);
    // Held again: sweeps leave it alone however long it stays.
    RunSeconds(60);
    EXPECT_TRUE(AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg"));
}

class SweepTest : public ResourceTest {
  protected:
    void SetUp() override {
        ResourceTest::SetUp();
        // Multiples of 0.25 have exact floating-point values, so the tests can compare times for
        // equality and predict the frame of each sweep. The frame time must be set before
        // RunSeconds is used, since that derives its frame count from it.
        eng::Time::SetFixedFrameTime(0.25);  // exact binary steps
    }
};

TEST_F(SweepTest, AReleasedRecordGoesAtTheFirstSweepAfterTheKeepTime) {
    RM().CreateResource("HeroConfig_txtpkg");
    Frame();  // t = 0.25, sweep clock 0.25
    RM().ReleaseResource("HeroConfig_txtpkg");
    // Holding the record here keeps it alive after the table drops it, which allows the check of
    // its object at the end.
    auto info = AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg");
    EXPECT_EQ(info->NullRefTime(), 0.25f);
    // The counters belong to the whole process, so the test compares differences and not totals.
    int unloads = eng::Resources::unloadUnusedAssetsCount();
    int collects = eng::Resources::collectGarbageCount();
    // Sweeps run when the sweep clock passes 2 s: at t = 2.25, 4.5, ... 29.25, 31.5.
    while (eng::Time::time() < 31.25) {
        Frame();
        ASSERT_TRUE(AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg")) << eng::Time::time();
    }
    Frame();  // t = 31.5: 31.25 s after the release
    EXPECT_FALSE(AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg"));
    // The record gives up its object when it is unloaded, even though the test still holds the
    // record itself.
    EXPECT_EQ(info->resObject(), nullptr);
    // Some fourteen sweeps have run by now, yet the count rose by one: a sweep that unloads
    // nothing does not purge.
    EXPECT_EQ(eng::Resources::unloadUnusedAssetsCount(), unloads + 1);
    EXPECT_EQ(eng::Resources::collectGarbageCount(), collects + 1);

    // Gone: a new request reads the folder again.
    RM().CreateResource("HeroConfig_txtpkg");
    EXPECT_EQ(std::count(folder.loads.begin(), folder.loads.end(), "ResTxt/HeroConfig_txtpkg"), 2);
}

TEST_F(SweepTest, OneUnloadPerSweep) {
    RM().CreateResource("HeroConfig_txtpkg");
    RM().CreateResource("CardConfig_txtpkg");
    Frame();
    RM().ReleaseResource("HeroConfig_txtpkg");
    RM().ReleaseResource("CardConfig_txtpkg");
    // Both expire at t = 30.25; the sweeps at 31.5 and 33.75 take one each, in table order.
    while (eng::Time::time() < 31.5) Frame();
    EXPECT_EQ(AM().FinishedCount(), 1u);
    EXPECT_FALSE(AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg"));
    while (eng::Time::time() < 33.5) Frame();
    EXPECT_EQ(AM().FinishedCount(), 1u);
    Frame();
    EXPECT_EQ(AM().FinishedCount(), 0u);
}

TEST_F(SweepTest, TheSweepClockStandsWhileNoRecordExists) {
    RunSeconds(10);
    // After 40 frames with an empty table the clock still reads 0. The first sweep is thus timed
    // from when a record appears and not from the start of the run.
    EXPECT_EQ(AM().UpdateTime(), 0.0f);
    RM().CreateResource("HeroConfig_txtpkg");
    Frame();
    EXPECT_EQ(AM().UpdateTime(), 0.25f);
}

TEST_F(SweepTest, MoreReleasesThanRequestsMoveTheReleaseTime) {
    RM().CreateResource("HeroConfig_txtpkg");
    Frame();
    auto info = AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg");
    // DeleteAsset is called directly because ResourceManager ignores releases once its own record
    // is gone, and so could not bring the count below zero.
    AM().DeleteAsset("HeroConfig_txtpkg");
    EXPECT_EQ(info->NullRefTime(), 0.25f);
    RunSeconds(1);
    EXPECT_TRUE(AM().DeleteAsset("HeroConfig_txtpkg"));
    EXPECT_EQ(info->RefCount(), -1);
    // The surplus release stamps the current time over the first one, so the keep time starts
    // again from 1.25.
    EXPECT_EQ(info->NullRefTime(), 1.25f);
    EXPECT_EQ(info->LoadStatus(), ELoadStatus::Delete);
    // An unknown name counts as success, because the state the caller wants already holds.
    EXPECT_TRUE(AM().DeleteAsset("Unknown_txtpkg"));  // no record: nothing left to hold
}

TEST_F(SweepTest, ThePurgeAfterAnUnloadWaitsWhileTheBattleScreenIsOpen) {
    bool battleOpen = true;
    // The query reads the local variable by reference, so it must not be called after this test
    // ends.
    AssetManager::SetBattleScreenOpenQuery([&] { return battleOpen; });
    RM().CreateResource("HeroConfig_txtpkg");
    Frame();
    RM().ReleaseResource("HeroConfig_txtpkg");
    int unloads = eng::Resources::unloadUnusedAssetsCount();
    int collects = eng::Resources::collectGarbageCount();
    // Time reaches 34.25, beyond the sweep at 31.5 that unloads the record.
    RunSeconds(34);
    EXPECT_FALSE(AM().GetLocalAssetFinsishInfo("HeroConfig_txtpkg"));
    // The record itself is gone, so the open screen holds back just the two expensive steps:
    // unloading unused assets and collecting garbage.
    EXPECT_EQ(eng::Resources::unloadUnusedAssetsCount(), unloads);
    EXPECT_EQ(eng::Resources::collectGarbageCount(), collects);
}

// The engine's own resource folder behind the loader, as the game runs it.
class BuiltFolderTest : public FreshProcessTest {
  protected:
    // No loader is set here, in contrast to ResourceTest, so requests go through the default
    // loader to real files below this root. The path is built after the base SetUp, inside the
    // sandbox folder.
    void SetUp() override {
        FreshProcessTest::SetUp();
        root = std::filesystem::path(SandboxDataDir()) / "res";
        eng::Application::SetResourcePath(root.string());
    }
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
        auto path = root / relative;
        // An ofstream does not create folders, so the kind folder has to exist first.
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test loads it. Binary mode keeps the bytes from being changed as line ends.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A mono 8 kHz 8-bit WAVE of `samples` samples.
    static std::vector<uint8_t> Wave(uint32_t samples) {
        // WAVE numbers are little-endian; shifting writes them lowest byte first whatever the
        // machine's own order.
        auto le32 = [](std::vector<uint8_t>& b, uint32_t v) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
        // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8
        // for the data header and one byte per sample.
        le32(b, 36 + samples);
        for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<uint8_t>(c));
        le32(b, 16);
        b.insert(b.end(), {1, 0, 1, 0});  // PCM, mono
        le32(b, 8000);
        le32(b, 8000);
        // A block of 1 byte and 8 bits per sample, which is why the byte rate above equals the
        // sample rate.
        b.insert(b.end(), {1, 0, 8, 0});
        for (char c : std::string("data")) b.push_back(static_cast<uint8_t>(c));
        le32(b, samples);
        // 8-bit samples are unsigned with their middle at 128, so this is silence.
        b.resize(b.size() + samples, 128);
        return b;
    }
    void Frame() {
        eng::World::Get().Frame();
        AssetManager::Instance().Update();
    }
    std::filesystem::path root;
};

TEST_F(BuiltFolderTest, TablesAndSoundsComeFromTheirKindFolders) {
    ExpectLog missing("ResTxt/Missing_txtpkg: Load resource error!!!");
    // The file on disk has an extension, but the request below leaves it out; the same holds for
    // the sound's .wav.
    Write("ResTxt/HeroConfig_txtpkg.bytes", {0x19, 0x0C, 0x00});
    Write("ResSound/ui_dianji_soundpkg.wav", Wave(4000));
    auto& rm = ResourceManager::Instance();
    EXPECT_EQ(rm.CreateResource("HeroConfig_txtpkg"), 1);
    // A missing file gives 0, just as with the fake folder, so the default loader reports absence
    // the same way.
    EXPECT_EQ(rm.CreateResource("Missing_txtpkg"), 0);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "ResTxt/Missing_txtpkg: Load resource error!!!"));
    Frame();
    EXPECT_EQ(rm.GetBytesResource("HeroConfig_txtpkg"), (std::vector<uint8_t>{0x19, 0x0C, 0x00}));

    AudioTools::CreateSceneObject();
    Frame();
    EXPECT_EQ(AudioTools::PlaySound("ui_dianji_soundpkg"), 9);
    // PlaySound goes through the resource requests, so the clip is delivered and played in a later
    // pass.
    Frame();
    ASSERT_EQ(eng::AudioBackend::Played().size(), 1u);
    EXPECT_EQ(eng::AudioBackend::Played()[0].object, "AudioTools/SoundSource8");
    auto clip = std::dynamic_pointer_cast<eng::AudioClip>(rm.GetResource("ui_dianji_soundpkg"));
    ASSERT_TRUE(clip);
    // 4000 samples at 8000 per second last half a second.
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);
}

TEST_F(BuiltFolderTest, TheBundlePathFetchesFromTheStreamingFolderOneFramePerLoad) {
    ExpectLog missing(
        {"LoadlocalAsset failed asset name is null", "load asset error name is Nothing_txtpkg"});
    Write("StreamingAssets/ResTxt/CardConfig_txtpkg.bytes", {1, 2, 3});
    auto& am = AssetManager::Instance();
    std::vector<std::string> calls;
    // Records the name, the id and the number of bytes, so a single string shows that the right
    // file arrived whole.
    auto finish = [&](EAssetType, const std::string& name, const BundleRequestPtr& req, int32_t id,
                      const std::any&) {
        calls.push_back(name + ":" + std::to_string(id) + ":" + std::to_string(req->bytes().size()));
    };
    // No table in the save folder: the streaming copy is used.
    auto ret = am.LoadLocalAsset(EAssetType::Txt, "CardConfig_txtpkg", finish, nullptr, {});
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->id, 1);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Info, "LoadFromStreaming  strPath="));
    am.LoadLocalAsset(EAssetType::Txt, "Nothing_txtpkg", finish, nullptr, {});
    // The request stays in the loading table until a frame completes it, unlike the folder path
    // above, which reads at once.
    EXPECT_TRUE(am.GetLocalAssetLoadingInfo("CardConfig_txtpkg"));
    Frame();  // one bundle completes per frame
    Frame();
    // Two requests had two frames to complete, but the missing file never reaches finish: it is
    // logged and dropped from the loading table.
    EXPECT_EQ(calls, (std::vector<std::string>{"CardConfig_txtpkg:1:3"}));
    EXPECT_TRUE(am.GetLocalAssetFinsishInfo("CardConfig_txtpkg"));
    EXPECT_FALSE(am.GetLocalAssetLoadingInfo("Nothing_txtpkg"));
    EXPECT_TRUE(
        eng::Log::Contains(eng::LogLevel::Error, "load asset error name is Nothing_txtpkg  error : "));
    // An empty name is turned away before a request is made, so the result is empty and no frame
    // is needed for the error.
    EXPECT_FALSE(am.LoadLocalAsset(EAssetType::Txt, "", finish, nullptr, {}));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "LoadlocalAsset failed asset name is null"));
}

}  // namespace
