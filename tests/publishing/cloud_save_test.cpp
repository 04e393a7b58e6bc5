// The cloud copy of the save files over the stand-in account service and file
// store: the debounce with its trailing upload, the retry budget and the
// persisted mark, deleted files, the restore step, offline logins and a
// reinstall of the whole game.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/global_variable.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "platform/install.h"
#include "platform/platform_config.h"
#include "publishing/core/cloud_save_script.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "tests/publishing/pub_env.h"
#include "tests/support/screen_text.h"

using namespace pubtest;
namespace fs = std::filesystem;

namespace {

// The stand-ins alone, without the game: the platform folder's settings are
// `platformJson`.
eng::HarnessOptions StandIns(const std::string& platformJson, std::string dataDir = {}) {
    eng::HarnessOptions o;
    o.start = [platformJson] {
        if (!platformJson.empty())
            std::ofstream(eng::Application::platformDataPath() + "/platform.json") << platformJson;
        platform::InstallStandIns();
        platform::PlatformConfig::Load();
    };
    o.dataDir = std::move(dataDir);
    o.keepDataDir = !o.dataDir.empty();
    return o;
}

template <class T>
T Await(eng::Harness& h, eng::Task<T> task, int maxFrames = 120) {
    EXPECT_TRUE(h.RunUntil([&] { return task.IsCompleted(); }, maxFrames)) << "the task never completed";
    if constexpr (!std::is_void_v<T>) return task.Result();
}

CloudSaveScript& Cloud() {
    return CloudSaveScript::Instance();
}

void LogIn(eng::Harness& h) {
    auto login = Cloud().VESKLogin("");
    ASSERT_TRUE(h.RunUntil([&] { return Cloud().IsInitialized(); }, 60)) << "no login";
    (void)login;
}

int CountLog(eng::Harness& h, const std::string& text) {
    int n = 0;
    for (const auto& line : h.LogLines())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// What the store holds for a save key (its id from the preferences).
std::string CloudBytes(eng::Harness& h, const std::string& key) {
    const std::string id = eng::PlayerPrefs::GetString(CloudSaveScript::CloudName(key));
    if (id.empty()) return "<no id>";
    auto load = platform::CloudFileStore::LoadBytes(id);
    if (!h.RunUntil([&] { return load.IsCompleted(); }, 60) || load.IsFaulted()) return "<no file>";
    return load.Result();
}

std::string TempDir(const std::string& tag) {
    auto dir = fs::temp_directory_path() / ("qorv-cloud-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::remove_all(dir.string() + ".platform");
    return dir.string();
}

// The store's live files by id, read from its index as it lies in the
// platform folder (the listing itself may be failing).
std::map<std::string, std::string> StoredFiles() {
    std::ifstream in(platform::CloudFileStore::Folder() + "/index.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<platform::CloudFileStore::IndexEntry> entries;
    int64_t next = 0;
    std::map<std::string, std::string> out;
    if (text.empty() || !platform::CloudFileStore::ParseIndex(text, entries, next)) return out;
    for (const auto& e : entries)
        if (!e.deleted) out[e.id] = e.name;
    return out;
}
int StoredCount(const std::string& name) {
    int n = 0;
    for (const auto& [id, stored] : StoredFiles()) n += stored == name;
    return n;
}

// --- debounce ------------------------------------------------------------------

struct Call {
    double at;  // seconds after the first call
    std::string key;
};
struct DebounceCase {
    const char* name;
    std::vector<Call> calls;
    std::vector<bool> skipped;  // per call
    int uploads;                // successful uploads in all
    std::string lastBytes;      // what the cloud holds of key "a" at the end
};

TEST(CloudSave, DebounceDropsCallsInItsWindowAndSendsTheLastDroppedOnceAfterIt) {
    const std::vector<DebounceCase> cases = {
        {"alone", {{0, "a"}}, {false}, 1, "v0"},
        {"second 1.0 s later is dropped, then sent after the window",
         {{0, "a"}, {1.0, "a"}},
         {false, true},
         2,
         "v1"},
        {"exactly 1.5 s later is dropped", {{0, "a"}, {1.5, "a"}}, {false, true}, 2, "v1"},
        {"the trailing upload does not move the window: 1.6 s still goes",
         {{0, "a"}, {1.0, "a"}, {1.6, "a"}},
         {false, true, false},
         3,
         "v2"},
        {"two dropped calls give one trailing upload of the newest file",
         {{0, "a"}, {0.5, "a"}, {1.0, "a"}},
         {false, true, true},
         2,
         "v2"},
        {"different keys in one frame both go", {{0, "a"}, {0, "b"}}, {false, false}, 2, "v0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Harness h(StandIns(""));
        LogIn(h);
        const double start = eng::Time::time();
        for (size_t i = 0; i < c.calls.size(); ++i) {
            const auto& call = c.calls[i];
            h.RunUntil([&] { return eng::Time::time() - start >= call.at - 1e-6; }, 200);
            const std::string path = h.Path("android/" + call.key);
            Write(path, "v" + std::to_string(i));
            const int skipsBefore = CountLog(h, "Debounce: UploadSaveFile call skipped for " + call.key);
            auto task = Cloud().UploadSaveFile(path, call.key);
            const bool skipped =
                CountLog(h, "Debounce: UploadSaveFile call skipped for " + call.key) > skipsBefore;
            EXPECT_EQ(skipped, c.skipped[i]) << "call " << i;
            // A dropped caller is never kept waiting.
            if (skipped) {
                EXPECT_TRUE(task.IsCompletedSuccessfully());
            }
        }
        h.Seconds(2.5);
        EXPECT_EQ(CountLog(h, "file to VESK successfully"), c.uploads);
        EXPECT_EQ(CloudBytes(h, "a"), c.lastBytes);
    }
}

TEST(CloudSave, ACallDroppedJustBeforeAQuitGoesAtTheNextLogin) {
    const std::string dir = TempDir("quit");
    const std::string path = dir + "/android/gamedata21_";
    {
        eng::Harness h(StandIns("", dir));
        LogIn(h);
        Write(path, "v1");
        Await(h, Cloud().UploadSaveFile(path, "gamedata21_"));
        Write(path, "v2");
        Await(h, Cloud().UploadSaveFile(path, "gamedata21_"));
        EXPECT_TRUE(CloudSaveScript::IsDirty("gamedata21_"));
    }
    {
        eng::Harness h(StandIns("", dir));
        LogIn(h);
        h.Frames(10);
        EXPECT_EQ(CloudBytes(h, "gamedata21_"), "v2");
        EXPECT_FALSE(CloudSaveScript::IsDirty("gamedata21_"));
    }
    fs::remove_all(dir);
    fs::remove_all(dir + ".platform");
}

TEST(CloudSave, AnUploadIsMarkedBeforeItStartsAndTheMarkGoesOnlyWithTheStoresAnswer) {
    struct Case {
        const char* name;
        std::vector<double> saves;  // seconds after the first, each followed by an upload
        double killAt;              // the game ends there, before every answer is in
        std::string atNextLogin;    // what the store holds once the next login has sent the mark
    };
    // Each answer of the store takes 2 s.
    const std::vector<Case> cases = {
        {"killed before the store answered", {0}, 1.0, "v0"},
        {"the first answered, the dropped one still on its way", {0, 1.0}, 2.5, "v1"},
        {"both answered", {0, 1.0}, 8, "v1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = TempDir("mark");
        const std::string path = dir + "/android/gamedata21_";
        {
            eng::Harness h(StandIns("", dir));
            LogIn(h);
            platform::PlatformConfig::Update([](platform::PlatformConfig& p) { p.cloud.delay = 2; });
            const double start = eng::Time::time();
            for (size_t i = 0; i < c.saves.size(); ++i) {
                h.RunUntil([&] { return eng::Time::time() - start >= c.saves[i] - 1e-6; }, 200);
                Write(path, "v" + std::to_string(i));
                (void)Cloud().UploadSaveFile(path, "gamedata21_");
                EXPECT_TRUE(CloudSaveScript::IsDirty("gamedata21_")) << "at once, save " << i;
            }
            h.RunUntil([&] { return eng::Time::time() - start >= c.killAt - 1e-6; }, 400);
            // Marked for as long as the newest bytes are not known to be stored.
            const bool allIn = c.killAt >= 8;
            EXPECT_EQ(CloudSaveScript::IsDirty("gamedata21_"), !allIn);
        }
        {
            eng::Harness h(StandIns("", dir));
            LogIn(h);
            h.Frames(10);
            EXPECT_EQ(CloudBytes(h, "gamedata21_"), c.atNextLogin);
            EXPECT_FALSE(CloudSaveScript::IsDirty("gamedata21_"));
            EXPECT_EQ(StoredCount("VeskCloudSaveIDgamedata21_"), 1);
        }
        fs::remove_all(dir);
        fs::remove_all(dir + ".platform");
    }
}

TEST(CloudSave, UploadsOfAKeyThatOverlapMakeOneFile) {
    eng::Harness h(StandIns(""));
    LogIn(h);
    platform::PlatformConfig::Update([](platform::PlatformConfig& p) { p.cloud.delay = 2; });
    const std::string path = h.Path("android/gamedata21_");
    Write(path, "first");
    (void)Cloud().UploadSaveFile(path, "gamedata21_");
    // Past the debounce window, while the first (a new file) is on its way.
    h.Seconds(1.6);
    Write(path, "second");
    auto second = Cloud().UploadSaveFile(path, "gamedata21_");
    Await(h, second, 300);
    platform::PlatformConfig::Update([](platform::PlatformConfig& p) { p.cloud.delay = 0; });
    EXPECT_EQ(StoredCount("VeskCloudSaveIDgamedata21_"), 1);
    EXPECT_EQ(CloudBytes(h, "gamedata21_"), "second");
    EXPECT_FALSE(CloudSaveScript::IsDirty("gamedata21_"));
}

TEST(CloudSave, TheFirstUploadMakesTheFileAndLaterOnesReplaceIt) {
    eng::Harness h(StandIns(""));
    LogIn(h);
    Cloud().SetDebounceTime(0);
    const std::string path = h.Path("android/gamedata21_");
    Write(path, "first");
    Await(h, Cloud().UploadSaveFile(path, "gamedata21_"));
    const std::string id = eng::PlayerPrefs::GetString("VeskCloudSaveIDgamedata21_");
    EXPECT_FALSE(id.empty());
    h.Frames(1);
    Write(path, "second");
    Await(h, Cloud().UploadSaveFile(path, "gamedata21_"));
    EXPECT_EQ(eng::PlayerPrefs::GetString("VeskCloudSaveIDgamedata21_"), id);
    EXPECT_EQ(CloudBytes(h, "gamedata21_"), "second");
    EXPECT_EQ(CountLog(h, "Update file to VESK successfully, saveId is " + id), 1);

    // A missing file is no failure, and still starts a window.
    h.Frames(1);
    Await(h, Cloud().UploadSaveFile(h.Path("android/none"), "none"));
    EXPECT_TRUE(h.LogContains("[CloudSave] Save file path is invalid."));
    Cloud().SetDebounceTime(1.5f);
    Await(h, Cloud().UploadSaveFile(h.Path("android/none"), "none"));
    EXPECT_TRUE(h.LogContains("call skipped for none"));

    // Texts go as ASCII, "?" for anything else.
    Await(h, Cloud().UploadSaveJson("café", "text"));
    EXPECT_EQ(Await(h, Cloud().DownloadSaveJson("text")), "caf?");
}

// --- the retry budget and the persisted mark ---------------------------------

TEST(CloudSave, FailedUploadsSpendOneSharedBudgetAndMarkedKeysGoAgainAfterASuccessOrTheNextLogin) {
    ExpectLog failures("failed to save file");
    const std::string dir = TempDir("retry");
    const std::string a = dir + "/android/gamedata21_", b = dir + "/android/battledata_";
    {
        eng::Harness h(StandIns(R"({"cloud": {"upload": "fail"}})", dir));
        LogIn(h);
        Write(a, "progress");
        Await(h, Cloud().UploadSaveFile(a, "gamedata21_"));
        // 1 attempt and 3 retries, then the budget is spent.
        EXPECT_EQ(CountLog(h, "failed to save file, name VeskCloudSaveIDgamedata21_, serverEx"), 4);
        EXPECT_EQ(Cloud().RetryCount(), 0);
        EXPECT_TRUE(CloudSaveScript::IsDirty("gamedata21_"));
        // The next failing upload makes one attempt.
        Write(b, "snapshot");
        Await(h, Cloud().UploadSaveFile(b, "battledata_"));
        EXPECT_EQ(CountLog(h, "name VeskCloudSaveIDbattledata_, serverEx"), 1);
        EXPECT_TRUE(CloudSaveScript::IsDirty("battledata_"));
        // Time refills nothing.
        h.Seconds(5);
        EXPECT_EQ(Cloud().RetryCount(), 0);
    }
    {
        // The next start: the login sends both marked keys.
        eng::Harness h(StandIns(R"({"cloud": {"upload": "ok"}})", dir));
        Write(a, "progress 2");
        LogIn(h);
        h.Frames(10);
        EXPECT_FALSE(CloudSaveScript::IsDirty("gamedata21_"));
        EXPECT_FALSE(CloudSaveScript::IsDirty("battledata_"));
        EXPECT_EQ(CloudBytes(h, "gamedata21_"), "progress 2");
        EXPECT_EQ(CloudBytes(h, "battledata_"), "snapshot");
    }
    {
        // A store that fails twice and then works: the mark goes with the
        // third attempt; a key marked meanwhile goes after the next success.
        eng::Harness h(StandIns(R"({"cloud": {"upload": "fail", "failTimes": 2}})", dir));
        LogIn(h);
        Write(b, "snapshot 2");
        Await(h, Cloud().UploadSaveFile(b, "battledata_"));
        EXPECT_FALSE(CloudSaveScript::IsDirty("battledata_"));
        EXPECT_EQ(Cloud().RetryCount(), CloudSaveScript::kRetryBudget);
        EXPECT_EQ(CloudBytes(h, "battledata_"), "snapshot 2");
    }
    {
        eng::Harness h(StandIns(R"({"cloud": {"upload": "fail", "failTimes": 4}})", dir));
        LogIn(h);
        Write(b, "snapshot 3");
        Await(h, Cloud().UploadSaveFile(b, "battledata_"));
        EXPECT_TRUE(CloudSaveScript::IsDirty("battledata_"));
        // The fifth call of the store works: an accepted upload of another
        // key, after which the marked one goes too.
        Write(a, "progress 3");
        Await(h, Cloud().UploadSaveFile(a, "gamedata21_"));
        h.Frames(10);
        EXPECT_FALSE(CloudSaveScript::IsDirty("battledata_"));
        EXPECT_EQ(CloudBytes(h, "battledata_"), "snapshot 3");
        EXPECT_EQ(CloudBytes(h, "gamedata21_"), "progress 3");
    }
    fs::remove_all(dir);
    fs::remove_all(dir + ".platform");
}

TEST(CloudSave, NoUploadOfAKeyReplacesTheCloudCopyWhileItsStateIsUnknown) {
    eng::Harness h(StandIns(""));
    LogIn(h);
    Cloud().SetDebounceTime(1.5f);
    const std::string path = h.Path("android/gamedata21_");
    Write(path, "cloud copy");
    Await(h, Cloud().UploadSaveFile(path, "gamedata21_"));
    eng::PlayerPrefs::SetInt(save::CloudUnknownKey("gamedata21_"), 1);
    // Immediate, trailing and retried uploads alike.
    h.Seconds(2);
    Write(path, "new player");
    Await(h, Cloud().UploadSaveFile(path, "gamedata21_"));
    Await(h, Cloud().UploadSaveFile(path, "gamedata21_"));
    h.Seconds(2);
    Write(h.Path("android/other"), "x");
    Await(h, Cloud().UploadSaveFile(h.Path("android/other"), "other"));
    h.Frames(5);
    EXPECT_EQ(CloudBytes(h, "gamedata21_"), "cloud copy");
    EXPECT_TRUE(CloudSaveScript::IsDirty("gamedata21_"));
    // Once the cloud has answered, the held key goes with the next success.
    eng::PlayerPrefs::DeleteKey(save::CloudUnknownKey("gamedata21_"));
    h.Seconds(2);
    Await(h, Cloud().UploadSaveFile(h.Path("android/other"), "other"));
    h.Frames(5);
    EXPECT_EQ(CloudBytes(h, "gamedata21_"), "new player");
}

// --- deleted files, checks, the restore step --------------------------------

TEST(CloudSave, AStoredIdWhoseFileWasDeletedIsMadeAnewOnUploadAndForgottenOnACheck) {
    ExpectLog gone({"No Save, Could Create New Save", "failed to load file"});
    eng::Harness h(StandIns(""));
    LogIn(h);
    Cloud().SetDebounceTime(0);
    const std::string path = h.Path("android/gamedata21_");
    Write(path, "one");
    Await(h, Cloud().UploadSaveFile(path, "gamedata21_"));
    const std::string first = eng::PlayerPrefs::GetString("VeskCloudSaveIDgamedata21_");
    EXPECT_TRUE(Await(h, Cloud().CheckSaveExist("gamedata21_")));
    Await(h, Cloud().DeleteAllSave());
    // The preference still names the deleted file.
    EXPECT_EQ(eng::PlayerPrefs::GetString("VeskCloudSaveIDgamedata21_"), first);
    h.Frames(1);
    Write(path, "two");
    Await(h, Cloud().UploadSaveFile(path, "gamedata21_"));
    const std::string second = eng::PlayerPrefs::GetString("VeskCloudSaveIDgamedata21_");
    EXPECT_NE(second, first);
    EXPECT_EQ(CloudBytes(h, "gamedata21_"), "two");

    // A check of a deleted file answers no and forgets the id.
    Await(h, Cloud().DeleteSave(second));
    EXPECT_FALSE(Await(h, Cloud().CheckSaveExist("gamedata21_")));
    EXPECT_TRUE(h.LogContains("message: code: 3"));
    EXPECT_EQ(eng::PlayerPrefs::GetString("VeskCloudSaveIDgamedata21_"), "");
    // No id: no, without asking the store.
    const int loads = CountLog(h, "failed to load file");
    EXPECT_FALSE(Await(h, Cloud().CheckSaveExist("gamedata21_")));
    EXPECT_EQ(CountLog(h, "failed to load file"), loads);

    // A download into a folder that does not exist makes it.
    Write(path, "three");
    Await(h, Cloud().UploadSaveFile(path, "gamedata21_"));
    Await(h, Cloud().DownloadSaveFile(h.Path("deep/er/copy"), "gamedata21_"));
    EXPECT_EQ(h.ReadFile("deep/er/copy"), "three");
}

TEST(CloudSave, RestoreTakesOnlyWellFormedEntriesAndNeverReplacesAStoredId) {
    eng::Harness h(StandIns(""));
    LogIn(h);
    struct Entry {
        std::string name;
        bool restored;
    };
    const std::vector<Entry> entries = {
        {"VeskCloudSaveIDgamedata21_", true},
        {"VeskCloudSaveIDgamedata21_", false},  // the first listed wins
        {"VeskCloudSaveIDbattledata_", false},  // an id is stored already
        {"VeskExternalUserID", false},          // not a save's name
        {"VeskCloudSaveID", false},             // no key
        {"VeskCloudSaveIDa\nb", false},
        {"VeskCloudSaveID../../x", false},
        {"VeskCloudSaveID" + std::string(65, 'k'), false},
        {"Language", false},
    };
    std::vector<std::string> ids;
    for (const auto& e : entries)
        ids.push_back(Await(h, platform::CloudFileStore::CreateFile(e.name, "bytes")));
    eng::PlayerPrefs::DeleteAll();
    eng::PlayerPrefs::SetString("VeskCloudSaveIDbattledata_", "kept");
    eng::PlayerPrefs::SetInt("Language", 1);
    Await(h, Cloud().RestoreSave());
    EXPECT_EQ(eng::PlayerPrefs::GetString("VeskCloudSaveIDgamedata21_"), ids[0]);
    EXPECT_EQ(eng::PlayerPrefs::GetString("VeskCloudSaveIDbattledata_"), "kept");
    EXPECT_FALSE(eng::PlayerPrefs::HasKey("VeskExternalUserID"));
    EXPECT_FALSE(eng::PlayerPrefs::HasKey("VeskCloudSaveID"));
    EXPECT_FALSE(eng::PlayerPrefs::HasKey("VeskCloudSaveIDa\nb"));
    EXPECT_FALSE(eng::PlayerPrefs::HasKey("VeskCloudSaveID../../x"));
    EXPECT_EQ(eng::PlayerPrefs::GetInt("Language"), 1);
    EXPECT_EQ(CountLog(h, "Restore Use, saveName:"), 1);
}

TEST(CloudSave, AFailedListingIsNoEmptyOneTheRestoreStaysOwedAndNothingIsUploaded) {
    ExpectLog failed("failed to list files metadata");
    const std::string dir = TempDir("listing");
    {
        // The earlier installation.
        eng::Harness h(StandIns("", dir));
        LogIn(h);
        Write(dir + "/android/gamedata21_", "earlier");
        Await(h, Cloud().UploadSaveFile(dir + "/android/gamedata21_", "gamedata21_"));
    }
    fs::remove_all(dir);
    eng::Harness h(StandIns(R"({"cloud": {"list": "fail"}})", dir));
    LogIn(h);
    EXPECT_TRUE(CloudSaveScript::IsRestorePending());
    const auto before = StoredFiles();
    // Its other callers still hear "none".
    EXPECT_TRUE(Await(h, Cloud().ListAllSave()).empty());
    auto check = Cloud().CheckSaveExist("gamedata21_");
    ASSERT_TRUE(h.RunUntil([&] { return check.IsCompleted(); }, 60));
    EXPECT_TRUE(check.IsFaulted()) << "an empty id says nothing while the list is owed";
    (void)check.Exception();
    // No key gets a file beside the earlier ones, and each stays marked
    // (start-up holds the save itself until the cloud has answered).
    eng::PlayerPrefs::SetInt(save::CloudUnknownKey("gamedata21_"), 1);
    Write(dir + "/android/gamedata21_", "new player");
    Write(dir + "/android/battledata_", "new run");
    Await(h, Cloud().UploadSaveFile(dir + "/android/gamedata21_", "gamedata21_"));
    Await(h, Cloud().UploadSaveFile(dir + "/android/battledata_", "battledata_"));
    h.Frames(5);
    EXPECT_EQ(StoredFiles(), before);
    EXPECT_TRUE(CloudSaveScript::IsDirty("battledata_"));
    EXPECT_EQ(failed.Count(), 3);

    // The listing works again: the next check restores first and answers.
    platform::PlatformConfig::Update([](platform::PlatformConfig& p) { p.cloud.list = "ok"; });
    EXPECT_TRUE(Await(h, Cloud().CheckSaveExist("gamedata21_")));
    EXPECT_FALSE(CloudSaveScript::IsRestorePending());
    EXPECT_EQ(CloudBytes(h, "gamedata21_"), "earlier");
    // The other held key goes now.
    h.Frames(10);
    EXPECT_FALSE(CloudSaveScript::IsDirty("battledata_"));
    EXPECT_EQ(CloudBytes(h, "battledata_"), "new run");
    EXPECT_EQ(StoredCount("VeskCloudSaveIDgamedata21_"), 1);
    fs::remove_all(dir);
    fs::remove_all(dir + ".platform");
}

// --- the login ---------------------------------------------------------------

TEST(CloudSave, TheLoginTakesTheKeptIdThenTheDeviceIdAndMakesOrFindsOnePersona) {
    eng::Harness h(StandIns(R"({"deviceId": "device-7"})"));
    LogIn(h);
    EXPECT_EQ(eng::PlayerPrefs::GetString("VeskExternalUserID"), "device-7");
    EXPECT_TRUE(h.LogContains("[CloudSave] VESK Login Use DeviceUniqueIdentifier : device-7"));
    const std::string persona = Cloud().PersonaId();
    EXPECT_FALSE(persona.empty());
    // A second login of the same installation finds the same persona.
    h.Restart();
    LogIn(h);
    EXPECT_TRUE(h.LogContains("[CloudSave] VESK Login Use Existing UserId : device-7"));
    EXPECT_EQ(Cloud().PersonaId(), persona);
}

TEST(CloudSave, ADeviceWithoutAnIdentifierGetsANewGuidAndRestoresNothing) {
    auto o = StandIns("");
    auto load = o.start;
    o.start = [load] {
        load();
        eng::Application::SetDeviceUniqueIdentifier("");
    };
    eng::Harness h(o);
    LogIn(h);
    const std::string id = eng::PlayerPrefs::GetString("VeskExternalUserID");
    ASSERT_EQ(id.size(), 36u) << id;
    for (size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const auto ch = static_cast<unsigned char>(id[i]);
        EXPECT_TRUE(dash ? id[i] == '-' : std::isxdigit(ch) && !std::isupper(ch)) << id;
    }
    EXPECT_TRUE(h.LogContains("[CloudSave] VESK Login Create New Guid : " + id));
    EXPECT_FALSE(h.LogContains("List VESK Save Item"));
}

TEST(CloudSave, WithoutANetworkTheLoginFailsOnceWithItsToastAndEveryCloudCallFailsAtOnce) {
    ExpectLog toast("[Toast] NetworkError");
    eng::Harness h(StandIns(R"({"cloud": {"login": "offline"}})"));
    auto login = Cloud().VESKLogin("");
    ASSERT_TRUE(h.RunUntil([&] { return login.IsCompleted(); }, 60));
    EXPECT_TRUE(login.IsFaulted());
    (void)login.Exception();
    EXPECT_EQ(toast.Count(), 1);
    EXPECT_FALSE(Cloud().IsInitialized());
    EXPECT_TRUE(Cloud().PersonaId().empty());
    auto check = Cloud().CheckSaveExist("gamedata21_");
    h.Frames(1);
    EXPECT_TRUE(check.IsFaulted());
    (void)check.Exception();
    // The save data's side never fails a save for it.
    Write(h.Path("android/gamedata21_"), "x");
    auto upload = MakeCloudSaveOfScript()->UploadSaveFile(h.Path("android/gamedata21_"), "gamedata21_");
    h.Frames(1);
    EXPECT_TRUE(upload.IsCompletedSuccessfully());
    EXPECT_EQ(toast.Count(), 1);
}

// --- the whole game ------------------------------------------------------------

TEST(CloudSave, AReinstalledGameGetsItsProgressBackButNotAForgottenSnapshot) {
    ExpectLog traces = ExpectLog::GameTraces();
    const std::string dir = TempDir("reinstall");
    auto options = GameWith("");
    options.dataDir = dir;
    options.keepDataDir = true;
    int gold = 0;
    {
        eng::Harness h(options);
        ASSERT_TRUE(ReachTitle(h));
        GameData::Instance().AddGold(4321);
        gold = GameData::Instance().GetGold();
        ASSERT_TRUE(GameData::Instance().Save());
        BattleSaveData::Instance().mapid = 1;
        ASSERT_TRUE(BattleSaveData::Instance().Save());
        h.Frames(10);
        ASSERT_TRUE(Await(h, Cloud().CheckSaveExist("battledata_")));
        BattleSaveData::Instance().DelSave();
        h.Frames(10);
        EXPECT_EQ(eng::PlayerPrefs::GetString("VeskCloudSaveIDbattledata_"), "");
    }
    // A reinstall: the data folder goes, the platform folder stays.
    fs::remove_all(dir);
    {
        eng::Harness h(options);
        ASSERT_TRUE(ReachTitle(h));
        EXPECT_TRUE(
            h.LogContains("[CloudSave] VESK CloudSave Restore Use, saveName: VeskCloudSaveIDgamedata21_"));
        EXPECT_EQ(GameData::Instance().GetGold(), gold);
        EXPECT_EQ(h.Label(kLogin + "/TL/jb/Label"), Function::GetNumShowStr(gold));
        EXPECT_FALSE(eng::PlayerPrefs::HasKey("VeskCloudSaveIDbattledata_"));
        EXPECT_FALSE(Await(h, BattleSaveData::Instance().BHaveLoadFile()));
    }
    fs::remove_all(dir);
    fs::remove_all(dir + ".platform");
}

TEST(CloudSave, AStartWhoseCloudFailsOrIsSlowPlaysANewPlayerAndNeverReplacesTheCloudCopy) {
    ExpectLog traces = ExpectLog::GameTraces(), toast("[Toast] NetworkError"),
              check("cloud save check failed");
    struct Case {
        const char* name;
        std::string platformJson;
        bool offered;  // once the cloud answers, its copy is offered
    } cases[] = {
        {"offline", R"({"cloud": {"login": "offline"}})", false},
        // Each answer in 4 s: the login takes longer than start-up waits
        // (save::kCloudAnswerSeconds), a later check does not.
        {"slow", R"({"cloud": {"delay": 4}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = TempDir(std::string("start-") + c.name);
        const auto at = [&](const std::string& platformJson) {
            auto o = GameWith(platformJson);
            o.dataDir = dir;
            o.keepDataDir = true;
            return o;
        };
        {
            // An earlier installation left its progress in the cloud.
            eng::Harness h(at(R"({"cloud": {"delay": 0}})"));
            ASSERT_TRUE(ReachTitle(h));
            GameData::Instance().AddGold(777);
            ASSERT_TRUE(GameData::Instance().Save());
            h.Frames(10);
        }
        fs::remove_all(dir);
        {
            eng::Harness h(at(c.platformJson));
            ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kLogin) && h.IsGone(kUI + "LoadingUI"); },
                                   30 * (static_cast<int>(save::kCloudAnswerSeconds) + 3)));
            EXPECT_EQ(GameData::Instance().GetGold(), 0);
            EXPECT_TRUE(save::IsCloudStateUnknown("gamedata21_"));
            ASSERT_TRUE(GameData::Instance().Save());
            h.Seconds(5);
            ASSERT_TRUE(GameData::Instance().Save());
            // Long enough for a slow login to finish and the cloud to be
            // asked again: its copy is offered, and held until answered.
            h.Seconds(90);
            EXPECT_TRUE(save::IsCloudStateUnknown("gamedata21_"));
            EXPECT_EQ(ScreenShows(h, "云端有存档，是否使用云端存档?"), c.offered);
        }
        // The cloud copy is still the earlier installation's.
        fs::remove_all(dir);
        {
            eng::Harness h(at(R"({"cloud": {"delay": 0}})"));
            ASSERT_TRUE(ReachTitle(h));
            EXPECT_EQ(GameData::Instance().GetGold(), 777);
        }
        fs::remove_all(dir);
        fs::remove_all(dir + ".platform");
    }
}

TEST(CloudSave, AReinstallWhoseListingFailsUploadsNothingAndGetsTheCopyOnceTheListingWorks) {
    ExpectLog traces = ExpectLog::GameTraces(), listing("failed to list files metadata"),
              check("cloud save check failed");
    const std::string kConfirm = kUI + "MessageBoxUI/ButtonConfim/Button";
    struct Case {
        const char* name;
        std::string platformJson;
        // The listing works again within the run: it is asked at start-up
        // (the login, then each check) and again once a minute.
        bool backWithinTheRun;
    } cases[] = {
        {"every listing fails", R"({"cloud": {"list": "fail"}})", false},
        {"the first 3 listings fail", R"({"cloud": {"list": "fail", "failTimes": 3}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = TempDir(std::string("relist-") + (c.backWithinTheRun ? "3" : "all"));
        const auto at = [&](const std::string& platformJson) {
            auto o = GameWith(platformJson);
            o.dataDir = dir;
            o.keepDataDir = true;
            return o;
        };
        int gold = 0, stage = 0;
        std::map<std::string, std::string> stored;
        {
            eng::Harness h(at(R"({"cloud": {"list": "ok"}})"));
            ASSERT_TRUE(ReachTitle(h));
            auto& data = GameData::Instance();
            data.AddGold(2468);
            data.NextStage(data.StageId);
            data.NextStage(data.StageId);
            gold = data.GetGold();
            stage = data.StageId;
            ASSERT_TRUE(data.Save());
            // Past the debounce window: the last save is the cloud's copy.
            h.Seconds(2);
            stored = StoredFiles();
            ASSERT_EQ(StoredCount("VeskCloudSaveIDgamedata21_"), 1);
        }
        // The reinstall: a new data folder beside the same platform folder.
        fs::remove_all(dir);
        {
            eng::Harness h(at(c.platformJson));
            ASSERT_TRUE(ReachTitle(h));
            EXPECT_EQ(GameData::Instance().GetGold(), 0);
            EXPECT_TRUE(save::IsCloudStateUnknown("gamedata21_"));
            ASSERT_TRUE(GameData::Instance().Save());
            h.Seconds(30);
            ASSERT_TRUE(GameData::Instance().Save());
            h.Seconds(95);
            EXPECT_EQ(StoredFiles(), stored) << "uploaded while the cloud's files were not known";
            EXPECT_EQ(ScreenShows(h, "云端有存档，是否使用云端存档?"), c.backWithinTheRun);
            if (c.backWithinTheRun) {
                ASSERT_TRUE(h.Tap(kConfirm)) << h.LastError();
                ASSERT_TRUE(h.RunUntil([&] { return !save::IsCloudStateUnknown("gamedata21_"); }, 60));
                EXPECT_EQ(GameData::Instance().GetGold(), gold);
            } else {
                EXPECT_TRUE(save::IsCloudStateUnknown("gamedata21_"));
            }
        }
        if (!c.backWithinTheRun) {
            // The next start, the listing working: the new player's save
            // loads, and the cloud's copy is found and offered.
            eng::Harness h(at(R"({"cloud": {"list": "ok"}})"));
            ASSERT_TRUE(ReachTitle(h));
            ASSERT_TRUE(h.RunUntil([&] { return ScreenShows(h, "云端有存档，是否使用云端存档?"); }, 60));
            ASSERT_TRUE(h.Tap(kConfirm)) << h.LastError();
            ASSERT_TRUE(h.RunUntil([&] { return !save::IsCloudStateUnknown("gamedata21_"); }, 60));
            EXPECT_EQ(GameData::Instance().GetGold(), gold);
        }
        {
            // Whatever road it took, the player plays on with the earlier
            // progress, and the one cloud file follows it.
            eng::Harness h(at(R"({"cloud": {"list": "ok"}})"));
            ASSERT_TRUE(ReachTitle(h));
            EXPECT_EQ(GameData::Instance().GetGold(), gold);
            EXPECT_EQ(GameData::Instance().StageId, stage);
            EXPECT_EQ(h.Label(kLogin + "/TL/jb/Label"), Function::GetNumShowStr(gold));
            EXPECT_FALSE(save::IsCloudStateUnknown("gamedata21_"));
            GameData::Instance().AddGold(1);
            ASSERT_TRUE(GameData::Instance().Save());
            h.Seconds(2);
            EXPECT_EQ(StoredFiles(), stored);
            EXPECT_EQ(CloudBytes(h, "gamedata21_"), h.ReadFile("android/gamedata21_"));
        }
        fs::remove_all(dir);
        fs::remove_all(dir + ".platform");
    }
}

}  // namespace
