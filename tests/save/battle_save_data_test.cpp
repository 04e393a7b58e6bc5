// "battledata_" through BattleSaveData: save, resume, damaged files, the
// cloud copy, and deleting a finished run.
#include "save/battle_save_data.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/dispatch.h"
#include "engine/log.h"
#include "save/atomic_file.h"
#include "save/game_data.h"
#include "tests/save/save_fixture.h"
#include "tests/support/expect_log.h"

namespace fs = std::filesystem;

namespace {

// A cloud store in memory; a download can be held back until released.
struct FakeCloud : save::CloudSave {
    // Keyed by save name, not by local path. Tests read it to see what the cloud holds and the
    // call list to see the order of requests.
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> calls;
    bool holdDownload = false;
    // Backs the task handed out for a held download. It stays pending until a test calls
    // SetResult, and completing it writes nothing by itself.
    eng::TaskCompletionSource<void> held;
    std::string heldPath, heldKey;

    // Copies the file's bytes at the time of the call, so later damage to or removal of the local
    // file leaves the cloud copy whole.
    eng::Task<void> UploadSaveFile(const std::string& p, const std::string& k) override {
        calls.push_back("upload " + k);
        files[k] = ReadBytes(p);
        return eng::Task<void>::FromResult();
    }
    eng::Task<bool> CheckSaveExist(const std::string& k) override {
        calls.push_back("check " + k);
        return eng::Task<bool>::FromResult(files.count(k) != 0);
    }
    eng::Task<void> DownloadSaveFile(const std::string& p, const std::string& k) override {
        calls.push_back("download " + k);
        // The held branch only records where the bytes should go. The test later passes that path
        // and key to Deliver, then completes the held task.
        if (holdDownload) {
            heldPath = p;
            heldKey = k;
            return held.task();
        }
        return Deliver(p, k);
    }
    // Writes the file before returning a finished task. An unknown key gives a failed task instead
    // of a throw, so the caller meets the error where it reads the task.
    eng::Task<void> Deliver(const std::string& p, const std::string& k) {
        auto it = files.find(k);
        if (it == files.end())
            return eng::Task<void>::FromException(std::make_exception_ptr(std::runtime_error("no file")));
        WriteBytes(p, it->second);
        return eng::Task<void>::FromResult();
    }
    eng::Task<void> ForgetSave(const std::string& k) override {
        calls.push_back("forget " + k);
        files.erase(k);
        return eng::Task<void>::FromResult();
    }
};

class SnapshotTest : public SaveTest {
  protected:
    // Each test gets a new fake, so its files and recorded calls start empty and whole call lists
    // can be compared.
    void SetUp() override {
        SaveTest::SetUp();
        cloud = std::make_shared<FakeCloud>();
        save::SetCloudSave(cloud);
    }
    BattleSaveData& bs() { return BattleSaveData::Instance(); }
    std::string path() const { return SaveFile("battledata_"); }

    // Fills the run with values that differ from a fresh snapshot, so a lost field shows after a
    // reload. Score and gold are set in stored form: a shown 120 is held as 110, and a shown 300
    // as 249. The four buff lists are parallel, with one buff per index.
    void FillRun() {
        bs().mapid = 3;
        bs().heroid = 2;
        bs().score = 120 - 10;
        bs().m_goldNum = 300 - 51;
        bs().KillMonsterNum = 17;
        bs().CardID = {5, 0, 9};
        bs().SID[0] = 1;
        bs().SLevel[0] = 2;
        bs().HP = 40;
        bs().ItemCD[9] = 4;
        bs().ItemCD[14] = 8;
        bs().buffid = {11, 12, 13};
        bs().buffLayer = {1, 2, 3};
        bs().buffLevel = {1, 1, 1};
        bs().buffSkillID = {7, 7, 8};
        bs().BEndAD = false;
    }

    // Runs the main-thread queue until `t` completes (bounded).
    template <class T>
    static void DrainUntil(const eng::Task<T>& t) {
        // Ten passes are the limit, so a task that never finishes makes the caller's completion
        // check fail instead of hanging the test run.
        for (int i = 0; i < 10 && !t.IsCompleted(); ++i) eng::MainThreadDispatcher::Drain();
    }

    std::shared_ptr<FakeCloud> cloud;
};

}  // namespace

TEST_F(SnapshotTest, SaveWritesTheFileAndUploadsIt) {
    FillRun();
    ASSERT_TRUE(bs().Save());
    const auto b = ReadBytes(path());
    // A snapshot has 364 bytes up to and including the buff count, 16 for each buff and one
    // closing flag byte. Three buffs give 364 + 48 + 1 = 413.
    ASSERT_EQ(b.size(), 365u + 3 * 16);
    EXPECT_EQ(Int32At(b, 24), 110);
    EXPECT_EQ(Int32At(b, 28), 249);
    EXPECT_EQ(b.back(), 0);
    // A successful save also writes this line at Error level, so its presence does not mean that
    // the save failed.
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "savebattle"));
    EXPECT_EQ(cloud->calls, std::vector<std::string>{"upload battledata_"});
    EXPECT_EQ(cloud->files["battledata_"], b);

    bs().buffid.clear();  // fewer buffs: the file is exactly as long as the new content
    bs().buffLayer.clear();
    bs().buffLevel.clear();
    bs().buffSkillID.clear();
    ASSERT_TRUE(bs().Save());
    EXPECT_EQ(fs::file_size(path()), 365u);
}

