/*
 * Turns a run's values into the flat bytes of the snapshot file and back. The bytes carry no tags,
 * so EncodeSnapshot and DecodeSnapshot must walk the fields in exactly the same order, and a field
 * moved in one has to move in the other. Decoding fills the record with raw values, then refuses a
 * stage or level that cannot be played, then clamps the run's stats and counts; ok turns true only
 * after all three steps.
 */
#include "save/battle_snapshot.h"

#include <algorithm>

#include "save/save_tables.h"

namespace save {

namespace {
// Gives 0 past the end, so a companion list shorter than buffid still fills its four bytes for
// each buff.
int32_t At(const std::vector<int32_t>& v, size_t i) {
    return i < v.size() ? v[i] : 0;
}

void Bound(BattleSnapshot& s) {
    const auto stat = [](int32_t& v) { v = std::clamp(v, -kMaxSnapshotStat, kMaxSnapshotStat); };
    stat(s.HP);
    stat(s.MP);
    for (auto& v : s.AddAtt) stat(v);
    for (auto& v : s.EventAtt) stat(v);
    for (auto& v : s.buffLayer) v = std::clamp(v, 0, kMaxBuffLayers);
    for (int32_t* v : {&s.BossBarNum, &s.BossNum, &s.KillBossNum, &s.KillMonsterNum})
        *v = std::clamp(*v, 0, kMaxSnapshotCount);
    // Held as shown - 10 and shown - 51.
    s.score = std::clamp(s.score, -10, kMaxSnapshotStat - 10);
    // Shown gold 0 is held as -51 and the largest shown gold, 10000000, as 9999949, so both limits
    // shift by the same 51.
    s.m_goldNum = std::clamp(s.m_goldNum, -51, kMaxSnapshotStat - 51);
}

// Why the stage or level cannot be played; empty when they can.
std::string Unplayable(const BattleSnapshot& s) {
    if (!rows::StageKnown(s.mapid)) return "no stage " + std::to_string(s.mapid);
    if (s.Level < 0 || s.Level > kMaxSnapshotLevel) return "no level " + std::to_string(s.Level);
    return {};
}
}  // namespace

std::vector<uint8_t> EncodeSnapshot(const BattleSnapshot& s) {
    BinaryWriter w;
    for (int32_t v : {s.mapid, s.heroid, s.BossBarNum, s.BossNum, s.KillBossNum, s.KillMonsterNum, s.score,
                      s.m_goldNum, s.Level})
        w.WriteInt32(v);
    for (int32_t v : s.CardID) w.WriteInt32(v);
    for (size_t i = 0; i < 6; ++i) {
        w.WriteInt32(s.AddAtt[i]);
        w.WriteInt32(s.EventAtt[i]);
    }
    w.WriteInt32(s.HP);
    w.WriteInt32(s.MP);
    for (size_t i = 0; i < 12; ++i) {
        w.WriteInt32(s.SID[i]);
        w.WriteInt32(s.SCD[i]);
        w.WriteInt32(s.SLevel[i]);
        w.WriteInt32(s.SMaxLevel[i]);
    }
    w.WriteInt32(s.SkillNum);
    for (int32_t v : s.ItemCD) w.WriteInt32(v);
    // Entries of a companion list past buffid's length are not written.
    w.WriteInt32(static_cast<int32_t>(s.buffid.size()));
    for (size_t i = 0; i < s.buffid.size(); ++i) {
        w.WriteInt32(s.buffid[i]);
        w.WriteInt32(At(s.buffLayer, i));
        w.WriteInt32(At(s.buffLevel, i));
        w.WriteInt32(At(s.buffSkillID, i));
    }
    w.WriteBoolByte(s.BEndAD);
    return w.Take();
}

SnapshotDecode DecodeSnapshot(std::span<const uint8_t> bytes, BattleSnapshot& s) {
    SnapshotDecode d;
    BinaryReader r(bytes);
    try {
        for (int32_t* f : {&s.mapid, &s.heroid, &s.BossBarNum, &s.BossNum, &s.KillBossNum, &s.KillMonsterNum,
                           &s.score, &s.m_goldNum, &s.Level})
            *f = r.ReadInt32();
        for (auto& v : s.CardID) v = r.ReadInt32();
        for (size_t i = 0; i < 6; ++i) {
            s.AddAtt[i] = r.ReadInt32();
            s.EventAtt[i] = r.ReadInt32();
        }
        s.HP = r.ReadInt32();
        s.MP = r.ReadInt32();
        for (size_t i = 0; i < 12; ++i) {
            s.SID[i] = r.ReadInt32();
            s.SCD[i] = r.ReadInt32();
            s.SLevel[i] = r.ReadInt32();
            s.SMaxLevel[i] = r.ReadInt32();
        }
        s.SkillNum = r.ReadInt32();
        for (auto& v : s.ItemCD) v = r.ReadInt32();
        // The record may already hold buffs, and push_back would add the file's entries behind
        // them.
        s.buffid.clear();
        s.buffLayer.clear();
        s.buffLevel.clear();
        s.buffSkillID.clear();
        // The closing flag byte must still fit after the buffs.
        const int32_t b = r.ReadCount(kSnapshotBuffBytes, 1);
        // With b = 2 the entries take bytes 364 to 395 and leave the closing flag at 396.
        for (int32_t i = 0; i < b; ++i) {
            s.buffid.push_back(r.ReadInt32());
            s.buffLayer.push_back(r.ReadInt32());
            s.buffLevel.push_back(r.ReadInt32());
            s.buffSkillID.push_back(r.ReadInt32());
        }
        s.BEndAD = r.ReadByte() != 0;
    } catch (const ReadError& e) {
        d.error = e.what();
        return d;
    }
    // Checked before Bound because a wrong stage or level is refused, not pulled into range.
    d.error = Unplayable(s);
    if (!d.error.empty()) return d;
    Bound(s);
    d.ok = true;
    return d;
}

}  // namespace save
