// The panel registry with the game's table: its order, the first lookup that
// builds it, and the lookups it refuses.
#include <string>
#include <vector>

#include "battle/panels/end_ad_ui.h"
#include "core/singleton.h"
#include "engine/log.h"
#include "legacy/panels/equip_tip_info_ui.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/info_tip_ui.h"
#include "legacy/panels/more_game_ui.h"
#include "legacy/panels/se_hero_ui.h"
#include "legacy/panels/upgreade_ui.h"
#include "meta/herokz_ui.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"
#include "ui/message_box_ui.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_logic_manager.h"

namespace {

// Checks the panel registry through its public lookups and the panel singletons behind it. The
// base class gives each case a fresh process state, which matters because the registry is built by
// its first lookup. Cases compare addresses from GetUILogic with those from a panel's own
// Instance(), so a second copy of a panel would show. Failed lookups are judged by their messages
// in the captured log, which a case clears before it starts to count.
class RegistryTest : public FreshProcessTest {
  protected:
    // Counts messages equal to the whole text, so a longer line that merely contains it does not
    // raise the number.
    static int CountLog(const std::string& exact) {
        int n = 0;
        for (const auto& e : eng::Log::Captured())
            if (e.message == exact) ++n;
        return n;
    }
};

// Vector equality checks length and position as well as names, so a panel added, dropped or moved
// in the table has to be changed here too.
const std::vector<std::string> kOrder = {
    "LoginUI",        "LoadingUI",  "MainUI",        "MessageBoxUI", "PopWordUI",    "ChangeDayEffectUI",
    "WaitLoadingUI",  "GameSetUI",  "BattleUI",      "ShopUI",       "LoadGameUI",   "ChengJiuUI",
    "EmailUI",        "LanguageUI", "TeachUI",       "CardInfoUI",   "GetItemPopUI", "TujianUI",
    "InfoTipUI",      "TopMenuUI",  "HeroInfoTipUI", "StageUI",      "SkillUpUI",    "RedPointUI",
    "PauseUI",        "AboutUI",    "StageBoxUI",    "ForceGuidUI",  "TujianBookUI", "UpgreadeUI",
    "UnitInfoUI",     "MaskUI",     "ZhenchaUI",     "MoreGameUI",   "SeHeroUI",     "WaKuangUI",
    "EquipTipInfoUI", "SeAttUI",    "RanSJUI",       "SeSkillUI",    "DuchangUI",    "HerokzUI",
    "HeroStateUI",    "BossRUI",    "BattleEndUI",   "NewOpenTipUI", "UpSkillUI",    "TpSkillUI",
    "EndAdUI"};

TEST_F(RegistryTest, HoldsTheFortyNineLogicsInTableOrder) {
    EXPECT_EQ(UILogicManager::RegisteredNames(), kOrder);
}

TEST_F(RegistryTest, TheFirstLookupConstructsEveryLogicAndKeepsTheirIdentity) {
    // Has to come before any lookup, since a lookup would build the registry and void the checks
    // that follow.
    ASSERT_FALSE(UILogicManager::IsBuilt());
    EXPECT_FALSE(Singleton<EndAdUI>::HasInstance());
    // Made before the registry exists: the build must take over this object and not create
    // another, which the address check below proves.
    MessageBoxUI& early = MessageBoxUI::Instance();
    // Looks up one unrelated panel, yet EndAdUI, the last in the table, exists afterwards.
    UILogicManager::GetUILogic("EmailUI");
    EXPECT_TRUE(Singleton<EndAdUI>::HasInstance());
    EXPECT_TRUE(Singleton<UpgreadeUI>::HasInstance());
    EXPECT_EQ(UILogicManager::GetUILogic(EUILogicType::MessageBoxUI), &early);
    EXPECT_EQ(UILogicManager::GetUILogic("PopWordUI"), static_cast<UILogicBase*>(&PopWordUI::Instance()));
    EXPECT_EQ(UILogicManager::GetUILogic(EUILogicType::HerokzUI),
              static_cast<UILogicBase*>(&HerokzUI::Instance()));
}

TEST_F(RegistryTest, UnregisteredNamesLogOncePerLookup) {
    ExpectLog notFound("UILogicManager GetUILogic ");
    for (const char* name : {"GMUI", "MapUI", "Max"}) {
        // Starts the count afresh for each name: two lookups must give two messages, so a miss is
        // reported again and not remembered.
        eng::Log::Clear();
        EXPECT_EQ(UILogicManager::GetUILogic(name), nullptr);
        EXPECT_EQ(UILogicManager::GetUILogic(name), nullptr);
        EXPECT_EQ(CountLog(std::string("UILogicManager GetUILogic notfind") + name), 2) << name;
    }
    eng::Log::Clear();
    // An empty name takes a branch with its own message, without the notfind text.
    EXPECT_EQ(UILogicManager::GetUILogic(""), nullptr);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "UILogicManager GetUILogic name =null"));
}

TEST_F(RegistryTest, ValueNamesAreTheEnumerationsOwn) {
    EXPECT_EQ(UILogicManager::GetUIName(EUILogicType::Max), "Max");
    // The number is the enumeration's value, not the table position: HerokzUI is 91 here but the
    // 42nd entry of kOrder. DuihuanUI, value 44, has a name though kOrder does not list it.
    EXPECT_EQ(UILogicManager::GetUIName(static_cast<EUILogicType>(91)), "HerokzUI");
    EXPECT_EQ(UILogicManager::GetUIName(static_cast<EUILogicType>(0)), "LoginUI");
    EXPECT_EQ(UILogicManager::GetUIName(static_cast<EUILogicType>(98)), "EndAdUI");
    EXPECT_EQ(UILogicManager::GetUIName(static_cast<EUILogicType>(44)), "DuihuanUI");
}

TEST_F(RegistryTest, LegacyLogicsGetTheirConstructorDefaults) {
    EXPECT_EQ(InfoTipUI::Instance().tipindex, 1);
    EXPECT_EQ(HeroInfoTipUI::Instance().type, 1);
    EXPECT_EQ(UpgreadeUI::Instance().MaxHeroNum, 11);
    EXPECT_EQ(EquipTipInfoUI::Instance().atticon,
              (std::vector<std::string>{"Icon_Heart05", "Icon_Sword01", "Icon_Shield05"}));
    EXPECT_EQ(MoreGameUI::Instance().urlstr.size(), 3u);
    EXPECT_EQ(std::size(SeHeroUI::Instance().HeroIDS), 5u);
}

TEST_F(RegistryTest, DirectConstructionOfALogicThrows) {
    EXPECT_THROW(PopWordUI direct, std::runtime_error);
}

TEST_F(RegistryTest, TheBaseBindingIsUndoneByDestroyButTheNameStays) {
    MessageBoxUI& box = MessageBoxUI::Instance();
    EXPECT_EQ(box.UIName, "");
    EXPECT_FALSE(box.host);
    // Set by hand in place of a real binding, so that the check after Destroy can tell a kept name
    // from an empty one.
    box.UIName = "MessageBoxUI";
    box.Destroy();
    EXPECT_EQ(box.UIName, "MessageBoxUI");
    EXPECT_FALSE(box.rootObject);
    EXPECT_FALSE(box.transform);
}

}  // namespace
