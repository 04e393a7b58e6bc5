// The play panel's team check and battle start, the splash and the contract
// panel, bound through the seam.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "legacy/panels/play_panels_ui.h"
#include "save/game_data.h"
#include "tests/legacy/legacy_env.h"
#include "ui/language.h"
#include "ui/panel_manager.h"

namespace legacytest {
namespace {

class PlayPanelsTest : public LegacyTest {
  protected:
    // The fade is searched for under both layers, so the answer does not depend on which of them
    // it was put on.
    bool FadeOpen() {
        return h().Find(kNormal + "/ChangeDayEffectUI") || h().Find(kTips + "/ChangeDayEffectUI");
    }
};

TEST_F(PlayPanelsTest, TeamOfTwoInAnySlotsStartsTheBattleFewerIsRefused) {
    struct Case {
        std::string name;
        std::array<int32_t, 6> team;
        bool starts;
    };
    // The rule is two or more non-zero ids anywhere in the six slots: the third row has them in
    // the last two slots and still starts, while one hero in front is refused.
    const std::vector<Case> cases = {
        {"none", {0, 0, 0, 0, 0, 0}, false},
        {"one", {1, 0, 0, 0, 0, 0}, false},
        {"only slots beyond the four shown", {0, 0, 0, 0, 2, 3}, true},
        {"two in front", {1, 2, 0, 0, 0, 0}, true},
    };
    const std::string refusal = Language::GetLanguage(Language::duiwurenshubuzu2ren);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battles.clear();
        GameData::Instance().TeamIdList = c.team;
        PlayUI& play = PlayUI::Instance();
        ASSERT_NE(BindDirect(play, EUILogicType::PlayUI), nullptr);
        const std::string save = GameData::Instance().SavePath();
        // An old file would make the later existence check true without a new save; remove() does
        // not mind if there is none.
        std::filesystem::remove(save);
        TapAndWait(P("PlayUI", "play/Button"), 0.1);
        EXPECT_EQ(FadeOpen(), c.starts);
        if (!c.starts) {
            const auto toasts = Toasts();
            EXPECT_NE(std::find(toasts.begin(), toasts.end(), refusal), toasts.end());
        }
        EXPECT_EQ(std::filesystem::exists(save), c.starts) << "saved only for a battle";
        h().Seconds(0.5);
        // The list was cleared at the top of the loop, so exactly one start with the value 0 is
        // accepted, or none for a refused team.
        EXPECT_EQ(battles, c.starts ? std::vector<int32_t>{0} : std::vector<int32_t>{});
        EXPECT_EQ(h().Find(P("PlayUI")) == nullptr, c.starts) << "the panel closes once the battle starts";
        h().Seconds(1.5);
        // Needed for refused teams, whose panel is still open and would otherwise be there when
        // the next row binds.
        PanelManager::Instance().ForceCLosePanel("PlayUI");
        h().Frames(2);
    }
}

TEST_F(PlayPanelsTest, SplashAndContractCloseThemselves) {
    struct Case {
        UILogicBase& (*logic)();
        std::string name, button;
    };
    const std::vector<Case> cases = {
        {[]() -> UILogicBase& { return StartGameUI::Instance(); }, StartGameUI::kName, "next"},
        {[]() -> UILogicBase& { return QiyueUI::Instance(); }, QiyueUI::kName, "B/info/Sprite2/Button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(BindDirect(c.logic(), c.name), nullptr);
        Shot(c.name + ".png");
        if (c.name == QiyueUI::kName)
            TapAndWait(P(c.name, "info/Button"), 0.1);  // the contract itself does nothing
        // The panel must still be open here, so that its absence after the next tap is down to
        // that button.
        ASSERT_NE(h().Find(P(c.name)), nullptr);
        TapAndWait(P(c.name, c.button), 2);
        EXPECT_EQ(h().Find(P(c.name)), nullptr);
    }
}

}  // namespace
}  // namespace legacytest
