/*
 * Boots the game into a new harness before each test and destroys that harness afterwards.
 * OpenBattle builds on this: it swaps the title screen for a run on stage 1 and returns once taps
 * are allowed, so it may only be called after SetUp has seen the title. The readers look at the
 * live scene tree at the moment of the call, so a test has to let frames pass before it reads what
 * a tap changed.
 */
#include "tests/battle/screen_env.h"

#include <cstdlib>
#include <filesystem>

#include "app/game_boot.h"
#include "battle/panels/battle_ui.h"
#include "battle/run/battlelogic.h"
#include "engine/object.h"
#include "engine/runtime/app.h"
#include "engine/ui/label.h"
#include "meta/login_ui.h"
#include "tests/support/expect_log.h"
#include "tests/support/picture.h"

namespace screentest {

void ScreenTest::SetUp() {
    // The game boots, saves and ends runs: its trace lines.
    ExpectLog::GameTraces();
    eng::HarnessOptions o;
    o.screenWidth = 750;
    o.screenHeight = 1334;
    o.start = GameBoot;
    harness_ = std::make_unique<eng::Harness>(o);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(std::string(kLayer) + "LoginUI"); }, 300))
        << "title screen never opened";
}

void ScreenTest::TearDown() {
    harness_.reset();
}

void ScreenTest::OpenBattle() {
    // Stage select and the title's resume close the title screen first.
    LoginUI::Instance().CloseUI();
    Battlelogic::Instance().mapID = 1;
    // Asks for a new run; a saved one would bring its own cards and hero values.
    Battlelogic::Instance().BLoadBattle = false;
    BattleUI::Instance().Open(true);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kBattle); }, 60)) << "battle screen never opened";
    ASSERT_TRUE(WaitNormal()) << "the run never took taps";
}

bool ScreenTest::WaitNormal() {
    // The limit is counted in frames: 150 of them are the 5 seconds promised in the header.
    return h().RunUntil([] { return Battlelogic::Instance().battleState == EBattleState_Normal; }, 150);
}

std::string ScreenTest::Text(const std::string& path) const {
    return harness_->Label(std::string(kBattle) + "/" + path).value_or("<missing>");
}

bool ScreenTest::Active(const std::string& path) const {
    return harness_->IsActive(std::string(kLayer) + path);
}

std::vector<std::string> ScreenTest::Toasts() const {
    std::vector<std::string> out;
    auto* tips = harness_->Find("UIRoot_uipkg/Camera/UITips/PopWordUI");
    if (!tips) return out;
    std::function<void(eng::GameObject*)> walk = [&](eng::GameObject* g) {
        // A hidden object ends the walk for its whole branch, so toasts that have gone are not
        // reported.
        if (!g->activeInHierarchy()) return;
        if (auto* l = g->GetComponent<eng::ui::UILabel>())
            if (!l->text().empty()) out.push_back(l->printedText());
        for (const auto& c : g->children()) walk(c.get());
    };
    walk(tips);
    return out;
}

std::string ScreenTest::Shot(const std::string& name) {
    return WriteScreenshot(h(), name);
}

}  // namespace screentest
