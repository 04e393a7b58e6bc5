#include "tests/battle/panel_env.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "config/data_manager.h"
#include "config/tables.h"
#include "config/thrift_serialize.h"
#include "core/asset_manager.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/timer_manager.h"
#include "engine/resources.h"
#include "engine/ui/toolkit.h"
#include "engine/world.h"
#include "ui/pop_word_ui.h"

namespace panel_test {
namespace {

class PanelLoop : public eng::Component {
    QORV_COMPONENT(PanelLoop)
  public:
    PanelLoop() = default;
    PanelLoop(const PanelLoop&) = default;
    void Update() override {
        AssetManager::Instance().Update();
        TimerManager::Instance().OnUpdate();
    }
};

void BuildScene() {
    eng::World::Get().RegisterScene("PanelTest", [] {
        TimerManager::Instance().Init();
        eng::GameObject* app = eng::GameObject::Create("AppMain");
        eng::GameObject::DontDestroyOnLoad(app);
        app->AddComponent<PanelLoop>();
        // The main scene's sound players: panels play their click sounds.
        AudioTools::CreateSceneObject();
        auto root = eng::Resources::Load<eng::GameObject>("BuildResData/ResUI/UIPKG/UIRoot_uipkg");
        if (!root) throw std::runtime_error("the UI root bundle is missing from the built resources");
        eng::GameObject* ui = eng::GameObject::Instantiate(*root);
        ui->SetName("UIRoot_uipkg");
        eng::GameObject::DontDestroyOnLoad(ui);
    });
    eng::World::Get().LoadLevel("PanelTest");
}

void LoadBuilt(const std::string& record) {
    auto text = eng::Resources::Load<eng::TextAsset>("ResTxt/" + record + "_txtpkg");
    ASSERT_TRUE(text) << "the built table " << record << " is missing";
    ASSERT_TRUE(DataManager::Instance().ParseLoadedTxt(record + "_txtpkg", &text->bytes())) << record;
}

}  // namespace

void FakeRun::Install() {
    auto& s = RunPanelServices::Instance();
    s.GetGold = [this] { return gold; };
    s.AddAndUpdateGold = [this](int32_t n) {
        gold += n;
        goldChanges.push_back(n);
    };
    s.CardChoiceBack = [this] { ++choiceBacks; };
    s.BossNum = [this] { return bossNum; };
    s.SkillNotUseList = [this] { return notUse; };
    s.CreateAndAddZhufu = [this] { ++zhufu; };
    s.CreateAndAddZuzhou = [this] { ++zuzhou; };
    s.HeroHP = [this] { return hp; };
    s.HeroMP = [this] { return mp; };
    s.HeroMaxHP = [this] { return maxHp; };
    s.HeroMaxMP = [this] { return maxMp; };
    s.HeroSkillNum = [this] { return skillNum; };
    s.HeroIncHP = [this](int32_t v) { hp += v; };
    s.HeroIncMP = [this](int32_t v) { mp += v; };
    s.HeroDecHP = [this](int32_t v) { hp -= v; };
    s.HeroDecMP = [this](int32_t v) { mp = std::max(0, mp - v); };
    s.HeroAddEventAtt = [this](int32_t k, int32_t v) { eventAtt.at(k) += v; };
    s.HeroAddASkillNum = [this] { skillNum = std::min(12, skillNum + 1); };
    s.HeroHaveSkill = [this](int32_t id) { return std::count(skills.begin(), skills.end(), id) > 0; };
    s.HeroCouldAddSkill = [this](int32_t id) {
        if (std::count(skills.begin(), skills.end(), id)) return skillLevels[id] < maxLevel;
        return static_cast<int>(skills.size()) < skillNum;
    };
    s.HeroAddAndUpdateSkill = [this](int32_t id, bool) {
        if (!std::count(skills.begin(), skills.end(), id)) skills.push_back(id);
        ++skillLevels[id];
    };
    s.HeroHasUpgradableSkill = [this] { return upgradable; };
    s.HaveShijianList = [this] { return &haveShijian; };
    s.HeroBuffByType = [this](int32_t type) -> std::optional<RunBuffView> {
        auto it = buffsByType.find(type);
        if (it == buffsByType.end()) return std::nullopt;
        RunBuffView v;
        v.value1 = it->second.value1;
        v.value2 = it->second.value2;
        v.skillLevel = it->second.level;
        v.trigger = [this, type] { cues.push_back(type); };
        return v;
    };
    s.HeroAddBuff = [this](int32_t id, int32_t layer) { addedBuffs.emplace_back(id, layer); };
    s.HeroJinghua = [this] { ++jinghua; };
    s.OpenSeSkill = [this](bool big) { seSkill.push_back(big); };
    s.OpenSeSkillByDuchang = [this] { ++seSkillByDuchang; };
    s.OpenUpSkill = [this] { ++upSkill; };
    s.ShowAd = [this](const std::string& scene, std::function<void()> reward) {
        adScenes.push_back(scene);
        if (adReady) pendingAd = std::move(reward);
        else PopWordUI::Instance().Pop("广告没有准备好");
    };
    s.Track = [this](const std::string& e, const std::string& k, const std::string& v) {
        tracked.push_back(e + ":" + k + "=" + v);
    };
}

void PanelTest::SetUp() {
    eng::HarnessOptions o;
    o.useGameStart = false;
    o.start = BuildScene;
    o.screenWidth = 750;
    o.screenHeight = 1334;
    Configure(o);
    harness_ = std::make_unique<eng::Harness>(o);
    for (const char* record : {"LanguageConfig", "SkillConfig", "CardConfig", "BuffConfig", "SJConfig"})
        LoadBuilt(record);
    BattleFuncion::SetRandomSeed(12345);
    run.Install();
    PopWordUI::Instance().Open();
    Frames(2);
}

void PanelTest::TearDown() { harness_.reset(); }

void PanelTest::LoadTable(const std::string& record, const TBase& table) {
    auto bytes = Communication::ThriftSerialize::Serialize(&table);
    ASSERT_TRUE(bytes.has_value()) << record;
    ASSERT_TRUE(DataManager::Instance().ParseLoadedTxt(record + "_txtpkg", &*bytes)) << record;
}

eng::GameObject* PanelTest::Panel(const std::string& name) const {
    return eng::GameObject::FindPath(std::string(kNormalLayer) + "/" + name, true);
}

bool PanelTest::Active(const std::string& path) const {
    return harness_->IsActive(std::string(kNormalLayer) + "/" + path);
}

std::string PanelTest::Text(const std::string& path) const {
    auto* go = eng::GameObject::FindPath(std::string(kNormalLayer) + "/" + path, true);
    auto* l = go ? go->GetComponent<eng::ui::UILabel>() : nullptr;
    return l ? l->text() : "<none>";
}

bool PanelTest::TapPanel(const std::string& path) {
    bool ok = harness_->Tap(std::string(kNormalLayer) + "/" + path);
    EXPECT_TRUE(ok) << path << ": " << harness_->LastError();
    return ok;
}

std::vector<std::string> PanelTest::Toasts() const {
    std::vector<std::string> out;
    auto* panel = eng::GameObject::FindPath("UIRoot_uipkg/Camera/UITips/PopWordUI", true);
    if (!panel) return out;
    for (int i = 0; i < panel->transform()->childCount(); ++i) {
        eng::GameObject* c = panel->transform()->GetChild(i)->gameObject();
        if (!c->activeSelf()) continue;
        if (auto* l = c->GetComponent<eng::ui::UILabel>()) out.push_back(l->text());
    }
    return out;
}

void PanelTest::LoadSkills(const std::vector<std::pair<int, int>>& idQuality) {
    std::vector<std::shared_ptr<SkillConfig>> rows;
    for (auto [id, quality] : idQuality) {
        auto row = std::make_shared<SkillConfig>();
        row->SetId(id);
        row->SetName("技能" + std::to_string(id));
        row->SetDescribe("造成s1点伤害");
        row->SetIcon("skill_" + std::to_string(id));
        row->SetCast_type(1);
        row->SetSkill_value1({10});
        row->SetSkill_leveladd({5});
        row->SetMaxlevel(5);
        row->SetMp(10);
        row->SetQuality(quality);
        row->SetProfession(0);
        rows.push_back(row);
    }
    LoadTable("SkillConfig", SkillConfigTable(rows));
}

std::string PanelTest::Shot(const std::string& name) {
    const char* dir = std::getenv("QORV_SCREENSHOT_DIR");
    std::string folder = dir && *dir ? dir : h().DataDir();
    std::filesystem::create_directories(folder);
    std::string path = folder + "/" + name;
    std::string error;
    EXPECT_TRUE(h().app().Screenshot(path, &error)) << error;
    return path;
}

}  // namespace panel_test
