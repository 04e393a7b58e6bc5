/*
 * Writes and reads one hero's record and looks up the hero's table row on first need. Save and
 * Load must keep the same field order, since no names or tags are written with the values.
 */
#include "save/hero_data.h"

#include "save/save_tables.h"

void HeroData::Save(save::BinaryWriter& w) const {
    w.WriteInt32(ID);
    w.WriteInt32(Score);
    w.WriteInt32(TFPoint);
    for (int32_t v : TrainData) w.WriteInt32(v);
    w.WriteInt32(static_cast<int32_t>(SkillList.size()));
    for (int32_t id : SkillList) w.WriteInt32(id);
}

void HeroData::Load(save::BinaryReader& r) {
    ID = r.ReadInt32();
    Score = r.ReadInt32();
    TFPoint = r.ReadInt32();
    for (auto& v : TrainData) v = r.ReadInt32();
    SkillList.clear();
    const int32_t s = r.ReadCount(4);
    for (int32_t i = 0; i < s; ++i) SkillList.push_back(r.ReadInt32());
}

void HeroData::init() {
    // An attached row is kept, while a lookup that gave none is tried again on the next call.
    if (!heroConfig) heroConfig = save::rows::HeroRow(ID);
}

std::string HeroData::GetName() {
    init();
    return save::rows::HeroName(heroConfig.get());
}
