/*
 * Runs the choice panels in a headless engine against a fake run. SetUp starts the harness on a
 * small scene, loads the built tables, fixes the random seed and installs the fake behind the role
 * seams; it then opens the toast panel. From there a test changes the fake's fields, taps a panel
 * by path and lets frames pass; the panel calls back through the seams, and the fake adjusts its
 * numbers or logs the call. The helpers at the end read the result from the scene's objects.
 * Tables and scene paths need a live harness, so it comes first.
 */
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
#include "tests/support/picture.h"
#include "ui/pop_word_ui.h"

namespace paneltest {
namespace {

// Stands in for the game's main loop. Without a component that updates these two managers each
// frame, asset loads and timers that wait for their update would not advance.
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

// Registers the scene builder and then loads the scene by the same name. The harness calls this as
// its start function.
void BuildScene() {
    eng::World::Get().RegisterScene("PanelTest", [] {
        TimerManager::Instance().Init();
        eng::GameObject* app = eng::GameObject::Create("AppMain");
        // The loop object and the UI root are kept across level loads, so a later load would not
        // remove them.
        eng::GameObject::DontDestroyOnLoad(app);
        app->AddComponent<PanelLoop>();
        // The main scene's sound players: panels play their click sounds.
        AudioTools::CreateSceneObject();
        auto root = eng::Resources::Load<eng::GameObject>("BuildResData/ResUI/UIPKG/UIRoot_uipkg");
        if (!root) throw std::runtime_error("the UI root bundle is missing from the built resources");
        eng::GameObject* ui = eng::GameObject::Instantiate(*root);
        // The name matters: kNormalLayer and the toast path both begin with UIRoot_uipkg, and
        // lookups by path fail under another name.
        ui->SetName("UIRoot_uipkg");
        eng::GameObject::DontDestroyOnLoad(ui);
    });
    eng::World::Get().LoadLevel("PanelTest");
}

// Loads one built table into the DataManager; "SkillConfig" is read from
// ResTxt/SkillConfig_txtpkg. A failed ASSERT leaves only this function, so SetUp goes on to the
// next table, but googletest then skips the test body.
void LoadBuilt(const std::string& record) {
    auto text = eng::Resources::Load<eng::TextAsset>("ResTxt/" + record + "_txtpkg");
    ASSERT_TRUE(text) << "the built table " << record << " is missing";
    ASSERT_TRUE(DataManager::Instance().ParseLoadedTxt(record + "_txtpkg", &text->bytes())) << record;
}

}  // namespace

void FakeRun::Install() {
    // Owned by the fixture: the seams hold it without owning it.
    const std::shared_ptr<void> none;
    // An empty owner with a real pointer gives a shared_ptr that is not null and deletes nothing.
    // The FakeRun must therefore outlive every call made through the seams. The cast picks the
    // base of that role, as each role has its own subobject.
    SetRunRewards(std::shared_ptr<RunRewards>(none, static_cast<RunRewards*>(this)));
    SetRunHeroVitals(std::shared_ptr<RunHeroVitals>(none, static_cast<RunHeroVitals*>(this)));
    SetRunHeroSkills(std::shared_ptr<RunHeroSkills>(none, static_cast<RunHeroSkills*>(this)));
    SetPanelNavigation(std::shared_ptr<PanelNavigation>(none, static_cast<PanelNavigation*>(this)));
    SetRunAds(std::shared_ptr<RunAds>(none, static_cast<RunAds*>(this)));
}

int32_t FakeRewards::GetGold() {
    return gold;
}
// Gold has no lower limit here, so an overdraft by a panel would show as a negative number.
// goldChanges keeps each step, which tells one charge from several with the same sum.
void FakeRewards::AddAndUpdateGold(int32_t n) {
    gold += n;
    goldChanges.push_back(n);
}
void FakeRewards::CardChoiceBack() {
    ++choiceBacks;
}
int32_t FakeRewards::BossNum() {
    return bossNum;
}
std::vector<int32_t> FakeRewards::SkillNotUseList() {
    return notUse;
}
void FakeRewards::CreateAndAddZhufu() {
    ++zhufu;
}
void FakeRewards::CreateAndAddZuzhou() {
    ++zuzhou;
}
int32_t FakeVitals::HeroHP() {
    return hp;
}
int32_t FakeVitals::HeroMP() {
    return mp;
}
int32_t FakeVitals::HeroMaxHP() {
    return maxHp;
}
int32_t FakeVitals::HeroMaxMP() {
    return maxMp;
}
int32_t FakeSkills::HeroSkillNum() {
    return skillNum;
}
// Neither increase is capped at the maximum, so a test sees the exact amount the panel asked for.
void FakeVitals::HeroIncHP(int32_t v) {
    hp += v;
}
void FakeVitals::HeroIncMP(int32_t v) {
    mp += v;
}
// Health is not held at 0, unlike magic below. A price higher than the hero's health would show as
// a negative value.
void FakeVitals::HeroDecHP(int32_t v) {
    hp -= v;
}
void FakeVitals::HeroDecMP(int32_t v) {
    // Magic stops at 0: 10 less 15 gives 0.
    mp = std::max(0, mp - v);
}
void FakeVitals::HeroAddEventAtt(int32_t k, int32_t v) {
    // at() throws for an index outside 0 to 5, so a panel that passes on a bad attribute type
    // fails the test loudly.
    eventAtt.at(k) += v;
}
void FakeSkills::HeroAddASkillNum() {
    // Slots stop at 12: 11 becomes 12, and 12 stays 12.
    skillNum = std::min(12, skillNum + 1);
}
bool FakeSkills::HeroHaveSkill(int32_t id) {
    return std::count(skills.begin(), skills.end(), id) > 0;
}
bool FakeSkills::HeroCouldAddSkill(int32_t id) {
    // A known skill needs room to grow, a new one needs a free slot. With 8 slots and 8 skills a
    // new id is refused, while a known one at level 4 of 5 is still accepted.
    if (std::count(skills.begin(), skills.end(), id)) return skillLevels[id] < maxLevel;
    return static_cast<int>(skills.size()) < skillNum;
}
void FakeSkills::HeroAddAndUpdateSkill(int32_t id, bool) {
    // The id is listed once however often it is added. A new id starts from level 0 in the map, so
    // the first call makes it level 1.
    if (!std::count(skills.begin(), skills.end(), id)) skills.push_back(id);
    ++skillLevels[id];
}
bool FakeSkills::HeroHasUpgradableSkill() {
    return upgradable;
}
std::vector<int32_t>* FakeRewards::HaveShijianList() {
    // Hands out the live list, not a copy, so the ids a panel adds or removes are visible to the
    // test and last until the test clears them.
    return &haveShijian;
}
std::optional<RunBuffView> FakeSkills::HeroBuffByType(int32_t type) {
    auto it = buffsByType.find(type);
    // No row means the hero lacks the buff, which panels must tell apart from a buff with zero
    // values.
    if (it == buffsByType.end()) return std::nullopt;
    RunBuffView v;
    v.value1 = it->second.value1;
    v.value2 = it->second.value2;
    v.skillLevel = it->second.level;
    // Playing the cue only logs the type. The lambda holds this, so the view must not be used
    // after the fake is gone.
    v.trigger = [this, type] { cues.push_back(type); };
    return v;
}
void FakeSkills::HeroAddBuff(int32_t id, int32_t layer) {
    addedBuffs.emplace_back(id, layer);
}
void FakeVitals::HeroJinghua() {
    ++jinghua;
}
void FakeNavigation::OpenSeSkill(bool big) {
    seSkill.push_back(big);
}
void FakeNavigation::OpenSeSkillByDuchang() {
    ++seSkillByDuchang;
}
void FakeNavigation::OpenUpSkill() {
    ++upSkill;
}
void FakeAds::ShowAd(const std::string& scene, std::function<void()> reward) {
    // Logged whether or not an advertisement is ready. When it is, the reward is stored and not
    // run, so the test decides when the advertisement ends; a later request replaces it.
    adScenes.push_back(scene);
    if (adReady)
        pendingAd = std::move(reward);
    else
        PopWordUI::Instance().Pop("广告没有准备好");
}
void FakeAds::Track(const std::string& e, const std::string& k, const std::string& v) {
    tracked.push_back(e + ":" + k + "=" + v);
}

void PanelTest::SetUp() {
    eng::HarnessOptions o;
    o.useGameStart = false;
    o.start = BuildScene;
    o.screenWidth = 750;
    o.screenHeight = 1334;
    // Called after the defaults are set and before the harness is built, so a subclass can
    // override any option.
    Configure(o);
    harness_ = std::make_unique<eng::Harness>(o);
    for (const char* record : {"LanguageConfig", "SkillConfig", "CardConfig", "BuffConfig", "SJConfig"})
        LoadBuilt(record);
    // A fixed seed makes random draws repeat from run to run. Tests that need other draws set
    // their own.
    BattleFuncion::SetRandomSeed(12345);
    run.Install();
    // Toasts reads the children of this panel, so it is opened before any test can pop one.
    PopWordUI::Instance().Open();
    Frames(2);
}

void PanelTest::TearDown() {
    harness_.reset();
}

void PanelTest::LoadTable(const std::string& record, const TBase& table) {
    // The rows go through serialization and the same parser as a built table, so code-made rows
    // reach the panels in the usual way.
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
    // Reports a tap that did not land and lets the test go on. Success says the object took the
    // tap, not that the panel acted on it.
    EXPECT_TRUE(ok) << path << ": " << harness_->LastError();
    return ok;
}

std::vector<std::string> PanelTest::Toasts() const {
    std::vector<std::string> out;
    auto* panel = eng::GameObject::FindPath("UIRoot_uipkg/Camera/UITips/PopWordUI", true);
    if (!panel) return out;
    // Collects texts in child order and skips inactive children. LastToast takes the final entry,
    // so its answer depends on that order.
    for (int i = 0; i < panel->transform()->childCount(); ++i) {
        eng::GameObject* c = panel->transform()->GetChild(i)->gameObject();
        if (!c->activeSelf()) continue;
        if (auto* l = c->GetComponent<eng::ui::UILabel>()) out.push_back(l->text());
    }
    return out;
}

// Name and icon are derived from the id, so id 7 gets the icon skill_7 and can be recognised on
// screen.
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
    return WriteScreenshot(h(), name);
}

}  // namespace paneltest
