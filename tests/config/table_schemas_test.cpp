// Every one of the 27 schemas, driven by its field list: all fields survive
// JSON -> bytes -> table -> JSON, a field of the wrong wire type or an id
// outside the schema is skipped, and required fields are enforced. Records
// pinned field by field below keep their ids, names and types as shipped.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <sstream>

#include "config/tables_json_gen.h"
#include "tests/config/wire_util.h"

using namespace wiretest;
using tables::Json;
using tables::TableSchema;

namespace {

// Chooses the value by the field's type and mixes in its id or name, so two fields of one record
// that trade places give a different row. Id 1 as i32 gives 1 * 37 - 500 = -463. An i8 value stays
// between -99 and 0 for the positive ids used, which fits the signed byte. A type not listed here
// records a failure and yields null, so a new field type needs a sample added.
Json Sample(const tables::FieldDesc& f) {
    const std::string t = f.type;
    if (t == "i32") return f.id * 37 - 500;
    if (t == "i8") return -(f.id % 100);
    // Bools alternate along ids that step by ten: 180 gives true, 190 false, 200 true, 210 false.
    // Both values therefore get through the round trip, and a false that was dropped would show as
    // a missing key.
    if (t == "bool") return f.id % 20 == 0;
    if (t == "string") return std::string("文本 ") + f.name;
    // Besides the id, the list carries a negative number, zero and the largest i32, so both the
    // sign and the full width of an element are tested.
    if (t == "list<i32>") return Json::array({f.id, -1, 0, 2147483647});
    // The empty string in the middle must come back as an element of its own; losing it would
    // shorten the list.
    if (t == "list<string>") return Json::array({"甲", "", f.name});
    ADD_FAILURE() << "no sample for " << t;
    return nullptr;
}

Json FullRow(const TableSchema& s) {
    Json row = Json::object();
    for (const auto& f : s.fields) row[f.name] = Sample(f);
    return row;
}

// For a record without required fields, such as ItemConfig, this is an empty object. The round
// trip then also shows that unset optional fields stay absent instead of coming back as zeros or
// empty text.
Json RequiredOnlyRow(const TableSchema& s) {
    Json row = Json::object();
    for (const auto& f : s.fields)
        if (f.required) row[f.name] = Sample(f);
    return row;
}

// Wraps rows in the JSON shape their table expects. A keyed table takes objects with "key" and
// "value" under skillBaseConfigMap, any other takes the bare rows under Data. Keys count up from
// 3, so two rows get 3 and 4: distinct, since rows sharing a key would compete for one map entry.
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

// Only the bytes link the two tables: the second is made fresh, so a field that Write leaves out
// or Read fails to store cannot appear in the result. Both JSON directions are exercised along the
// way, fromJson on the first table and toJson on the second.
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
    // Exactly one of these tests matches for the six types Sample knows; any other type would
    // write nothing. The values have to agree with ValidValue below, which gives the JSON expected
    // for them.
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
    // An i32 field gets a string and every other type gets an i32, so one comparison is enough to
    // guarantee a mismatch for each type.
    if (std::string(f.type) == "i32")
        w.Text(f.id, "x");
    else
        w.I32(f.id, 1);
}

// A table resource holding one row written by `body`.
Bytes OneRowOf(const TableSchema& s, const std::function<void(Writer&)>& body) {
    // Gives both kinds of table the same one-row form, so the tests can write a row body without
    // caring about the container. In a keyed table the row sits under key 1, which OnlyRow
    // ignores.
    if (!s.keyed) return OneRow(body);
    return KeyedTable({{1, body}});
}

// The JSON of the single row of a decoded table.
Json OnlyRow(const TableSchema& s, const TBase& table) {
    // The size check does not stop the function, so with an empty list the at(0) below throws, and
    // the test fails there too. The row is returned by value because the list it comes from lives
    // in the local document.
    Json out;
    s.toJson(table, out);
    const Json& list = out.at(s.keyed ? "skillBaseConfigMap" : "Data");
    EXPECT_EQ(list.size(), 1u);
    return s.keyed ? list.at(0).at("value") : list.at(0);
}

// The parameter is a whole schema, so each TEST_P below runs once per registered record and finds
// its fields, factory and JSON converters in GetParam().
class EverySchema : public ::testing::TestWithParam<TableSchema> {};

