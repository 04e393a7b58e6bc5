// Crash-safe writes: the backup is only ever a good file, and a kill between
// writing and renaming leaves the old file in place.
#include "save/atomic_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/file_utils.h"
#include "engine/own_files.h"
#include "tests/save/save_fixture.h"
#include "tests/support/expect_log.h"

namespace fs = std::filesystem;

// Adds nothing to SaveTest, whose data folder and byte helpers these cases use. Its own name
// groups them and gives the death test below something to alias.
class AtomicFileTest : public SaveTest {};

TEST_F(AtomicFileTest, BackupIsThePreviousFileThisProcessWrote) {
    const std::string path = SaveFile("gamedata21_");
    std::string error;
    ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({1}), &error)) << error;
    // There was no earlier file, so there is nothing to back up. The temporary is gone too,
    // because the rename turned it into the file itself.
    EXPECT_FALSE(fs::exists(save::BakPathOf(path)));
    EXPECT_FALSE(fs::exists(save::TmpPathOf(path)));

    ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({2, 2}), &error)) << error;
    EXPECT_EQ(ReadBytes(path), Int32Bytes({2, 2}));
    EXPECT_EQ(ReadBytes(save::BakPathOf(path)), Int32Bytes({1}));

    ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({3}), &error)) << error;
    EXPECT_EQ(ReadBytes(path), Int32Bytes({3}));  // shorter: nothing of the longer file stays
    // Only one generation is kept: {2, 2} has taken the place of {1} in the backup.
    EXPECT_EQ(ReadBytes(save::BakPathOf(path)), Int32Bytes({2, 2}));
}

TEST_F(AtomicFileTest, UnknownFileNeverBecomesTheBackup) {
    const std::string path = SaveFile("gamedata21_");
    WriteBytes(path, {0xde, 0xad});                       // not loaded, not written by us
    WriteBytes(save::BakPathOf(path), Int32Bytes({42}));  // an older good backup
    std::string error;
    ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({5}), &error)) << error;
    // The unknown bytes are overwritten without being copied. Moving them into the backup would
    // have destroyed the one good copy, {42}.
    EXPECT_EQ(ReadBytes(save::BakPathOf(path)), Int32Bytes({42}));

    save::MarkKnownGood(path);
    ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({6}), &error)) << error;
    // The file held {5} from the write above, so that is what now replaces the older {42}.
    EXPECT_EQ(ReadBytes(save::BakPathOf(path)), Int32Bytes({5}));
}

