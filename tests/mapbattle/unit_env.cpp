/*
 * Builds the surroundings a map unit needs to run without a whole battle. SetUp installs the
 * engine layers, a fixed clock, the managers, the run and tables made in code, and then preloads
 * the shared resources. Time passes only through Frames, which drives the world, the load
 * deliveries and the timers; Preload and Hero use it to wait for what they asked for. Tests
 * replace the empty skill and buff tables with their own rows, and TearDown detaches the run
 * again.
 */
#include "tests/mapbattle/unit_env.h"

#include "config/data_manager.h"
#include "config/thrift_serialize.h"
#include "core/asset_manager.h"
#include "core/audio_tools.h"
#include "core/resource_manager.h"
#include "core/timer_manager.h"
#include "engine/runtime/install.h"
#include "engine/time.h"
#include "engine/ui/head_text.h"
#include "engine/ui/label.h"
#include "engine/world.h"
#include "tests/support/test_table.h"

namespace map_test {

namespace {

// The attributes are hit points, attack and interval in tenths of a second: {100, 10, 2} gives
// 100, 10 and 0.2 s at level 0.
std::shared_ptr<HeroConfig> HeroRow(int id, std::vector<int> att) {
    auto h = std::make_shared<HeroConfig>();
    h->SetId(id);
    h->SetName("hero" + std::to_string(id));
    h->SetModel("hero_" + std::to_string(id) + "_texpkg");
    h->SetModelbase("hero_1_modelpkg");
    h->SetAtt_value(std::move(att));
    h->SetSkill_hiteff("shouji1_effectpkg");
    h->SetSkill_eff("");
    h->SetSkill_sound("kz_skill_soundpkg");
    h->SetDie_sound("kz_die_soundpkg");
    return h;
}
}  // namespace

void UnitTest::SetUp() {
    FreshProcessTest::SetUp();
    eng::InstallPlatformLayers();  // templates are read through the toolkit's layout loader
    // 1/32 is exact in binary, so sums of frame times carry no rounding error.
    eng::Time::SetFixedFrameTime(1.0 / 32);
    TimerManager::Instance().Init();
    AudioTools::CreateSceneObject();  // made at start by the game: units play their sounds on it
    run = std::make_shared<TargetsRun>();
    SetMapBattleRun(run);
    LoadTestTable("HeroConfig", HeroConfigTable({HeroRow(1, {100, 10, 2}), HeroRow(2, {101, 40, 5}),
                                                 HeroRow(103, {50, 5, 10})}));
    LoadSkills({});
    LoadBuffs({});
    if (preloadBar) Preload("unitHpBar_modelpkg");
    Preload("eff_ui_HudText_effectpkg");
    Preload("unitbase_modelpkg");  // preloaded at start by the game
}

void UnitTest::TearDown() {
    SetMapBattleRun(nullptr);
    FreshProcessTest::TearDown();
}

// The clock moves first, so loads and timers handled in the same round see the new time.
void UnitTest::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        eng::World::Get().Frame();
        AssetManager::Instance().Update();
        TimerManager::Instance().OnUpdate();
    }
}

void UnitTest::Preload(const std::string& name) {
    // A failed ASSERT leaves only this function; the test itself continues with the failure
    // recorded.
    ASSERT_GT(ResourceManager::Instance().CreateResource(name), 0) << name;
    Frames(1);
}

void UnitTest::LoadSkills(const std::vector<SkillRow>& rows) {
    std::vector<std::shared_ptr<SkillConfig>> out;
    for (const auto& r : rows) {
        auto s = std::make_shared<SkillConfig>();
        s->SetId(r.id);
        s->SetName("skill" + std::to_string(r.id));
        s->SetCast_target_type(2);
        s->SetSkill_type(r.type);
        s->SetSkill_value1(r.v1);
        out.push_back(s);
    }
    LoadTestTable("SkillConfig", SkillConfigTable(out));
}

void UnitTest::LoadBuffs(const std::vector<std::pair<int, std::string>>& rows) {
    std::vector<std::shared_ptr<BuffConfig>> out;
    for (const auto& [id, eff] : rows) {
        auto b = std::make_shared<BuffConfig>();
        b->SetId(id);
        b->SetName("buff" + std::to_string(id));
        b->SetEffect_res(eff);
        out.push_back(b);
    }
    LoadTestTable("BuffConfig", BuffConfigTable(out));
}

std::unique_ptr<BHero> UnitTest::Hero(int id, int level) {
    auto h = std::make_unique<BHero>(id, 7);
    // The level is set before InitAI, which scales the attributes by it.
    h->Level = level;
    h->LoadAndInstance();
    Frames(1);
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(h->RootTrans) << "hero " << id << " was not instanced";
    h->InitAI();
    return h;
}

std::vector<std::string> UnitTest::HeadTexts(const BUnitbase& u) {
    std::vector<std::string> out;
    if (!u.m_HudTextComponent) return out;
    for (auto& c : u.m_HudTextComponent->gameObject()->children())
        if (!c->IsDestroyed())
            if (auto* l = c->GetComponent<eng::ui::UILabel>()) out.push_back(l->text());
    return out;
}

int UnitTest::HeadFontSize(const BUnitbase& u) {
    // Needs a unit whose head text exists; the newest label is the last child.
    auto& kids = u.m_HudTextComponent->gameObject()->children();
    return kids.empty() ? 0 : kids.back()->GetComponent<eng::ui::UILabel>()->fontSize;
}

}  // namespace map_test
