// Table decoding beside the C++ that `thrift --gen cpp` makes from the same
// schema, over the same bytes: the 13 start-up tables as shipped, and Card,
// Skill and Language tables grown to 10,000 rows. Each pair is first checked
// to read the same values (both written back give the same bytes).
#include <benchmark/benchmark.h>
#include <thrift/TConfiguration.h>
#include <thrift/protocol/TCompactProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/data_base.h"
#include "config/tables.h"
#include "config/thrift_serialize.h"
#include "engine/application.h"
#include "tables_types.h"  // the Thrift compiler's classes, namespace peer

namespace {

namespace tt = apache::thrift::transport;
namespace tp = apache::thrift::protocol;

std::vector<uint8_t> ReadRes(const std::string& name) {
    std::ifstream in(eng::Application::resourcePath() + "/ResTxt/" + name + ".bytes", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Read as the game's loader sets up its protocol: memory observed, both size
// limits at the byte count.
template <class Peer>
void PeerRead(Peer& t, const std::vector<uint8_t>& b) {
    const auto size = static_cast<uint32_t>(b.size());
    auto config = std::make_shared<apache::thrift::TConfiguration>(static_cast<int>(size) * 8 + 64);
    auto buf = std::make_shared<tt::TMemoryBuffer>(const_cast<uint8_t*>(b.data()), size,
                                                   tt::TMemoryBuffer::OBSERVE, config);
    tp::TCompactProtocolT<tt::TMemoryBuffer> p(buf, static_cast<int32_t>(size), static_cast<int32_t>(size));
    t.read(&p);
}

template <class Peer>
std::vector<uint8_t> PeerWrite(const Peer& t) {
    auto config = std::make_shared<apache::thrift::TConfiguration>(INT_MAX);
    auto buf = std::make_shared<tt::TMemoryBuffer>(64, config);
    tp::TCompactProtocolT<tt::TMemoryBuffer> p(buf);
    t.write(&p);
    uint8_t* out = nullptr;
    uint32_t len = 0;
    buf->getBuffer(&out, &len);
    return {out, out + len};
}

// The shipped table, or it grown to `rows` rows by repeating its rows.
template <class Ours>
std::vector<uint8_t> TableBytes(const std::string& name, size_t rows) {
    auto bytes = ReadRes(name);
    if (rows == 0) return bytes;
    Ours t;
    Communication::ThriftSerialize::DeSerialize(&t, &bytes);
    std::vector<std::shared_ptr<typename Ours::Row>> grown;
    grown.reserve(rows);
    for (size_t i = 0; grown.size() < rows; ++i) grown.push_back(t.Data().items()[i % t.Data().size()]);
    Ours big(std::move(grown));
    return *Communication::ThriftSerialize::Serialize(&big);
}

template <class Ours, class Peer>
bool SameValues(const std::vector<uint8_t>& bytes) {
    Ours ours;
    Communication::ThriftSerialize::DeSerialize(&ours, &bytes);
    Peer peer;
    PeerRead(peer, bytes);
    return *Communication::ThriftSerialize::Serialize(&ours) == PeerWrite(peer);
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F>
double CpuPerCall(int reps, F&& f) {
    const double t0 = ThreadCpuSeconds();
    for (int i = 0; i < reps; ++i) f();
    return (ThreadCpuSeconds() - t0) / reps;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Ours and Thrift's C++ in turn, 15 pairs (who goes first alternates too),
// each side a slice of some milliseconds of CPU time: the medians of each
// side and of the pairs' ratios. The machine's load moves both sides of a
// pair alike, so the ratio holds where the absolute times do not.
template <class Ours, class Peer>
void BM_Decode(benchmark::State& state, const char* name, size_t rows) {
    auto bytes = TableBytes<Ours>(name, rows);
    if (bytes.empty() || !SameValues<Ours, Peer>(bytes)) return state.SkipWithError("the two reads differ");
    auto ours = [&] {
        Ours t;
        Communication::ThriftSerialize::DeSerialize(&t, &bytes);
        benchmark::DoNotOptimize(t);
    };
    auto peer = [&] {
        Peer t;
        PeerRead(t, bytes);
        benchmark::DoNotOptimize(t);
    };
    CpuPerCall(3, ours);
    CpuPerCall(3, peer);
    const int reps = std::clamp(static_cast<int>(3e-3 / std::max(CpuPerCall(3, peer), 1e-9)), 3, 100000);
    std::vector<double> o, p, r;
    for (auto _ : state) {
        for (int i = 0; i < 15; ++i) {
            double a = 0, b = 0;
            if (i % 2 == 0) {
                a = CpuPerCall(reps, ours);
                b = CpuPerCall(reps, peer);
            } else {
                b = CpuPerCall(reps, peer);
                a = CpuPerCall(reps, ours);
            }
            o.push_back(a);
            p.push_back(b);
            r.push_back(a / std::max(b, 1e-12));
        }
    }
    state.counters["ours_us"] = Median(o) * 1e6;
    state.counters["thrift_us"] = Median(p) * 1e6;
    state.counters["ratio"] = Median(r);
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()));
}

template <class Ours, class Peer>
void Pair(const char* label, const char* name, size_t rows) {
    benchmark::RegisterBenchmark((std::string("BM_Decode/") + label).c_str(), BM_Decode<Ours, Peer>, name,
                                 rows)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
    Pair<ItemConfigTable, peer::ItemConfigTable>("Item", "ItemConfig_txtpkg", 0);
    Pair<HeroConfigTable, peer::HeroConfigTable>("Hero", "HeroConfig_txtpkg", 0);
    Pair<SkillConfigTable, peer::SkillConfigTable>("Skill", "SkillConfig_txtpkg", 0);
    Pair<BuffConfigTable, peer::BuffConfigTable>("Buff", "BuffConfig_txtpkg", 0);
    Pair<LevelConfigTable, peer::LevelConfigTable>("Level", "LevelConfig_txtpkg", 0);
    Pair<LanguageConfigTable, peer::LanguageConfigTable>("Language", "LanguageConfig_txtpkg", 0);
    Pair<SceneConfigTable, peer::SceneConfigTable>("Scene", "SceneConfig_txtpkg", 0);
    Pair<ChengjiuConfigTable, peer::ChengjiuConfigTable>("Chengjiu", "ChengjiuConfig_txtpkg", 0);
    Pair<CardConfigTable, peer::CardConfigTable>("Card", "CardConfig_txtpkg", 0);
    Pair<BattleSkillConfigTable, peer::BattleSkillConfigTable>("BattleSkill", "BattleSkillConfig_txtpkg", 0);
    Pair<StageConfigTable, peer::StageConfigTable>("Stage", "StageConfig_txtpkg", 0);
    Pair<SJConfigTable, peer::SJConfigTable>("SJ", "SJConfig_txtpkg", 0);
    Pair<ZhufuConfigTable, peer::ZhufuConfigTable>("Zhufu", "ZhufuConfig_txtpkg", 0);
    Pair<CardConfigTable, peer::CardConfigTable>("Card10k", "CardConfig_txtpkg", 10000);
    Pair<SkillConfigTable, peer::SkillConfigTable>("Skill10k", "SkillConfig_txtpkg", 10000);
    Pair<LanguageConfigTable, peer::LanguageConfigTable>("Language10k", "LanguageConfig_txtpkg", 10000);
    return true;
}();

}  // namespace

namespace {

// A look-up by id of the last row of a 10,000-row Card table, through the
// holder's index and by the scan in row order it replaced.
void BM_GetDataLastRow(benchmark::State& state) {
    auto bytes = TableBytes<CardConfigTable>("CardConfig_txtpkg", 0);
    CardConfigTable t;
    Communication::ThriftSerialize::DeSerialize(&t, &bytes);
    std::vector<std::shared_ptr<CardConfig>> rows;
    for (int i = 0; i < 10000; ++i) {
        auto r = std::make_shared<CardConfig>(*t.Data().items()[static_cast<size_t>(i) % t.Data().size()]);
        r->SetId(i);
        rows.push_back(r);
    }
    CardConfigTable big(std::move(rows));
    auto bigBytes = *Communication::ThriftSerialize::Serialize(&big);
    CardDataBase cards;
    cards.ParseData(&bigBytes);
    const bool scan = state.range(0) != 0;
    for (auto _ : state) {
        std::shared_ptr<CardConfig> found;
        if (scan) {
            for (const auto& r : cards.GetData()->Data())
                if (r && r->Id() == 9999) {
                    found = r;
                    break;
                }
        } else {
            found = cards.GetData(9999);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_GetDataLastRow)->ArgName("scan")->Arg(0)->Arg(1);

}  // namespace
