// Whole numbers read from outside JSON: in bounds or refused, whatever kind
// of number the parser made of the text.
#include "engine/json_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {
// The widest bounds a case can ask for: when a number is refused under these, its kind or its size
// is the reason, not a narrow range.
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
}  // namespace

// Each row gives the text, both inclusive bounds and the wanted answer. The row for 5 in -10..-1
// guards the mixed-sign comparison: converted to unsigned, -1 would become 18446744073709551615
// and 5 would seem to fit below it. The pair 7..7 shows that a range of one value still accepts
// that value.
TEST(JsonInt, TakesAnIntegerWithinTheBoundsAndNothingElse) {
    const struct {
        const char* text;
        int64_t lo, hi;
        std::optional<int64_t> want;
    } cases[] = {
        {"-128", -128, 127, -128},
        {"127", -128, 127, 127},
        {"-129", -128, 127, std::nullopt},
        {"128", -128, 127, std::nullopt},
        {"7", 7, 7, 7},
        {"6", 7, 7, std::nullopt},
        {"8", 7, 7, std::nullopt},
        {"5", -10, -1, std::nullopt},  // parsed unsigned, the bounds all negative
        {"0", 1, 2147483647, std::nullopt},
        {"2147483647", 1, 2147483647, 2147483647},
        {"2147483648", 1, 2147483647, std::nullopt},
        {"-0", 0, 0, 0},
        {"-0.0", 0, 0, std::nullopt},
        {"1.0", 0, 10, std::nullopt},
        {"1.5", 0, 10, std::nullopt},
        {"1e3", 0, 10000, std::nullopt},
        {"1e300", kMin64, kMax64, std::nullopt},
        {"123456789012345678901234567890", kMin64, kMax64, std::nullopt},  // beyond uint64: a float
        {"9223372036854775807", kMin64, kMax64, kMax64},
        {"-9223372036854775808", kMin64, kMax64, kMin64},
        {"9223372036854775808", kMin64, kMax64, std::nullopt},
        {"18446744073709551615", kMin64, kMax64, std::nullopt},  // not -1
        {"18446744073709551615", -1, -1, std::nullopt},
        {"\"5\"", 0, 10, std::nullopt},
        {"true", 0, 10, std::nullopt},
        {"null", 0, 10, std::nullopt},
        {"[5]", 0, 10, std::nullopt},
        {"{\"i\": 5}", 0, 10, std::nullopt},
    };
    // Comparing whole optionals keeps a refusal apart from a wrong number: a stray 0 does not pass
    // for nullopt.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.lo) + ".." + std::to_string(c.hi));
        const auto j = nlohmann::json::parse(c.text);
        EXPECT_EQ(eng::JsonIntIn(j, c.lo, c.hi), c.want);
        // The order-keeping kind of JSON reads the same.
        EXPECT_EQ(eng::JsonIntIn(nlohmann::ordered_json::parse(c.text), c.lo, c.hi), c.want);
    }
}

// The bounds must be tested before the value is narrowed. Cut to 32 bits, 4294967295 would read as
// -1 and look like a good int32_t.
TEST(JsonInt, ATypesRangeIsItsBounds) {
    const auto of = [](const char* text) { return nlohmann::json::parse(text); };
    EXPECT_EQ(eng::JsonIntOf<int32_t>(of("-2147483648")), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(eng::JsonIntOf<int32_t>(of("2147483647")), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(eng::JsonIntOf<int32_t>(of("-2147483649")), std::nullopt);
    EXPECT_EQ(eng::JsonIntOf<int32_t>(of("2147483648")), std::nullopt);
    EXPECT_EQ(eng::JsonIntOf<int32_t>(of("4294967295")), std::nullopt);  // not -1
    EXPECT_EQ(eng::JsonIntOf<int32_t>(of("2.0")), std::nullopt);
    EXPECT_EQ(eng::JsonIntOf<int64_t>(of("18446744073709551615")), std::nullopt);
    EXPECT_EQ(eng::JsonIntOf<uint8_t>(of("255")), 255);
    EXPECT_EQ(eng::JsonIntOf<uint8_t>(of("256")), std::nullopt);
    // Narrowed first, -1 would turn into 255, the very value accepted two lines above.
    EXPECT_EQ(eng::JsonIntOf<uint8_t>(of("-1")), std::nullopt);
}