TEST_F(SnapshotTest, ResumeRestoresTheRun) {
    FillRun();
    ASSERT_TRUE(bs().Save());
    const BattleSnapshot saved = bs().Values();
    // Wiping the live values first means that the later match can only come from what Load read
    // back.
    bs().Values() = BattleSnapshot{};

    auto t = bs().Load();
    ASSERT_TRUE(t.IsCompleted());  // a local file reads at once
    EXPECT_EQ(t.Result(), SnapshotLoad::Loaded);
    EXPECT_EQ(bs().Values(), saved);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "battleload"));
}

TEST_F(SnapshotTest, DamagedSnapshotIsNotResumedAndNeverFallsBack) {
    ExpectLog damaged("load error");
    FillRun();
    ASSERT_TRUE(bs().Save());
    ASSERT_TRUE(bs().Save());  // the first one is now the backup
    ASSERT_TRUE(fs::exists(save::BakPathOf(path())));
    auto bytes = ReadBytes(path());
    // The length of 387 keeps the buff count of 3 and one whole buff, then stops 7 bytes into the
    // next. The count therefore promises more than the file holds.
    bytes.resize(364 + 16 + 7);  // cut inside the second buff
    WriteBytes(path(), bytes);

    bs().Values() = BattleSnapshot{};
    // Set beforehand so that the load has something to clear: an unreadable run must stop being
    // offered.
    GameData::Instance().bHaveBattleSave = true;
    eng::Log::Clear();
    auto t = bs().Load();
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), SnapshotLoad::Unreadable);
    EXPECT_EQ(bs().Values(), BattleSnapshot{});  // nothing half-read is applied
    EXPECT_FALSE(GameData::Instance().bHaveBattleSave);
    const auto& logs = eng::Log::Captured();
    ASSERT_GE(logs.size(), 2u);
    // rfind with position 0 matches only at the start of the message, so text after the prefix may
    // vary. The error must come just before the closing "battleload" line.
    EXPECT_EQ(logs[logs.size() - 2].message.rfind("load error", 0), 0u);
    EXPECT_EQ(logs.back().message, "battleload");
    // Both the backup and the uploaded copy are intact here, yet neither is used. A damaged local
    // file ends the load, and only an absent one leads to a download.
    EXPECT_TRUE(std::find(cloud->calls.begin(), cloud->calls.end(), "download battledata_") ==
                cloud->calls.end());
}

TEST_F(SnapshotTest, NoLocalFileDownloadsFirst) {
    FillRun();
    ASSERT_TRUE(bs().Save());
    const BattleSnapshot saved = bs().Values();
    fs::remove(path());
    bs().Values() = BattleSnapshot{};

    cloud->holdDownload = true;
    auto t = bs().Load();
    EXPECT_FALSE(t.IsCompleted());
    // The bytes must be on disk before the held task completes, because the rest of Load then
    // reads the local file. In the other order it could find nothing there.
    ASSERT_TRUE(cloud->Deliver(cloud->heldPath, cloud->heldKey).IsCompletedSuccessfully());
    cloud->held.SetResult();
    // The remainder of Load runs from the main-thread queue, so completing the download is not
    // enough until the queue is drained.
    DrainUntil(t);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), SnapshotLoad::Loaded);
    EXPECT_EQ(bs().Values(), saved);
}

// Missing and Unreadable treat the flag differently: finding no save leaves it alone, while a
// damaged one clears it.
TEST_F(SnapshotTest, NothingAnywhereIsMissing) {
    GameData::Instance().bHaveBattleSave = true;
    auto t = bs().Load();
    DrainUntil(t);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), SnapshotLoad::Missing);
    EXPECT_TRUE(GameData::Instance().bHaveBattleSave);  // left as it was
}

TEST_F(SnapshotTest, HaveLoadFileAsksTheCloudOnlyWithoutALocalFile) {
    auto none = bs().BHaveLoadFile();
    ASSERT_TRUE(none.IsCompleted());
    EXPECT_FALSE(none.Result());
    EXPECT_EQ(cloud->calls, std::vector<std::string>{"check battledata_"});

    ASSERT_TRUE(bs().Save());
    // Save recorded its own upload, which has to go before the empty list can prove that a local
    // file needs no cloud check.
    cloud->calls.clear();
    auto local = bs().BHaveLoadFile();
    ASSERT_TRUE(local.IsCompleted());
    EXPECT_TRUE(local.Result());
    EXPECT_TRUE(cloud->calls.empty());
}

TEST_F(SnapshotTest, DelSaveRemovesEveryCopy) {
    ASSERT_TRUE(bs().Save());
    ASSERT_TRUE(bs().Save());
    // Two saves produce the main file and its backup. The temporary file is planted by hand so
    // that DelSave has all three to remove.
    WriteBytes(save::TmpPathOf(path()), {1});
    bs().DelSave();
    for (const auto& p : {path(), save::TmpPathOf(path()), save::BakPathOf(path())})
        EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_EQ(cloud->calls.back(), "forget battledata_");
    EXPECT_EQ(cloud->files.count("battledata_"), 0u);

    // Load falls back to the cloud when no local file exists, so a copy left there would revive
    // the run. Missing shows that both sides were cleared.
    auto t = bs().Load();  // a finished run cannot come back
    DrainUntil(t);
    EXPECT_EQ(t.Result(), SnapshotLoad::Missing);
}