TEST(TableSchemas, AllTwentySevenAreRegistered) {
    // A set counts distinct names, so one record registered twice cannot stand in for a missing
    // one. With the size fixed at 27 and the 27 names below all found, the registry holds exactly
    // these records.
    std::set<std::string> names;
    for (const auto& s : tables::AllTableSchemas()) names.insert(s.record);
    EXPECT_EQ(names.size(), 27u);
    for (const char* n :
         {"ItemConfig",       "HeroConfig",     "SkillConfig",    "BuffConfig",      "LevelConfig",
          "LanguageConfig",   "SceneConfig",    "ChengjiuConfig", "CardConfig",      "BattleSkillConfig",
          "StageConfig",      "SJConfig",       "ZhufuConfig",    "ActionConfig",    "ConstConfig",
          "CropsConfig",      "FuncConfig",     "LimitConfig",    "LootConfig",      "MapConfig",
          "MonsterConfig",    "NameConfig",     "PayConfig",      "RandomAttConfig", "ShiLianConfig",
          "WeaponSuitConfig", "SkillBaseConfig"})
        EXPECT_TRUE(names.count(n)) << n;
}

TEST_P(EverySchema, EveryFieldSurvivesTheRoundTrip) {
    const TableSchema& s = GetParam();
    // The sparse row follows the full one in the same table, so values that leaked from one row
    // into the next would show up as extra keys. Comparing the whole document also checks the
    // order of the rows.
    const Json in = TableOf(s, {FullRow(s), RequiredOnlyRow(s)});
    EXPECT_EQ(RoundTrip(s, in), in);
}

TEST_P(EverySchema, MistypedFieldIsSkippedAndStaysUnset) {
    const TableSchema& s = GetParam();
    // Builds a separate resource for each field, so a failure names the one field whose wrong type
    // was not handled.
    for (const auto& f : s.fields) {
        const Bytes b = OneRowOf(s, [&](Writer& w) {
            // The other required fields are written correctly, so a failed read can only come from
            // `f`. For LevelConfig, a mistyped exp comes with a valid id and the read succeeds; a
            // mistyped id leaves a required field unset.
            for (const auto& r : s.fields)
                if (r.required && r.id != f.id) WriteValid(w, r);
            // The wrong field comes last whatever its id, so ids may run backwards on the wire and
            // the reader cannot count on ascending order.
            WriteMistyped(w, f);
        });
        auto table = s.make();
        // Skipping a required field leaves it unset, and that is reported as INVALID_DATA. The
        // table is then only partly read, so its row is not looked at.
        if (f.required) {
            EXPECT_EQ(ProtocolErrorOf(*table, b), tp::TProtocolException::INVALID_DATA)
                << s.record << "." << f.name;
            continue;
        }
        // -2 is ProtocolErrorOf's result for a read that raised nothing.
        ASSERT_EQ(ProtocolErrorOf(*table, b), -2) << s.record << "." << f.name;
        EXPECT_FALSE(OnlyRow(s, *table).contains(f.name)) << s.record << "." << f.name;
    }
}

TEST_P(EverySchema, IdsOutsideTheSchemaAreSkipped) {
    const TableSchema& s = GetParam();
    std::set<int> known;
    for (const auto& f : s.fields) known.insert(f.id);
    // The set is ordered, so its last element is the highest id. This needs a schema with at least
    // one field.
    const int last = *known.rbegin();
    const Bytes b = OneRowOf(s, [&](Writer& w) {
        w.I32(0, 5).Text(-1, "neg");
        // Fills each gap in the numbering and the two ids past the end, each once as a list and
        // once as text. ChengjiuConfig uses 1 to 5 and 7 to 11, so ids 6, 12 and 13 are written.
        for (int id = 1; id <= last + 2; ++id)
            if (!known.count(id))
                w.I32List(static_cast<int16_t>(id), {7}).Text(static_cast<int16_t>(id), "x");
        // The valid fields follow the unknown ones on purpose: if skipping took a byte too many or
        // too few, these would be misread.
        for (const auto& f : s.fields) WriteValid(w, f);
        w.Double(static_cast<int16_t>(last + 10), 2.0);
    });
    auto table = s.make();
    ASSERT_EQ(ProtocolErrorOf(*table, b), -2) << s.record;
    const Json row = OnlyRow(s, *table);
    // Equal counts mean that all known fields arrived and that none of the unknown ones left a key
    // behind.
    EXPECT_EQ(row.size(), s.fields.size()) << s.record << ": " << row.dump();
}

