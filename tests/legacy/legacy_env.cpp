/*
 * Boots the game in a headless harness and gives the tests helpers that open, tap and read panels
 * by node path. SetUp comes first, since the helpers reach the game through the harness it
 * creates. It also points the battle, ad and tracking services at recorders, so a test taps
 * something and then reads the fixture's vectors. Panels come up in one of two ways: through the
 * panel manager, or built from their bundle and bound by hand. The helpers that open or tap let
 * frames or seconds pass afterwards, so callers see the settled state.
 */
#include "tests/legacy/legacy_env.h"

#include <cstdlib>
#include <filesystem>

#include "app/game_boot.h"
#include "app/script_commands.h"
#include "engine/application.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "legacy/panels/legacy_services.h"
#include "tests/support/expect_log.h"
#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_base.h"

namespace legacytest {

bool SpriteShowsAPicture(eng::Harness& h, const std::string& path) {
    eng::GameObject* go = h.Find(path);
    auto* s = go ? go->GetComponent<eng::ui::UISprite>() : nullptr;
    if (!s || s->spriteName().empty() || !h.IsActive(path)) return false;
    // The name alone proves nothing, as a sprite can carry one that has no picture, so the file is
    // looked up on disk.
    return std::filesystem::is_regular_file(eng::Application::resourcePath() + "/BuildResData/ResUI/Sprite/" +
                                            s->spriteName() + ".png");
}

void LegacyTest::SetUp() {
    RegisterGameScriptCommands();
    eng::HarnessOptions o;
    o.start = [this] {
        GameBoot();
        auto& s = LegacyServices::Instance();
        s.StartBattle = [this](int32_t id) { battles.push_back(id); };
        s.ShowAd = [this](const std::string& scene, std::function<void()> reward) {
            adScenes.push_back(scene);
            // Held back rather than run: a test that never calls it plays a video that did not
            // pay. A second request overwrites the first.
            pendingReward = std::move(reward);
        };
        s.Track = [this](const std::string& e, const std::string& k, const std::string& v) {
            tracked.push_back(e + ":" + k + "=" + v);
        };
    };
    harness_ = std::make_unique<eng::Harness>(o);
    const std::string login = kNormal + "/LoginUI";
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(login) && h().IsGone(kNormal + "/LoadingUI"); }, 300))
        << "the title screen never opened";
    h().Frames(2);
}

void LegacyTest::TearDown() {
    harness_.reset();
}

void LegacyTest::OpenPanel(EUILogicType type) {
    PanelManager::Instance().CreatePanel(type);
    const std::string path = P(EUILogicTypeName(type));
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(path); }, 60)) << path << " never opened";
    h().Seconds(0.5);  // past any fade-in
}

UIHostBase* LegacyTest::BindDirect(UILogicBase& logic, EUILogicType type) {
    return BindDirect(logic, EUILogicTypeName(type));
}

UIHostBase* LegacyTest::BindDirect(UILogicBase& logic, const std::string& name) {
    auto tmpl = eng::Resources::Load<eng::GameObject>("BuildResData/ResUI/UIPKG/" + name + "_uipkg");
    EXPECT_TRUE(tmpl) << "no bundle for " << name;
    eng::Transform* parent = PanelManager::Instance().GetParent();
    if (!tmpl || !parent) return nullptr;
    ExpectLog notRegistered("UILogicManager GetUILogic notfind" + name);
    auto* go = eng::GameObject::Instantiate(*tmpl, parent->gameObject());
    // Done before the bind: paths are looked up by node name, and the tests find the panel as
    // P(name).
    go->SetName(name);
    auto* host = go->AddComponent<UIHostBase>();
    logic.BindPanel(host);
    h().Frames(2);
    return host;
}

std::string LegacyTest::Label(const std::string& path) {
    auto l = h().Label(path);
    return l ? *l : "<no label at " + path + ">";
}

void LegacyTest::TapAndWait(const std::string& path, double seconds) {
    // A failed assertion leaves this helper alone, so the calling test runs on unless it checks
    // for a fatal failure.
    ASSERT_TRUE(h().Tap(path)) << h().LastError();
    h().Seconds(seconds);
}

void LegacyTest::TapBackdrop(double seconds) {
    h().TapAt(eng::Vector2(8, 700));
    h().Seconds(seconds);
}

std::vector<std::string> LegacyTest::Toasts() {
    std::vector<std::string> out;
    eng::GameObject* pop = h().Find(kTips + "/PopWordUI");
    if (!pop) return out;
    for (auto& child : pop->children()) {
        // Toasts that are already destroyed or hidden can still be listed as children and would be
        // counted as showing.
        if (child->IsDestroyed() || !child->activeSelf()) continue;
        if (auto* l = child->GetComponent<eng::ui::UILabel>()) out.push_back(l->printedText());
    }
    return out;
}

void LegacyTest::Shot(const std::string& name) {
    const char* dir = std::getenv("QORV_SCREENSHOT_DIR");
    std::string folder = dir && *dir ? dir : h().DataDir();
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_TRUE(h().app().Screenshot(folder + "/" + name, &error)) << error;
}

}  // namespace legacytest
