#pragma once
// Bounds on the table values that go into a run's sums and products: a
// damaged or hostile table cannot push them past 32 bits. Attributes (HP, MP,
// attack and the like, base and per level) within +-kMaxAttribute, buff
// layers within 0..kMaxLayers. Applied as each table is read; a value within
// the bounds is left exactly as it was.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "config/tables.h"

namespace tables {

inline constexpr int32_t kMaxAttribute = 10000000;
inline constexpr int32_t kMaxLayers = 10000;

namespace bounds {
// Calls `set` with the clamped list, only when an entry is out of bounds.
template <class Set>
void List(bool has, const I32List& list, int32_t lo, int32_t hi, Set set) {
    if (!has || std::all_of(list.begin(), list.end(), [&](int32_t v) { return v >= lo && v <= hi; })) return;
    std::vector<int32_t> v = list.items();
    for (auto& x : v) x = std::clamp(x, lo, hi);
    set(std::move(v));
}

template <class Table, class Each>
void Rows(Table& t, Each each) {
    if (!t.HasData()) return;
    for (const auto& row : t.Data())
        if (row) each(*row);
}
}  // namespace bounds

// Tables without such values.
template <class Table>
void BoundValues(Table&) {}

inline void BoundValues(ItemConfigTable& t) {
    bounds::Rows(t, [](ItemConfig& r) {
        bounds::List(r.HasAtt_value(), r.Att_value(), -kMaxAttribute, kMaxAttribute,
                     [&](auto v) { r.SetAtt_value(std::move(v)); });
    });
}

inline void BoundValues(HeroConfigTable& t) {
    bounds::Rows(t, [](HeroConfig& r) {
        bounds::List(r.HasAtt_value(), r.Att_value(), -kMaxAttribute, kMaxAttribute,
                     [&](auto v) { r.SetAtt_value(std::move(v)); });
        bounds::List(r.HasLevel_att(), r.Level_att(), -kMaxAttribute, kMaxAttribute,
                     [&](auto v) { r.SetLevel_att(std::move(v)); });
    });
}

inline void BoundValues(BuffConfigTable& t) {
    bounds::Rows(t, [](BuffConfig& r) {
        bounds::List(r.HasAttribute(), r.Attribute(), -kMaxAttribute, kMaxAttribute,
                     [&](auto v) { r.SetAttribute(std::move(v)); });
    });
}

inline void BoundValues(CardConfigTable& t) {
    bounds::Rows(t, [](CardConfig& r) {
        bounds::List(r.HasAtt_value(), r.Att_value(), -kMaxAttribute, kMaxAttribute,
                     [&](auto v) { r.SetAtt_value(std::move(v)); });
        bounds::List(r.HasAdd_value(), r.Add_value(), -kMaxAttribute, kMaxAttribute,
                     [&](auto v) { r.SetAdd_value(std::move(v)); });
        bounds::List(r.HasBuff_layer(), r.Buff_layer(), 0, kMaxLayers,
                     [&](auto v) { r.SetBuff_layer(std::move(v)); });
    });
}

inline void BoundValues(BattleSkillConfigTable& t) {
    bounds::Rows(t, [](BattleSkillConfig& r) {
        bounds::List(r.HasAtt_value(), r.Att_value(), -kMaxAttribute, kMaxAttribute,
                     [&](auto v) { r.SetAtt_value(std::move(v)); });
    });
}

inline void BoundValues(ZhufuConfigTable& t) {
    bounds::Rows(t, [](ZhufuConfig& r) {
        if (r.Layer() < 0 || r.Layer() > kMaxLayers) r.SetLayer(std::clamp(r.Layer(), 0, kMaxLayers));
    });
}

}  // namespace tables