TEST_P(EverySchema, EmptyRowFailsExactlyWhenAFieldIsRequired) {
    const TableSchema& s = GetParam();
    bool anyRequired = false;
    for (const auto& f : s.fields) anyRequired = anyRequired || f.required;
    auto table = s.make();
    // The body writes nothing, so the row is a struct with just its stop field. That makes it well
    // formed, and only the check for required fields can reject it.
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
    // A row is loaded first because the text of a table depends on its container being present; a
    // keyed table without a map prints nothing after the colon. The text names the row type and
    // none of the row's values.
    s.fromJson(*table, TableOf(s, {FullRow(s)}));
    const std::string expect = s.keyed
                                   ? std::string(s.table) + "(SkillBaseConfigMap: map<i32," + s.record + ">)"
                                   : std::string(s.table) + "(Data: list<" + s.record + ">)";
    EXPECT_EQ(table->ToString(), expect);
}

// Records as their resources were made: a schema edit that moves, renames
// or retypes one of these fields would misread every resource already
// shipped. Each field is "id name type", with "required" where it is.
struct Pinned {
    const char* record;
    // Commas separate the fields and spaces the words within one, so neither may occur inside a
    // name or type. Where the text is split over several literals, each piece has to keep its
    // trailing comma.
    const char* fields;
};
// Twenty of the 27 records are pinned. Gaps in the ids, such as 11 to 17 in HeroConfig, belong to
// the layout and must not be closed. Fields stand in the order of the schema's own list, since the
// comparison below depends on it.
const Pinned kPinned[] = {
    {"HeroConfig",
     "1 id i32 required, 2 name string, 3 model string, 5 att_value list<i32>, 6 icon string, "
     "7 desc string, 9 type i32, 10 team_skill i32, 11 level_att list<i32>, 17 nameid i32, "
     "18 normal_skill i32, 25 modelbase string, 27 skillidlist list<i32>, 29 skill_hiteff string, "
     "30 skill_eff string, 32 skill_sound string, 33 die_sound string, 34 name2 string, "
     "35 bufflist list<i32>, 36 open_des string, 37 open_type i32, 38 open_value i32, 39 nameid2 i32, "
     "40 descid i32, 41 open_desid i32"},
    {"LanguageConfig",
     "1 id i32 required, 2 cn string, 3 en string, 4 cn_hk string, 5 putaoya string, "
     "6 yinniyu string, 7 taiyu string, 8 spanish string"},
    {"LevelConfig", "1 id i32 required, 2 exp i32, 3 killnum i32"},
    {"ChengjiuConfig",
     "1 id i32 required, 2 desc string, 3 neednum i32, 4 desc_id i32, 5 name string, "
     "7 namelid string, 8 desclid string, 9 skillid i32, 10 star i32, 11 type i32"},
    {"SkillConfig",
     "1 id i32 required, 3 name string, 4 describe string, 5 icon string, 6 cast_type i32, "
     "7 cast_target_type i32, 8 skill_type list<i32>, 9 skill_target_list list<i32>, "
     "10 skill_value1 list<i32>, 11 skill_value2 list<i32>, 12 skill_value3 list<i32>, "
     "13 skill_leveladd list<i32>, 15 skill_target_pct list<i32>, 17 describelid i32, "
     "18 aniname string, 20 skill_hit_effect string, 21 skill_hit_pos_type i32, 22 maxlevel i32, "
     "23 maxcd i32, 24 mp i32, 25 quality i32, 26 damagetype i32, 27 sceneskill i32, "
     "28 profession i32, 29 skill_effect string, 30 skill_sound string, 31 btp i32, 32 nameid i32, "
     "33 describeid i32"},
    {"BuffConfig",
     "1 id i32 required, 2 name string, 3 icon string, 4 priority i32, 5 time i32, 6 tick_time i32, "
     "7 buff_type i32, 8 effect_res string, 9 attribute_id list<i32>, 10 attribute list<i32>, "
     "11 attribute_pct list<i32>, 12 target_rate i32, 13 value1 i32, 14 value2 i32, 15 value3 i32, "
     "16 bshow i32, 17 ticktype i32, 18 nameid i32, 19 desc string, 20 effect_tick string, "
     "21 leveladd i32, 22 value4 string, 24 descid i32"},
    {"BattleSkillConfig",
     "1 id i32, 2 name string, 3 desc string, 4 icon string, 5 type i32, 6 quality i32, "
     "7 att_type list<i32>, 8 att_value list<i32>, 9 pct i32, 10 maxnum i32, 11 opennum i32, "
     "12 buffid i32, 13 openstage i32, 16 show_type i32, 17 nameid i32, 18 descid i32, "
     "19 limitstage i32"},
    {"SJConfig",
     "1 id i32 required, 2 name string, 3 desc string, 4 pct i32, 5 sjdes list<string>, "
     "6 type list<i32>, 7 value1 list<i32>, 8 value2 list<i32>, 9 usetype list<i32>, "
     "10 usevalue1 list<i32>, 11 usevalue2 list<i32>, 12 nameid i32, 13 descid i32, "
     "14 sjdesid list<i32>"},
    {"ZhufuConfig", "1 id i32, 2 pct i32, 3 layer i32, 4 limit i32, 5 type i32"},
    {"CardConfig",
     "1 id i32 required, 2 name string, 3 model string required, 4 att_value list<i32>, "
     "5 desc string, 6 skill_list list<i32>, 7 type i32, 9 sound string, 10 subtype i32, "
     "11 bg string, 12 sellgold i32, 13 buff_list list<i32>, 14 buff_layer list<i32>, "
     "15 add_value list<i32>, 16 say list<string>, 17 nameid i32, 18 descid i32"},
    {"ItemConfig",
     "1 id i32, 2 name string, 3 icon string, 4 desc string, 5 type i32, 7 quality i32, "
     "10 att_type list<i32>, 11 att_value list<i32>, 12 namelid i32, 13 changeres string, "
     "14 changepos i32, 15 professionlimit list<i32>, 16 buffid i32, 21 subtype i32, 22 nameid i32, "
     "23 descid i32, 24 skill_id i32, 25 upuse_ids list<i32>, 26 upuse_nums list<i32>, 27 value1 i32, "
     "28 sellgold i32"},
    {"StageConfig",
     "1 id i32, 2 name string, 3 type i32, 4 bossid list<i32>, 5 monster_id list<i32>, "
     "6 sub_type i32, 7 start_level i32, 9 add_level i32, 10 loot_gold i32, 11 valuelist list<i32>, "
     "12 sp_m_id list<i32>, 13 open_id i32, 14 open_score i32, 15 open_desc string, "
     "16 add_level_list list<i32>, 17 max_layer i32, 18 nameid i32, 19 open_descid i32"},
    {"SceneConfig",
     "1 id i32, 2 name string, 3 type i32, 4 nameid i32, 5 stagenum i32, 7 map_res string, "
     "8 sound_res string, 9 monster_id1 list<i32>, 10 monster_num1 list<i32>, "
     "11 monster_id2 list<i32>, 12 monster_num2 list<i32>, 13 monster_id3 list<i32>, "
     "14 monster_num3 list<i32>, 15 monster_id4 list<i32>, 16 monster_num4 list<i32>, "
     "17 monster_id5 list<i32>, 18 monster_num5 list<i32>, 19 gold list<i32>"},
    {"ConstConfig", "1 id i32 required, 2 value i32, 3 values list<i32>"},
    {"LimitConfig",
     "1 id i32 required, 2 limit_id list<i32>, 3 target list<i32>, 4 op list<i32>, "
     "5 param1 list<i32>, 6 param2 list<i32>, 7 param3 list<i32>, 8 param4 list<i32>, "
     "9 param5 list<string>"},
    {"LootConfig",
     "1 id i32, 2 loot_type i32, 3 rate list<i32>, 4 reward_type list<i32>, 5 value1 list<i32>, "
     "6 value2 list<i32>, 7 max_value1 list<i32>, 8 count list<i32>, 9 show list<i32>"},
    {"MonsterConfig",
     "1 id i32 required, 2 name string, 3 model string required, 4 att_value list<i32>, "
     "5 desc string, 6 skill_list list<i32>, 7 type i32, 9 sound string"},
    {"PayConfig",
     "1 id i32 required, 2 name string, 3 desc string, 4 icon string, 5 price i32, 6 type i32, "
     "7 diamond i32, 8 first_diamond i32, 9 voucher i32, 10 sort i32, 11 ios_product_id string, "
     "12 exp i32, 13 item_id i32, 14 timestamp i32, 15 discount_price i32, 16 title_name string, "
     "17 level i32"},
    {"RandomAttConfig",
     "1 id i32, 2 type i32, 3 rate i32, 4 att_type i32, 5 att_value_min i32, 6 att_value_max i32, "
     "7 quality i32"},
    {"SkillBaseConfig",
     "10 id i32, 20 nameMessageId i32, 30 heroId i32, 50 descMessageId i32, 60 skillIcon string, "
     "70 animation string, 80 priority i8, 90 skillType i8, 91 useType i8, 100 atkRange i32, "
     "110 skillFlag i8, 120 castType i8, 170 effectType i8, 180 moveCancel bool, "
     "190 vertigoCancel bool, 200 silentCancel bool, 210 sheepCancel bool, 220 attackAim i8"},

};

