// What players feel, in process: start to an interactive title, the game
// step of an idle title frame and of a busy battle frame, and one drawn
// frame of the title and the battle screen at two screen sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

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

namespace {

const std::string kLogin = "UIRoot_uipkg/Camera/UIParent/LoginUI";
const std::string kBattle = "UIRoot_uipkg/Camera/UIParent/BattleUI";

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

// The battle of stage 1 with its row dealt: the live run, its figures and
// timers, stepping at the fixed frame time.
void BM_StepBattle(benchmark::State& state) {
    auto h = ToTitle(750, 1334);
    if (!h || !ToBattle(*h)) return state.SkipWithError("the battle never opened");
    StepFrames(state, *h);
}
BENCHMARK(BM_StepBattle)->Unit(benchmark::kMicrosecond)->Iterations(3000);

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
BENCHMARK(BM_FrameComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Draw(benchmark::State& state) {
    const bool battle = state.range(0) != 0;
    const int w = static_cast<int>(state.range(1)), ht = static_cast<int>(state.range(2));
    auto h = ToTitle(w, ht);
    if (!h || (battle && !ToBattle(*h))) return state.SkipWithError("the screen never opened");
    if (!h->app().backend()) return state.SkipWithError("no render backend");
    for (auto _ : state) h->app().backend()->Render();
}
BENCHMARK(BM_Draw)
    ->ArgNames({"battle", "w", "h"})
    ->Args({0, 750, 1334})
    ->Args({0, 1080, 2400})
    ->Args({1, 750, 1334})
    ->Args({1, 1080, 2400})
    ->Unit(benchmark::kMillisecond);

}  // namespace
