// The script's `open NAME` as the first line of a script: it waits for the
// design tables the panels fill themselves from, then opens the panel, for
// every panel of the registry; without tables it gives up after 10 s.
#include <gtest/gtest.h>

#include <string>

#include "app/game_boot.h"
#include "app/script_commands.h"
#include "engine/runtime/extensions.h"
#include "engine/runtime/harness.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/support/expect_log.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_logic_manager.h"

namespace {

class ScriptOpen : public ::testing::Test {
  protected:
    void SetUp() override { RegisterGameScriptCommands(); }
    void TearDown() override { eng::ClearRuntimeExtensions(); }
};

TEST_F(ScriptOpen, AFirstLineOpenOpensEveryRegisteredPanel) {
    // The panels' own logs while they open over a title screen that is still starting.
    ExpectLog tutorial("teachIndex=");
    for (const std::string& name : UILogicManager::RegisteredNames()) {
        SCOPED_TRACE(name);
        eng::HarnessOptions o;
        o.start = [] { GameBoot(); };
        eng::Harness h(o);
        UILogicBase* logic = UILogicManager::GetUILogic(name);
        ASSERT_NE(logic, nullptr);
        // The start opens the title itself; every other panel is only opened by the script.
        if (name != "LoginUI") {
            ASSERT_EQ(logic->UIName, "") << "bound before the script ran";
        }
        std::string message;
        // The script starts at the first frame, before the tables are in.
        ASSERT_EQ(h.RunScript("open " + name + "\nframes 30\n", &message), 0) << message;
        // A panel's object was built on the normal layer and bound to its logic; some
        // logics hide or close their panel at once when there is nothing to show.
        EXPECT_EQ(logic->UIName, name) << "never bound";
    }
}

TEST_F(ScriptOpen, WithoutTablesOpenFailsAfterTenSecondsOfGameTime) {
    eng::HarnessOptions o;
    o.useGameStart = false;  // an empty scene: nothing loads the tables
    eng::Harness h(o);
    ExpectLog failed("were not loaded within 10 s");
    std::string message;
    const double start = eng::Time::time();
    EXPECT_EQ(h.RunScript("open MainUI\n", &message), 3);
    EXPECT_NE(message.find("the design tables were not loaded within 10 s"), std::string::npos) << message;
    EXPECT_NEAR(eng::Time::time() - start, 10.0, 0.1);
}

}  // namespace