// What stood in the temporary's place goes with the failed write, so that
// it does not fail every later one.
TEST_F(AtomicFileTest, FailedWriteLeavesTheFile) {
    using Writer = std::function<bool(const std::string& path, int32_t n, std::string* error)>;
    // Both writers must keep the same rules, so one set of checks runs over each of them.
    const struct {
        const char* name;
        Writer write;
    } writers[] = {
        {"the save files", [](const std::string& p, int32_t n,
                              std::string* e) { return save::WriteFileAtomic(p, Int32Bytes({n}), e); }},
        {"the other whole-file writes",
         [](const std::string& p, int32_t n, std::string* e) {
             // The bytes need a name of their own, because ReplaceFile is handed only a pointer
             // and a length and the buffer must live through the call.
             const auto bytes = Int32Bytes({n});
             return eng::files::ReplaceFile(p, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                            e);
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        // Comparing the address with the start of the array picks out the first row, so the files
        // are "file_save" and "file_other" and neither writer meets the other's leftovers.
        const std::string path = SaveFile(std::string("file_") + (&w == writers ? "save" : "other"));
        std::string error;
        ASSERT_TRUE(w.write(path, 1, &error)) << error;
        // A folder of that name makes opening the temporary for writing fail. The failed write has
        // to remove it, or the third write would fail in the same way.
        fs::create_directory(save::TmpPathOf(path));  // the temporary cannot be created
        EXPECT_FALSE(w.write(path, 2, &error));
        EXPECT_NE(error.find("cannot create " + save::TmpPathOf(path)), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(path), Int32Bytes({1}));
        ASSERT_TRUE(w.write(path, 3, &error)) << error;
        EXPECT_EQ(ReadBytes(path), Int32Bytes({3}));
    }
}

// A symbolic link planted where the game writes a file (or its temporary) is
// left as it is, and so is what it points at: the save is refused naming it.
TEST_F(AtomicFileTest, APlantedLinkIsNeitherFollowedNorReplaced) {
    // SaveStringFile has no error text to hand back, so its refusals appear in the log, which has
    // to be expected here.
    ExpectLog refused(" FileUtils  SaveStringFile ");
    using Writer = std::function<bool(const std::string& path, std::string* error)>;
    const std::string text = "new";
    const struct {
        const char* name;
        Writer write;
    } writers[] = {
        {"the save files",
         [&](const std::string& p, std::string* e) { return save::WriteFileAtomic(p, Int32Bytes({7}), e); }},
        {"the other whole-file writes",
         [&](const std::string& p, std::string* e) { return eng::files::ReplaceFile(p, text, e); }},
        {"the file utilities",
         [&](const std::string& p, std::string*) { return FileUtils::SaveStringFile(p, text); }},
    };
    const std::string victim = (dataDir / "elsewhere").string();
    // The folder must exist before the links are planted, since create_symlink does not make
    // missing parents.
    fs::create_directories(dataDir / "android");
    for (const auto& w : writers) {
        // With three writers and two places for the link, six combinations run. Each starts by
        // removing the file and its temporary and by writing the target's bytes afresh.
        for (const char* planted : {"", ".tmp"}) {
            SCOPED_TRACE(std::string(w.name) + ", link at the file" + planted);
            const std::string path = SaveFile("gamedata21_");
            fs::remove(path);
            fs::remove(path + ".tmp");
            WriteBytes(victim, {1, 2, 3});
            fs::create_symlink(victim, path + planted);
            std::string error;
            EXPECT_FALSE(w.write(path, &error));
            // The file utilities' writer leaves this empty, so the check on the named path applies
            // only to writers that give a reason.
            if (!error.empty()) {
                EXPECT_NE(error.find(path + planted), std::string::npos) << error;
            }
            // A rename over the link would have replaced it and a plain open would have written
            // through it. These checks catch the first, and the target's unchanged bytes rule out
            // the second.
            EXPECT_TRUE(fs::is_symlink(path + planted));
            EXPECT_EQ(fs::read_symlink(path + planted), victim);
            EXPECT_EQ(ReadBytes(victim), (std::vector<uint8_t>{1, 2, 3}));
            fs::remove(path + planted);
        }
    }
}

// What a save makes is this user's alone: files 0600, folders 0700.
TEST_F(AtomicFileTest, ASaveMakesPrivateFilesAndFolders) {
    // Two levels, "new" and "deeper", do not exist yet, so the mode is checked on each folder that
    // the save has to create and not just the innermost.
    const std::string path = (dataDir / "android" / "new" / "deeper" / "gamedata21_").string();
    std::string error;
    ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({1}), &error)) << error;
    save::MarkKnownGood(path);
    ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({2}), &error)) << error;  // with a backup
    for (const auto& [p, mode] :
         {std::pair{path, fs::perms(0600)}, std::pair{save::BakPathOf(path), fs::perms(0600)},
          std::pair{(dataDir / "android" / "new").string(), fs::perms(0700)},
          std::pair{(dataDir / "android" / "new" / "deeper").string(), fs::perms(0700)}}) {
        SCOPED_TRACE(p);
        // The mask leaves the nine permission bits and drops special ones such as the set-group
        // bit.
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, mode);
    }
}

