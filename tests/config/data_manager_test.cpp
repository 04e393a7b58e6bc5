// The table registry: names, parsing delivered tables, lookups and the hero
// unlock texts.
#include "config/data_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "config/tables_json_gen.h"
#include "engine/log.h"
#include "tests/config/wire_util.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"

using tables::Json;
using wiretest::Bytes;

namespace {

// Feeds small hand-made tables to the registry and checks what its lookups answer. Rows are
// written as JSON, TableBytes turns them into wire bytes, and Give hands those to ParseLoadedTxt,
// which stores the table under its name and counts it. Getters then read the stored table, and
// parsing the same name again replaces it. Rows are shared objects, so a text changed through one
// getter is seen through the others, and a caller may keep rows of a table that has been replaced.
template <class Table>
Bytes TableBytes(const Json& j) {
    Table t;
    tables::FromJson(t, j);
    return wiretest::Write(t);
}

// Tests compare LoadCount and FailedTables with absolute numbers, which works only if each one
// starts with a fresh registry.
class DataManagerTest : public FreshProcessTest {
  protected:
    DataManager& dm() { return DataManager::Instance(); }
    // An ASSERT in a helper leaves only the helper: a failed parse is reported here, but the
    // calling test goes on.
    void Give(const char* name, const Bytes& b) { ASSERT_TRUE(dm().ParseLoadedTxt(name, &b)) << name; }
};

TEST_F(DataManagerTest, FindEnumIsExactAndCaseSensitive) {
    // An enum value has to equal the position of its name in the array, because callers turn a
    // plain index into the enum by a cast.
    for (int i = 0; i < DataManager::kTableCount; ++i)
        EXPECT_EQ(static_cast<int>(DataManager::FindEnum(DataManager::TXT_NAME_ARRAY[i])), i);
    EXPECT_EQ(DataManager::TXT_NAME_ARRAY[1], "HeroConfig_txtpkg");
    EXPECT_EQ(DataManager::TXT_NAME_ARRAY[12], "ZhufuConfig_txtpkg");
    // Max is the answer for no match. Other letter case, a name without its suffix and an empty
    // name all count as no match.
    EXPECT_EQ(DataManager::FindEnum("heroconfig_txtpkg"), ETXT_NAME::Max);
    EXPECT_EQ(DataManager::FindEnum("HeroConfig"), ETXT_NAME::Max);
    EXPECT_EQ(DataManager::FindEnum(""), ETXT_NAME::Max);
}

TEST_F(DataManagerTest, UnknownNameIsLoggedAndNotCounted) {
    ExpectLog unknown("no table has the resource name \"heroConfig_txtpkg\"");
    const Bytes b{0x19, 0x0C, 0x00};
    // Only the case of the first letter differs from a real table name, and that is enough for the
    // table to be refused.
    EXPECT_FALSE(dm().ParseLoadedTxt("heroConfig_txtpkg", &b));
    EXPECT_EQ(dm().LoadCount(), 0);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "heroConfig_txtpkg"));
}

TEST_F(DataManagerTest, BeforeAnyParseLookupsGiveNull) {
    EXPECT_EQ(dm().GetHeroData(1), nullptr);
    EXPECT_EQ(dm().GetHeroList(), nullptr);
    EXPECT_EQ(dm().GetItemTable(), nullptr);
    EXPECT_EQ(dm().GetStageData(), nullptr);
}

TEST_F(DataManagerTest, AbsentBytesCountAsATableWithoutRows) {
    // A null pointer in place of the bytes is accepted and counted, whereas bytes that break off
    // fail the parse.
    EXPECT_TRUE(dm().ParseLoadedTxt("StageConfig_txtpkg", nullptr));
    EXPECT_EQ(dm().LoadCount(), 1);
    // The holder exists although it has no rows, so finding a holder does not mean that its data
    // can be used.
    ASSERT_NE(dm().GetHolder(ETXT_NAME::StageConfig), nullptr);
    // 0 is the telling id here, since a row without an id answers to it: no default row was made
    // up.
    EXPECT_EQ(dm().GetStageConfig(0), nullptr);
    EXPECT_EQ(dm().GetStageData(), nullptr);
}

