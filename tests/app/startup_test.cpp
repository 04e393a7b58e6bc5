// Launch to the title screen, frame by frame, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/app_main.h"
#include "app/game_boot.h"
#include "app/game_manager.h"
#include "app/startup.h"
#include "core/global_variable.h"
#include "core/timer_manager.h"
#include "engine/application.h"
#include "engine/prefs.h"
#include "engine/runtime/harness.h"
#include "platform/channel_sdk.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "save/save_seams.h"
#include "tests/support/expect_log.h"
#include "tests/support/screen_text.h"

namespace fs = std::filesystem;

namespace {

const std::string kLogin = "UIRoot_uipkg/Camera/UIParent/LoginUI";
const std::string kLoading = "UIRoot_uipkg/Camera/UIParent/LoadingUI";

// A cloud save with switchable answers: copies by key, or no answer at all.
class FakeCloud : public save::CloudSave {
public:
    std::map<std::string, std::string> files;
    bool answer = true;
    int checks = 0;
    std::vector<eng::TaskCompletionSource<bool>> unanswered;

    eng::Task<void> UploadSaveFile(const std::string& path, const std::string& key) override {
        std::ifstream in(path, std::ios::binary);
        files[key] = std::string(std::istreambuf_iterator<char>(in), {});
        return eng::Task<void>::FromResult();
    }
    eng::Task<bool> CheckSaveExist(const std::string& key) override {
        checks++;
        if (!answer) {
            unanswered.emplace_back();
            return unanswered.back().task();
        }
        return eng::Task<bool>::FromResult(files.count(key) > 0);
    }
    eng::Task<void> DownloadSaveFile(const std::string& path, const std::string& key) override {
        auto it = files.find(key);
        if (it == files.end())
            return eng::Task<void>::FromException(std::make_exception_ptr(std::runtime_error("no copy")));
        std::ofstream(path, std::ios::binary) << it->second;
        return eng::Task<void>::FromResult();
    }
    eng::Task<void> ForgetSave(const std::string& key) override {
        files.erase(key);
        return eng::Task<void>::FromResult();
    }
};

eng::HarnessOptions Options(std::shared_ptr<FakeCloud> cloud, std::string dataDir = {}) {
    eng::HarnessOptions o;
    o.start = [cloud] {
        if (cloud) save::SetCloudSave(cloud);
        GameBoot();
    };
    o.dataDir = std::move(dataDir);
    o.keepDataDir = !o.dataDir.empty();
    return o;
}

bool ReachTitle(eng::Harness& h, int maxFrames = 200) {
    return h.RunUntil([&] { return h.IsActive(kLogin) && h.IsGone(kLoading); }, maxFrames);
}

std::string TempDir(const char* tag) {
    auto dir = fs::temp_directory_path() / ("qorv-app-" + std::string(tag) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

}  // namespace

TEST(Startup, NewPlayerReachesTheTitleScreenWithItsGoldAndDesignResolution) {
    auto cloud = std::make_shared<FakeCloud>();
    eng::Harness h(Options(cloud));
    ASSERT_TRUE(ReachTitle(h)) << "title screen never opened";
    EXPECT_TRUE(h.LogContains("ChangeLogicStep in Logic_Main"));
    EXPECT_EQ(startup::LastSaveSource(), startup::SaveSource::NewPlayer);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("Language"), 1);
    EXPECT_EQ(h.Label(kLogin + "/TL/jb/Label"), Function::GetNumShowStr(GameData::Instance().GetGold()));
    EXPECT_EQ(h.Label(kLogin + "/v"), "v:" + eng::Application::version());
    EXPECT_TRUE(h.IsActive("UIRoot_uipkg/Camera/UITips/PopWordUI"));
    EXPECT_TRUE(h.IsActive("MainScene") || h.Find("AudioTools") != nullptr);
    EXPECT_NE(h.Find("MainRoot/EffectRoot"), nullptr);
    EXPECT_NE(h.Find("MapRoot/Camera"), nullptr);

    // The scene dump shows labels with their text as set and colour.
    for (auto& root : h.Tree()) {
        if (root["name"] != "UIRoot_uipkg") continue;
        const auto& login = root["children"][0]["children"][0]["children"][0];
        ASSERT_EQ(login["name"], "LoginUI");
        for (auto& child : login["children"])
            if (child["name"] == "title") {
                EXPECT_EQ(child["label"]["text"], "深渊卡牌");
                EXPECT_EQ(child["label"]["color"], "F0C850FF");
            }
    }

    // The design resolution goes to the host 0.5 s after the title screen.
    h.Seconds(0.7);
    const auto* call = eng::HostActivity::Last("SetConfiguration");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args, nlohmann::json::array({751, 1666}));
}