TEST_F(AtomicFileTest, EachFailingStepLeavesTheOldFileAndSaysWhy) {
    // The step to fail, the errno to fail it with, and whether the save must still succeed.
    struct Case {
        save::SaveStep step;
        int err;
        bool saved;  // a backup that cannot be replaced does not stop the save
    };
    const Case cases[] = {
        {save::SaveStep::Open, ENOSPC, false}, {save::SaveStep::Write, EIO, false},
        {save::SaveStep::Fsync, EROFS, false}, {save::SaveStep::Rename, EIO, false},
        {save::SaveStep::Unlink, EROFS, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(save::SaveStepName(c.step));
        const std::string path = SaveFile(std::string("file_") + save::SaveStepName(c.step));
        std::string error;
        ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({1}), &error)) << error;
        // After this write the file holds {2} and the backup {1}, the state that each failure
        // below starts from.
        ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({2}), &error)) << error;  // a backup to replace
        int asked = 0;
        // The hook is asked at each step. Returning 0 lets the step go on, and any other value
        // makes it fail with that errno.
        save::SetSaveFault([&](save::SaveStep step, const std::string&) {
            if (step != c.step) return 0;
            ++asked;
            return c.err;
        });
        EXPECT_EQ(save::WriteFileAtomic(path, Int32Bytes({3, 3}), &error), c.saved);
        // The hook refers to the local counter and case, so it must be removed before they go out
        // of scope.
        save::SetSaveFault(nullptr);
        // Proves that the save really reached the step; otherwise a fault that never fired could
        // pass unnoticed.
        EXPECT_GT(asked, 0);
        EXPECT_EQ(ReadBytes(path), c.saved ? Int32Bytes({3, 3}) : Int32Bytes({2}));
        EXPECT_FALSE(fs::exists(save::TmpPathOf(path)));
        if (c.saved) {
            // Even with the unlink failing, the backup has moved on from {1} to {2}.
            EXPECT_EQ(ReadBytes(save::BakPathOf(path)), Int32Bytes({2}));
        } else {
            EXPECT_NE(error.find(std::strerror(c.err)), std::string::npos) << error;
        }
    }
}

TEST_F(AtomicFileTest, ReadTellsMissingFromUnreadable) {
    const std::string path = SaveFile("battledata_");
    EXPECT_EQ(save::ReadWholeFile(path).status, save::FileReadStatus::Missing);
    fs::create_directories(path);  // a folder where the file should be
    EXPECT_EQ(save::ReadWholeFile(path).status, save::FileReadStatus::Unreadable);
    // The folder is empty, so remove can delete it and free the path for a real file.
    fs::remove(path);
    WriteBytes(path, {1, 2, 3});
    const auto r = save::ReadWholeFile(path);
    EXPECT_EQ(r.status, save::FileReadStatus::Ok);
    EXPECT_EQ(r.bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(AtomicFileTest, DeleteTakesTheCompanionsAlong) {
    const std::string path = SaveFile("battledata_");
    // All three files are made first, so that each disappearance is the work of the one call
    // below.
    for (const auto& p : {path, save::TmpPathOf(path), save::BakPathOf(path)}) WriteBytes(p, {1});
    save::DeleteWithCompanions(path);
    for (const auto& p : {path, save::TmpPathOf(path), save::BakPathOf(path)})
        EXPECT_FALSE(fs::exists(p)) << p;
}

using AtomicFileDeathTest = AtomicFileTest;

TEST_F(AtomicFileDeathTest, KillBeforeRenameKeepsTheOldFile) {
    // Forked without re-running the test, so the child writes into this case's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string path = SaveFile("gamedata21_");
    std::string error;
    ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({1, 1}), &error));
    // SIGKILL cannot be caught, so the child has no chance to tidy up. The hook is set in the
    // forked child alone, which leaves the parent's later write unaffected.
    EXPECT_EXIT(
        {
            save::SetBeforeRenameHook([](const std::string&) { std::raise(SIGKILL); });
            save::WriteFileAtomic(path, Int32Bytes({2}), nullptr);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(ReadBytes(path), Int32Bytes({1, 1}));
    EXPECT_EQ(ReadBytes(save::TmpPathOf(path)), Int32Bytes({2}));  // written whole, never renamed
    // The next save goes through over the leftover.
    ASSERT_TRUE(save::WriteFileAtomic(path, Int32Bytes({3}), &error)) << error;
    EXPECT_EQ(ReadBytes(path), Int32Bytes({3}));
    // The leftover temporary does not block the new save, and the rename has used up the
    // temporary's name again.
    EXPECT_FALSE(fs::exists(save::TmpPathOf(path)));
}