TEST_F(DataManagerTest, ParseFailureIsLoggedUncountedAndKeepsCompleteRows) {
    ExpectLog failed("LoadTxtCallBack CardConfig_txtpkg: ");
    Bytes b =
        TableBytes<CardConfigTable>(Json::parse(R"({"Data":[{"id":1,"model":"a"},{"id":2,"model":"b"}]})"));
    // Losing the last three bytes damages the second row after the first is complete. The parse
    // reports failure, yet row 1 is already stored and stays readable, while row 2 is not kept.
    b.resize(b.size() - 3);
    EXPECT_FALSE(dm().ParseLoadedTxt("CardConfig_txtpkg", &b));
    EXPECT_EQ(dm().LoadCount(), 0);
    ASSERT_EQ(dm().FailedTables().size(), 1u);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "CardConfig_txtpkg"));
    EXPECT_NE(dm().GetCardConfig(1), nullptr);
    EXPECT_EQ(dm().GetCardConfig(2), nullptr);
}

TEST_F(DataManagerTest, FirstRowWithAnIdWins) {
    Give("CardConfig_txtpkg", TableBytes<CardConfigTable>(Json::parse(
                                  R"({"Data":[{"id":3,"model":"first"},{"id":3,"model":"second"}]})")));
    Give("StageConfig_txtpkg",
         TableBytes<StageConfigTable>(
             Json::parse(R"({"Data":[{"name":"无编号"},{"id":2,"name":"a"},{"id":2,"name":"b"}]})")));
    Give("ItemConfig_txtpkg",
         TableBytes<ItemConfigTable>(Json::parse(R"({"Data":[{"id":5,"name":"x"},{"id":5}]})")));

    EXPECT_EQ(dm().GetCardConfig(3)->Model(), "first");
    // The map and the list are checked as well as the getter. The map must not let a later row
    // overwrite the first one, while the list keeps both.
    auto& cards = static_cast<CardDataBase&>(*dm().GetHolder(ETXT_NAME::CardConfig));
    EXPECT_EQ(cards.GetDataMap().at(3)->Model(), "first");
    EXPECT_EQ(cards.GetDataList()->size(), 2u);

    EXPECT_EQ(dm().GetStageConfig(2)->Name(), "a");
    EXPECT_EQ(dm().GetStageData()->size(), 3u);
    // A row whose optional id is unset answers a lookup for 0.
    EXPECT_EQ(dm().GetStageConfig(0)->Name(), "无编号");
    EXPECT_EQ(dm().GetStageConfig(9), nullptr);

    EXPECT_EQ(dm().GetItemConfig(5)->Name(), "x");
    EXPECT_EQ(dm().GetItemTable()->Data().size(), 2u);
}

// Lookups go through an id index built at the parse: it must answer as a scan
// of the rows in order would (first row of an id, also far apart, and rows
// without an id as 0), follow a new parse, and not be fooled by a list
// replaced after the parse.
TEST_F(DataManagerTest, IdIndexAnswersAsTheFirstRowInOrder) {
    Json rows = Json::array();
    // This row has no id and comes first, so it has to win the lookup for 0 over the later rows
    // whose id really is 0, such as those for i = 0, 1000 and 2000.
    rows.push_back(Json{{"name", "none"}});
    // 7 and 1000 have no common factor, so each id from 0 to 999 comes up once in every 1000 rows,
    // three times in all and far apart. Id 1, for example, first appears at i = 143, as 143 * 7 =
    // 1001.
    for (int i = 0; i < 3000; ++i) rows.push_back(Json{{"id", (i * 7) % 1000}, {"name", std::to_string(i)}});
    Bytes b = TableBytes<StageConfigTable>(Json{{"Data", rows}});
    StageDataBase stages;
    stages.ParseData(&b);
    const auto& list = stages.GetData()->Data();
    // The plain scan is the reference. The index has to return the very same object, so pointers
    // are compared and not contents.
    for (int id : {0, 1, 7, 993, 999, 500}) {
        std::shared_ptr<StageConfig> first;
        for (const auto& r : list)
            if (r->Id() == id) {
                first = r;
                break;
            }
        // Without this check a missing id would let null equal null below and pass unnoticed.
        ASSERT_NE(first, nullptr) << id;
        EXPECT_EQ(stages.GetData(id), first) << id;
    }
    EXPECT_EQ(stages.GetData(0)->Name(), "none");
    // 1000 and -1 lie just outside the ids in use, one on each side.
    EXPECT_EQ(stages.GetData(1000), nullptr);
    EXPECT_EQ(stages.GetData(-1), nullptr);

    Bytes again = TableBytes<StageConfigTable>(
        Json::parse(R"({"Data":[{"id":7,"name":"new"},{"id":7,"name":"later"}]})"));
    // The second parse has to drop the old index with the old rows: 7 now gives the new first row,
    // and 1, which was found before, gives null.
    stages.ParseData(&again);
    EXPECT_EQ(stages.GetData(7)->Name(), "new");
    EXPECT_EQ(stages.GetData(1), nullptr);

    auto later = std::make_shared<StageConfig>();
    later->SetId(42);
    later->SetName("set");
    // The list is replaced without a parse, so nothing rebuilds the index at this point. An index
    // used without a check would still find 7 and miss 42.
    stages.GetData()->SetData({later});
    EXPECT_EQ(stages.GetData(42), later);
    EXPECT_EQ(stages.GetData(7), nullptr);
}