TEST(Startup, GoldCounterFollowsMoneyChanges) {
    eng::Harness h(Options(std::make_shared<FakeCloud>()));
    ASSERT_TRUE(ReachTitle(h));
    GameData::Instance().AddGold(1234);
    int before = GameData::Instance().GetGold();
    h.Seconds(3);
    EXPECT_EQ(h.Label(kLogin + "/TL/jb/Label"), Function::GetNumShowStr(before));
}

TEST(Startup, DesignResolutionFitsTheScreen) {
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{1080, 2400, 751, 1666}, {1440, 2560, 751, 1334}, {720, 1280, 721, 1280},
                 {1536, 2048, 1001, 1334}, {750, 1334, 751, 1334}};
    for (auto c : cases) {
        auto d = ComputeDesignResolution(c.w, c.h, 1.0f);
        EXPECT_EQ(d.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(d.height, c.eh) << c.w << "x" << c.h;
    }
}

// The save branches of start-up, one data folder carried across "processes".
TEST(Startup, SaveBranches) {
    ExpectLog traces = ExpectLog::GameTraces(), unreadable("load error");
    const std::string dir = TempDir("branches");
    auto cloud = std::make_shared<FakeCloud>();
    const std::string save = dir + "/android/gamedata21_";
    int gold = 0;
    {
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        EXPECT_EQ(startup::LastSaveSource(), startup::SaveSource::NewPlayer);
        GameData::Instance().AddGold(4321);
        gold = GameData::Instance().GetGold();
        ASSERT_TRUE(GameData::Instance().Save());
        ASSERT_TRUE(GameData::Instance().Save());  // the first good file becomes the backup
    }
    ASSERT_TRUE(fs::exists(save));
    ASSERT_TRUE(fs::exists(save + ".bak"));

    {  // the local file loads; the cloud is not asked
        cloud->checks = 0;
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        EXPECT_EQ(startup::LastSaveSource(), startup::SaveSource::Local);
        EXPECT_EQ(GameData::Instance().GetGold(), gold);
        EXPECT_EQ(cloud->checks, 0);
    }
    {  // an unreadable file is set aside and the backup takes its place
        std::ofstream(save, std::ios::binary | std::ios::trunc) << "xx";
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        EXPECT_EQ(startup::LastSaveSource(), startup::SaveSource::Backup);
        EXPECT_EQ(GameData::Instance().GetGold(), gold);
        EXPECT_TRUE(fs::exists(save + ".bad"));
    }
    {  // nothing local: the cloud copy
        std::string bytes;
        {
            std::ifstream in(save, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        cloud->files["gamedata21_"] = bytes;
        fs::remove(save);
        fs::remove(save + ".bak");
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        EXPECT_EQ(startup::LastSaveSource(), startup::SaveSource::Cloud);
        EXPECT_EQ(GameData::Instance().GetGold(), gold);
    }
    fs::remove_all(dir);
}

TEST(Startup, CloudThatNeverAnswersDoesNotBlockAndHoldsUploadsBack) {
    auto cloud = std::make_shared<FakeCloud>();
    cloud->answer = false;
    cloud->files["gamedata21_"] = "the cloud's own copy";
    eng::Harness h(Options(cloud));
    // Start-up waits at most the bound, then goes on as a new player.
    ASSERT_TRUE(ReachTitle(h, 30 * 15));
    EXPECT_EQ(startup::LastSaveSource(), startup::SaveSource::NewPlayer);
    EXPECT_TRUE(startup::IsCloudStateUnknown("gamedata21_"));
    GameData::Instance().Save();
    h.Frames(3);
    EXPECT_EQ(cloud->files["gamedata21_"], "the cloud's own copy");

    // The late answer clears the mark and offers the copy.
    ASSERT_FALSE(cloud->unanswered.empty());
    cloud->unanswered.back().SetResult(true);
    h.Frames(5);
    EXPECT_FALSE(startup::IsCloudStateUnknown("gamedata21_"));
    EXPECT_TRUE(ScreenShows(h, "云端有存档"));
}

TEST(Startup, ThrowingLogicStepIsLoggedWhileTimersStillTick) {
    ExpectLog broke("[Application Update] step broke");
    struct Throwing : LogicSceneBase {
        void Update() override { throw std::runtime_error("step broke"); }
    };
    eng::Harness h(Options(std::make_shared<FakeCloud>()));
    ASSERT_TRUE(ReachTitle(h));
    h.Seconds(0.7);  // start-up's own timers have fired
    auto& gm = GameManager::Instance();
    gm.m_LogicScene[Logic_Main] = std::make_unique<Throwing>();
    gm.CurScene()->isInit = true;
    int fired = 0;
    TimerManager::Instance().Schedule(0.1f, TimerTickCallback([&](Timer*) { fired++; }), true);
    h.Seconds(0.5);
    EXPECT_TRUE(h.LogContains("[Application Update] step broke"));
    EXPECT_GE(fired, 3);
}

TEST(Startup, ResumeOfferWhenASnapshotWasLeft) {
    ExpectLog::GameTraces();
    const std::string dir = TempDir("resume");
    auto cloud = std::make_shared<FakeCloud>();
    {
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        ASSERT_TRUE(BattleSaveData::Instance().Save());
        GameData::Instance().bHaveBattleSave = true;
        ASSERT_TRUE(GameData::Instance().Save());
    }
    {
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        h.Frames(3);
        EXPECT_TRUE(ScreenShows(h, "有未完成关卡，是否继续!"));
    }
    {  // the same flag without a snapshot anywhere: no question
        fs::remove(dir + "/android/battledata_");
        cloud->files.erase("battledata_");
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        h.Frames(3);
        EXPECT_FALSE(ScreenShows(h, "有未完成关卡"));
        EXPECT_FALSE(GameData::Instance().bHaveBattleSave);
    }
    fs::remove_all(dir);
}

TEST(Startup, BackKeyAsksForTheExitDialog) {
    eng::Harness h(Options(std::make_shared<FakeCloud>()));
    platform::ChannelSdk::SetExitAnswer(false);
    h.Frames(2);
    h.Back();
    h.Frames(2);
    EXPECT_TRUE(h.LogContains("[Pub] invoke OnAppExit"));
    // Asked by the application object and by the publishing manager.
    EXPECT_EQ(platform::ChannelSdk::ExitDialogCount(), 2);
    EXPECT_FALSE(h.quitting());
    platform::ChannelSdk::Reset();
}

TEST(Startup, MissingTableEndsTheGameWithAClearError) {
    ExpectLog missing({"The game's design tables could not be loaded (HeroConfig_txtpkg)", "design tables failed to load: HeroConfig_txtpkg"});
    const std::string res = TempDir("res");
    fs::copy(eng::Application::resourcePath(), res, fs::copy_options::recursive);
    fs::remove(res + "/ResTxt/HeroConfig_txtpkg.bytes");
    eng::HarnessOptions o = Options(std::make_shared<FakeCloud>());
    auto boot = o.start;
    o.start = [boot, res] {
        eng::Application::SetResourcePath(res);
        boot();
    };
    eng::Harness h(o);
    EXPECT_TRUE(h.RunUntil([&] { return h.quitting(); }, 100));
    EXPECT_EQ(eng::Application::exitCode(), 1);
    EXPECT_TRUE(h.LogContains("HeroConfig_txtpkg"));
    fs::remove_all(res);
}
