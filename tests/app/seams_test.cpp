// Every seam of the game in its one shape: a stand-in installed in one test
// case is gone at the next, whatever the seam.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battle/panels/run_panel_roles.h"
#include "battle/run/battle_screen.h"
#include "battle/run/card_run.h"
#include "battle/run/skill_seams.h"
#include "core/asset_manager.h"
#include "engine/http.h"
#include "engine/java_bridge.h"
#include "engine/seam.h"
#include "legacy/mapbattle/map_run.h"
#include "platform/ad233_plugin.h"
#include "platform/local_notifications.h"
#include "platform/mail_sender.h"
#include "platform/tobid_plugin.h"
#include "platform/tradplus_plugin.h"
#include "save/save_env.h"
#include "save/save_seams.h"
#include "tests/support/reset.h"

namespace {

class SeamsTest : public FreshProcessTest {};

// One row a seam: reaching it once makes it known to the registry.
const std::vector<std::function<void()>>& EverySeam() {
    static const std::vector<std::function<void()>> touch = {
        [] { (void)GetBattleScreen(); },
        [] { (void)cardrun::GetCardRun(); },
        [] { (void)GetRunRewards(); },
        [] { (void)GetRunHeroVitals(); },
        [] { (void)GetRunHeroSkills(); },
        [] { (void)GetPanelNavigation(); },
        [] { (void)GetRunAds(); },
        [] { (void)GetSkillRun(); },
        [] { (void)AssetManager::GetResourceLoader(); },
        [] { (void)eng::GetHttpClient(); },
        [] { (void)eng::java::GetJavaBridge(); },
        [] { (void)GetMapBattleRun(); },
        [] { (void)platform::ad233::GetAd233Plugin(); },
        [] { (void)platform::GetLocalNotifications(); },
        [] { (void)platform::GetMailSender(); },
        [] { (void)platform::tobid::GetToBidPlugin(); },
        [] { (void)platform::tradplus::GetTradplusPlugin(); },
        [] { (void)save::GetSaveEnv(); },
        [] { (void)save::GetCloudSave(); },
    };
    return touch;
}

TEST_F(SeamsTest, EveryResetPutsEachDefaultBack) {
    for (const auto& touch : EverySeam()) touch();
    const auto entries = eng::SeamRegistry::Entries();
    // A seam the table above does not reach would be missed by this test.
    std::set<std::string> names;
    for (const auto& e : entries) names.insert(e.name);
    EXPECT_EQ(names.size(), EverySeam().size()) << "a seam is missing from EverySeam()";

    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        e.installStandIn();
        EXPECT_FALSE(e.holdsDefault());
        ResetProcessState();
        EXPECT_TRUE(e.holdsDefault());
    }
}

}  // namespace
