// The direct table reader beside the Thrift runtime's: what it takes it reads
// to the runtime's values, what it declines it leaves untouched, and the
// reads that go through it end as the runtime's alone would.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "config/tables.h"
#include "config/tables_json_gen.h"
#include "tests/config/wire_util.h"

using namespace wiretest;
using Communication::ThriftSerialize;
using tables::Json;

namespace {

// The table written back, or nothing where it cannot be (a required list absent).
std::optional<Bytes> Encoded(const TBase& t) {
    try {
        return Write(t);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// What a read ends in: the exception's type and text ("" when it succeeds),
// and the table it leaves.
struct Outcome {
    std::string error;
    std::optional<Bytes> table;
    bool operator==(const Outcome&) const = default;
};

template <class Read>
Outcome OutcomeOf(TBase& t, Read&& read) {
    Outcome o;
    try {
        read();
    } catch (const tp::TProtocolException& e) {
        o.error = "protocol " + std::to_string(e.getType()) + ": " + e.what();
    } catch (const tt::TTransportException& e) {
        o.error = "transport " + std::to_string(e.getType()) + ": " + e.what();
    } catch (const std::exception& e) {
        o.error = std::string("other: ") + e.what();
    }
    o.table = Encoded(t);
    return o;
}

// Reads `b` into a fresh table and into one holding `before`, directly and
// through the runtime alone: what DeSerialize ends in is the runtime's, and
// the direct reader takes `b` exactly when `taken` says so.
void ExpectAsTheRuntime(const tables::TableSchema& s, const Bytes& b, bool taken, const Bytes& before = {}) {
    for (bool filled : {false, true}) {
        if (filled && before.empty()) continue;
        SCOPED_TRACE(filled ? "over a filled table" : "into a fresh table");
        auto fresh = [&] {
            auto t = s.make();
            if (filled) Read(*t, before);
            return t;
        };
        auto direct = fresh();
        const auto untouched = Encoded(*direct);
        const bool took = ThriftSerialize::DeSerializeDirect(*direct, b.data(), b.size());
        EXPECT_EQ(took, taken);
        auto runtime = fresh();
        const Outcome expected = OutcomeOf(
            *runtime, [&] { ThriftSerialize::DeSerializeWithRuntime(*runtime, b.data(), b.size()); });
        if (took)
            EXPECT_EQ(Encoded(*direct), expected.table);
        else
            EXPECT_EQ(Encoded(*direct), untouched);
        auto both = fresh();
        EXPECT_EQ(OutcomeOf(*both, [&] { Read(*both, b); }), expected);
    }
}

const tables::TableSchema& Schema(const char* record) {
    const tables::TableSchema* s = tables::FindTableSchema(record);
    EXPECT_NE(s, nullptr) << record;
    return *s;
}

TEST(TableDirect, TakesTheGamesTablesWithTheRuntimesValues) {
    int tables = 0;
    for (const char* record : {"ItemConfig", "HeroConfig", "SkillConfig", "BuffConfig", "LevelConfig",
                               "LanguageConfig", "SceneConfig", "ChengjiuConfig", "CardConfig",
                               "BattleSkillConfig", "StageConfig", "SJConfig", "ZhufuConfig"}) {
        SCOPED_TRACE(record);
        std::ifstream in(std::string(QORV_SOURCE_DIR) + "/content/tables/" + record + ".json");
        ASSERT_TRUE(in);
        std::stringstream text;
        text << in.rdbuf();
        const auto& s = Schema(record);
        auto table = s.make();
        s.fromJson(*table, Json::parse(text.str()));
        const Bytes b = Write(*table);
        ExpectAsTheRuntime(s, b, true);
        auto back = s.make();
        ASSERT_TRUE(ThriftSerialize::DeSerializeDirect(*back, b.data(), b.size()));
        EXPECT_EQ(Write(*back), b);
        ++tables;
    }
    EXPECT_EQ(tables, 13);
}

TEST(TableDirect, TakesEveryFieldOfEverySchema) {
    // Each field of its type with a value at an edge of its range, in id
    // order and in reverse (ids the delta cannot reach are written in full).
    for (const auto& s : tables::AllTableSchemas()) {
        SCOPED_TRACE(s.record);
        for (bool reverse : {false, true}) {
            auto fields = s.fields;
            if (reverse) std::reverse(fields.begin(), fields.end());
            const auto row = [&](Writer& w, int i) {
                for (const auto& f : fields) {
                    const std::string t = f.type;
                    if (t == "i32") w.I32(f.id, i % 2 ? INT_MIN : INT_MAX);
                    if (t == "i8") w.Byte(f.id, i % 2 ? -128 : 127);
                    if (t == "bool") w.Bool(f.id, i % 2 == 0);
                    if (t == "string") w.Text(f.id, i % 2 ? "" : std::string(40, 'x') + "文本");
                    if (t == "list<i32>") {
                        std::vector<int32_t> v{INT_MIN, -1, 0, 1, 63, 64, INT_MAX};
                        for (int k = 0; k < 300 * (i % 2); ++k) v.push_back(k * 7919 - 1000000);
                        w.I32List(f.id, v);
                    }
                    if (t == "list<string>") w.TextList(f.id, {"", "甲", std::string(100, 'y')});
                }
            };
            if (s.keyed) {
                ExpectAsTheRuntime(s,
                                   KeyedTable({{INT_MIN, [&](Writer& w) { row(w, 0); }},
                                               {5, [&](Writer& w) { row(w, 1); }},
                                               {5, [&](Writer& w) { row(w, 2); }}}),
                                   true);
            } else {
                ExpectAsTheRuntime(s, Table(20, row), true, Table(2, row));
            }
        }
    }
}

TEST(TableDirect, DeclinesWhatItDoesNotTakeAndTheRuntimeDecides) {
    const Bytes fine = OneRow([](Writer& r) { r.I32(1, 1).Text(2, "hero").I32List(5, {1, 2}); });
    Bytes padded = fine;  // the id's value 1 as a varint of two bytes
    padded[3] = 0x82;
    padded.insert(padded.begin() + 4, 0x00);
    Bytes longVarint = fine;  // the id's value as a varint of 11 bytes
    longVarint.insert(longVarint.begin() + 3, 10, 0x80);
    Bytes longList = fine;  // the list announcing more entries than there are bytes
    longList[longList.size() - 5] = 0xF5;
    longList.insert(longList.end() - 4, 0x7F);
    Bytes cut = fine;
    cut.resize(cut.size() - 4);
    const Bytes emptyRows = [] {
        Bytes b{0x19, 0xFC, 0x80, 0x80, 0x40};  // 2^20 rows
        b.resize(b.size() + (1 << 20) + 1, 0x00);
        return b;
    }();
    struct Case {
        const char* what;
        Bytes bytes;
        bool taken;
    } cases[] = {
        {"plain", fine, true},
        {"a varint longer than it needs", padded, true},
        {"a varint over 10 bytes", longVarint, false},
        {"trailing bytes",
         [&] {
             Bytes b = fine;
             b.insert(b.end(), {0xFF, 0x01});
             return b;
         }(),
         true},
        {"cut short", cut, false},
        {"a list longer than the bytes left", longList, false},
        {"a mistyped field", OneRow([](Writer& r) { r.I32(1, 1).I32(2, 5); }), false},
        {"an unknown field", OneRow([](Writer& r) { r.I32(1, 1).Text(99, "x"); }), false},
        {"another element type announced", OneRow([](Writer& r) { r.I32(1, 1).I32List(5, {7}, tp::T_I64); }),
         false},
        {"the required id missing", OneRow([](Writer& r) { r.Text(2, "x"); }), false},
        {"a field twice", OneRow([](Writer& r) { r.I32(1, 1).Text(2, "a").Text(2, "b").I32(1, 2); }), true},
        {"the table's rows twice",
         [] {
             Writer w;
             w.Begin().Rows(1, 1, [](Writer& r, int) { r.I32(1, 1); });
             w.Rows(1, 2, [](Writer& r, int i) { r.I32(1, 10 + i); }).End();
             return w.bytes();
         }(),
         true},
        {"a stop with a delta", {0x19, 0x1C, 0x15, 0x02, 0x10, 0x00}, true},
        {"rows past the memory bound", emptyRows, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectAsTheRuntime(Schema("HeroConfig"), c.bytes, c.taken, fine);
    }
}

TEST(TableDirect, TakesTablesUpToTheMemoryBoundAndNoFurther) {
    // Empty rows (one byte each) and empty texts cost far more in memory
    // than on the wire: at the largest count the runtime reads, and one more.
    const auto emptyRows = [](size_t n) { return Table(static_cast<int>(n), [](Writer&, int) {}); };
    const auto emptyTexts = [](size_t n) {
        return OneRow([n](Writer& w) { w.I32(1, 1).TextList(5, std::vector<std::string>(n)); });
    };
    struct Case {
        const char* record;
        std::function<Bytes(size_t)> make;
    } cases[] = {{"ItemConfig", emptyRows}, {"SJConfig", emptyTexts}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const auto& s = Schema(c.record);
        const auto reads = [&](size_t n) {
            auto t = s.make();
            const Bytes b = c.make(n);
            try {
                ThriftSerialize::DeSerializeWithRuntime(*t, b.data(), b.size());
                return true;
            } catch (const tp::TProtocolException&) {
                return false;
            }
        };
        size_t lo = 1, hi = size_t{1} << 20;  // reads at lo, not at hi
        ASSERT_TRUE(reads(lo));
        ASSERT_FALSE(reads(hi));
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            (reads(mid) ? lo : hi) = mid;
        }
        ExpectAsTheRuntime(s, c.make(lo), true);
        ExpectAsTheRuntime(s, c.make(hi), false);
    }
}

TEST(TableDirect, DeclinesMapsOfOtherTypes) {
    const auto& s = Schema("SkillBaseConfig");
    const Bytes fine = KeyedTable({{1, [](Writer& w) { w.I32(10, 3); }}});
    Bytes otherKey = fine;  // the map header announcing i64 keys
    otherKey[2] = 0x6C;
    ExpectAsTheRuntime(s, fine, true);
    ExpectAsTheRuntime(s, otherKey, false, fine);
}

}  // namespace
