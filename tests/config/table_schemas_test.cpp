// Every one of the 27 schemas, driven by its field list: all fields survive
// JSON -> bytes -> table -> JSON, a field of the wrong wire type or an id
// outside the schema is skipped, and required fields are enforced.
#include <gtest/gtest.h>

#include <set>

#include "config/tables_json_gen.h"
#include "tests/config/wire_util.h"

using namespace wiretest;
using tables::Json;
using tables::TableSchema;

namespace {

Json Sample(const tables::FieldDesc& f) {
    const std::string t = f.type;
    if (t == "i32") return f.id * 37 - 500;
    if (t == "i8") return -(f.id % 100);
    if (t == "bool") return f.id % 20 == 0;
    if (t == "string") return std::string("文本 ") + f.name;
    if (t == "list<i32>") return Json::array({f.id, -1, 0, 2147483647});
    if (t == "list<string>") return Json::array({"甲", "", f.name});
    ADD_FAILURE() << "no sample for " << t;
    return nullptr;
}

Json FullRow(const TableSchema& s) {
    Json row = Json::object();
    for (const auto& f : s.fields) row[f.name] = Sample(f);
    return row;
}

Json RequiredOnlyRow(const TableSchema& s) {
    Json row = Json::object();
    for (const auto& f : s.fields)
        if (f.required) row[f.name] = Sample(f);
    return row;
}

Json TableOf(const TableSchema& s, const std::vector<Json>& rows) {
    Json list = Json::array();
    int key = 3;
    for (const Json& r : rows) {
        if (s.keyed)
            list.push_back(Json{{"key", key++}, {"value", r}});
        else
            list.push_back(r);
    }
    Json t = Json::object();
    t[s.keyed ? "skillBaseConfigMap" : "Data"] = list;
    return t;
}

Json RoundTrip(const TableSchema& s, const Json& in) {
    auto table = s.make();
    s.fromJson(*table, in);
    const Bytes bytes = Write(*table);
    auto back = s.make();
    Read(*back, bytes);
    Json out;
    s.toJson(*back, out);
    return out;
}

// Writes field `f` with its own wire type and a valid value.
void WriteValid(Writer& w, const tables::FieldDesc& f) {
    const std::string t = f.type;
    if (t == "i32") w.I32(f.id, 1);
    if (t == "i8") w.Byte(f.id, 1);
    if (t == "bool") w.Bool(f.id, true);
    if (t == "string") w.Text(f.id, "m");
    if (t == "list<i32>") w.I32List(f.id, {1});
    if (t == "list<string>") w.TextList(f.id, {"s"});
}

// Writes field `f` with a wire type that is not its own.
void WriteMistyped(Writer& w, const tables::FieldDesc& f) {
    if (std::string(f.type) == "i32")
        w.Text(f.id, "x");
    else
        w.I32(f.id, 1);
}

// A table resource holding one row written by `body`.
Bytes OneRowOf(const TableSchema& s, const std::function<void(Writer&)>& body) {
    if (!s.keyed) return OneRow(body);
    Writer w;
    w.Begin();
    w.p().writeFieldBegin("", tp::T_MAP, 1);
    w.p().writeMapBegin(tp::T_I32, tp::T_STRUCT, 1);
    w.p().writeI32(1);
    w.Begin();
    body(w);
    w.End();
    w.p().writeMapEnd();
    w.p().writeFieldEnd();
    w.End();
    return w.bytes();
}

// The JSON of the single row of a decoded table.
Json OnlyRow(const TableSchema& s, const TBase& table) {
    Json out;
    s.toJson(table, out);
    const Json& list = out.at(s.keyed ? "skillBaseConfigMap" : "Data");
    EXPECT_EQ(list.size(), 1u);
    return s.keyed ? list.at(0).at("value") : list.at(0);
}

class EverySchema : public ::testing::TestWithParam<TableSchema> {};

TEST(TableSchemas, AllTwentySevenAreRegistered) {
    std::set<std::string> names;
    for (const auto& s : tables::AllTableSchemas()) names.insert(s.record);
    EXPECT_EQ(names.size(), 27u);
    for (const char* n : {"ItemConfig", "HeroConfig", "SkillConfig", "BuffConfig", "LevelConfig", "LanguageConfig",
                          "SceneConfig", "ChengjiuConfig", "CardConfig", "BattleSkillConfig", "StageConfig",
                          "SJConfig", "ZhufuConfig", "ActionConfig", "ConstConfig", "CropsConfig", "FuncConfig",
                          "LimitConfig", "LootConfig", "MapConfig", "MonsterConfig", "NameConfig", "PayConfig",
                          "RandomAttConfig", "ShiLianConfig", "WeaponSuitConfig", "SkillBaseConfig"})
        EXPECT_TRUE(names.count(n)) << n;
}

TEST_P(EverySchema, EveryFieldSurvivesTheRoundTrip) {
    const TableSchema& s = GetParam();
    const Json in = TableOf(s, {FullRow(s), RequiredOnlyRow(s)});
    EXPECT_EQ(RoundTrip(s, in), in);
}

TEST_P(EverySchema, MistypedFieldIsSkippedAndStaysUnset) {
    const TableSchema& s = GetParam();
    for (const auto& f : s.fields) {
        const Bytes b = OneRowOf(s, [&](Writer& w) {
            for (const auto& r : s.fields)
                if (r.required && r.id != f.id) WriteValid(w, r);
            WriteMistyped(w, f);
        });
        auto table = s.make();
        if (f.required) {
            EXPECT_EQ(ProtocolErrorOf(*table, b), tp::TProtocolException::INVALID_DATA) << s.record << "." << f.name;
            continue;
        }
        ASSERT_EQ(ProtocolErrorOf(*table, b), -2) << s.record << "." << f.name;
        EXPECT_FALSE(OnlyRow(s, *table).contains(f.name)) << s.record << "." << f.name;
    }
}

TEST_P(EverySchema, IdsOutsideTheSchemaAreSkipped) {
    const TableSchema& s = GetParam();
    std::set<int> known;
    for (const auto& f : s.fields) known.insert(f.id);
    const int last = *known.rbegin();
    const Bytes b = OneRowOf(s, [&](Writer& w) {
        w.I32(0, 5).Text(-1, "neg");
        for (int id = 1; id <= last + 2; ++id)
            if (!known.count(id)) w.I32List(static_cast<int16_t>(id), {7}).Text(static_cast<int16_t>(id), "x");
        for (const auto& f : s.fields) WriteValid(w, f);
        w.Double(static_cast<int16_t>(last + 10), 2.0);
    });
    auto table = s.make();
    ASSERT_EQ(ProtocolErrorOf(*table, b), -2) << s.record;
    const Json row = OnlyRow(s, *table);
    EXPECT_EQ(row.size(), s.fields.size()) << s.record << ": " << row.dump();
}

TEST_P(EverySchema, EmptyRowFailsExactlyWhenAFieldIsRequired) {
    const TableSchema& s = GetParam();
    bool anyRequired = false;
    for (const auto& f : s.fields) anyRequired = anyRequired || f.required;
    auto table = s.make();
    const int r = ProtocolErrorOf(*table, OneRowOf(s, [](Writer&) {}));
    EXPECT_EQ(r, anyRequired ? tp::TProtocolException::INVALID_DATA : -2) << s.record;
    if (!anyRequired) {
        // Written back it is an empty struct again.
        EXPECT_EQ(OnlyRow(s, *table), Json::object());
    }
}

TEST_P(EverySchema, TableTextNamesItsRowsByType) {
    const TableSchema& s = GetParam();
    auto table = s.make();
    s.fromJson(*table, TableOf(s, {FullRow(s)}));
    const std::string expect = s.keyed ? std::string(s.table) + "(SkillBaseConfigMap: map<i32," + s.record + ">)"
                                       : std::string(s.table) + "(Data: list<" + s.record + ">)";
    EXPECT_EQ(table->ToString(), expect);
}

std::string SchemaName(const ::testing::TestParamInfo<TableSchema>& info) { return info.param.record; }

INSTANTIATE_TEST_SUITE_P(Tables, EverySchema, ::testing::ValuesIn(tables::AllTableSchemas()), SchemaName);

}  // namespace
