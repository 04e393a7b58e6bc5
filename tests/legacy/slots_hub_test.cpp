// The save slots panel, the home hub and the language choice, on the real
// game: slot files in the data folder, taps through the hit test.
#include <algorithm>
#include <filesystem>

#include "config/data_manager.h"
#include "config/tables.h"
#include "engine/prefs.h"
#include "legacy/panels/language_ui.h"
#include "legacy/panels/legacy_records.h"
#include "legacy/panels/load_game_ui.h"
#include "legacy/panels/main_ui.h"
#include "save/atomic_file.h"
#include "save/game_data.h"
#include "tests/legacy/legacy_env.h"
#include "tests/support/expect_log.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"

namespace legacytest {
namespace {

// Covers the way from save slots to the home hub, and the language choice. Slot tests write real
// slot files through the team singleton, open the panel, whose binding reads those files back, and
// then tap rows to create, load or delete. Hub tests put heroes, money or a clock into the game
// data and check what the hub shows or opens. The team singleton, the preferences and the language
// type are global, so several tests reset or plant them on purpose.
class SlotsTest : public LegacyTest {
  protected:
    // The slot index is set before saving, as it tells the singleton which file to write. Saving
    // several slots leaves the last team in memory.
    void SaveSlot(int32_t slot, std::vector<int32_t> heroes) {
        TeamData& t = TeamData::Instance();
        t.TeamIndex = slot;
        t.init(heroes);
        ASSERT_TRUE(t.Save());
    }
    std::string Row(int32_t slot, const std::string& child) {
        return P("LoadGameUI", "info/Grid/" + std::to_string(slot) + "/" + child);
    }
};

TEST_F(SlotsTest, WithoutFilesEveryRowIsEmptyAndTheToggleHidden) {
    OpenPanel(EUILogicType::LoadGameUI);
    for (int32_t slot = 1; slot <= 4; ++slot) {
        EXPECT_EQ(Label(Row(slot, "Label")), "存档" + std::to_string(slot) + ":空");
        EXPECT_EQ(Label(Row(slot, "Sprite1/Button/Label")), "创建");
        // On an empty row Sprite1 holds the create button and Sprite2, the delete button, is
        // hidden. With no slot in use there is nothing to delete, so the toggle is hidden as well.
        EXPECT_TRUE(h().IsActive(Row(slot, "Sprite1")));
        EXPECT_TRUE(h().IsGone(Row(slot, "Sprite2")));
    }
    EXPECT_TRUE(h().IsGone(P("LoadGameUI", "B/info/Sprite1")));
}

TEST_F(SlotsTest, BindingLoadsEveryUsedSlotAndADamagedOneBreaksOnlyItself) {
    SaveSlot(2, {1});
    SaveSlot(4, {2, 3});
    h().WriteFile("android/teamdata3", "\x01\x02");
    // Clears the team left in memory by the saves, so what is found after opening must have come
    // from the files.
    TeamData::Instance().init({});
    ExpectLog damaged("teamdata3");
    OpenPanel(EUILogicType::LoadGameUI);
    EXPECT_TRUE(damaged.Seen());
    // Binding leaves the singleton on slot 4 with its two heroes, which shows that the unreadable
    // slot 3 did not stop the slot after it from loading.
    EXPECT_EQ(TeamData::Instance().TeamIndex, 4);
    ASSERT_EQ(TeamData::Instance().HeroDataList.size(), 2u);
    EXPECT_EQ(Label(Row(2, "Label")), "存档2:地牢12");
    EXPECT_EQ(Label(Row(3, "Label")), "存档3:地牢12");
    EXPECT_EQ(Label(Row(1, "Label")), "存档1:空");
    EXPECT_TRUE(h().IsActive(P("LoadGameUI", "B/info/Sprite1")));

    // Entering the damaged slot is refused: the hub would show another team.
    TapAndWait(Row(3, "Sprite1/Button"), 1.0);
    EXPECT_TRUE(h().IsGone(P("MainUI")));
    EXPECT_TRUE(h().IsActive(P("LoadGameUI")));
}

TEST_F(SlotsTest, DeletingTheLastSlotKeepsTheToggleUntilItIsClicked) {
    SaveSlot(1, {1});
    const std::string path = TeamData::SlotPath(1);
    // Plants a backup beside the slot file: deletion has to remove both, or the old team could
    // still be found on disk.
    h().WriteFile("android/teamdata1.bak", "old");
    OpenPanel(EUILogicType::LoadGameUI);
    // The toggle swaps the buttons of a used row, showing delete in place of load, and changes its
    // own text to the cancel wording.
    TapAndWait(P("LoadGameUI", "B/info/Sprite1/Button"));
    EXPECT_EQ(Label(P("LoadGameUI", "B/info/Sprite1/Button/Label")), "取消删除");
    EXPECT_TRUE(h().IsActive(Row(1, "Sprite2")));
    EXPECT_TRUE(h().IsGone(Row(1, "Sprite1")));

    TapAndWait(Row(1, "Sprite2/Button"));
    ASSERT_TRUE(h().IsActive(P("MessageBoxUI")));
    MessageBoxUI::Instance().BtnConfimClick(nullptr);
    h().Frames(2);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(save::BakPathOf(path)));
    EXPECT_EQ(Label(Row(1, "Label")), "存档1:空");
    // The panel stays in delete mode although no slot is left; the state and the text go back on
    // the next click of the toggle.
    EXPECT_EQ(Label(P("LoadGameUI", "B/info/Sprite1/Button/Label")), "取消删除");

