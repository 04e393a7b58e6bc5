// Every legacy panel the script's `open` can show, opened by the script for a
// player who owns heroes, items and money: the panel binds its logic (the
// registered ones by the registry, the others by hand) and shows that data;
// with QORV_SCREENSHOT_DIR set each is kept as a 750 x 1334 screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "app/script_commands.h"
#include "engine/runtime/driver.h"
#include "engine/runtime/extensions.h"
#include "engine/runtime/harness.h"
#include "engine/time.h"
#include "legacy/panels/unbound_panels.h"
#include "save/game_data.h"
#include "tests/support/expect_log.h"
#include "ui/panel_manager.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_logic_manager.h"
#include "ui/ui_logic_type.h"

namespace {

const std::string kNormal = "UIRoot_uipkg/Camera/UIParent/";

// The legacy panels with a bundle that opens on the normal layer.
const std::vector<std::string> kRegisteredLegacy = {
    "MainUI",     "LoadGameUI", "LanguageUI", "TeachUI",     "InfoTipUI",     "HeroInfoTipUI",
    "SkillUpUI",  "PauseUI",    "StageBoxUI", "ForceGuidUI", "TujianBookUI",  "UpgreadeUI",
    "UnitInfoUI", "ZhenchaUI",  "MoreGameUI", "SeHeroUI",    "EquipTipInfoUI"};

void GivePlayerThings() {
    auto& gd = GameData::Instance();
    for (int32_t id : {2, 3, 4, 5, 6, 7, 8}) gd.AddHero(id);
    gd.TeamIdList = {1, 2, 3, 4, 0, 0};
    for (int32_t id : {100, 101, 102, 103, 104, 105, 106, 201, 202, 204, 205, 301, 302, 401})
        gd.AddItem(id, 3);
    gd.AddGold(12345);
    gd.AddDiamond(678);
    gd.AddBone(90);
}

class OpenScreens : public ::testing::Test {
  protected:
    void SetUp() override { RegisterGameScriptCommands(); }
    void TearDown() override { eng::ClearRuntimeExtensions(); }
};

TEST_F(OpenScreens, EveryLegacyPanelOpensFilledFromThePlayersData) {
    ExpectLog tutorial("teachIndex=");
    std::vector<std::string> names = kRegisteredLegacy;
    for (int32_t v = 0; v < static_cast<int32_t>(EUILogicType::Max); ++v) {
        const std::string& n = EUILogicTypeName(static_cast<EUILogicType>(v));
        if (legacy::UnboundPanelLogic(n)) names.push_back(n);
    }
    const char* dir = std::getenv("QORV_SCREENSHOT_DIR");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        eng::HarnessOptions o;
        o.screenWidth = 750;
        o.screenHeight = 1334;
        o.start = [] { GameBoot(); };
        eng::Harness h(o);
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kNormal + "LoginUI"); }, 300));
        GivePlayerThings();
        h.Seconds(10);  // the achievement toasts of the new heroes go by
        ExpectLog unregistered("UILogicManager GetUILogic notfind" + name);
        std::string message;
        ASSERT_EQ(h.RunScript("open " + name + "\nwait 0.6\n", &message), 0) << message;
        UILogicBase* logic = legacy::UnboundPanelLogic(name);
        if (!logic) logic = UILogicManager::GetUILogic(name);
        ASSERT_NE(logic, nullptr);
        EXPECT_EQ(logic->UIName, name) << "its logic never filled it";
        if (dir && *dir) {
            std::filesystem::create_directories(dir);
            std::string error;
            EXPECT_TRUE(h.app().Screenshot(std::string(dir) + "/" + name + ".png", &error)) << error;
        }
        eng::Time::setTimeScale(1);
    }
}

}  // namespace

namespace {

// Over the title, a full-screen legacy panel takes the taps meant for the
// title's bars: its settings button behind the panel opens nothing.
TEST_F(OpenScreens, AFullScreenPanelBlocksTheTitleUnderIt) {
    const std::vector<std::string> fullScreen = {
        "MainUI",         "SeHeroUI",   "TeamUI",     "HeroInfoUI", "PlayUI",        "PackageUI",
        "BuyUI",          "OpenGiftUI", "ActivityUI", "ZhaomuUI",   "JingJiChangUI", "ChongZhiUI",
        "ShilianchangUI", "HeroListUI", "UpgreadeUI", "ZhenchaUI",  "TujianBookUI",  "CardUI"};
    eng::HarnessOptions o;
    o.screenWidth = 750;
    o.screenHeight = 1334;
    o.start = [] { GameBoot(); };
    eng::Harness h(o);
    ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kNormal + "LoginUI"); }, 300));
    ExpectLog tutorial("teachIndex=");
    const std::string settings = kNormal + "LoginUI/TR/setting";
    for (const std::string& name : fullScreen) {
        SCOPED_TRACE(name);
        ExpectLog unregistered("UILogicManager GetUILogic notfind" + name);
        std::string message;
        ASSERT_EQ(h.RunScript("open " + name + "\nwait 0.6\n", &message), 0) << message;
        ASSERT_TRUE(h.IsActive(kNormal + name));
        h.TapAt(eng::ResolvePointerTarget(settings, false).point);
        h.Seconds(0.6);
        EXPECT_EQ(h.Find(kNormal + "GameSetUI"), nullptr) << "the title's settings opened through the panel";
        PanelManager::Instance().ForceCLosePanel(name);
        PanelManager::Instance().ForceCLosePanel("GameSetUI");
        h.Frames(2);
        eng::Time::setTimeScale(1);
    }
    // The same tap with nothing over the title opens the settings.
    h.TapAt(eng::ResolvePointerTarget(settings, false).point);
    h.Seconds(0.6);
    EXPECT_NE(h.Find(kNormal + "GameSetUI"), nullptr);
}

}  // namespace
