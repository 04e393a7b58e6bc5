/*
 * Draws integers from one shared Mersenne Twister. Both draw functions go through seedRandom and
 * advance the same sequence, so the order of draws decides the results. Setting a seed replaces
 * the source and starts a new sequence, and ApplySeedOption does so from text.
 */
#include "core/battle_funcion.h"

#include <charconv>
#include <memory>
#include <string>

#include "core/mersenne_twister.h"
#include "core/singleton.h"
#include "engine/log.h"

namespace {
std::unique_ptr<MersenneTwister>& Source() {
    static std::unique_ptr<MersenneTwister> s;
    return s;
}
// A fresh process makes a new clock-seeded source on its first draw.
const bool kSourceReset = (SingletonRegistry::AddResetHook([] { Source().reset(); }), true);
}  // namespace

MersenneTwister& BattleFuncion::seedRandom() {
    auto& s = Source();
    if (!s) s = std::make_unique<MersenneTwister>();
    return *s;
}

int32_t BattleFuncion::GetRandom(int32_t min, int32_t max) {
    // Equal bounds use up no draw, so the sequence stays where it was.
    if (min == max) return max;
    if (max < 0) {
        eng::Log::Error("GetRandom max <0 " + std::to_string(max));
        max = 0;
    }
    if (min >= 0)
        return static_cast<int32_t>(
            seedRandom().rand(static_cast<uint32_t>(min), static_cast<uint32_t>(max)));
    // min < 0 <= max: draw an offset over the whole span (up to 2^32 - 1 wide).
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // For -3 to 4 the span is 7, and an offset of 5 gives 2. The 64-bit sums avoid int32 overflow.
    const uint32_t offset = seedRandom().rand(0u, span);
    return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

int32_t BattleFuncion::GetRandomPCT() {
    return static_cast<int32_t>(seedRandom().rand(0u, 100u));
}

void BattleFuncion::SetRandomSeed(int32_t Seed) {
    Source() = std::make_unique<MersenneTwister>(static_cast<uint32_t>(Seed));
}

bool BattleFuncion::ApplySeedOption(std::string_view n) {
    if (n.empty()) return false;
    const char* first = n.data();
    const char* last = n.data() + n.size();
    uint64_t bits = 0;
    if (*first == '-') {
        int64_t v = 0;
        auto [p, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || p != last) return false;
        bits = static_cast<uint64_t>(v);
    } else {
        if (*first == '+') ++first;
        // The unsigned parse accepts no minus sign, so "+-5" is refused.
        auto [p, ec] = std::from_chars(first, last, bits);
        if (ec != std::errc() || p != last || first == last) return false;
    }
    // Text "-1" gives seed 0xFFFFFFFF, and "4294967297" gives 1.
    SetRandomSeed(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    return true;
}
