// Launch to the title screen, frame by frame, headless.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/app_main.h"
#include "app/game_boot.h"
#include "app/game_manager.h"
#include "core/audio_tools.h"
#include "core/global_variable.h"
#include "core/timer_manager.h"
#include "engine/application.h"
#include "engine/prefs.h"
#include "engine/runtime/harness.h"
#include "engine/world.h"
#include "platform/channel_sdk.h"
#include "save/atomic_file.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "save/progress_file.h"
#include "save/save_seams.h"
#include "tests/support/expect_log.h"
#include "tests/support/screen_text.h"
#include "ui/language.h"

namespace fs = std::filesystem;

namespace {

// Boots the game in a harness and checks what start-up makes of the files, cloud copies and
// resources it finds. A test first prepares a temporary folder with WriteText, ProgressBytes or
// Junk, then Options installs a FakeCloud just before GameBoot, and ReachTitle runs frames until
// the title stands alone. Two parameterised suites cover the choice of the player save and the
// offer to resume a run. Tests about a restart create a second harness on the same folder and the
// same FakeCloud, so files and uploads carry over. The harness lives in an inner block there, and
// the folder is removed after it has ended.
const std::string kLogin = "UIRoot_uipkg/Camera/UIParent/LoginUI";
const std::string kLoading = "UIRoot_uipkg/Camera/UIParent/LoadingUI";

// A cloud save that behaves as told: copies by key, answers that fail or
// never come, downloads that fail.
enum class CloudMode { Answers, Failing, Silent, FailingDownload };

// Holds the copies in memory. Tests keep a shared pointer to it, so what one start uploaded is
// there for the next. Apart from the silent check, each task it returns is already finished, with
// a value or an exception.
class FakeCloud : public save::CloudSave {
  public:
    std::map<std::string, std::string> files;
    // Read at each call, so a test can change the cloud's behaviour between two starts without
    // touching the stored copies.
    CloudMode mode = CloudMode::Answers;
    // Counts the questions in all modes, those that fail or stay unanswered included. A test that
    // restarts the game sets it back to 0 to count the second start alone.
    int checks = 0;
    // Keeps the source behind each silent answer. Nothing here completes them, so the game's task
    // stays pending and its own time limit has to end the wait.
    std::vector<eng::TaskCompletionSource<bool>> unanswered;

