// Costs the game pays every frame or at start: the timer step, a table parse,
// and one headless frame of the title screen.
//   cmake --preset bench && cmake --build build-bench && build-bench/bin/qorv-bench
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "app/game_boot.h"
#include "config/tables.h"
#include "config/thrift_serialize.h"
#include "core/singleton.h"
#include "core/timer_manager.h"
#include "engine/application.h"
#include "engine/runtime/harness.h"
#include "engine/time.h"

namespace {

// One frame of the timer service with every slot of the pool running.
void BM_TimerStepFullPool(benchmark::State& state) {
    SingletonRegistry::ResetAll();
    eng::Time::SetFixedFrameTime(1.0 / 30.0);
    auto& tm = TimerManager::Instance();
    tm.Init();
    struct Owner {
        void On(Timer*) {}
    };
    std::vector<Owner> owners(static_cast<size_t>(state.range(0)));
    for (auto& o : owners) tm.Schedule(1000.0f, TimerTickCallback::Bind(&o, &Owner::On), true);
    for (auto _ : state) {
        eng::Time::BeginFrame();
        tm.OnUpdate();
    }
    SingletonRegistry::ResetAll();
}
BENCHMARK(BM_TimerStepFullPool)->Arg(20)->Arg(512);

std::vector<uint8_t> ReadRes(const std::string& path) {
    std::ifstream in(eng::Application::resourcePath() + "/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The start-up parse of the largest table the game ships.
void BM_ParseCardTable(benchmark::State& state) {
    auto bytes = ReadRes("ResTxt/CardConfig_txtpkg.bytes");
    for (auto _ : state) {
        CardConfigTable table;
        Communication::ThriftSerialize::DeSerialize(&table, &bytes);
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseCardTable);

// A headless frame with the title screen up (nothing is drawn headless).
void BM_TitleScreenFrame(benchmark::State& state) {
    eng::HarnessOptions o;
    o.start = GameBoot;
    eng::Harness h(o);
    h.Frames(120);
    for (auto _ : state) h.Frames(1);
}
BENCHMARK(BM_TitleScreenFrame);

}  // namespace
