// Stage select driven through the real game: the list with its locks and
// best scores, fresh starts, and the resume of a run snapshotted in this
// process.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "battle/run/battlelogic.h"
#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "engine/audio.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "save/save_seams.h"
#include "tests/meta/stage_env.h"
#include "tests/support/expect_log.h"

using namespace metatest;

namespace {

const std::string kGrid = kStage + "/info/scview/Grid/";
const std::string kConfirm = kMessageBox + "/ButtonConfim/Button";
const std::string kCancel = kMessageBox + "/ButtonCancle/Button";

class StageSelect : public MetaTest {
  protected:
    std::string Row(int id) { return kGrid + std::to_string(id); }

    // A snapshot of a run on `stage` left by this process (pause or save-and-exit).
    void LeaveSnapshot(int stage) {
        auto& snap = BattleSaveData::Instance();
        snap.mapid = stage;
        snap.heroid = 1;
        ASSERT_TRUE(snap.Save());
        GameData::Instance().bHaveBattleSave = true;
        GameData::Instance().isSaveBattleManual = true;
    }
};

TEST_F(StageSelect, ListsEveryStageWithLocksAndBestScores) {
    Boot();
    auto& map = MapData::Instance();
    map.AddStageOpen(2);
    map.SetStageNum(1, 12345);
    GameData::Instance().bHaveBattleSave = true;
    Battlelogic::Instance().BLoadBattle = true;
    OpenHub(1);
    ASSERT_TRUE(h().IsActive(kStage));
    // Opening forgets a snapshot left for the next start.
    EXPECT_FALSE(GameData::Instance().bHaveBattleSave);
    EXPECT_FALSE(Battlelogic::Instance().BLoadBattle);
    EXPECT_TRUE(h().IsGone(kStage + "/info/item"));

    auto stages = DataManager::Instance().GetStageData();
    ASSERT_TRUE(stages && stages->size() >= 3);
    float lastY = 1e9f;
    for (const auto& s : *stages) {
        const int id = s->Id();
        SCOPED_TRACE("stage " + std::to_string(id));
        eng::GameObject* row = h().Find(Row(id));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(h().IsActive(Row(id)));
        // Table order, top to bottom.
        EXPECT_LT(row->transform()->localPosition.y, lastY);
        lastY = row->transform()->localPosition.y;
        EXPECT_EQ(Label(Row(id) + "/name"), s->Name());
        auto* sprite = row->GetComponent<eng::ui::UISprite>();
        ASSERT_NE(sprite, nullptr);
        auto* name = h().Find(Row(id) + "/name")->GetComponent<eng::ui::UILabel>();
        const bool open = id == 1 || id == 2;
        if (open) {
            EXPECT_TRUE(h().IsGone(Row(id) + "/lock"));
            EXPECT_EQ(Label(Row(id) + "/desc"), id == 1 ? "最高得分：12345" : "最高得分：0");
            EXPECT_EQ(sprite->spriteName(), "c28");
            EXPECT_NEAR(sprite->color.r, 210 / 255.f, 1e-4);
            EXPECT_EQ(name->color, eng::Color(1, 1, 1, 1));
        } else {
            EXPECT_TRUE(h().IsActive(Row(id) + "/lock"));
            EXPECT_EQ(Label(Row(id) + "/desc"), s->Open_desc());
            EXPECT_EQ(sprite->spriteName(), "c35");
            EXPECT_NEAR(sprite->color.g, 145 / 255.f, 1e-4);
            EXPECT_NEAR(name->color.b, 200 / 255.f, 1e-4);
        }
    }
}

TEST_F(StageSelect, AllLockedRowsDoNothingAndBackReturnsToTheTitle) {
    Boot();
    MapData::Instance().OpenMapIDList.clear();
    OpenHub(1);
    for (int id : {1, 3}) {
        ASSERT_TRUE(h().IsActive(Row(id)));
        EXPECT_TRUE(h().IsActive(Row(id) + "/lock"));
        TapAndWait(Row(id), 1.0);
    }
    EXPECT_TRUE(h().IsActive(kStage));
    EXPECT_FALSE(BattleRequested());

    TapAndWait(kStage + "/info/back", 0.3);
    EXPECT_TRUE(h().IsActive(kStage));  // closes behind the fade, 0.4 s later
    h().Seconds(0.8);
    EXPECT_TRUE(h().IsGone(kStage));
    EXPECT_TRUE(h().IsActive(kLogin));
}

TEST_F(StageSelect, OpenedStageStartsAFreshRunHalfASecondLater) {
    Boot();
    MapData::Instance().AddStageOpen(2);
    OpenHub(1);
    ASSERT_TRUE(h().Tap(Row(2))) << h().LastError();
    h().Seconds(0.3);
    EXPECT_TRUE(h().IsActive(kStage));
    EXPECT_FALSE(BattleRequested());
    h().Seconds(0.4);
    EXPECT_TRUE(h().IsGone(kLogin));
    EXPECT_EQ(Battlelogic::Instance().mapID, 2);
    EXPECT_FALSE(Battlelogic::Instance().BLoadBattle);
    EXPECT_TRUE(BattleRequested());
    h().Seconds(0.4);  // stage select fades out
    EXPECT_TRUE(h().IsGone(kStage));
    // The battle screen's binding started the run on the tapped stage.
    EXPECT_TRUE(h().IsActive(kBattle));
    ASSERT_NE(Battlelogic::Instance().stageConfig, nullptr);
    EXPECT_EQ(Battlelogic::Instance().stageConfig->Id(), 2);
}

// The first tap after a snapshot of this process, by what the snapshot is
// and which stage is tapped.
struct ResumeCase {
    const char* name;
    bool snapshot;     // a local snapshot exists (on stage 2)
    bool cloudFails;   // the existence question faults
    bool cloudSilent;  // the existence question is never answered
    int tapped;
    bool asks;          // the question comes up
    bool resumes;       // the snapshot's run is resumed without a question
    bool freshStart;    // the tapped stage starts afresh
    bool manualAfter;   // isSaveBattleManual after the tap
    double wait = 1.0;  // seconds until the run starts
};

class StageResume : public StageSelect, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(StageResume, FirstTapAfterASnapshot) {
    const ResumeCase& c = GetParam();
    Boot();
    MapData::Instance().AddStageOpen(2);
    cloud->failChecks = c.cloudFails;
    cloud->silentChecks = c.cloudSilent;
    if (c.snapshot)
        LeaveSnapshot(2);
    else
        GameData::Instance().isSaveBattleManual = true;
    OpenHub(1);
    ASSERT_TRUE(h().Tap(Row(c.tapped))) << h().LastError();
    h().Frames(3);
    EXPECT_EQ(ScreenShows("有未完成关卡，是否继续!"), c.asks);
    EXPECT_EQ(GameData::Instance().isSaveBattleManual, c.manualAfter);
    EXPECT_EQ(Battlelogic::Instance().BLoadBattle, c.resumes);
    h().Seconds(c.wait);
    EXPECT_EQ(BattleRequested(), c.resumes || c.freshStart);
    EXPECT_EQ(h().IsGone(kStage), c.resumes || c.freshStart);
    if (c.freshStart) {
        EXPECT_EQ(Battlelogic::Instance().mapID, c.tapped);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StageResume,
    ::testing::Values(
        ResumeCase{"SnapshotStageResumesAtOnce", true, false, false, 2, false, true, false, false},
        ResumeCase{"OtherStageAsks", true, false, false, 1, true, false, false, false},
        ResumeCase{"NoSnapshotStartsAfresh", false, false, false, 1, false, false, true, true},
        ResumeCase{"UnanswerableCloudStartsAfresh", false, true, false, 2, false, false, true, true},
        ResumeCase{"SilentCloudStartsAfreshAfterTheBound", false, false, true, 2, false, false, true, true,
                   save::kCloudAnswerSeconds + 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageSelect, FirstTapWinsUntilItsRunStarts) {
    Boot();
    MapData::Instance().AddStageOpen(2);
    OpenHub(1);
    ASSERT_TRUE(h().Tap(Row(1))) << h().LastError();
    ASSERT_TRUE(h().Tap(Row(2))) << h().LastError();
    h().Seconds(1.0);
    ASSERT_TRUE(BattleRequested());
    h().Seconds(0.5);
    EXPECT_EQ(Battlelogic::Instance().mapID, 1);
    ASSERT_NE(Battlelogic::Instance().stageConfig, nullptr);
    EXPECT_EQ(Battlelogic::Instance().stageConfig->Id(), 1);
}

TEST_F(StageSelect, AnsweringYesResumesTheSnapshotStageNotTheTappedOne) {
    Boot();
    MapData::Instance().AddStageOpen(2);
    LeaveSnapshot(2);
    Battlelogic::Instance().mapID = 7;
    OpenHub(1);
    TapAndWait(Row(1), 0.3);
    ASSERT_TRUE(h().IsActive(kConfirm));
    TapAndWait(kConfirm, 0.2);
    EXPECT_TRUE(Battlelogic::Instance().BLoadBattle);
    EXPECT_EQ(BattleSaveData::Instance().mapid, 2);
    h().Seconds(0.6);
    EXPECT_TRUE(BattleRequested());
    EXPECT_TRUE(h().IsGone(kStage));
    EXPECT_TRUE(h().IsGone(kLogin));
    // The tapped stage was not started.
    EXPECT_NE(Battlelogic::Instance().mapID, 1);
}

TEST_F(StageSelect, AnsweringNoDropsTheSnapshotAndTheNextTapStartsAfresh) {
    Boot();
    MapData::Instance().AddStageOpen(2);
    LeaveSnapshot(2);
    OpenHub(1);
    auto titleMusic = [] {
        return AudioTools::m_MusicPlayer ? AudioTools::m_MusicPlayer->audioSource.get() : nullptr;
    };
    ASSERT_NE(titleMusic(), nullptr);
    ASSERT_TRUE(titleMusic()->isPlaying()) << "the title music plays before the tap";
    TapAndWait(Row(1), 0.3);
    ASSERT_TRUE(h().IsActive(kCancel));
    TapAndWait(kCancel, 1.0);
    // The tap stopped the title music; the answer does not start it again.
    ASSERT_NE(titleMusic(), nullptr);
    EXPECT_FALSE(titleMusic()->isPlaying());
    EXPECT_FALSE(GameData::Instance().bHaveBattleSave);
    EXPECT_FALSE(GameData::Instance().isSaveBattleManual);
    EXPECT_FALSE(BattleRequested());
    EXPECT_TRUE(h().IsActive(kStage));
    // The answer was saved: a new process reads both flags off.
    GameData::Instance().bHaveBattleSave = true;
    ASSERT_EQ(GameData::Instance().LoadFile(GameData::Instance().SavePath()), GameDataLoad::Loaded);
    EXPECT_FALSE(GameData::Instance().bHaveBattleSave);

    TapAndWait(Row(1), 0.7);
    EXPECT_TRUE(BattleRequested());
    EXPECT_EQ(Battlelogic::Instance().mapID, 1);
    EXPECT_FALSE(Battlelogic::Instance().BLoadBattle);
}

TEST_F(StageSelect, UnreadableSnapshotLeavesTheListUsable) {
    ExpectLog unreadable("load error");
    Boot();
    MapData::Instance().AddStageOpen(2);
    LeaveSnapshot(2);
    std::ofstream(BattleSaveData::Instance().SavePath(), std::ios::binary | std::ios::trunc) << "xx";
    OpenHub(1);
    TapAndWait(Row(2), 1.5);
    EXPECT_FALSE(BattleRequested());
    EXPECT_FALSE(Battlelogic::Instance().BLoadBattle);
    EXPECT_TRUE(h().IsActive(kStage));
    // Said, kept aside, and the cleared flag saved: it is not offered again.
    const auto toasts = Toasts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "未完成的关卡读取失败"), toasts.end());
    EXPECT_TRUE(std::filesystem::exists(BattleSaveData::Instance().SavePath() + ".bad"));
    GameData::Instance().bHaveBattleSave = true;
    ASSERT_EQ(GameData::Instance().LoadFile(GameData::Instance().SavePath()), GameDataLoad::Loaded);
    EXPECT_FALSE(GameData::Instance().bHaveBattleSave);
    TapAndWait(Row(2), 0.7);
    EXPECT_TRUE(BattleRequested());
    EXPECT_EQ(Battlelogic::Instance().mapID, 2);
}

}  // namespace

namespace {

TEST_F(StageSelect, ListIsDrawnInsideTheSafeArea) {
    Boot();
    MapData::Instance().AddStageOpen(2);
    MapData::Instance().SetStageNum(1, 456);
    OpenHub(1);
    h().Seconds(0.5);
    Picture pic = Picture::Read(Shot("stage_select.png"));
    ASSERT_GT(pic.width, 0);
    // Rows light the middle of the screen; the list's container is clipped
    // so the margins outside the 600-unit column stay dark.
    EXPECT_GT(pic.Brightness(0.2, 0.2, 0.8, 0.3), pic.Brightness(0.0, 0.2, 0.02, 0.3) + 20);
    // Every row and the back control lie within x in [-300, 300].
    for (int id : {1, 2, 3}) {
        eng::GameObject* row = h().Find(kGrid + std::to_string(id));
        ASSERT_NE(row, nullptr);
        EXPECT_LE(std::abs(row->transform()->position().x) + 280, 300.5f);
    }
    EXPECT_LE(std::abs(h().Find(kStage + "/info/back")->transform()->position().x) + 65, 300.5f);
}

}  // namespace