// All rows carry the same open_des, so that a row whose text was overwritten stands out.
Json Heroes(int n, int firstId) {
    Json rows = Json::array();
    for (int i = 0; i < n; ++i)
        rows.push_back(Json{{"id", firstId + i}, {"name", "英雄"}, {"open_des", "原文"}});
    return Json{{"Data", rows}};
}

TEST_F(DataManagerTest, HeroListOverwritesFourthAndFifthRowsOnlyWithFiveOrMore) {
    // The rule goes by position and row count, not by id. Four rows starting at id 1 include hero
    // 4 and stay unchanged, while five rows starting at id 20 get the new texts on ids 23 and 24.
    struct Case {
        int rows, firstId;
        bool changed;
    } cases[] = {{4, 1, false}, {5, 1, true}, {5, 20, true}, {7, 1, true}};
    for (const Case& c : cases) {
        Give("HeroConfig_txtpkg", TableBytes<HeroConfigTable>(Heroes(c.rows, c.firstId)));
        auto list = dm().GetHeroList();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), static_cast<size_t>(c.rows));
        EXPECT_EQ((*list)[3]->Open_des(), c.changed ? DataManager::kHero4OpenDes : "原文")
            << c.rows << "/" << c.firstId;
        // The fifth row may be read only when there is one.
        if (c.rows > 4) {
            EXPECT_EQ((*list)[4]->Open_des(), DataManager::kHero5OpenDes);
        }
        for (int i = 0; i < c.rows; ++i) {
            if (i != 3 && i != 4) {
                EXPECT_EQ((*list)[i]->Open_des(), "原文");
            }
        }
    }
}

TEST_F(DataManagerTest, HeroDataOverwritesHeroesFourAndFiveByIdAndSetsTheFlag) {
    // With three rows the rule for lists of five or more cannot apply, and ids 5 and 4 sit at
    // positions 0 and 1. A changed text must therefore come from the lookup by id.
    Json j = Json::parse(R"({"Data":[{"id":5},{"id":4,"open_des":"原文"},{"id":1,"open_des":"原文"}]})");
    Give("HeroConfig_txtpkg", TableBytes<HeroConfigTable>(j));
    auto h4 = dm().GetHeroData(4);
    EXPECT_EQ(h4->Open_des(), "最高分获得600分解锁");
    auto h5 = dm().GetHeroData(5);
    EXPECT_EQ(h5->Open_des(), "最高分获得800分解锁");
    // This row came without an open_des, so the flag has to be raised along with the text, or the
    // field would still count as unset.
    EXPECT_TRUE(h5->IsSet().open_des);
    EXPECT_EQ(dm().GetHeroData(1)->Open_des(), "原文");
    EXPECT_EQ(dm().GetHeroData(9), nullptr);
    // The rows are shared: every later reader sees the new text.
    EXPECT_EQ((*dm().GetHeroList())[1]->Open_des(), "最高分获得600分解锁");
}

TEST_F(DataManagerTest, RowListOutlivesAReplacedTable) {
    Give("HeroConfig_txtpkg", TableBytes<HeroConfigTable>(Heroes(2, 1)));
    // The list and the row keep the first table's objects alive. Without that shared ownership the
    // reads after the second Give would touch freed memory.
    auto old = dm().GetHeroList();
    auto row = dm().GetHeroData(2);
    Give("HeroConfig_txtpkg", TableBytes<HeroConfigTable>(Heroes(1, 7)));
    EXPECT_EQ(dm().GetHeroList()->size(), 1u);
    ASSERT_EQ(old->size(), 2u);  // the earlier list is still readable
    EXPECT_EQ(row->Id(), 2);
}

