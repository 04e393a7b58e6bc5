// The text form of records, what Write emits, and the safe list reads.
#include <gtest/gtest.h>

#include "config/tables.h"
#include "engine/log.h"
#include "tests/config/wire_util.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"

using namespace wiretest;

namespace {

// Only fields that are set and present are listed, in schema order. Lists appear as their type
// alone, so this text cannot tell two lists with different contents apart.
TEST(TableText, ToStringListsWhatWriteWouldEmit) {
    LevelConfig level(3);
    level.SetExp(120);
    EXPECT_EQ(level.ToString(), "LevelConfig(Id: 3, Exp: 120)");

    // The id is optional in this record, so even that is left out; records with a required id take
    // it in the constructor.
    BattleSkillConfig empty;
    EXPECT_EQ(empty.ToString(), "BattleSkillConfig()");
    BattleSkillConfig named;
    named.SetName("狂暴");
    named.SetType(2);
    EXPECT_EQ(named.ToString(), "BattleSkillConfig(Name: 狂暴, Type: 2)");

    HeroConfig hero(1);
    hero.SetAtt_value({1, 2});
    hero.SetName(std::nullopt);  // flagged but absent: left out, as Write leaves it out
    EXPECT_EQ(hero.ToString(), "HeroConfig(Id: 1, Att_value: list<i32>)");

    CardConfig card(2, "m_iconpkg");
    card.SetSay({"嗨"});
    EXPECT_EQ(card.ToString(), "CardConfig(Id: 2, Model: m_iconpkg, Say: list<string>)");

    HeroConfigTable table({std::make_shared<HeroConfig>(1)});
    EXPECT_EQ(table.ToString(), "HeroConfigTable(Data: list<HeroConfig>)");
}

// Unlike the other records, this one prints unset fields with their default values, puts no space
// after its commas and writes bools as True or False.
TEST(TableText, KeyedRecordListsEveryFieldWhateverItsFlag) {
    Common::Config::SkillBaseConfig r;
    EXPECT_EQ(r.ToString(),
              "SkillBaseConfig(Id: 0,NameMessageId: 0,HeroId: 0,DescMessageId: 0,SkillIcon: ,Animation: ,"
              "Priority: 0,SkillType: 0,UseType: 0,AtkRange: 0,SkillFlag: 0,CastType: 0,EffectType: 0,"
              "MoveCancel: False,VertigoCancel: False,SilentCancel: False,SheepCancel: False,AttackAim: 0)");
    r.SetSkillIcon("icon");
    r.SetPriority(-2);
    r.SetSheepCancel(true);
    const std::string t = r.ToString();
    // The commas on both sides pin down the whole value: ",Priority: -2," would not match a
    // priority of -20.
    EXPECT_NE(t.find(",SkillIcon: icon,"), std::string::npos) << t;
    EXPECT_NE(t.find(",Priority: -2,"), std::string::npos) << t;
    EXPECT_NE(t.find(",SheepCancel: True,"), std::string::npos) << t;

    Common::Config::Table::SkillBaseConfigTable table;
    EXPECT_EQ(table.ToString(), "SkillBaseConfigTable(SkillBaseConfigMap: )");
}

TEST(TableWrite, OptionalFieldsOnlyWhenSetAndPresent) {
    // Each case holds a function, so nothing is serialized while the array is built. The loop at
    // the end runs them one by one and carries on after a mismatch, which is reported with the
    // case's description.
    struct Case {
        const char* what;
        std::function<Bytes()> write;
        Bytes expect;
    } cases[] = {
        {"id constructor writes field 1 alone", [] { return Write(ConstConfig(3)); }, {0x15, 0x06, 0x00}},
        {"unset i32 of value 0 is not written", [] { return Write(PayConfig(1)); }, {0x15, 0x02, 0x00}},
        {"a set i32 is written even when 0",
         [] {
             PayConfig p(1);
             // Zero is also the value of a price that was never set, so only the flag raised by
             // the setter separates this case from the one before.
             p.SetPrice(0);
             return Write(p);
         },
         {0x15, 0x02, 0x45, 0x00, 0x00}},
        {"flag set, list absent: no field",
         [] {
             CardConfig c(1, "m");
             c.SetSay(std::nullopt);
             return Write(c);
         },
         {0x15, 0x02, 0x28, 0x01, 'm', 0x00}},
        {"empty list<string> keeps its element type",
         [] {
             FuncConfig f(1);
             f.SetParam5({});
             return Write(f);
         },
         {0x15, 0x02, 0x89, 0x08, 0x00}},
        {"empty record without required fields is the stop field",
         [] { return Write(ActionConfig()); },
         {0x00}},
        {"keyed record with only its icon",
         [] {
             Common::Config::SkillBaseConfig r;
             r.SetSkillIcon("a");
             return Write(r);
         },
         {0x08, 0x78, 0x01, 'a', 0x00}},
        {"a bool false is written",
         [] {
             Common::Config::SkillBaseConfig r;
             r.SetMoveCancel(false);
             return Write(r);
         },
         {0x02, 0xE8, 0x02, 0x00}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.write(), c.expect) << c.what;
}

TEST(TableWrite, AbsentRequiredTextOrListFails) {
    // With the id set, the missing model is the only thing left that can make this write fail.
    MonsterConfig m;
    m.SetId(1);
    EXPECT_THROW(Write(m), tp::TProtocolException);
    EXPECT_THROW(Write(HeroConfigTable()), tp::TProtocolException);
    Common::Config::Table::SkillBaseConfigTable t;
    // The map itself is present here; it is the null record under key 1 that makes the write
    // throw.
    t.SetSkillBaseConfigMap({{1, nullptr}});
    EXPECT_THROW(Write(t), tp::TProtocolException);
    // A null table gives an empty result instead of an exception. Serialize is called directly
    // because the Write helper dereferences its result unchecked.
    EXPECT_FALSE(Communication::ThriftSerialize::Serialize(nullptr).has_value());
}

TEST(TableWrite, ReadRowWritesBackTheSamePresentFields) {
    const Bytes b = OneRow([](Writer& r) {
        // Id 99 is not in SkillConfig, and 28 follows it, so the reader has to skip a list and
        // then accept a lower id. The skipped field is gone from the text below.
        r.I32(1, 8).Text(4, "火球").I32List(8, {1, 4}).I32(23, 2).TextList(99, {"skipped"}).I32(28, -1);
    });
    SkillConfigTable t;
    Read(t, b);
    SkillConfigTable again;
    Read(again, Write(t));
    EXPECT_EQ(again.Data()[0]->ToString(),
              "SkillConfig(Id: 8, Describe: 火球, Skill_type: list<i32>, Maxcd: 2, Profession: -1)");
    // The bytes are compared as well because the text shows the list only as list<i32>; a changed
    // element would pass the check above.
    EXPECT_EQ(Write(again), Write(t));
}

class SafeListTest : public FreshProcessTest {};

TEST_F(SafeListTest, ReadPastTheEndLogsAndGivesTheDefault) {
    ExpectLog outOfRange("table list index ");
    HeroConfig h(1);
    h.SetAtt_value({10, 20});
    EXPECT_EQ(h.Att_value()[1], 20);
    // Index 2 equals the size, the first position past the end, and -1 lies before the start. Both
    // give the element type's default instead of reaching outside the list.
    EXPECT_EQ(h.Att_value()[2], 0);
    EXPECT_EQ(h.Att_value()[-1], 0);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "HeroConfig.att_value"));
    // Emptied so that the next check can only be met by what the reads below log.
    eng::Log::Clear();
    // An absent list reads as empty, with the same log.
    EXPECT_EQ(h.Bufflist().size(), 0u);
    EXPECT_EQ(h.Bufflist()[0], 0);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "HeroConfig.bufflist"));

    CardConfig c(1, "m");
    // The default follows the element type: empty text for a list of strings, and a null pointer
    // for a list of records, so a caller has to test a row before using it.
    EXPECT_EQ(c.Say()[3], "");
    HeroConfigTable empty;
    EXPECT_EQ(empty.Data()[0], nullptr);
}

}  // namespace
