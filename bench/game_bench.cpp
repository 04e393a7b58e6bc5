// What players feel, in process: start to an interactive title, the game
// step of an idle title frame and of a busy battle frame, and one drawn
// frame of the title and the battle screen at two screen sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay/autoplay.h"
#include "app/game_boot.h"
#include "battle/panels/battle_ui.h"
#include "battle/run/battlelogic.h"
#include "engine/hooks.h"
#include "engine/runtime/app.h"
#include "engine/runtime/harness.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"
#include "meta/login_ui.h"
#include "ui/panel_manager.h"
#include "ui/ui_logic_type.h"

namespace {

const std::string kLogin = "UIRoot_uipkg/Camera/UIParent/LoginUI";
const std::string kBattle = "UIRoot_uipkg/Camera/UIParent/BattleUI";

// The panels a seeded run does not show, opened over the title.
constexpr EUILogicType kOtherPanels[] = {
    EUILogicType::MainUI,         EUILogicType::LanguageUI,     EUILogicType::LoadGameUI,
    EUILogicType::TeamUI,         EUILogicType::SelectHeroUI,   EUILogicType::HeroInfoUI,
    EUILogicType::HeroListUI,     EUILogicType::HeroInfoTipUI,  EUILogicType::HeroTipUI,
    EUILogicType::HeroCardInfoUI, EUILogicType::ChoiceHuoBanUI, EUILogicType::ZhaomuUI,
    EUILogicType::ShiLianUI,      EUILogicType::ShilianchangUI, EUILogicType::ShilaimuListUI,
    EUILogicType::ActivityUI,     EUILogicType::BossListUI,     EUILogicType::JingJiChangUI,
    EUILogicType::ChangeMapUI,    EUILogicType::DuihuanUI,      EUILogicType::MoreGameUI,
    EUILogicType::InfoTipUI,      EUILogicType::SeHeroUI,       EUILogicType::BuyUI,
    EUILogicType::ChongZhiUI,     EUILogicType::PlayUI,         EUILogicType::OpenGiftUI,
    EUILogicType::PackageUI,      EUILogicType::PauseUI,        EUILogicType::StageBoxUI,
    EUILogicType::UpgreadeUI,     EUILogicType::UnitInfoUI,     EUILogicType::ZhenchaUI,
    EUILogicType::MonsterTipUI,   EUILogicType::BattlePauseUI,  EUILogicType::BattleResultUI,
    EUILogicType::BossBoxOpenUI,  EUILogicType::BossShowUI,     EUILogicType::FuhuoUI,
    EUILogicType::GetAdBuffUI,    EUILogicType::HeroTrainUI,    EUILogicType::HeroTalentUI,
    EUILogicType::HeroUpUI,       EUILogicType::LevelUpUI,      EUILogicType::StarUpUI,
    EUILogicType::TalentUpUI,     EUILogicType::SkillUpUI,      EUILogicType::SkillInfoTipUI,
    EUILogicType::EquipInfoUI,    EUILogicType::EquipUpUI,      EUILogicType::FenjieUI,
    EUILogicType::TiejiangUI,     EUILogicType::DuanzaoUI,      EUILogicType::EquipTipInfoUI,
    EUILogicType::CardUI,         EUILogicType::CardAttUI,      EUILogicType::ShowCardUI,
    EUILogicType::TujianBookUI,   EUILogicType::BookSelectUI,   EUILogicType::GameSetUI,
    EUILogicType::ChengJiuUI,     EUILogicType::TujianUI,       EUILogicType::EmailUI,
};

std::unique_ptr<eng::Harness> ToTitle(int w, int h) {
    eng::HarnessOptions o;
    o.screenWidth = w;
    o.screenHeight = h;
    o.start = GameBoot;
    auto harness = std::make_unique<eng::Harness>(o);
    if (!harness->RunUntil([&] { return harness->IsActive(kLogin); }, 600)) return nullptr;
    return harness;
}

bool ToBattle(eng::Harness& h) {
    LoginUI::Instance().CloseUI();
    Battlelogic::Instance().mapID = 1;
    Battlelogic::Instance().BLoadBattle = false;
    BattleUI::Instance().Open(true);
    return h.RunUntil([&] { return h.IsActive(kBattle); }, 60) &&
           h.RunUntil([] { return Battlelogic::Instance().battleState == EBattleState_Normal; }, 150);
}

// Boot, content and frames until the title screen takes taps, headless.
void BM_StartToTitle(benchmark::State& state) {
    for (auto _ : state) {
        auto h = ToTitle(1080, 2400);
        if (!h) return state.SkipWithError("the title never opened");
        state.PauseTiming();
        state.counters["frames"] = static_cast<double>(h->app().framesRun());
        h.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToTitle)->Unit(benchmark::kMillisecond)->Iterations(10);

// Per-frame times, with their median and 99th percentile as counters.
void StepFrames(benchmark::State& state, eng::Harness& h) {
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        h.Frames(1);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_StepTitle(benchmark::State& state) {
    auto h = ToTitle(750, 1334);
    if (!h) return state.SkipWithError("the title never opened");
    StepFrames(state, *h);
}
BENCHMARK(BM_StepTitle)->Unit(benchmark::kMicrosecond);

// One engine frame over a tree of N live components (trees of ten objects
// with a ticking component each, a tenth of them inactive): the cost per
// component should not grow with N.
class Tick : public eng::Component {
    QORV_COMPONENT(Tick)
  public:
    Tick() = default;
    Tick(const Tick&) = default;
    int n = 0;
    void Update() override { ++n; }
    void LateUpdate() override { n += isActiveAndEnabled() ? 1 : 0; }
};

void BM_FrameComponents(benchmark::State& state) {
    eng::ResetEngineState();
    eng::Time::SetFixedFrameTime(1.0 / 30.0);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n / 10; ++i) {
        eng::GameObject* parent = eng::GameObject::Create("tree");
        parent->AddComponent<Tick>();
        for (int k = 1; k < 10; ++k) {
            eng::GameObject* go = eng::GameObject::Create("leaf", parent);
            go->AddComponent<Tick>();
            parent = go;
        }
        if (i % 10 == 9) parent->SetActive(false);
    }
    eng::World::Get().Frame();
    for (auto _ : state) eng::World::Get().Frame();
    eng::ResetEngineState();
}
BENCHMARK(BM_FrameComponents)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// CPU time of drawing the current frame in full (the median of three): the
// backend is told to forget its last frame, so an unchanged screen is drawn
// too.
double DrawMs(eng::Harness& h) {
    std::vector<double> ms;
    for (int i = 0; i < 3; ++i) {
        h.app().backend()->ForgetLastFrame();
        const double t0 = ThreadCpuMs();
        h.app().backend()->Render();
        ms.push_back(ThreadCpuMs() - t0);
    }
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

// The open panels, by name: what the screen shows.
std::string ScreenName(eng::Harness& h) {
    std::string out;
    for (const char* layer : {"UIRoot_uipkg/Camera/UIParent", "UIRoot_uipkg/Camera/UITips"}) {
        eng::GameObject* go = h.Find(layer);
        if (!go || !go->activeInHierarchy()) continue;
        for (const auto& ch : go->children())
            if (!ch->IsDestroyed() && ch->activeInHierarchy()) out += (out.empty() ? "" : "+") + ch->name();
    }
    return out.empty() ? "(none)" : out;
}

// Every screen a seeded run shows (title, stage select, hero choice, the
// battle with the cards it deals, the in-run panels, the summary), and the
// other panels opened one by one over the title: the worst drawn frame of
// each, sampled when it first shows and every 30 frames while it stays.
void BM_Screens(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), ht = static_cast<int>(state.range(1));
    for (auto _ : state) {
        auto h = ToTitle(w, ht);
        if (!h || !h->app().backend()) return state.SkipWithError("the title never opened");
        std::map<std::string, double> worst;
        std::map<std::string, int> seen;
        auto sample = [&](const std::string& name) {
            double& m = worst[name];
            m = std::max(m, DrawMs(*h));
        };
        auto run = autoplay::OneRun();
        for (int frame = 0; frame < 100000; ++frame) {
            eng::ExtraStep st = run();
            if (st.failCode != 0) return state.SkipWithError(("the seeded run stopped: " + st.why).c_str());
            if (st.done) break;
            h->Frames(1);
            const std::string name = ScreenName(*h);
            if (seen[name]++ % 30 == 0) sample(name);
        }
        for (EUILogicType t : kOtherPanels) {
            const std::string& name = EUILogicTypeName(t);
            const std::string path = "UIRoot_uipkg/Camera/UIParent/" + name;
            PanelManager::Instance().CreatePanel(t);
            if (h->RunUntil([&] { return h->IsActive(path); }, 60)) {
                h->Seconds(0.5);  // past any fade-in
                sample(name);
            }
            PanelManager::Instance().ForceCLosePanel(name);
            h->Frames(2);
            eng::Time::setTimeScale(1);  // pause panels slow the game down
        }
        double all = 0;
        for (const auto& [name, ms] : worst) {
            state.counters["screen " + name] = ms;
            all = std::max(all, ms);
        }
        state.counters["worst_ms"] = all;
    }
}
BENCHMARK(BM_Screens)
    ->ArgNames({"w", "h"})
    ->Args({750, 1334})
    ->Args({1080, 2400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The battle of stage 1 with its row dealt: the live run, its figures and
// timers, stepping at the fixed frame time.
void BM_StepBattle(benchmark::State& state) {
    auto h = ToTitle(750, 1334);
    if (!h || !ToBattle(*h)) return state.SkipWithError("the battle never opened");
    StepFrames(state, *h);
}
BENCHMARK(BM_StepBattle)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_Draw(benchmark::State& state) {
    const bool battle = state.range(0) != 0;
    const int w = static_cast<int>(state.range(1)), ht = static_cast<int>(state.range(2));
    auto h = ToTitle(w, ht);
    if (!h || (battle && !ToBattle(*h))) return state.SkipWithError("the screen never opened");
    if (!h->app().backend()) return state.SkipWithError("no render backend");
    for (auto _ : state) {
        h->app().backend()->ForgetLastFrame();  // a full frame, not the unchanged one
        h->app().backend()->Render();
    }
}
BENCHMARK(BM_Draw)
    ->ArgNames({"battle", "w", "h"})
    ->Args({0, 750, 1334})
    ->Args({0, 1080, 2400})
    ->Args({1, 750, 1334})
    ->Args({1, 1080, 2400})
    ->Unit(benchmark::kMillisecond);

}  // namespace
