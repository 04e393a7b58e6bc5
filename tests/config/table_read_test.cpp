// Reading table resources: the golden encodings, what is skipped, what a
// failure leaves behind, and hostile input.
#include <gtest/gtest.h>
#include <thrift/TApplicationException.h>

#include "config/tables.h"
#include "tests/config/wire_util.h"

using namespace wiretest;

namespace {

constexpr int kInvalidData = tp::TProtocolException::INVALID_DATA;
constexpr int kDepthLimit = tp::TProtocolException::DEPTH_LIMIT;
constexpr int kSizeLimit = tp::TProtocolException::SIZE_LIMIT;
// A negative value cannot collide with a Thrift protocol exception type, as those start at 0, so
// one int can say either how a read failed or that it did not.
constexpr int kSucceeds = -2;

// A lone 0x00 is the stop byte of an empty struct. The row list is field 1 and required here, so
// its absence is an error; the keyed table below accepts the same byte because its map is
// optional.
TEST(TableGolden, StopOnlyTableFailsWithInvalidData) {
    HeroConfigTable t;
    EXPECT_EQ(ProtocolErrorOf(t, {0x00}), kInvalidData);
    EXPECT_FALSE(t.HasData());
}

TEST(TableGolden, ZeroRowTableReadsAsPresentEmptyList) {
    HeroConfigTable t;
    // In the compact protocol 0x19 is a field header: id delta 1 in the high nibble, type 9 (list)
    // in the low one. 0x0C is a list header of size 0 with struct elements, and 0x00 ends the
    // table. An empty list therefore counts as present and is written back, unlike a missing one.
    Read(t, {0x19, 0x0C, 0x00});
    ASSERT_TRUE(t.HasData());
    EXPECT_EQ(t.Data().size(), 0u);
    EXPECT_EQ(Write(t), (Bytes{0x19, 0x0C, 0x00}));
}

TEST(TableGolden, OneRowWithOnlyIdReadsAndWritesBack) {
    // 0x1C announces one struct, 0x15 is field 1 as an i32, and 0x02 is the zigzag form of 1. The
    // first 0x00 ends the row and the second ends the table.
    const Bytes golden{0x19, 0x1C, 0x15, 0x02, 0x00, 0x00};
    HeroConfigTable t;
    Read(t, golden);
    ASSERT_EQ(t.Data().size(), 1u);
    const HeroConfig& h = *t.Data()[0];
    EXPECT_EQ(h.Id(), 1);
    // An unset field still reads as its default, so only the flag tells it from one that was sent
    // empty or zero. The byte-for-byte write below also depends on the flags: a field that is
    // unset must not be written.
    EXPECT_FALSE(h.IsSet().name);
    EXPECT_FALSE(h.HasName());
    EXPECT_EQ(h.Name(), "");
    EXPECT_FALSE(h.HasAtt_value());
    EXPECT_EQ(h.Open_type(), 0);
    EXPECT_FALSE(h.IsSet().open_type);
    EXPECT_EQ(Write(t), golden);
}

TEST(TableGolden, OneRowPayloadsOfSeveralTypes) {
    // Card 7: name "ab", model "m", att_value [1, -1], say ["x", ""].
    const Bytes golden{0x19, 0x1C,                    // field 1 list of 1 struct
                       0x15, 0x0E,                    // id = 7
                       0x18, 0x02, 'a',  'b',         // name
                       0x18, 0x01, 'm',               // model
                       0x19, 0x25, 0x02, 0x01,        // att_value [1, -1]
                       0xC9, 0x28, 0x01, 'x',  0x00,  // say (id 16, delta 12) ["x", ""]
                       0x00, 0x00};
    // Zigzag turns 7 into 0x0E, 1 into 0x02 and -1 into 0x01. 0x25 packs two entries of type 5
    // (i32) into one byte. The header 0xC9 adds 12 to the last id, 4, to reach 16. The empty text
    // in the last list is just its length byte 0x00.
    CardConfigTable t;
    Read(t, golden);
    ASSERT_EQ(t.Data().size(), 1u);
    const CardConfig& c = *t.Data()[0];
    EXPECT_EQ(c.Id(), 7);
    EXPECT_EQ(c.Name(), "ab");
    EXPECT_EQ(c.Model(), "m");
    EXPECT_EQ(c.Att_value().items(), (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(c.Say().items(), (std::vector<std::string>{"x", ""}));
    EXPECT_EQ(Write(t), golden);
}

TEST(TableRead, EmptyOrTruncatedBytesFailWithEndOfInput) {
    // The cuts fall before anything, after the table's field header, after the row's field header,
    // and after a complete id. The last one still fails because a row needs its stop byte, even
    // when all its required fields have arrived.
    for (const Bytes& b : {Bytes{}, Bytes{0x19}, Bytes{0x19, 0x1C, 0x15}, Bytes{0x19, 0x1C, 0x15, 0x02}}) {
        HeroConfigTable t;
        EXPECT_THROW(Read(t, b), tt::TTransportException) << b.size();
    }
}

TEST(TableRead, AbsentTableOrBytesReadNothing) {
    HeroConfigTable t;
    // With no bytes the table stays as it was; this is not the same as an empty buffer, which
    // fails in the test above.
    Communication::ThriftSerialize::DeSerialize(&t, nullptr);
    EXPECT_FALSE(t.HasData());
    const Bytes b{0x19, 0x0C, 0x00};
    Communication::ThriftSerialize::DeSerialize(nullptr, &b);  // no crash, no error
}

TEST(TableRead, FieldOneOfAnotherTypeIsSkippedThenInvalidData) {
    Writer w;
    // The value is skipped by its wire type, so the read reaches the stop byte normally and only
    // then fails for want of the required list.
    w.Begin().I32(1, 5).End();
    HeroConfigTable t;
    EXPECT_EQ(ProtocolErrorOf(t, w.bytes()), kInvalidData);
    EXPECT_FALSE(t.HasData());
}

TEST(TableRead, OtherTableFieldsAndTrailingBytesAreIgnored) {
    Writer w;
    // Ids need not ascend: after 7 the writer goes back to 1, which a delta cannot express, so
    // that header carries the id in full. Reading ends at the table's own stop byte, so the three
    // bytes appended after it are never looked at.
    w.Begin().I32(2, 9).Text(7, "x").Rows(1, 1, [](Writer& r, int) { r.I32(1, 3); }).End();
    Bytes b = w.bytes();
    b.insert(b.end(), {0xFF, 0xFF, 0x07});
    LevelConfigTable t;
    Read(t, b);
    ASSERT_EQ(t.Data().size(), 1u);
    EXPECT_EQ(t.Data()[0]->Id(), 3);
}

TEST(TableRead, MissingRequiredIdFailsTableButKeepsEarlierRows) {
    const Bytes b = Table(3, [](Writer& r, int i) {
        if (i != 1) r.I32(1, 10 + i);
        r.I32(2, 99);
    });
    LevelConfigTable t;
    // Row 1 has no id and fails once its stop byte shows that none came. Row 0, with id 10, was
    // already added; row 2 is never reached, although it is well formed.
    EXPECT_EQ(ProtocolErrorOf(t, b), kInvalidData);
    ASSERT_EQ(t.Data().size(), 1u);
    EXPECT_EQ(t.Data()[0]->Id(), 10);
}

TEST(TableRead, RowThatFailsHalfwayIsNotAdded) {
    Bytes b = Table(2, [](Writer& r, int i) { r.I32(1, i + 1).Text(2, "hero"); });
    // The data ends with the four letters of "hero", the row's stop and the table's stop. Dropping
    // five bytes leaves only the "h" of a text that announced four, so the row breaks off after
    // its id was read.
    b.resize(b.size() - 5);  // cut into the second row's name
    HeroConfigTable t;
    EXPECT_THROW(Read(t, b), tt::TTransportException);
    ASSERT_EQ(t.Data().size(), 1u);
    EXPECT_EQ(t.Data()[0]->Id(), 1);
    EXPECT_EQ(t.Data()[0]->Name(), "hero");
}

TEST(TableRead, CardNeedsBothRequiredFields) {
    struct Case {
        bool id, model;
        int expect;
    } cases[] = {{true, true, kSucceeds}, {true, false, kInvalidData}, {false, true, kInvalidData}};
    for (const Case& c : cases) {
        const Bytes b = OneRow([&](Writer& r) {
            if (c.id) r.I32(1, 4);
            if (c.model) r.Text(3, "m_iconpkg");
        });
        CardConfigTable t;
        EXPECT_EQ(ProtocolErrorOf(t, b), c.expect) << c.id << c.model;
    }
    // A required field sent with another wire type does not count.
    CardConfigTable t;
    // The i32 in field 3 is skipped as mistyped and leaves the required flag unset, so the row
    // fails just as if the model had not been sent.
    EXPECT_EQ(ProtocolErrorOf(t, OneRow([](Writer& r) { r.I32(1, 4).I32(3, 5); })), kInvalidData);
}

TEST(TableRead, OptionalIdMissingReadsAsZero) {
    // Unlike the hero, level and card rows, this record does not require its id, so a row without
    // one is kept and the flag alone shows the gap.
    BattleSkillConfigTable t;
    Read(t, OneRow([](Writer& r) { r.Text(2, "n"); }));
    ASSERT_EQ(t.Data().size(), 1u);
    EXPECT_EQ(t.Data()[0]->Id(), 0);
    EXPECT_FALSE(t.Data()[0]->IsSet().id);
    EXPECT_EQ(t.Data()[0]->Name(), "n");
}

TEST(TableRead, UnknownAndMistypedFieldsAreSkippedAndLaterFieldsStillRead) {
    // Each skip must consume exactly the bytes of its value, or everything after it would be
    // misread. That is why good fields (22 and 25) sit between and after the bad ones.
    const Bytes b = OneRow([](Writer& r) {
        r.I32(1, 2)
            .Text(2, "not a skill field")  // a gap in the schema
            .Double(23, 1.5)               // maxcd with the wrong wire type
            .Struct(16, [](Writer& s) { s.I32(1, 1).TextList(2, {"a"}); })
            .I32(22, 5)              // maxlevel
            .I32List(40, {1, 2})     // above the last id
            .I32(-3, 7)              // negative id
            .Text(24, "mp as text")  // mistyped
            .I32(25, 3);             // quality
    });
    SkillConfigTable t;
    Read(t, b);
    const SkillConfig& s = *t.Data()[0];
    EXPECT_EQ(s.Id(), 2);
    EXPECT_EQ(s.Maxlevel(), 5);
    EXPECT_EQ(s.Quality(), 3);
    EXPECT_EQ(s.Maxcd(), 0);
    EXPECT_FALSE(s.IsSet().maxcd);
    EXPECT_EQ(s.Mp(), 0);
    EXPECT_FALSE(s.IsSet().mp);
}

TEST(TableRead, FieldThatComesTwiceKeepsTheLaterValue) {
    const Bytes b = OneRow([](Writer& r) {
        r.I32(1, 1)
            .I32(2, 100)
            .I32List(5, {1, 2, 3})
            .Text(2, "wrong type")
            .I32(2, 200)
            .I32List(5, {9})
            .I32(1, 6);
    });
    // LevelConfig: field 2 is exp (i32); field 5 is unknown there, so use a hero for the list.
    LevelConfigTable level;
    // For a level, the text in field 2 is mistyped and skipped, and must not disturb the exp
    // values around it: 100 is read, then replaced by 200.
    Read(level, b);
    EXPECT_EQ(level.Data()[0]->Id(), 6);
    EXPECT_EQ(level.Data()[0]->Exp(), 200);
    HeroConfigTable hero;
    Read(hero, b);
    // The second list replaces the first. A reader that appended without clearing would give {1,
    // 2, 3, 9}.
    EXPECT_EQ(hero.Data()[0]->Att_value().items(), (std::vector<int32_t>{9}));
}

TEST(TableRead, TableFieldThatComesTwiceKeepsTheLaterList) {
    Writer w;
    w.Begin()
        .Rows(1, 2, [](Writer& r, int i) { r.I32(1, i + 1); })
        .Rows(1, 1, [](Writer& r, int) { r.I32(1, 42); })
        .End();
    LevelConfigTable t;
    Read(t, w.bytes());
    // The two rows of the first list are dropped when the field comes again, so neither a merge (3
    // rows) nor the first list (2 rows) is right.
    ASSERT_EQ(t.Data().size(), 1u);
    EXPECT_EQ(t.Data()[0]->Id(), 42);
}

TEST(TableRead, ListElementTypeInTheHeaderIsNotChecked) {
    for (tp::TType announced :
         {tp::T_I64, tp::T_STRING, tp::T_STRUCT, tp::T_DOUBLE, tp::T_BOOL, tp::T_BYTE}) {
        HeroConfigTable t;
        // The entries are written as i32 whatever the header announces, and the reader decodes
        // them by the schema's type. Trusting the announced type would misread them: 300, for one,
        // does not fit in a byte.
        Read(t, OneRow([&](Writer& r) { r.I32(1, 1).I32List(5, {300, -2, 0}, announced); }));
        EXPECT_EQ(t.Data()[0]->Att_value().items(), (std::vector<int32_t>{300, -2, 0})) << announced;
    }
}

TEST(TableRead, EmptyListIsPresentWithItsFlagSet) {
    ItemConfigTable t;
    Read(t, OneRow([](Writer& r) { r.I32(1, 1).I32List(10, {}); }));
    const ItemConfig& it = *t.Data()[0];
    // Sending an empty list sets the flag, while att_value, which was not sent, stays absent. Code
    // that tests only for emptiness cannot tell the two apart.
    EXPECT_TRUE(it.HasAtt_type());
    EXPECT_TRUE(it.IsSet().att_type);
    EXPECT_TRUE(it.Att_type().empty());
    EXPECT_FALSE(it.HasAtt_value());
}

// A row holding an unknown field nested `levels` structs deep.
Bytes NestedRow(int levels) {
    return OneRow([&](Writer& r) {
        r.I32(1, 1);
        // The lambda has to call itself, so it is held in a std::function and captured by
        // reference. With 0 left it writes nothing, so `levels` is exactly the number of nested
        // structs.
        std::function<void(Writer&, int)> nest = [&](Writer& w, int left) {
            if (left == 0) return;
            w.Struct(99, [&](Writer& inner) { nest(inner, left - 1); });
        };
        nest(r, levels);
    });
}

TEST(TableRead, NestingDeeperThan64FailsWithTheDepthLimit) {
    // The table is level 1 and the row level 2, so 62 skipped levels reach 64.
    LevelConfigTable ok;
    EXPECT_EQ(ProtocolErrorOf(ok, NestedRow(62)), kSucceeds);
    EXPECT_EQ(ok.Data().size(), 1u);
    LevelConfigTable deep;
    EXPECT_EQ(ProtocolErrorOf(deep, NestedRow(63)), kDepthLimit);
    // The limit is hit while the only row is still being read, so that row is not added.
    EXPECT_EQ(deep.Data().size(), 0u);
}

TEST(TableRead, HostileSizesFailWithoutExhaustingMemory) {
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        // A name declaring 1e9 bytes.
        {"huge string", {0x19, 0x1C, 0x15, 0x02, 0x28, 0x80, 0x94, 0xEB, 0xDC, 0x03}},
        // A table declaring 2^31-1 rows.
        {"huge row count", {0x19, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00}},
        // A row list<i32> declaring 2^31-1 entries.
        {"huge list", {0x19, 0x1C, 0x15, 0x02, 0x49, 0xF5, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x01}},
        // A negative list size.
        {"negative list", {0x19, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}},
        // An unknown field holding a map of 2^31-1 entries.
        {"huge skipped map", {0x19, 0x1C, 0x15, 0x02, 0xFB, 0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x55, 0x00}},
        // An unknown wire type nibble.
        {"bad type", {0x19, 0x1C, 0x15, 0x02, 0x2E, 0x00, 0x00}},
    };
    // Only failure is asked for here; the kind may differ from case to case.
    for (const Case& c : cases) {
        HeroConfigTable t;
        EXPECT_NE(ProtocolErrorOf(t, c.bytes), kSucceeds) << c.what;
    }
    HeroConfigTable t;
    // Index 1 is the huge row count, so this check depends on the order of the cases above.
    EXPECT_EQ(ProtocolErrorOf(t, cases[1].bytes), kSizeLimit);
}

TEST(TableRead, TablesThatWouldTakeFarMoreMemoryThanTheirBytesFailWithInvalidData) {
    // Rows of one byte each (an empty struct) cost hundreds in memory; so do
    // empty strings in a text list. Both fail, well before a gigabyte.
    const auto emptyRows = [](size_t n) {
        // The varint goes out seven bits at a time, lowest first, with the top bit set on all but
        // the last byte. For n = 2^20 that gives 0x80, 0x80, 0x40.
        Bytes b{0x19, 0xFC};  // field 1, a list of structs with a varint count
        for (size_t v = n;; v >>= 7) {
            b.push_back(static_cast<uint8_t>(v < 0x80 ? v : (v & 0x7F) | 0x80));
            if (v < 0x80) break;
        }
        // The count is honest, with one stop byte for each row, so unlike the 2^31-1 rows above it
        // is not refused for its announced size. The failure has to come from the memory the rows
        // take.
        b.resize(b.size() + n + 1, 0x00);  // n empty rows, then the table's stop
        return b;
    };
    const auto emptyTexts = [](size_t n) {
        // The row carries an id, so the list is all that can make it fail. Each empty text takes
        // one length byte on the wire but a whole std::string in memory.
        return OneRow([n](Writer& w) { w.I32(1, 1).TextList(5, std::vector<std::string>(n)); });
    };
    struct Case {
        const char* what;
        // A factory returning the base type lets both table types share one loop, with a fresh
        // table for each case.
        std::function<std::unique_ptr<TBase>()> make;
        Bytes bytes;
    } cases[] = {
        {"1 MB of empty items", [] { return std::make_unique<ItemConfigTable>(); }, emptyRows(1 << 20)},
        {"4 MB of empty items", [] { return std::make_unique<ItemConfigTable>(); }, emptyRows(4 << 20)},
        {"1 MB of empty event texts", [] { return std::make_unique<SJConfigTable>(); }, emptyTexts(1 << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = c.make();
        // Only a protocol exception counts as the right ending. Anything else, such as a failed
        // allocation, escapes the catch and fails the test.
        try {
            Read(*t, c.bytes);
            ADD_FAILURE() << "read";
        } catch (const tp::TProtocolException& e) {
            EXPECT_EQ(e.getType(), kInvalidData);
            EXPECT_NE(std::string(e.what()).find("Invalid data"), std::string::npos) << e.what();
        }
    }
    // The rows read before the bound stay, as with any failure.
    ItemConfigTable items;
    EXPECT_EQ(ProtocolErrorOf(items, emptyRows(1 << 20)), kInvalidData);
    // The count lies strictly between none and all: the bound stops the read partway, not before
    // the first row or after the last.
    EXPECT_GT(items.Data().size(), 0u);
    EXPECT_LT(items.Data().size(), size_t{1} << 20);
}

TEST(TableRead, DenseTablesFarLargerThanTheGamesReadWithinTheBound) {
    // 20,000 items with a name, a description and two lists each.
    const Bytes b = Table(20000, [](Writer& w, int i) {
        // These rows carry real text and lists, as a genuine table would. A memory bound drawn too
        // tightly would refuse them and show up here.
        w.I32(1, i).Text(2, "铁剑" + std::to_string(i)).Text(4, "一把普通的铁剑，攻击力加五。");
        w.I32List(10, {1, 2}).I32List(11, {5, 10});
    });
    ItemConfigTable t;
    EXPECT_EQ(ProtocolErrorOf(t, b), kSucceeds);
    EXPECT_EQ(t.Data().size(), 20000u);
}

// --- the keyed skill base table -------------------------------------------

using Common::Config::SkillBaseConfig;
using Common::Config::Table::SkillBaseConfigTable;

TEST(KeyedTable, StopOnlyTableReadsWithoutMap) {
    SkillBaseConfigTable t;
    Read(t, {0x00});
    EXPECT_FALSE(t.HasSkillBaseConfigMap());
    EXPECT_FALSE(t.IsSet().skillBaseConfigMap);
    EXPECT_EQ(Write(t), (Bytes{0x00}));
}

TEST(KeyedTable, LaterKeyReplacesTheEarlierRecord) {
    SkillBaseConfigTable t;
    // The map key and the record's own id (field 10) are separate values: key 5 ends up with id 3.
    // The second record for key 5 starts from nothing, so the icon from the first one must be
    // gone.
    Read(t, KeyedTable({{5, [](Writer& w) { w.I32(10, 1).Text(60, "a"); }},
                        {7, [](Writer& w) { w.I32(10, 9); }},
                        {5, [](Writer& w) { w.I32(10, 3); }}}));
    const auto& m = t.SkillBaseConfigMap();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m.at(5)->Id(), 3);
    EXPECT_FALSE(m.at(5)->HasSkillIcon());  // not merged into the first record
    EXPECT_EQ(m.at(7)->Id(), 9);
}

TEST(KeyedTable, FieldsByTypeAndUnknownIds) {
    SkillBaseConfigTable t;
    Read(t, KeyedTable({{1, [](Writer& w) {
                             // The compact protocol puts a boolean field's value in the header's
                             // type nibble, with no byte after it. A false must still set the
                             // flag, which is checked apart from the value below.
                             w.Bool(180, false)
                                 .Bool(190, true)
                                 .I32(80, 4)    // priority as i32: skipped
                                 .Byte(90, -5)  // skillType
                                 .I32(15, 1)    // between listed ids
                                 .I32(40, 1)    // a gap
                                 .I32(92, 1)
                                 .I32(5, 1)    // below the first id
                                 .I32(230, 1)  // above the last
                                 .Byte(220, 7);
                         }}}));
    const SkillBaseConfig& r = *t.SkillBaseConfigMap().at(1);
    EXPECT_TRUE(r.IsSet().moveCancel);
    EXPECT_FALSE(r.MoveCancel());
    EXPECT_TRUE(r.VertigoCancel());
    EXPECT_FALSE(r.IsSet().priority);
    EXPECT_EQ(r.Priority(), 0);
    EXPECT_EQ(r.SkillType(), -5);
    EXPECT_EQ(r.AttackAim(), 7);
    // The id is field 10. The i32 values sent under 5 and 15 must not be taken for it, so lookup
    // has to match ids exactly and not settle for a neighbour.
    EXPECT_FALSE(r.IsSet().id);
}

TEST(KeyedTable, CountsNoNestingOfItsOwn) {
    // 64 skipped levels inside a keyed record are within the limit, because
    // neither the table nor the record counts a level.
    auto nested = [](int levels) {
        return KeyedTable({{1, [levels](Writer& w) {
                                std::function<void(Writer&, int)> nest = [&](Writer& x, int left) {
                                    if (left) x.Struct(99, [&](Writer& in) { nest(in, left - 1); });
                                };
                                nest(w, levels);
                            }}});
    };
    SkillBaseConfigTable ok;
    // A list table's row passes with 62 skipped levels at most, as the table and the row use up
    // two. Here all 64 are left for the skipped structs, and the 65th fails.
    EXPECT_EQ(ProtocolErrorOf(ok, nested(64)), kSucceeds);
    SkillBaseConfigTable deep;
    EXPECT_EQ(ProtocolErrorOf(deep, nested(65)), kDepthLimit);
}

TEST(KeyedTable, FailingRecordIsNotStoredAndEarlierEntriesStay) {
    Bytes b = KeyedTable({{1, [](Writer& w) { w.I32(10, 1); }}, {2, [](Writer& w) { w.Text(60, "icon"); }}});
    // The last four bytes are "on", the record's stop and the table's stop, so the text announces
    // four letters and has two.
    b.resize(b.size() - 4);
    SkillBaseConfigTable t;
    EXPECT_THROW(Read(t, b), tt::TTransportException);
    // Key 2 was already read when its record failed, yet it must not appear in the map, not even
    // with an empty record. An entry may be stored only after its record has been read in full.
    EXPECT_EQ(t.SkillBaseConfigMap().size(), 1u);
    EXPECT_TRUE(t.SkillBaseConfigMap().count(1));
}

}  // namespace
