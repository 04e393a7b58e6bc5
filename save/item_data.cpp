/*
 * Keeps one inventory entry, works out its attribute bonuses and moves it to and from the save
 * file. Counts pass through GetNum and SetNum, which apply the offset in 64 bits and clamp the
 * result to the int32 range. The bonuses combine the table row's first attribute, scaled by Level,
 * with the entry's own attribute lists.
 */
#include "save/item_data.h"

#include <algorithm>
#include <limits>

#include "save/save_tables.h"

namespace {
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

// Stores 1 - 10 = -9, which GetNum turns back into a count of 1.
ItemData::ItemData(int32_t id) : ID(id), num(1 - random) {
    init();
}

void ItemData::init() {
    const auto row = save::rows::ItemOf(ID);
    Config = row.row;
    // Without a row Type keeps its earlier value, 7 on a new entry.
    if (row.row) Type = row.Type;
}

int32_t ItemData::GetNum() const {
    return Saturate(static_cast<int64_t>(num) + random);
}

void ItemData::SetNum(int32_t count) {
    num = Saturate(static_cast<int64_t>(count) - random);
}

void ItemData::ChangeNum(int32_t delta) {
    // Works on the count, not on num: with num -7 the count is 3, so a delta of 2 stores 5 - 10 =
    // -5.
    SetNum(Saturate(static_cast<int64_t>(GetNum()) + delta));
}

std::array<int32_t, 5> ItemData::GetAddAtt() const {
    std::array<int32_t, 5> att{};
    auto add = [&att](int32_t kind, int64_t amount) {
        // Kinds outside 0..4 have no slot and are dropped.
        if (kind >= 0 && kind < static_cast<int32_t>(att.size()))
            att[static_cast<size_t>(kind)] = Saturate(att[static_cast<size_t>(kind)] + amount);
    };
    const auto row = Config ? save::rows::ItemOf(Config) : save::rows::ItemOf(ID);
    if (!row.Att_value.empty() && !row.Att_type.empty()) {
        const int64_t base = row.Att_value.front();
        // A fifth of the base, cut to a whole number but at least 1: base 12 gives 2, so level 3
        // adds up to 12 + 2 * 3 = 18, while base 3 gives 0 and is raised to 1.
        const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(base * 0.2));
        add(row.Att_type.front(), base + step * Level);
    }
    for (size_t i = 0; i < atttype.size() && i < attvalue.size(); ++i) add(atttype[i], attvalue[i]);
    return att;
}

void ItemData::Save(save::BinaryWriter& w) const {
    w.WriteInt32(ID);
    w.WriteInt32(num);
    w.WriteInt32(UID);
    w.WriteInt32(Level);
    w.WriteBoolByte(bEquip);
    // The two lists can differ in length, so only full pairs are counted and written.
    const size_t n = std::min(atttype.size(), attvalue.size());
    w.WriteInt32(static_cast<int32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        w.WriteInt32(atttype[i]);
        w.WriteInt32(attvalue[i]);
    }
}

void ItemData::Load(save::BinaryReader& r) {
    ID = r.ReadInt32();
    num = r.ReadInt32();
    UID = r.ReadInt32();
    Level = r.ReadInt32();
    bEquip = r.ReadByte() != 0;
    // Has to follow the read of ID, which the row is looked up by.
    init();
    std::vector<int32_t> types, values;
    const int32_t n = r.ReadCount(8);
    for (int32_t i = 0; i < n; ++i) {
        types.push_back(r.ReadInt32());
        values.push_back(r.ReadInt32());
    }
    atttype = std::move(types);
    attvalue = std::move(values);
}