TEST_F(DataManagerTest, OutputAllDataWritesOneFilePerTable) {
    Give("HeroConfig_txtpkg", TableBytes<HeroConfigTable>(Heroes(1, 1)));
    // The process id in the name keeps test runs at the same time from writing to, or removing,
    // each other's folder.
    const std::string dir = ::testing::TempDir() + "/qorv_gamedata_" + std::to_string(::getpid());
    dm().OutputAllData(dir);
    std::ifstream in(dir + "/HeroConfig.json");
    ASSERT_TRUE(in);
    // A full round trip: the file must equal the JSON from which the table's bytes were made.
    EXPECT_EQ(Json::parse(in), Heroes(1, 1));
    std::ifstream item(dir + "/ItemConfig.json");
    ASSERT_TRUE(item);
    // The item table was never given, yet it gets a file too, holding an empty object.
    EXPECT_EQ(Json::parse(item), Json::object());
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Attributes and layers a run adds up come out of a table bounded; values
// within the bounds as they were written.
TEST_F(DataManagerTest, RunValuesAreBoundedAsTablesAreRead) {
    // The largest and smallest 32-bit values, the extremes an int32 field can carry into the
    // limits.
    const int64_t big = 2147483647, small = -2147483647 - 1;
    Give("ItemConfig_txtpkg", TableBytes<ItemConfigTable>(Json::parse(R"({"Data":[{"id":1,"att_value":[)" +
                                                                      std::to_string(big) + R"(,5]}]})")));
    Give("HeroConfig_txtpkg", TableBytes<HeroConfigTable>(
                                  Json::parse(R"({"Data":[{"id":1,"att_value":[)" + std::to_string(small) +
                                              R"(,9999999],"level_att":[)" + std::to_string(big) + "]}]}")));
    Give("BuffConfig_txtpkg", TableBytes<BuffConfigTable>(Json::parse(R"({"Data":[{"id":1,"attribute":[)" +
                                                                      std::to_string(big) + "]}]}")));
    Give("CardConfig_txtpkg",
         TableBytes<CardConfigTable>(Json::parse(
             R"({"Data":[{"id":1,"model":"m","att_value":[)" + std::to_string(big) + R"(],"add_value":[)" +
             std::to_string(small) + R"(],"buff_layer":[)" + std::to_string(big) + ",-3,7]}]}")));
    Give("BattleSkillConfig_txtpkg",
         TableBytes<BattleSkillConfigTable>(
             Json::parse(R"({"Data":[{"id":1,"att_value":[)" + std::to_string(big) + "]}]}")));
    Give("ZhufuConfig_txtpkg", TableBytes<ZhufuConfigTable>(Json::parse(R"({"Data":[{"id":1,"layer":)" +
                                                                        std::to_string(big) + "}]}")));

    // Attributes are limited on both sides, to -kA and kA. Layers run from 0 to kL, which is why
    // -3 becomes 0 while 7 stays as written.
    constexpr int32_t kA = tables::kMaxAttribute, kL = tables::kMaxLayers;
    using V = std::vector<int32_t>;
    EXPECT_EQ(dm().GetItemConfig(1)->Att_value().items(), (V{kA, 5}));
    // 9999999 comes through unchanged, so the attribute limit must not be lowered below it.
    EXPECT_EQ(dm().GetHeroData(1)->Att_value().items(), (V{-kA, 9999999}));
    EXPECT_EQ(dm().GetHeroData(1)->Level_att().items(), (V{kA}));
    EXPECT_EQ(dm().GetBuffData(1)->Attribute().items(), (V{kA}));
    EXPECT_EQ(dm().GetCardConfig(1)->Att_value().items(), (V{kA}));
    EXPECT_EQ(dm().GetCardConfig(1)->Add_value().items(), (V{-kA}));
    EXPECT_EQ(dm().GetCardConfig(1)->Buff_layer().items(), (V{kL, 0, 7}));
    EXPECT_EQ(dm().GetBattleSkillConfig(1)->Att_value().items(), (V{kA}));
    EXPECT_EQ(dm().GetZhufuConfig(1)->Layer(), kL);
}

}  // namespace