// Parses a pinned list into descriptors whose name and type point into `names`, so the caller must
// keep `names` alive as long as the result. A deque leaves its elements in place on push_back; a
// vector could move the strings and leave the pointers dangling.
std::vector<tables::FieldDesc> PinnedFields(const Pinned& p, std::deque<std::string>& names) {
    std::vector<tables::FieldDesc> out;
    std::stringstream all(p.fields);
    std::string item;
    while (std::getline(all, item, ',')) {
        std::stringstream words(item);
        int id = 0;
        std::string name, type, req;
        // Extraction skips the space after each comma. "3 model string required" fills all four
        // words, while "2 name string" leaves req empty, so the field counts as optional.
        words >> id >> name >> type >> req;
        names.push_back(name);  // a deque: the descs keep pointing into it
        names.push_back(type);
        out.push_back({static_cast<int16_t>(id), names[names.size() - 2].c_str(), names.back().c_str(),
                       req == "required"});
    }
    return out;
}

// The JSON of the value WriteValid puts on the wire.
Json ValidValue(const std::string& type) {
    // Must change together with WriteValid. Any type not tested for falls through to the
    // list<string> value.
    if (type == "i32" || type == "i8") return 1;
    if (type == "bool") return true;
    if (type == "string") return "m";
    if (type == "list<i32>") return Json::array({1});
    return Json::array({"s"});
}

