/*
 * Checks the random number source and the helpers that draw from it. MersenneTwister is compared
 * draw by draw with a separately written generator, including its unusual start: 624 outputs taken
 * straight from the seeded state before the standard sequence begins. The BattleFuncion tests then
 * cover ranges, error logs and seeding of one process-wide source, so they seed or reset it before
 * comparing. Whether a call consumed a draw is found by running a second generator with the same
 * seed alongside.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "core/battle_funcion.h"
#include "core/mersenne_twister.h"
#include "engine/log.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"

namespace {

// The textbook MT19937 (init_genrand / genrand_int32), written out here so
// that the game's source is checked against an independent generator.
class ReferenceMt {
  public:
    // Fills the state from the seed with unsigned arithmetic that wraps at 32 bits. The loop
    // leaves mti at 624, so the first Next regenerates before returning anything, while a caller
    // that never calls Next can read the seeded words as they are.
    explicit ReferenceMt(uint32_t s) {
        mt[0] = s;
        for (mti = 1; mti < 624; ++mti) mt[mti] = 1812433253u * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + mti;
    }
    uint32_t Next() {
        // Indexed by the lowest bit of y, this applies the constant for odd values and nothing for
        // even ones, without a branch.
        static const uint32_t mag01[2] = {0x0u, 0x9908b0dfu};
        uint32_t y;
        if (mti >= 624) {
            int kk;
            // The words are replaced in place, so the order matters. Up to index 226 the word 397
            // places ahead is still an old one.
            for (kk = 0; kk < 624 - 397; ++kk) {
                y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7fffffffu);
                mt[kk] = mt[kk + 397] ^ (y >> 1) ^ mag01[y & 0x1u];
            }
            // From index 227 the source position wraps: 227 reads mt[0], which this pass has
            // already replaced.
            for (; kk < 623; ++kk) {
                y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7fffffffu);
                mt[kk] = mt[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 0x1u];
            }
            // The last word pairs with mt[0], which is also new by now, so it has to be handled
            // after both loops.
            y = (mt[623] & 0x80000000u) | (mt[0] & 0x7fffffffu);
            mt[623] = mt[396] ^ (y >> 1) ^ mag01[y & 0x1u];
            mti = 0;
        }
        y = mt[mti++];
        return Temper(y);
    }
    // Works on a copy and leaves the state alone. It is static so that a test can apply it to raw
    // seeded words.
    static uint32_t Temper(uint32_t y) {
        y ^= (y >> 11);
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= (y >> 18);
        return y;
    }
    // Public so that the tests can read the state before any regeneration.
    uint32_t mt[624];
    uint32_t mti;
};

class RandomTest : public FreshProcessTest {};

TEST_F(RandomTest, KnownVectorsForSeed5489) {
    MersenneTwister mt(5489);
    std::vector<uint32_t> out;
    // 626 draws are the 624 from the seeded state plus the first two of the reference sequence.
    for (int i = 0; i < 626; ++i) out.push_back(mt.rand());
    struct Case {
        size_t draw;  // counted from 1
        uint32_t value;
    } cases[] = {
        {1, 46662977u},
        {2, 1228475205u},
        {625, 3499211612u},  // the reference generator's first output
        {626, 581869302u},   // and its second
    };
    for (const auto& c : cases) EXPECT_EQ(out[c.draw - 1], c.value) << "draw " << c.draw;

    // The published 10000th output of the reference generator for 5489.
    MersenneTwister again(5489);
    uint32_t v = 0;
    // The first 624 draws come before the reference sequence, so its 10000th output is draw 10624
    // here.
    for (int i = 0; i < 624 + 10000; ++i) v = again.rand();
    EXPECT_EQ(v, 4123659995u);
}

TEST_F(RandomTest, FirstOutputsAreTheTemperedSeededStateThenTheReferenceSequence) {
    // The seeds include zero, the largest value and both sides of the sign bit, where a signed
    // conversion would show.
    for (uint32_t seed : {0u, 1u, 5489u, 19650218u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        MersenneTwister mt(seed);
        ReferenceMt seeded(seed);  // its state before any regeneration
        for (int i = 0; i < 624; ++i)
            ASSERT_EQ(mt.rand(), ReferenceMt::Temper(seeded.mt[i])) << "seed " << seed << " draw " << i + 1;
        ReferenceMt ref(seed);
        // 2000 draws make the reference regenerate four times, at draws 1, 625, 1249 and 1873, so
        // later passes are compared as well as the first.
        for (int k = 0; k < 2000; ++k)
            ASSERT_EQ(mt.rand(), ref.Next()) << "seed " << seed << " draw " << 625 + k;
    }
}

TEST_F(RandomTest, ReseedingRestartsTheSequence) {
    MersenneTwister a(77), b(123);
    // 700 draws take b past its first 624, so init has to restore the position as well as the
    // words.
    for (int i = 0; i < 700; ++i) b.rand();
    b.init(77);
    for (int i = 0; i < 1300; ++i) ASSERT_EQ(a.rand(), b.rand());
}

TEST_F(RandomTest, BoundedDrawsOfTheSource) {
    // Both start alike and ref advances once for each expected draw, so a draw too many or too few
    // would upset the later comparisons.
    MersenneTwister mt(5489), ref(5489);
    EXPECT_EQ(mt.rand(9u, 9u), 9u) << "equal bounds: no draw";
    // The first output for this seed is 46662977, which leaves 2 when divided by 5, so the result
    // is 5. Both bounds can be returned.
    EXPECT_EQ(mt.rand(3u, 7u), 3u + ref.rand() % 5u);
    EXPECT_EQ(mt.rand(7u, 3u), 3u + ref.rand() % 5u) << "reversed bounds, same range";
    // This range has 2^32 values, a count that wraps to 0 in 32 bits, so the raw output has to be
    // returned without a modulo.
    EXPECT_EQ(mt.rand(0u, UINT32_MAX), ref.rand()) << "the whole range";
    // With a single argument the bound itself is excluded: 10 gives 0 to 9.
    EXPECT_EQ(mt.rand(10u), ref.rand() % 10u);
}

// Reversed bounds are accepted silently. A negative maximum is logged and replaced by 0, so -5 to
// -2 yields the six values from -5 to 0; a negative minimum alone is no error.
TEST_F(RandomTest, GetRandomBoundsTable) {
    ExpectLog negative("GetRandom max <0");
    struct Case {
        int32_t min, max;
        int32_t lo, hi;      // every result lies here
        bool allSeen;        // and every value of [lo, hi] turns up
        const char* errLog;  // expected error text, or null for none
    } cases[] = {
        {3, 7, 3, 7, true, nullptr},
        {7, 3, 3, 7, true, nullptr},
        {-2, 2, -2, 2, true, nullptr},
        {-5, -2, -5, 0, true, "GetRandom max <0 -2"},
        {0, 1, 0, 1, true, nullptr},
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false, nullptr},
        {0, INT32_MAX, 0, INT32_MAX, false, nullptr},
        {INT32_MIN, -1, INT32_MIN, 0, false, "GetRandom max <0 -1"},
    };
    for (const auto& c : cases) {
        // Rows without an error expect an empty log, so what earlier rows logged must be gone.
        // Seeding follows the reset because the reset also drops the source.
        ResetProcessState();
        BattleFuncion::SetRandomSeed(12345);
        std::set<int32_t> seen;
        for (int i = 0; i < 2000; ++i) {
            int32_t v = BattleFuncion::GetRandom(c.min, c.max);
            ASSERT_GE(v, c.lo) << c.min << ".." << c.max;
            ASSERT_LE(v, c.hi) << c.min << ".." << c.max;
            seen.insert(v);
        }
        if (c.allSeen) {
            // The size is computed just for the small ranges: for the full int32 range hi - lo
            // would overflow, and 2000 draws could not cover it anyway.
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1)) << c.min << ".." << c.max;
        }
        if (c.errLog) {
            EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, c.errLog)) << c.min << ".." << c.max;
        } else {
            EXPECT_TRUE(eng::Log::Captured().empty()) << c.min << ".." << c.max;
        }
    }
}

TEST_F(RandomTest, GetRandomWithoutADraw) {
    ExpectLog negative("GetRandom max <0");
    // Each of these returns its value and leaves the sequence where it was.
    struct Case {
        int32_t min, max, want;
        const char* errLog;
    } cases[] = {
        {5, 5, 5, nullptr},
        {-1, -1, -1, nullptr},
        {0, -3, 0, "GetRandom max <0 -3"},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        BattleFuncion::SetRandomSeed(99);
        MersenneTwister ref(99);
        EXPECT_EQ(BattleFuncion::GetRandom(c.min, c.max), c.want);
        // The source's next output must be the very first one for seed 99.
        EXPECT_EQ(BattleFuncion::seedRandom().rand(), ref.rand()) << "no draw for " << c.min << "," << c.max;
        if (c.errLog) {
            EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, c.errLog));
        } else {
            EXPECT_TRUE(eng::Log::Captured().empty());
        }
    }
}

TEST_F(RandomTest, PercentRollCoversZeroToHundred) {
    BattleFuncion::SetRandomSeed(5489);
    // 46662977 leaves 68 when divided by 101, the number of values from 0 to 100 with both ends
    // included.
    EXPECT_EQ(BattleFuncion::GetRandomPCT(), 68);
    std::set<int32_t> seen;
    for (int i = 0; i < 20000; ++i) {
        int32_t v = BattleFuncion::GetRandomPCT();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 100);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 101u);
    EXPECT_TRUE(seen.count(100));
}

// Text is read as a signed whole number and cut to 32 bits: -1 becomes 0xFFFFFFFF and 4294967296,
// which is 2^32, becomes 0. Trailing letters, a lone sign and empty text are refused.
TEST_F(RandomTest, SeedOptionTakesTheLow32Bits) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t seed;
    } cases[] = {
        {"5489", true, 5489u},    {"-1", true, 0xFFFFFFFFu}, {"4294967295", true, 0xFFFFFFFFu},
        {"4294967296", true, 0u}, {"+7", true, 7u},          {"-2147483648", true, 0x80000000u},
        {"", false, 0},           {"12a", false, 0},         {"seed", false, 0},
        {"-", false, 0},
    };
    for (const auto& c : cases) {
        // Each row starts from a known seed, so a refused text can be shown to leave the source as
        // it was.
        BattleFuncion::SetRandomSeed(424242);
        EXPECT_EQ(BattleFuncion::ApplySeedOption(c.text), c.ok) << c.text;
        MersenneTwister want(c.ok ? c.seed : 424242u);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(BattleFuncion::seedRandom().rand(), want.rand()) << c.text;
    }
}

TEST_F(RandomTest, ClockSeededSourceIsRebuiltAfterReset) {
    // In fixed-step runs the wall clock starts at the same instant, so the
    // clock-seeded source repeats from a fresh process to the next.
    std::vector<int32_t> first, second;
    // No seed is set, so the first draw creates the source from the clock. The wide range makes
    // five equal values by chance very unlikely.
    for (int i = 0; i < 5; ++i) first.push_back(BattleFuncion::GetRandom(0, 1000000));
    ResetProcessState();
    for (int i = 0; i < 5; ++i) second.push_back(BattleFuncion::GetRandom(0, 1000000));
    EXPECT_EQ(first, second);
    // No frame runs in this test, so the seed read here is the one the source picks up after the
    // reset.
    MersenneTwister clock(MersenneTwister::ClockSeed());
    ResetProcessState();
    EXPECT_EQ(BattleFuncion::seedRandom().rand(), clock.rand());
}

}  // namespace
