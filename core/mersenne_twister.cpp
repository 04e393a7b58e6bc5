/*
 * Produces 32-bit pseudo-random numbers from an array of 624 state words. A seed fills the array,
 * each draw scrambles one word, and once all are used the array is rewritten in place. The ranged
 * draws reduce one plain draw by modulo.
 */
#include "core/mersenne_twister.h"

#include "engine/time.h"

namespace {
constexpr uint32_t kN = MersenneTwister::MAX_SEED_NUM;
constexpr uint32_t kM = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;
// 100 ns ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
}  // namespace

uint32_t MersenneTwister::ClockSeed() {
    const int64_t ticks = eng::Time::NowUnixMillis() * 10000 + kTicksAtUnixEpoch;
    return static_cast<uint32_t>(static_cast<uint64_t>(ticks));
}

MersenneTwister::MersenneTwister() {
    init(ClockSeed());
}
MersenneTwister::MersenneTwister(uint32_t seed) {
    init(seed);
}

void MersenneTwister::init(uint32_t seed) {
    m_index = 0;
    m_MT[0] = seed;
    for (uint32_t i = 1; i < kN; ++i) m_MT[i] = 1812433253u * (m_MT[i - 1] ^ (m_MT[i - 1] >> 30)) + i;
}

void MersenneTwister::Regenerate() {
    for (uint32_t i = 0; i < kN; ++i) {
        const uint32_t y = (m_MT[i] & kUpper) | (m_MT[(i + 1) % kN] & kLower);
        // Works in place, so from i = 227 on, the word 397 places ahead wraps to index 0 and is
        // already a new one. The order of the loop therefore matters.
        m_MT[i] = m_MT[(i + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
}

uint32_t MersenneTwister::rand() {
    uint32_t y;
    if (m_index >= static_cast<int32_t>(kN)) {
        Regenerate();
        // Word 0 is used by this very draw, so the next one starts at 1.
        y = m_MT[0];
        m_index = 1;
    } else {
        y = m_MT[static_cast<size_t>(m_index++)];
    }
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

uint32_t MersenneTwister::rand(uint32_t min, uint32_t max) {
    if (min == max) return min;
    const uint32_t lo = min < max ? min : max;
    const uint32_t hi = min < max ? max : min;
    const uint32_t span = hi - lo + 1u;  // 0 when the range holds all 2^32 values
    const uint32_t r = rand();
    // For bounds 2 and 5 the span is 4, and r = 10 gives 2 + 10 % 4 = 4. A zero span must skip the
    // modulo, which would divide by zero.
    return span == 0 ? lo + r : lo + r % span;
}

uint32_t MersenneTwister::rand(uint32_t n) {
    const uint32_t r = rand();
    return n == 0 ? r : r % n;
}
