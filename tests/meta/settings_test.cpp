// Settings and about, in the running game: the switches and their stored
// preferences, the entries shown from the title screen and from a run, and
// the about panel's one-time bonus.
#include <gtest/gtest.h>

#include "battle/run/battlelogic.h"
#include "core/audio_tools.h"
#include "engine/application.h"
#include "engine/prefs.h"
#include "meta/about_ui.h"
#include "meta/game_set_ui.h"
#include "meta/login_ui.h"
#include "save/game_data.h"
#include "tests/meta/codex_harness.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_logic_type.h"

using namespace metatest;

namespace {

const std::string kSet = kUI + "GameSetUI";
const std::string kAbout = kUI + "AboutUI";

// With `keepDataDir` set, stored preferences outlive a harness restart, and the directory is the
// fixture's to delete.
struct SettingsFixture : ::testing::Test {
    eng::HarnessOptions options = [] {
        auto o = GameOptions();
        o.keepDataDir = true;
        return o;
    }();
    std::unique_ptr<eng::Harness> h = std::make_unique<eng::Harness>(options);
    void SetUp() override { ASSERT_TRUE(ReachTitle(*h)); }
    // The path is copied first, because `h` is null once reset. The directory goes last, after the
    // harness that uses it is destroyed.
    void TearDown() override {
        std::string dir = h->DataDir();
        h.reset();
        std::filesystem::remove_all(dir);
    }
    bool OpenFromTitle() {
        if (!h->Tap(kLogin + "/TR/setting")) return false;
        return h->RunUntil([&] { return h->IsActive(kSet); }, 60);
    }
    std::string On() const { return Language::GetLanguage(Language::kaiqi); }
    std::string Off() const { return Language::GetLanguage(Language::guangbi); }
};

TEST_F(SettingsFixture, FromTheTitleNoExitEntriesAndSwitchesReadOnAtFirstStart) {
    ASSERT_TRUE(OpenFromTitle()) << h->LastError();
    EXPECT_TRUE(h->IsGone(kSet + "/setting/Grid/8"));
    EXPECT_TRUE(h->IsGone(kSet + "/setting/Grid/10"));
    EXPECT_TRUE(h->IsGone(kSet + "/setting/Grid/6")) << "the redeem entry stays hidden";
    EXPECT_TRUE(h->IsActive(kSet + "/setting/Grid/1"));
    EXPECT_EQ(h->Label(kSet + "/setting/Grid/1/Labels"), On());
    EXPECT_EQ(h->Label(kSet + "/setting/Grid/2/Labels"), On());
    EXPECT_EQ(h->Label(kSet + "/setting/Grid/1/Label"), Language::GetLanguage(Language::yinyue));
    EXPECT_EQ(h->Label(kSet + "/setting/titleLabel"), Language::GetLanguage(Language::youxishezhi));
    EXPECT_EQ(h->Label(kSet + "/setting/Grid/3/Label"), Language::GetLanguageName());
    // Entry 8 is hidden here, yet its label is set and can be read. From the title it offers
    // leaving the game; with the title closed the same entry offers leaving the stage.
    EXPECT_EQ(h->Label(kSet + "/setting/Grid/8/Label"), "退出游戏");
    // The tip shows one of the tips 0.1 s after binding.
    h->Seconds(0.3);
    std::string tip = h->Label(kSet + "/top/tip/info").value_or("");
    EXPECT_NE(std::find(Language::tipinfos.begin(), Language::tipinfos.end(), tip), Language::tipinfos.end())
        << tip;
}

// Music is switched off and on again while sound is left off, so the restart finds the two
// preferences at different values, "1" and "0". That shows that each switch reads its own key.
TEST_F(SettingsFixture, SwitchesStorePreferencesAndSurviveARestart) {
    ASSERT_TRUE(OpenFromTitle());
    ASSERT_TRUE(h->Tap(kSet + "/setting/Grid/1"));
    EXPECT_EQ(eng::PlayerPrefs::GetString("Music"), "0");
    EXPECT_EQ(h->Label(kSet + "/setting/Grid/1/Labels"), Off());
    h->Seconds(0.4);  // the button's own repeat guard
    ASSERT_TRUE(h->Tap(kSet + "/setting/Grid/1"));
    EXPECT_EQ(eng::PlayerPrefs::GetString("Music"), "1");
    EXPECT_EQ(h->Label(kSet + "/setting/Grid/1/Labels"), On());

    // No pause is needed before this tap: the repeat guard belongs to a single button, and this is
    // a different one.
    ASSERT_TRUE(h->Tap(kSet + "/setting/Grid/2"));
    EXPECT_EQ(eng::PlayerPrefs::GetString("Sound"), "0");
    EXPECT_FALSE(AudioTools::BSoundOpen);
    EXPECT_EQ(h->Label(kSet + "/setting/Grid/2/Labels"), Off());

    // After the restart the title has to be reached and the panel opened again before its labels
    // can be read. `BSoundOpen` is checked ahead of that, so the stored value must take effect
    // without the settings panel.
    h->Restart();
    ASSERT_TRUE(ReachTitle(*h));
    EXPECT_FALSE(AudioTools::BSoundOpen) << "sound stays off in the next process";
    ASSERT_TRUE(OpenFromTitle());
    EXPECT_EQ(h->Label(kSet + "/setting/Grid/2/Labels"), Off());
    EXPECT_EQ(h->Label(kSet + "/setting/Grid/1/Labels"), On());
    ASSERT_TRUE(h->Tap(kSet + "/setting/Grid/2"));
    EXPECT_EQ(eng::PlayerPrefs::GetString("Sound"), "1");
    EXPECT_TRUE(AudioTools::BSoundOpen);
}

// The two groups of entries exclude each other: a flag of true shows entries 8 and 10 and hides
// switches 1 and 2, and false does the reverse.
TEST_F(SettingsFixture, DuringARunTheBackFlagChoosesExitEntriesOverSwitches) {
    struct Case {
        bool isBack;
        bool switches;
        bool exits;
    };
    for (Case c : {Case{true, false, true}, Case{false, true, false}}) {
        SCOPED_TRACE(c.isBack);
        LoginUI::Instance().CloseUI();
        h->Frames(2);
        // An empty host shows that the title screen is really closed. The run variant depends on
        // it: opened over the title, the panel hides the exit entries and words entry 8
        // differently.
        ASSERT_FALSE(LoginUI::Instance().host);
        GameSetUI::Instance().Open(c.isBack);
        ASSERT_TRUE(h->RunUntil([&] { return h->IsActive(kSet); }, 60));
        EXPECT_EQ(h->IsActive(kSet + "/setting/Grid/1"), c.switches);
        EXPECT_EQ(h->IsActive(kSet + "/setting/Grid/2"), c.switches);
        EXPECT_EQ(h->IsActive(kSet + "/setting/Grid/8"), c.exits);
        EXPECT_EQ(h->IsActive(kSet + "/setting/Grid/10"), c.exits);
        EXPECT_EQ(h->Label(kSet + "/setting/Grid/8/Label"), "退出关卡");
        ASSERT_TRUE(h->Tap(kSet + "/setting/closeButton"));
        ASSERT_TRUE(h->RunUntil([&] { return h->IsGone(kSet); }, 60));
    }
}

TEST_F(SettingsFixture, RunEntriesEndTheRunOrSaveAndReturnToTheTitle) {
    // Ending the run: the panel goes and the run-end summary opens on state End.
    LoginUI::Instance().CloseUI();
    h->Frames(2);
    GameSetUI::Instance().Open(true);
    ASSERT_TRUE(h->RunUntil([&] { return h->IsActive(kSet); }, 60));
    ASSERT_TRUE(h->Tap(kSet + "/setting/Grid/8"));
    EXPECT_EQ(Battlelogic::Instance().battleState, EBattleState_End);
    EXPECT_TRUE(h->RunUntil([&] { return h->IsGone(kSet) && h->IsActive(kUI + "BattleEndUI"); }, 60));
    // The summary is closed and given a second to go, so that the save-and-exit half starts
    // without it.
    PanelManager::Instance().ClosePanel(EUILogicType::BattleEndUI);
    h->Seconds(1.0);

    // Save and exit: under the fade, 0.4 s later, back to the title screen.
    GameSetUI::Instance().Open(true);
    ASSERT_TRUE(h->RunUntil([&] { return h->IsActive(kSet); }, 60));
    ASSERT_TRUE(h->Tap(kSet + "/setting/Grid/10"));
    EXPECT_TRUE(h->IsActive(kSet));
    EXPECT_TRUE(h->RunUntil([&] { return h->IsGone(kSet) && h->IsActive(kLogin); }, 60));
    EXPECT_TRUE(h->IsGone(kUI + "BattleUI"));
}

TEST_F(SettingsFixture, TipButtonsWrapAroundTheTipList) {
    ASSERT_TRUE(OpenFromTitle());
    auto& logic = GameSetUI::Instance();
    const int n = static_cast<int>(Language::tipinfos.size());
    // Setting the index to the last tip reaches the edge with one tap. With n tips the right
    // button goes from n - 1 to 0, and the left button from 0 back to n - 1.
    logic.tipindex = n - 1;
    ASSERT_TRUE(h->Tap(kSet + "/top/tip/Buttonr"));
    EXPECT_EQ(logic.tipindex, 0);
    // The index moves at once, but the label is read only after this wait.
    h->Seconds(0.4);
    EXPECT_EQ(h->Label(kSet + "/top/tip/info"), Language::tipinfos[0]);
    ASSERT_TRUE(h->Tap(kSet + "/top/tip/Buttonl"));
    EXPECT_EQ(logic.tipindex, n - 1);
}

TEST_F(SettingsFixture, AboutBonusNeedsSixQuickTapsOncePerVersion) {
    ASSERT_TRUE(OpenFromTitle());
    ASSERT_TRUE(h->Tap(kSet + "/setting/Grid/7"));
    ASSERT_TRUE(h->RunUntil([&] { return h->IsActive(kAbout); }, 60));
    auto& data = GameData::Instance();
    const std::string label = kAbout + "/info/Label";
    auto taps = [&](int n) {
        // An ASSERT inside a lambda returns from the lambda alone: a failed tap skips the
        // remaining taps, but the test goes on to its diamond checks.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(h->Tap(label)) << h->LastError();
    };
    // A bonus of an earlier version does not count for this one.
    eng::PlayerPrefs::SetInt("qqcaidan60.9.0", 6);

    int before = data.GetDiamond();
    h->Seconds(1.0);
    taps(5);
    EXPECT_EQ(data.GetDiamond(), before) << "five taps give nothing";
    h->Seconds(0.6);  // a pause restarts the count from the next tap
    taps(5);
    // Ten taps have been made by now, but only five since the pause, so nothing is paid. The next
    // single tap is the sixth of this series.
    EXPECT_EQ(data.GetDiamond(), before);
    taps(1);
    EXPECT_EQ(data.GetDiamond(), before + 500) << "the sixth quick tap";
    EXPECT_EQ(eng::PlayerPrefs::GetInt("qqcaidan6" + eng::Application::version()), 6);
    h->Frames(2);
    EXPECT_TRUE(ScreenShows(*h, Language::GetLanguage(Language::zuanshi) + "+500"));

    // Twelve taps would be two complete series of six. The value stored under this version's key
    // blocks both payouts.
    taps(12);
    EXPECT_EQ(data.GetDiamond(), before + 500) << "once per version";

    // After an update the key of the new version is not set yet.
    eng::PlayerPrefs::DeleteKey(AboutUI::BonusKey());
    // The pause keeps the twelve taps above out of the new count. Six more then pay a second 500,
    // which makes 1000 over `before`.
    h->Seconds(0.6);
    taps(6);
    EXPECT_EQ(data.GetDiamond(), before + 1000);
}

}  // namespace
