/*
 * Starts a headless game for each test and puts a resource loader of its own in front of the built
 * resources. AssetManager's requests reach that loader, which counts them by name and answers from
 * the served map before it falls back to the built files. A test therefore serves its templates
 * first, then asks for panels, steps frames so that loads can end, and reads the result through
 * layer paths, captured log lines or load counts.
 */
#include "tests/gameui/gameui_env.h"

#include "config/data_manager.h"
#include "config/thrift_serialize.h"
#include "core/asset_manager.h"
#include "core/timer_manager.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/ui/toolkit.h"
#include "engine/world.h"
#include "tests/support/loader.h"
#include "tests/support/test_table.h"

namespace gameuitest {
namespace {

// The game's per-frame services, in the application's order.
class TestLoop : public eng::Component {
    QORV_COMPONENT(TestLoop)
  public:
    TestLoop() = default;
    TestLoop(const TestLoop&) = default;
    // Deliveries come before timers, so a timer callback sees assets that arrived in the same
    // frame.
    void Update() override {
        AssetManager::Instance().Update();
        TimerManager::Instance().OnUpdate();
    }
};

void BuildScene() {
    eng::World::Get().RegisterScene("GameUITest", [] {
        TimerManager::Instance().Init();
        eng::GameObject* app = eng::GameObject::Create("AppMain");
        eng::GameObject::DontDestroyOnLoad(app);
        app->AddComponent<TestLoop>();
        auto root = eng::Resources::Load<eng::GameObject>("BuildResData/ResUI/UIPKG/UIRoot_uipkg");
        if (!root) throw std::runtime_error("the UI root bundle is missing from the built resources");
        eng::GameObject* ui = eng::GameObject::Instantiate(*root);
        // The layer paths start with this name, so Normal and Tip find nothing unless the instance
        // carries it.
        ui->SetName("UIRoot_uipkg");
        eng::GameObject::DontDestroyOnLoad(ui);
    });
    eng::World::Get().LoadLevel("GameUITest");
}

}  // namespace

void GameUITest::SetUp() {
    eng::HarnessOptions o;
    o.useGameStart = false;
    o.start = BuildScene;
    // Runs after the defaults and before the harness is built, so a derived fixture can override
    // either default.
    Configure(o);
    harness_ = std::make_unique<eng::Harness>(o);
    AssetManager::SetResourceLoader(LoaderOf([this](const std::string& path) -> std::shared_ptr<eng::Object> {
        // The key is the part after the last slash: "a/b/EmailUI_uipkg" becomes "EmailUI_uipkg".
        // Served names are counted as well.
        auto slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        ++loads_[name];
        auto it = served_.find(name);
        if (it != served_.end()) return it->second;
        return eng::Resources::Load(path);
    }));
}

void GameUITest::TearDown() {
    // The harness goes while the loader is still in place. The loader must then be taken out,
    // because its lambda points to this fixture.
    harness_.reset();
    AssetManager::SetResourceLoader(nullptr);
}

// Textures share this map, so serving a name again replaces whatever it held.
void GameUITest::ServeTemplate(const std::string& resourceName, std::shared_ptr<eng::GameObject> tmpl) {
    served_[resourceName] = std::move(tmpl);
}

std::shared_ptr<eng::GameObject> GameUITest::SimplePanel(const std::string& name) {
    auto root = eng::GameObject::CreateDetached(name);
    root->AddComponent<eng::ui::UIPanel>()->depth = 5;
    eng::GameObject* body = eng::GameObject::Create("body", root.get());
    auto* label = body->AddComponent<eng::ui::UILabel>();
    label->SetText(name);
    return root;
}

void GameUITest::ServeTexture(const std::string& resourceName, int w, int h) {
    served_[resourceName] = std::make_shared<eng::Texture2D>(resourceName, w, h);
}

int GameUITest::LoaderCalls(const std::string& resourceName) const {
    auto it = loads_.find(resourceName);
    return it == loads_.end() ? 0 : it->second;
}

void GameUITest::LoadTable(const std::string& record, const TBase& table) {
    LoadTestTable(record, table);
}

// Reads straight from Resources, so LoaderCalls does not count it. ASSERT_ macros return from the
// function, so it has to be void.
void GameUITest::LoadContentLanguageTable() {
    auto text = eng::Resources::Load<eng::TextAsset>("ResTxt/LanguageConfig_txtpkg");
    ASSERT_TRUE(text) << "the built language table is missing";
    ASSERT_TRUE(DataManager::Instance().ParseLoadedTxt("LanguageConfig_txtpkg", &text->bytes()));
}

// Inactive panels are found too, which lets tests tell a hidden panel from a missing one.
eng::GameObject* GameUITest::Normal(const std::string& name) const {
    return eng::GameObject::FindPath(std::string(kNormalLayer) + "/" + name, true);
}

eng::GameObject* GameUITest::Tip(const std::string& name) const {
    return eng::GameObject::FindPath(std::string(kTipLayer) + "/" + name, true);
}

int GameUITest::NormalCount() const {
    auto* layer = eng::GameObject::FindPath(kNormalLayer, true);
    // -1 means there is no layer at all, 0 an empty one.
    return layer ? layer->transform()->childCount() : -1;
}

int GameUITest::CountLog(const std::string& exact) const {
    int n = 0;
    for (const auto& e : eng::Log::Captured())
        if (e.message == exact) ++n;
    return n;
}

int GameUITest::CountLogContaining(const std::string& part) const {
    int n = 0;
    for (const auto& e : eng::Log::Captured())
        if (e.message.find(part) != std::string::npos) ++n;
    return n;
}

double GameUITest::Now() const {
    return eng::Time::time();
}

}  // namespace gameuitest
