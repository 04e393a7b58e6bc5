// Saves that do not reach the disk: each file whose last save failed is
// listed (and named at the end of the game), the first failure is told once,
// and a later good save or a deletion takes the file off the list.
#include "save/save_failures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "save/atomic_file.h"
#include "tests/save/save_fixture.h"

class SaveFailuresTest : public SaveTest {
  protected:
    // Every step on `file` fails with `err` while `failing` holds.
    void FailWrites(const std::string& file, int err) {
        save::SetSaveFault([this, file, err](save::SaveStep, const std::string& f) {
            return failing && f.rfind(file, 0) == 0 ? err : 0;
        });
    }
    bool failing = true;
};

TEST_F(SaveFailuresTest, TheLastFailedSaveOfEachFileIsListedAndToldOnce) {
    const std::string game = SaveFile("gamedata21_"), run = SaveFile("battledata_");
    std::vector<std::string> told;
    save::SetSaveFailureHandler([&](const save::FailedSave& f) { told.push_back(f.path); });
    std::string error;
    ASSERT_TRUE(save::WriteFileAtomic(game, Int32Bytes({1}), &error)) << error;
    EXPECT_TRUE(save::FailedSaves().empty());
    EXPECT_EQ(save::FailedSavesReport(), "");

    struct Step {
        const char* name;
        std::string file;
        int err;  // 0: the save goes through
        std::vector<std::string> listed;
    } steps[] = {
        {"a full disk", game, ENOSPC, {game}},
        {"again", game, ENOSPC, {game}},
        {"a read-only folder for the run", run, EROFS, {game, run}},
        {"the player's save gets through", game, 0, {run}},
        {"and fails once more", game, EIO, {run, game}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        failing = s.err != 0;
        FailWrites(s.file, s.err);
        EXPECT_EQ(save::WriteFileAtomic(s.file, Int32Bytes({2}), &error), s.err == 0);
        std::vector<std::string> listed;
        for (const auto& f : save::FailedSaves()) listed.push_back(f.path);
        EXPECT_EQ(listed, s.listed);
    }
    EXPECT_EQ(told, std::vector<std::string>{game}) << "only the first failure is told";
    const std::string report = save::FailedSavesReport();
    EXPECT_NE(report.find("the save file " + run + " could not be written: "), std::string::npos) << report;
    EXPECT_NE(report.find(game), std::string::npos) << report;
    EXPECT_NE(report.find(std::strerror(EIO)), std::string::npos) << "the last failure's reason: " << report;

    // A run that ended deletes its snapshot: its failed save no longer matters.
    save::DeleteWithCompanions(run);
    ASSERT_EQ(save::FailedSaves().size(), 1u);
    EXPECT_EQ(save::FailedSaves()[0].path, game);
}

TEST_F(SaveFailuresTest, AResetForgetsTheFailuresAndTellsAgain) {
    const std::string game = SaveFile("gamedata21_");
    int told = 0;
    save::SetSaveFailureHandler([&](const save::FailedSave&) { ++told; });
    FailWrites(game, ENOSPC);
    std::string error;
    EXPECT_FALSE(save::WriteFileAtomic(game, Int32Bytes({1}), &error));
    EXPECT_EQ(told, 1);
    ResetProcessState();
    EXPECT_TRUE(save::FailedSaves().empty());
    save::SetSaveFailureHandler([&](const save::FailedSave&) { ++told; });
    FailWrites(game, ENOSPC);
    EXPECT_FALSE(save::WriteFileAtomic(game, Int32Bytes({1}), &error));
    EXPECT_EQ(told, 2);
}