TEST(PinnedSchemas, FieldIdsNamesAndTypesStayAsShipped) {
    for (const Pinned& p : kPinned) {
        SCOPED_TRACE(p.record);
        const TableSchema* s = tables::FindTableSchema(p.record);
        // A null schema ends the whole test here, because the code below dereferences it; the
        // records after this one are then not checked.
        ASSERT_NE(s, nullptr);
        std::deque<std::string> names;
        const auto want = PinnedFields(p, names);
        // Both sides are rendered as one line per field, so a single comparison catches a moved,
        // renamed, retyped, added or removed field and its failure message shows the lines that
        // differ.
        std::string got, expected;
        for (const auto& f : s->fields)
            got +=
                std::to_string(f.id) + " " + f.name + " " + f.type + (f.required ? " required" : "") + "\n";
        for (const auto& f : want)
            expected +=
                std::to_string(f.id) + " " + f.name + " " + f.type + (f.required ? " required" : "") + "\n";
        EXPECT_EQ(got, expected);
    }
}

TEST(PinnedSchemas, EachFieldReadsFromItsOwnIdAndWireType) {
    // Bytes written from the pinned list alone, so the generated reader is
    // checked against the ids and types, not against its own field list.
    for (const Pinned& p : kPinned) {
        SCOPED_TRACE(p.record);
        const TableSchema* s = tables::FindTableSchema(p.record);
        ASSERT_NE(s, nullptr);
        std::deque<std::string> names;
        const auto fields = PinnedFields(p, names);
        Json expected = Json::object();
        // If the reader took LevelConfig's exp from id 4 instead of 2, the field written at id 2
        // would be skipped and exp would be missing from the decoded row.
        for (const auto& f : fields) expected[f.name] = ValidValue(f.type);
        auto table = s->make();
        ASSERT_EQ(ProtocolErrorOf(*table, OneRowOf(*s,
                                                   [&](Writer& w) {
                                                       for (const auto& f : fields) WriteValid(w, f);
                                                   })),
                  -2);
        // Comparing whole rows also fails on a key that the pinned list does not have.
        EXPECT_EQ(OnlyRow(*s, *table), expected);
    }
}

// The record name becomes the last part of the test name, as in
// Tables/EverySchema.EveryFieldSurvivesTheRoundTrip/HeroConfig. GoogleTest requires these suffixes
// to be unique and made of letters, digits or underscores.
std::string SchemaName(const ::testing::TestParamInfo<TableSchema>& info) {
    return info.param.record;
}

INSTANTIATE_TEST_SUITE_P(Tables, EverySchema, ::testing::ValuesIn(tables::AllTableSchemas()), SchemaName);

}  // namespace