    // Succeeds whatever the mode. When a test finds the copies unchanged after a save, it was
    // therefore the game that held the upload back, not this cloud that refused it.
    eng::Task<void> UploadSaveFile(const std::string& path, const std::string& key) override {
        std::ifstream in(path, std::ios::binary);
        files[key] = std::string(std::istreambuf_iterator<char>(in), {});
        return eng::Task<void>::FromResult();
    }
    eng::Task<bool> CheckSaveExist(const std::string& key) override {
        checks++;
        // The error travels inside the task, as a network failure would, and is not thrown at the
        // caller. The copy may well exist, but the game cannot learn of it.
        if (mode == CloudMode::Failing)
            return eng::Task<bool>::FromException(std::make_exception_ptr(std::runtime_error("cloud down")));
        if (mode == CloudMode::Silent) {
            unanswered.emplace_back();
            return unanswered.back().task();
        }
        // FailingDownload also comes here and answers truthfully, so the game sees a copy that it
        // then cannot fetch.
        return eng::Task<bool>::FromResult(files.count(key) > 0);
    }
    eng::Task<void> DownloadSaveFile(const std::string& path, const std::string& key) override {
        auto it = files.find(key);
        // Fails before the target is opened, so a failed download leaves no empty or partial file
        // behind.
        if (it == files.end() || mode == CloudMode::FailingDownload)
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
        // Must run before GameBoot, which may ask the cloud while it loads the save. A null
        // pointer leaves whatever cloud is already installed.
        if (cloud) save::SetCloudSave(cloud);
        GameBoot();
    };
    o.dataDir = std::move(dataDir);
    // A folder named by the test outlives the harness, so that a second start can read it, and the
    // test removes it. Without a name the harness uses a folder of its own and need not keep it.
    o.keepDataDir = !o.dataDir.empty();
    return o;
}

// Needs both conditions, as the title can be active while the loading screen is still in front of
// it. Returns false when the frames run out; starts that may wait for a cloud pass a larger limit,
// such as 30 * 15 = 450.
bool ReachTitle(eng::Harness& h, int maxFrames = 200) {
    return h.RunUntil([&] { return h.IsActive(kLogin) && h.IsGone(kLoading); }, maxFrames);
}

std::string TempDir(const char* tag) {
    // The process id keeps test processes that run side by side apart. A second call with the same
    // tag gives the same path and empties it, so the earlier user must be finished with it.
    auto dir =
        fs::temp_directory_path() / ("qorv-app-" + std::string(tag) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

}  // namespace

TEST(Startup, NewPlayerReachesTheTitleScreenWithItsGoldAndDesignResolution) {
    auto cloud = std::make_shared<FakeCloud>();
    // Neither a data folder nor a cloud copy is given, so there is nothing to load and the start
    // must end as a new player.
    eng::Harness h(Options(cloud));
    ASSERT_TRUE(ReachTitle(h)) << "title screen never opened";
    EXPECT_TRUE(h.LogContains("ChangeLogicStep in Logic_Main"));
    EXPECT_EQ(startup::LastSaveSource(), startup::SaveSource::NewPlayer);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("Language"), 1);
    // The label shows a formatted number, so the expected text goes through the same formatter
    // instead of being the plain amount.
    EXPECT_EQ(h.Label(kLogin + "/TL/jb/Label"), Function::GetNumShowStr(GameData::Instance().GetGold()));
    EXPECT_EQ(h.Label(kLogin + "/v"), "v:" + eng::Application::version());
    EXPECT_TRUE(h.IsActive("UIRoot_uipkg/Camera/UITips/PopWordUI"));
    // The title stands in the main scene, which brings the sound objects with it.
    EXPECT_EQ(eng::World::Get().currentScene(), "MainScene");
    EXPECT_TRUE(h.IsActive("AudioTools"));
    EXPECT_NE(h.Find("MainRoot/EffectRoot"), nullptr);
    EXPECT_NE(h.Find("MapRoot/Camera"), nullptr);

    // The scene dump shows labels with their text as set and colour.
    for (auto& root : h.Tree()) {
        if (root["name"] != "UIRoot_uipkg") continue;
        // Follows the first child at each level, down through the camera and the panel parent to
        // the first panel. The name check after it stops the test if another panel comes first.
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
    // The same pair that ComputeDesignResolution gives for a 1080 by 2400 screen in
    // DesignResolutionFitsTheScreen.
    EXPECT_EQ(call->args, nlohmann::json::array({751, 1666}));
}

TEST(Startup, GoldCounterFollowsMoneyChanges) {
    eng::Harness h(Options(std::make_shared<FakeCloud>()));
    ASSERT_TRUE(ReachTitle(h));
    GameData::Instance().AddGold(1234);
    // Read after AddGold, so it already includes the 1234 and is the amount the label must have
    // reached when the three seconds are over.
    int before = GameData::Instance().GetGold();
    h.Seconds(3);
    EXPECT_EQ(h.Label(kLogin + "/TL/jb/Label"), Function::GetNumShowStr(before));
}

TEST(Startup, DesignResolutionFitsTheScreen) {
    // The expected sizes keep the screen's shape. For 1080 by 2400 the height is 750 * 2400 / 1080
    // = 1666.7, cut to 1666; for 1536 by 2048 the width is 1334 * 1536 / 2048 = 1000.5, cut to
    // 1000. The width is then one more than the fitted value, hence 751 and 1001. A small screen
    // such as 720 by 1280 is not enlarged.
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{1080, 2400, 751, 1666},
                 {1440, 2560, 751, 1334},
                 {720, 1280, 721, 1280},
                 {1536, 2048, 1001, 1334},
                 {750, 1334, 751, 1334}};
    for (auto c : cases) {
        auto d = ComputeDesignResolution(c.w, c.h, 1.0f);
        EXPECT_EQ(d.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(d.height, c.eh) << c.w << "x" << c.h;
    }
}

std::string ReadText(const std::string& path) {
    // A file that does not exist reads as an empty string. The tests use this to check that no
    // file was set aside, by comparing with "".
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteText(const std::string& path, const std::string& bytes) {
    // The folder has to be made here, because tests write their files before the game has run in
    // it.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A player's file with that gold (and, for the stage-18 rule, hero 8).
std::string ProgressBytes(int gold, int hero8Score = -1) {
    save::ProgressImage m;
    // Amounts are stored less this base. A gold of 222 is written as 222 - 500 = -278 and read
    // back as -278 + 500 = 222; the -500 for diamond and bone therefore means zero.
    m.baseRandom = 500;
    m.gold = gold - 500;
    m.diamond = -500;
    m.bone = -500;
    m.CurrentHeroID = 1;
    m.StageNum = 0;
    m.stages = {{1, 0}};
    HeroData first(1);
    first.SkillList = {1};
    m.heroes = {first};
    // The default of -1 leaves hero 8 out. A score of 0 or more adds the hero with that score.
    if (hero8Score >= 0) {
        HeroData gold8(8);
        gold8.Score = hero8Score;
        m.heroes.push_back(gold8);
    }
    m.tujian = {1};
    // BackupLoadAfterAFailedLoadCountsNoStageOpening expects this entry to be still 1 after
    // loading.
    m.chengjiuData[1] = 1;
    const auto b = save::EncodeProgress(m);
    return std::string(b.begin(), b.end());
}
// A file of the right length holding nothing but 0xFF.
std::string Junk() {
    // The gold does not matter here. ProgressBytes is called for its size, so that the content and
    // not a short length makes the loader refuse the file.
    return std::string(ProgressBytes(1).size(), '\xFF');
}

int GoldIn(const std::string& bytes) {
    save::ProgressImage m;
    const std::vector<uint8_t> b(bytes.begin(), bytes.end());
    // Gives -1 for bytes that do not decode, which includes the empty string ReadText returns for
    // a missing file, so a lost file cannot pass for one with the expected gold.
    if (!save::DecodeProgress(b, m).ok) return -1;
    return m.gold + m.baseRandom;
}

const std::string kConfirm = "UIRoot_uipkg/Camera/UIParent/MessageBoxUI/ButtonConfim/Button";
const std::string kCancel = "UIRoot_uipkg/Camera/UIParent/MessageBoxUI/ButtonCancle/Button";
const std::string kBattle = "UIRoot_uipkg/Camera/UIParent/BattleUI";

bool MusicPlaying() {
    // Before the sound objects exist there is no player, and a player may have no source. Both
    // count as no music instead of a null access.
    auto* music = AudioTools::m_MusicPlayer ? AudioTools::m_MusicPlayer->audioSource.get() : nullptr;
    return music && music->isPlaying();
}

// The player save's branches at start-up, each from its own data folder.
enum class F { Good, Bad, Missing };
// One row sets up the folder and the cloud, then names the expected outcome. The fields down to
// cloudCopy are the input, the rest the result.
struct StartCase {
    const char* name;
    F local, backup;
    CloudMode cloud;
    // Independent of the cloud's mode: a failing or silent cloud can hold a copy that the game has
    // no means of finding.
    bool cloudCopy;
    startup::SaveSource source;
    int gold;
    int32_t toast;  // the text said on the title screen, 0 for none
    bool held;      // the cloud state stays unknown; a save does not reach the cloud
};
// Three different amounts, so the gold on the title screen tells which copy was really loaded,
// apart from what LastSaveSource reports. A new player has 0.
constexpr int kLocalGold = 111, kBackupGold = 222, kCloudGold = 333;

class StartupSave : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartupSave, Branch) {
    ExpectLog traces = ExpectLog::GameTraces(), failures({"load error", "cloud save"});
    const StartCase& c = GetParam();
    using startup::SaveSource;
    const std::string dir = TempDir(c.name);
    const std::string save = dir + "/android/gamedata21_";
    // Missing writes nothing, so with both files missing not even the android folder exists before
    // the start.
    auto put = [](const std::string& path, F f, int gold) {
        if (f == F::Good) WriteText(path, ProgressBytes(gold));
        if (f == F::Bad) WriteText(path, Junk());
    };
    put(save, c.local, kLocalGold);
    put(save + ".bak", c.backup, kBackupGold);
    auto cloud = std::make_shared<FakeCloud>();
    cloud->mode = c.cloud;
    if (c.cloudCopy) cloud->files["gamedata21_"] = ProgressBytes(kCloudGold);
    // A copy of the whole map, taken before the game runs, to prove later that a held save changed
    // nothing in the cloud.
    const auto cloudBefore = cloud->files;
    {
        eng::Harness h(Options(cloud, dir));
        // Allows 450 frames instead of 200, because in the silent case the start must first give
        // up waiting for an answer.
        ASSERT_TRUE(ReachTitle(h, 30 * 15)) << "title screen never opened";
        h.Frames(5);
        EXPECT_EQ(startup::LastSaveSource(), c.source);
        EXPECT_EQ(GameData::Instance().GetGold(), c.gold);
        // The cloud is asked only when nothing local reads.
        EXPECT_EQ(cloud->checks > 0, c.source == SaveSource::Cloud || c.source == SaveSource::NewPlayer);
        // Checks all three texts and not just the expected one, so a wrong or additional message
        // fails too. With a toast of 0 none of them may show.
        for (int32_t id : {Language::xinwanjia, Language::yunduanduqushibai, Language::cundangwufaxieru})
            EXPECT_EQ(ScreenShows(h, Language::GetLanguage(id)), id == c.toast) << Language::GetLanguage(id);
        // Files that did not read are kept, each under its own name.
        EXPECT_EQ(ReadText(save + ".bad"), c.local == F::Bad ? Junk() : "");
        // The backup is read after the main file has failed. A bad backup beside a good main file,
        // as in LocalGood, is therefore never opened and must not be set aside.
        EXPECT_EQ(ReadText(save + ".bak.bad"), c.backup == F::Bad && c.local != F::Good ? Junk() : "");
        // A backup or cloud copy that read is the main file again.
        if (c.source == SaveSource::Backup) {
            EXPECT_EQ(ReadText(save), ProgressBytes(kBackupGold));
        }
        if (c.source == SaveSource::Cloud) {
            EXPECT_EQ(ReadText(save), ProgressBytes(kCloudGold));
        }
        EXPECT_EQ(startup::IsCloudStateUnknown("gamedata21_"), c.held);
        // Comes after the check of the held state: the save's effect on the cloud depends on it,
        // and the frames that follow give the upload time to go out.
        ASSERT_TRUE(GameData::Instance().Save());
        h.Frames(2);
        // While the state is unknown, an upload could overwrite a better copy that the start
        // failed to see, so the map must equal the one taken before the start.
        if (c.held)
            EXPECT_EQ(cloud->files, cloudBefore);
        else
            EXPECT_EQ(cloud->files["gamedata21_"], ReadText(save));
    }
    fs::remove_all(dir);
}

using S = startup::SaveSource;
// The held rows are those whose cloud did not do its job: a failed check, no answer, or a failed
// download. A plain no, as in CloudNone, settles the question. The new-player text appears when a
// damaged local file was lost; CloudNone and CloudFailing had no such file and say nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupSave,
    ::testing::Values(
        StartCase{"LocalGood", F::Good, F::Bad, CloudMode::Answers, true, S::Local, kLocalGold, 0, false},
        StartCase{"LocalBadBackupGood", F::Bad, F::Good, CloudMode::Answers, true, S::Backup, kBackupGold, 0,
                  false},
        StartCase{"LocalBadBackupBad", F::Bad, F::Bad, CloudMode::Answers, false, S::NewPlayer, 0,
                  Language::xinwanjia, false},
        StartCase{"LocalBadNoBackup", F::Bad, F::Missing, CloudMode::Answers, false, S::NewPlayer, 0,
                  Language::xinwanjia, false},
        StartCase{"LocalMissingBackupGood", F::Missing, F::Good, CloudMode::Answers, true, S::Backup,
                  kBackupGold, 0, false},
        StartCase{"BothBadCloudCopy", F::Bad, F::Bad, CloudMode::Answers, true, S::Cloud, kCloudGold, 0,
                  false},
        StartCase{"CloudCopy", F::Missing, F::Missing, CloudMode::Answers, true, S::Cloud, kCloudGold, 0,
                  false},
        StartCase{"CloudNone", F::Missing, F::Missing, CloudMode::Answers, false, S::NewPlayer, 0, 0, false},
        StartCase{"CloudFailing", F::Missing, F::Missing, CloudMode::Failing, true, S::NewPlayer, 0, 0, true},
        StartCase{"CloudSilent", F::Missing, F::Missing, CloudMode::Silent, true, S::NewPlayer, 0, 0, true},
        StartCase{"CloudDownloadFails", F::Missing, F::Missing, CloudMode::FailingDownload, true,
                  S::NewPlayer, 0, Language::yunduanduqushibai, true},
        StartCase{"LocalBadCloudFailing", F::Bad, F::Missing, CloudMode::Failing, true, S::NewPlayer, 0,
                  Language::xinwanjia, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that decode but that no game writes: each is kept aside and the
// backup plays; without a backup, a new player starts and is told.
TEST(Startup, ImpossibleStageValuesAreSetAsideLikeAnyDamagedFile) {
    ExpectLog traces = ExpectLog::GameTraces(), failures({"load error"});
    // Starts from a valid file, changes one field and encodes it again, so a refusal can come from
    // nothing but that value.
    auto image = [](std::function<void(save::ProgressImage&)> change) {
        const std::string good = ProgressBytes(kLocalGold);
        save::ProgressImage m;
        save::DecodeProgress(std::vector<uint8_t>(good.begin(), good.end()), m);
        change(m);
        const auto b = save::EncodeProgress(m);
        return std::string(b.begin(), b.end());
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"zeros", std::string(ProgressBytes(kLocalGold).size(), '\0')},
        {"StageId0", image([](auto& m) { m.StageId = 0; })},
        {"StageId21", image([](auto& m) { m.StageId = 21; })},
        {"StageNumNegative", image([](auto& m) { m.StageNum = -3; })},
        {"lastStage0", image([](auto& m) { m.lastStage = 0; })},
        {"lastStageHuge", image([](auto& m) { m.lastStage = 1 << 30; })},
    };
    for (const auto& c : cases)
        for (bool backup : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (backup ? " with a backup" : " alone"));
            // Both rounds of a case use the same tag, so this call also empties the folder and the
            // first round's backup cannot reach the second.
            const std::string dir = TempDir(c.name);
            const std::string save = dir + "/android/gamedata21_";
            WriteText(save, c.bytes);
            if (backup) WriteText(save + ".bak", ProgressBytes(kBackupGold));
            {
                eng::Harness h(Options(std::make_shared<FakeCloud>(), dir));
                ASSERT_TRUE(ReachTitle(h, 30 * 15));
                h.Frames(5);
                EXPECT_EQ(startup::LastSaveSource(), backup ? S::Backup : S::NewPlayer);
                EXPECT_EQ(GameData::Instance().GetGold(), backup ? kBackupGold : 0);
                // Holds for both outcomes: the progress that replaces the damaged file, from the
                // backup or new, must leave a stage to play.
                EXPECT_TRUE(MapData::Instance().bStageOpen(1)) << "stage 1 is playable";
                EXPECT_EQ(ScreenShows(h, Language::GetLanguage(Language::xinwanjia)), !backup);
                EXPECT_EQ(ReadText(save + ".bad"), c.bytes);
                // The next save keeps the backup that played as the backup.
                ASSERT_TRUE(GameData::Instance().Save());
                // Had the save moved the damaged main file into the backup's place, these bytes
                // would differ and the last good copy would be gone.
                if (backup) {
                    EXPECT_EQ(ReadText(save + ".bak"), ProgressBytes(kBackupGold));
                }
            }
            fs::remove_all(dir);
        }
}

TEST(Startup, UnknownCloudIsAskedAgainEveryMinuteAndAtTheNextStart) {
    ExpectLog traces = ExpectLog::GameTraces(), failing("cloud save check failed");
    const std::string dir = TempDir("retry");
    auto cloud = std::make_shared<FakeCloud>();
    cloud->mode = CloudMode::Failing;
    // The copy is there from the beginning, but the failing check hides it, so the first start
    // plays as a new player while the cloud holds 333 gold.
    cloud->files["gamedata21_"] = ProgressBytes(kCloudGold);
    {
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        EXPECT_EQ(cloud->checks, 1);
        // Writes the local file that the second start loads. The state is unknown, so the cloud
        // copy stays as it was.
        ASSERT_TRUE(GameData::Instance().Save());
        // Stops short of the minute and expects no new question. The next 3 s bring the wait to 61
        // s, past the minute, and the count to 2.
        h.Seconds(58);
        EXPECT_EQ(cloud->checks, 1);
        h.Seconds(3);
        EXPECT_EQ(cloud->checks, 2);
        // The second check failed as well, and a failed retry must not release the uploads.
        EXPECT_TRUE(startup::IsCloudStateUnknown("gamedata21_"));
    }
    cloud->mode = CloudMode::Answers;
    // From here the count covers the second start alone, so the 1 expected below is its own
    // question.
    cloud->checks = 0;
    {
        // The local file loads, and the cloud is asked again at once: its
        // copy is offered, and declining it lets uploads go.
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        EXPECT_EQ(startup::LastSaveSource(), startup::SaveSource::Local);
        h.Frames(5);
        EXPECT_EQ(cloud->checks, 1);
        ASSERT_TRUE(ScreenShows(h, "云端有存档，是否使用云端存档?"));
        // Finding the copy does not settle anything yet: uploads stay held until the player has
        // chosen, otherwise a save made behind the dialog could replace the copy on offer.
        EXPECT_TRUE(startup::IsCloudStateUnknown("gamedata21_"));
        ASSERT_TRUE(h.Tap(kCancel)) << h.LastError();
        EXPECT_FALSE(startup::IsCloudStateUnknown("gamedata21_"));
        ASSERT_TRUE(GameData::Instance().Save());
        h.Frames(2);
        // The player declined the cloud copy, so the next save may replace its 333 gold with the
        // local progress.
        EXPECT_EQ(cloud->files["gamedata21_"], ReadText(dir + "/android/gamedata21_"));
    }
    fs::remove_all(dir);
}

TEST(Startup, BackupOnAFullDiskIsPlayedAndNeverLost) {
    ExpectLog traces = ExpectLog::GameTraces(), failures({"load error", "No space left on device"});
    const std::string dir = TempDir("full");
    const std::string save = dir + "/android/gamedata21_";
    WriteText(save, Junk());
    WriteText(save + ".bak", ProgressBytes(kBackupGold));
    {
        // The copy back to the main file meets a full disk.
        auto o = Options(std::make_shared<FakeCloud>(), dir);
        // The capture copies the old start function before the assignment replaces it. The fault
        // is set inside the start, ahead of boot, so that it is in force when the backup is copied
        // back.
        o.start = [boot = o.start] {
            save::SetSaveFault([](save::SaveStep step, const std::string& file) {
                // The returned number is the error the write step reports, with 0 letting it pass.
                // Matching on the name limits the full disk to the player save and files named
                // after it.
                return step == save::SaveStep::Write && file.find("gamedata21_") != std::string::npos ? ENOSPC
                                                                                                      : 0;
            });
            boot();
        };
        eng::Harness h(o);
        ASSERT_TRUE(ReachTitle(h));
        h.Frames(5);
        EXPECT_EQ(startup::LastSaveSource(), startup::SaveSource::Backup);
        EXPECT_EQ(GameData::Instance().GetGold(), kBackupGold);
        EXPECT_TRUE(ScreenShows(h, Language::GetLanguage(Language::cundangwufaxieru)));
        // The copy back failed, so this backup is the one readable copy on disk and must not have
        // been moved or cut short.
        EXPECT_EQ(ReadText(save + ".bak"), ProgressBytes(kBackupGold));
        // Space is back: saves keep the backup's progress in both files.
        save::SetSaveFault(nullptr);
        ASSERT_TRUE(GameData::Instance().Save());
        // A second save is needed because each one deals with the file before it: the damaged main
        // file must not end up as the backup in either round.
        ASSERT_TRUE(GameData::Instance().Save());
        // Compares the decoded gold and not the bytes, since the game has written these files
        // itself and need not encode them as ProgressBytes does.
        EXPECT_EQ(GoldIn(ReadText(save)), kBackupGold);
        EXPECT_EQ(GoldIn(ReadText(save + ".bak")), kBackupGold);
    }
    fs::remove_all(dir);
}

TEST(Startup, BackupLoadAfterAFailedLoadCountsNoStageOpening) {
    ExpectLog traces = ExpectLog::GameTraces(), unreadable("load error");
    const std::string dir = TempDir("stage18");
    const std::string save = dir + "/android/gamedata21_";
    // Two bytes are far too short for a save, so the first load fails and the backup is loaded
    // after it in the same start.
    WriteText(save, "xx");
    WriteText(save + ".bak", ProgressBytes(kBackupGold, 600));
    {
        eng::Harness h(Options(std::make_shared<FakeCloud>(), dir));
        ASSERT_TRUE(ReachTitle(h));
        EXPECT_EQ(startup::LastSaveSource(), startup::SaveSource::Backup);
        // The backup's hero 8 with a score of 600 opens stage 18 during the load. That is old
        // progress, so entry 1 must keep the value 1 it had in the file and gain no star.
        EXPECT_TRUE(MapData::Instance().bStageOpen(18));
        EXPECT_EQ(GameData::Instance().ChengjiuData[1], 1);
        EXPECT_EQ(GameData::Instance().ChengjiuStar[1], 0);
    }
    fs::remove_all(dir);
}

// The title screen's resume offer after a restart, by what was left behind.
enum class Snap { Local, Damaged, CloudOnly, None };
// The fields down to cloud describe what the first run left behind; the others say what the second
// start must show and leave on disk.
struct ResumeCase {
    const char* name;
    Snap snap;
    bool flag;   // the save's unfinished-run flag
    // Lets a run be offered without the flag: a snapshot later than the save means that the game
    // stopped before the flag was written.
    bool newer;  // the snapshot was written after the save
    CloudMode cloud;
    bool offer;
    bool resumes;       // answering yes opens the battle screen
    bool toast;         // "未完成的关卡读取失败"
    bool flagOnDisk;    // the save's flag afterwards
    // Rows that leave it out look after 0.2 s. The silent cloud row sets 11 s, to look once the
    // wait for an answer should be over.
    double wait = 0.2;  // seconds before looking
};

class TitleResume : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(TitleResume, Offer) {
    ExpectLog traces = ExpectLog::GameTraces(), failures({"load error", "cloud save"});
    const ResumeCase& c = GetParam();
    const std::string dir = TempDir(c.name);
    const std::string save = dir + "/android/gamedata21_";
    const std::string snap = dir + "/android/battledata_";
    auto cloud = std::make_shared<FakeCloud>();
    {
        // The first start writes the save and the snapshot with the game's own code, and the
        // answering cloud takes its copies, which the CloudOnly case needs.
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        auto& s = BattleSaveData::Instance();
        s.mapid = 1;
        s.heroid = 1;
        s.HP = 50;
        s.score = 20;
        ASSERT_TRUE(s.Save());
        // Set before GameData is saved, because that save is what puts the flag on disk.
        GameData::Instance().bHaveBattleSave = c.flag;
        ASSERT_TRUE(GameData::Instance().Save());
    }
    const auto t = fs::last_write_time(save);
    // Both files were written within moments of each other, so their times are set 10 s apart by
    // hand to make the order certain.
    fs::last_write_time(snap, c.newer ? t + std::chrono::seconds(10) : t - std::chrono::seconds(10));
    if (c.snap == Snap::Damaged) {
        WriteText(snap, "xx");
        // Writing the damaged bytes gave the file the current time, so the chosen time has to be
        // set once more.
        fs::last_write_time(snap, c.newer ? t + std::chrono::seconds(10) : t - std::chrono::seconds(10));
    }
    if (c.snap == Snap::CloudOnly || c.snap == Snap::None) fs::remove(snap);
    // Leaves the cloud copy in the CloudOnly case alone. In the others it would let the game
    // replace the snapshot the case is about, or find one where None wants nothing.
    if (c.snap != Snap::CloudOnly) cloud->files.erase("battledata_");
    // Changed no earlier than this: the first start needed a working cloud to reach the title in a
    // known state and to upload its copies.
    cloud->mode = c.cloud;
    {
        eng::Harness h(Options(cloud, dir));
        ASSERT_TRUE(ReachTitle(h));
        h.Seconds(c.wait);
        const std::string kTitle = "UIRoot_uipkg/Camera/UIParent/LoginUI";
        // The rest of the binding ran, whatever the check said.
        EXPECT_EQ(h.Label(kTitle + "/v"), "v:" + eng::Application::version());
        EXPECT_TRUE(MusicPlaying());
        EXPECT_EQ(ScreenShows(h, "有未完成关卡，是否继续!"), c.offer);
        if (c.offer) {
            ASSERT_TRUE(h.Tap(kConfirm)) << h.LastError();
            h.Seconds(1.0);
            EXPECT_EQ(h.IsActive(kBattle), c.resumes);
            // A resume that fails must lead back to a usable title with its music on, not to an
            // empty screen between the two.
            if (!c.resumes) {
                EXPECT_TRUE(h.IsActive(kTitle));
                EXPECT_TRUE(MusicPlaying());
            }
        }
        // Looked for after the answer, because in CloudCopyThatCannotBeHad the failure appears
        // when the player says yes. In DamagedSnapshot it is there without any offer.
        EXPECT_EQ(ScreenShows(h, "未完成的关卡读取失败"), c.toast);
        if (c.snap == Snap::Damaged) {
            EXPECT_EQ(ReadText(snap + ".bad"), "xx");
        }
        const std::string bytes = ReadText(save);
        ASSERT_GE(bytes.size(), 4u);
        // Reads the flag from the raw file and not through the loader. It counts as clear when the
        // last byte and the fourth from the end are both 0, and as set when either is not; the
        // size check above keeps the index in range.
        EXPECT_EQ(bytes.back() == 0 && bytes[bytes.size() - 4] == 0, !c.flagOnDisk);
    }
    fs::remove_all(dir);
}

// The flag on disk goes when the run is known to be lost: a damaged snapshot, or a copy that
// cannot be downloaded. With a failing or silent cloud a copy might still exist, so nothing is
// offered but the flag stays for a later start.
INSTANTIATE_TEST_SUITE_P(Cases, TitleResume,
                         ::testing::Values(ResumeCase{"FlagAndSnapshot", Snap::Local, true, false,
                                                      CloudMode::Answers, true, true, false, true},
                                           // Stopped between writing the snapshot and the save.
                                           ResumeCase{"NewerSnapshotWithoutFlag", Snap::Local, false, true,
                                                      CloudMode::Answers, true, true, false, false},
                                           ResumeCase{"OlderSnapshotWithoutFlag", Snap::Local, false, false,
                                                      CloudMode::Answers, false, false, false, false},
                                           ResumeCase{"DamagedSnapshot", Snap::Damaged, true, false,
                                                      CloudMode::Answers, false, false, true, false},
                                           ResumeCase{"CloudCopyThatCannotBeHad", Snap::CloudOnly, true,
                                                      false, CloudMode::FailingDownload, true, false, true,
                                                      false},
                                           ResumeCase{"FailingCloud", Snap::None, true, false,
                                                      CloudMode::Failing, false, false, false, true},
                                           ResumeCase{"SilentCloud", Snap::None, true, false,
                                                      CloudMode::Silent, false, false, false, true, 11.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Everything the game writes in its folders is this user's alone: after the
// player data, a run snapshot and the preferences are saved and the cloud
// copy is up, every file is 0600 and every folder 0700.
TEST(Startup, WhatTheGameWritesIsPrivate) {
    ExpectLog traces = ExpectLog::GameTraces();
    auto cloud = std::make_shared<FakeCloud>();
    eng::Harness h(Options(cloud));
    ASSERT_TRUE(ReachTitle(h));
    auto& s = BattleSaveData::Instance();
    s.mapid = 1;
    s.HP = 50;
    ASSERT_TRUE(s.Save());
    ASSERT_TRUE(GameData::Instance().Save());
    ASSERT_TRUE(GameData::Instance().Save());  // with a backup
    eng::PlayerPrefs::SetInt("private-check", 1);
    ASSERT_TRUE(eng::PlayerPrefs::Save());
    // Gives the upload time to finish, so that files it may leave in the folders are there for the
    // walk below.
    h.Seconds(1.0);
    // Without this check the walk would also pass if a file had never been written.
    for (const char* name : {"gamedata21_", "gamedata21_.bak", "battledata_"})
        EXPECT_TRUE(fs::exists(h.DataDir() + "/android/" + name)) << name;
    for (const std::string& root : {h.DataDir(), h.PlatformDir()}) {
        ASSERT_TRUE(fs::is_directory(root)) << root;
        // The recursive walk yields what is inside a folder but not the folder itself, so the root
        // is checked on its own.
        EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms(0700)) << root;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            // Judges a link itself and not the file it points to. The mask keeps the nine read,
            // write and execute bits, so the comparison with 0700 or 0600 is exact.
            const auto perms = fs::symlink_status(e.path()).permissions() & fs::perms::all;
            if (e.is_directory()) {
                EXPECT_EQ(perms, fs::perms(0700)) << e.path();
            } else {
                EXPECT_EQ(perms, fs::perms(0600)) << e.path();
            }
        }
    }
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
    // Takes the place of the running main step, whose object is destroyed by the assignment. It is
    // marked as initialised by hand so that its Update is called.
    gm.m_LogicScene[Logic_Main] = std::make_unique<Throwing>();
    gm.CurScene()->isInit = true;
    int fired = 0;
    // A repeating timer of 0.1 s could fire about five times in the 0.5 s below. Three are enough
    // to show that it goes on after the step has thrown, with room for frame rounding.
    TimerManager::Instance().Schedule(0.1f, TimerTickCallback([&](Timer*) { fired++; }), true);
    h.Seconds(0.5);
    EXPECT_TRUE(h.LogContains("[Application Update] step broke"));
    EXPECT_GE(fired, 3);
}

TEST(Startup, BackKeyAsksForTheExitDialog) {
    eng::Harness h(Options(std::make_shared<FakeCloud>()));
    // The player's answer is no, so the dialog must be asked for and the game must still run
    // afterwards.
    platform::ChannelSdk::SetExitAnswer(false);
    h.Frames(2);
    h.Back();
    h.Frames(2);
    EXPECT_TRUE(h.LogContains("[Pub] invoke OnAppExit"));
    // Asked by the application object and by the publishing manager.
    EXPECT_EQ(platform::ChannelSdk::ExitDialogCount(), 2);
    EXPECT_FALSE(h.quitting());
    // The answer and the count are static and would otherwise reach the next test.
    platform::ChannelSdk::Reset();
}

TEST(Startup, MissingTableEndsTheGameWithAClearError) {
    ExpectLog missing({"The game's design tables could not be loaded (HeroConfig_txtpkg)",
                       "design tables failed to load: HeroConfig_txtpkg"});
    const std::string res = TempDir("res");
    // Works on a copy, since the test deletes a table and the real resources serve the other
    // tests.
    fs::copy(eng::Application::resourcePath(), res, fs::copy_options::recursive);
    fs::remove(res + "/ResTxt/HeroConfig_txtpkg.bytes");
    eng::HarnessOptions o = Options(std::make_shared<FakeCloud>());
    auto boot = o.start;
    o.start = [boot, res] {
        // The path has to change before boot, which starts loading the tables.
        eng::Application::SetResourcePath(res);
        boot();
    };
    eng::Harness h(o);
    EXPECT_TRUE(h.RunUntil([&] { return h.quitting(); }, 100));
    // The exit code tells a failed start from a normal end, which gives 0.
    EXPECT_EQ(eng::Application::exitCode(), 1);
    EXPECT_TRUE(h.LogContains("HeroConfig_txtpkg"));
    fs::remove_all(res);
}

// A layout start-up needs that is refused ends the game as a broken table
// does, naming the bundle, instead of leaving the loading text for ever.
TEST(Startup, RefusedStartupLayoutEndsTheGameNamingTheBundle) {
    // Each bundle is broken alone, with its own resource copy and harness, so the name in the log
    // can belong to no other.
    for (const char* bundle : {"LoginUI_uipkg", "PopWordUI_uipkg", "MaskUI_uipkg", "UIRoot_uipkg"}) {
        SCOPED_TRACE(bundle);
        ExpectLog refused({"parse error", "Load resource error!!!", bundle});
        const std::string res = TempDir("layout");
        fs::copy(eng::Application::resourcePath(), res, fs::copy_options::recursive);
        // The text stops after a key, with neither value nor closing brace, so any JSON parser
        // must refuse it.
        WriteText(res + "/BuildResData/ResUI/UIPKG/" + bundle + ".layout.json", "{\"name\": ");
        eng::HarnessOptions o = Options(std::make_shared<FakeCloud>());
        auto boot = o.start;
        o.start = [boot, res] {
            eng::Application::SetResourcePath(res);
            boot();
        };
        eng::Harness h(o);
        // Ending by itself within the frames is the point: a start that hangs on the loading text
        // would run out of them and fail here.
        EXPECT_TRUE(h.RunUntil([&] { return h.quitting(); }, 300));
        EXPECT_EQ(eng::Application::exitCode(), 1);
        EXPECT_TRUE(h.LogContains(std::string("the bundle ") + bundle));
        fs::remove_all(res);
    }
}