    TapAndWait(P("LoadGameUI", "B/info/Sprite1/Button"));
    EXPECT_EQ(Label(P("LoadGameUI", "B/info/Sprite1/Button/Label")), "删除");
    EXPECT_FALSE(LoadGameUI::Instance().deleteState);
}

TEST_F(SlotsTest, CreateOpensTeamFormationAndLoadLeadsToTheHub) {
    SaveSlot(2, {1});
    OpenPanel(EUILogicType::LoadGameUI);
    // Opening this panel logs that no logic was found for it, yet its objects still appear, which
    // is what the next checks rely on.
    ExpectLog inert("GetUILogic notfindTeamUI");
    TapAndWait(Row(1, "Sprite1/Button"), 0.5);
    EXPECT_TRUE(h().IsActive(P("TeamUI")));
    EXPECT_TRUE(h().IsActive(P("LoadGameUI")));
    // Closed before the next tap, because taps go through the hit test and a panel left open could
    // take it.
    PanelManager::Instance().ForceCLosePanel("TeamUI");

    TapAndWait(Row(2, "Sprite1/Button"), 1.0);
    EXPECT_EQ(LoadGameUI::Instance().SelectTeamIndex, 2);
    EXPECT_TRUE(h().IsActive(P("MainUI")));
    EXPECT_TRUE(h().IsGone(P("LoadGameUI")));
    EXPECT_TRUE(h().IsGone(P("LoginUI")));
}

class HubTest : public LegacyTest {};

TEST_F(HubTest, TeamFiguresStandInTheirSlotsAndARebuildReplacesThem) {
    auto& gd = GameData::Instance();
    for (int32_t id : {1, 2, 3}) {
        gd.AddHero(id);
        // Points the three heroes at one model, so the figures need a single asset.
        if (auto cfg = DataManager::Instance().GetHeroData(id)) cfg->SetModel("hero_1_modelpkg");
    }
    // The index is the slot and 0 means empty, so figures are expected in slots 0, 1 and 3.
    gd.TeamIdList = {1, 2, 0, 3, 0, 0};
    OpenPanel(EUILogicType::MainUI);
    MainUI::Instance().UpdateTeamHeroShow();
    h().Frames(3);
    // The second update must replace the figures of the first. The frames in between let them be
    // built, so that leftover copies would show in the count below.
    MainUI::Instance().UpdateTeamHeroShow();
    h().Frames(3);
    struct Want {
        int slot;
        float x, y, sx;
    };
    // The left column stands at x -100 with a negative x scale, which mirrors the figure; the
    // right column at x 100 is not mirrored.
    for (const Want& w : {Want{0, -100, 80, -130}, Want{1, 100, 80, 130}, Want{3, 100, -80, 130}}) {
        SCOPED_TRACE(w.slot);
        eng::GameObject* fig = h().Find(P("MainUI", "Panel/hero" + std::to_string(w.slot)));
        ASSERT_NE(fig, nullptr);
        EXPECT_FLOAT_EQ(fig->transform()->localPosition.x, w.x);
        EXPECT_FLOAT_EQ(fig->transform()->localPosition.y, w.y);
        EXPECT_FLOAT_EQ(fig->transform()->localScale.x, w.sx);
        int copies = 0;
        for (auto& c : h().Find(P("MainUI", "Panel"))->children())
            if (!c->IsDestroyed() && c->name() == fig->name()) ++copies;
        EXPECT_EQ(copies, 1);
    }
    EXPECT_EQ(h().Find(P("MainUI", "Panel/hero2")), nullptr);
}

TEST_F(HubTest, CountersFollowTheMoney) {
    OpenPanel(EUILogicType::MainUI);
    GameData::Instance().AddGold(250);
    // The label is read after some time has passed, so a counter that climbs to its new value has
    // room to finish.
    h().Seconds(3);
    EXPECT_EQ(Label(P("MainUI", "TR/Panel/Button1/Label")), std::to_string(GameData::Instance().GetGold()));
}

TEST_F(HubTest, AWalkOrderTwoUnitsAwayEndsAtOnce) {
    auto* go = eng::GameObject::Create("walker");
    auto* hero = go->AddComponent<MainHeromono>();
    go->transform()->localPosition = eng::Vector3(10, 10, 0);
    // From x 10 to x 12 is two units, near enough to count as arrived: the state returns to idle
    // and x stays at 10 instead of moving to 12.
    hero->SetMovePos(12, 10, 0);
    h().Frames(2);
    EXPECT_EQ(hero->_playerState, MainHeromono::idle);
    EXPECT_FLOAT_EQ(go->transform()->localPosition.x, 10);
}

TEST_F(HubTest, GiftButtonOpensOnlyWithTheClockNearlyDone) {
    OpenPanel(EUILogicType::MainUI);
    auto& gd = GameData::Instance();
    struct Case {
        int32_t left;
        bool opens;
    };
    for (const Case& c : {Case{10, true}, Case{11, false}}) {
        SCOPED_TRACE(c.left);
        gd.SetGiftTime();
        // Starts the clock and moves it back, so that for 10 seconds left 1190 are taken off 1200.
        // The assert that follows confirms the result before the button is tried.
        gd.GiftTime -= 1200 - c.left;
        ASSERT_EQ(gd.GetGiftTime(), c.left);
        ExpectLog noBundle("OpenGiftUI_uipkg");
        auto& pending = PanelManager::Instance().openListPanel;
        // The request is looked for in the queue of panels to open, right after the click and
        // without running a frame. The queue is cleared before and after, so neither case sees a
        // request of another.
        pending.clear();
        MainUI::Instance().OpenGift(nullptr);
        EXPECT_EQ(std::find(pending.begin(), pending.end(), "OpenGiftUI") != pending.end(), c.opens);
        pending.clear();
    }
}

TEST_F(HubTest, ChoosingTheActiveLanguageOnlyCloses) {
    OpenPanel(EUILogicType::MainUI);
    OpenPanel(EUILogicType::LanguageUI);
    // Plants a value that no choice of row 1 would store. If the tap stored the language anyway,
    // the 7 would be overwritten. The fallback of -7 tells a missing entry from a kept one.
    eng::PlayerPrefs::SetInt(Language::LanguageTag, 7);
    TapAndWait(P("LanguageUI", "setting/Grid/1"), 1.0);
    EXPECT_TRUE(h().IsGone(P("LanguageUI")));
    EXPECT_EQ(eng::PlayerPrefs::GetInt(Language::LanguageTag, -7), 7);
    EXPECT_TRUE(h().IsActive(P("MainUI")));
    EXPECT_TRUE(h().IsGone(kTips + "/ChangeDayEffectUI"));
}

TEST_F(HubTest, ANewLanguageIsStoredAndTheHubReopens) {
    OpenPanel(EUILogicType::LanguageUI);
    TapAndWait(P("LanguageUI", "setting/Grid/3"), 0.7);
    EXPECT_EQ(eng::PlayerPrefs::GetInt(Language::LanguageTag, -7), 3);
    EXPECT_EQ(Language::Type, 3);
    EXPECT_TRUE(h().IsGone(P("LoginUI")));
    EXPECT_TRUE(h().IsActive(P("MainUI")));
    // The type is static and outlives the test, so it is put back for the tests that follow.
    Language::Type = 1;
}

TEST_F(HubTest, ScriptOpensAPanelByName) {
    std::string message;
    // The script returns 0 when each of its steps succeeds; otherwise the reason is in the
    // message, which is printed on failure.
    EXPECT_EQ(h().RunScript("open LoadGameUI\nframes 20\nexpect-active " + P("LoadGameUI") + "\n", &message),
              0)
        << message;
    ExpectLog refused("no panel named");
    EXPECT_NE(h().RunScript("open NoSuchUI\n", &message), 0);
    EXPECT_NE(message.find("no panel named"), std::string::npos) << message;
}

}  // namespace
}  // namespace legacytest
