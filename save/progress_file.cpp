/*
 * Turns a progress image into the bytes of the save file and back, and judges whether decoded
 * values are plausible. The format has no tags, so the encoder and decoder must list the same
 * fields in the same order. Decoding runs in stages: a read error up to the achievement arrays
 * fails the file, while the two fields after them fall back to defaults. DecodeProgress does not
 * check the bounds itself, so a caller needs CheckProgressBounds as a second step once ok is true.
 */
#include "save/progress_file.h"

namespace save {

namespace {
// Bytes per entry as given to ReadCount: a stage is its id and its best, 4 each.
constexpr size_t kStageEntryBytes = 8;
constexpr size_t kIdBytes = 4;
}  // namespace

void WriteStageBlock(BinaryWriter& w, const std::vector<Stagedata>& stages, int32_t lastStage) {
    w.WriteInt32(static_cast<int32_t>(stages.size()));
    for (const auto& s : stages) {
        w.WriteInt32(s.id);
        w.WriteInt32(s.num);
    }
    w.WriteInt32(lastStage);
}

void ReadStageBlock(BinaryReader& r, std::vector<Stagedata>& stages, int32_t& lastStage) {
    // The list is emptied and refilled in place, so a ReadError leaves it partly filled; callers
    // pass a target they can throw away.
    stages.clear();
    const int32_t n = r.ReadCount(kStageEntryBytes);
    for (int32_t i = 0; i < n; ++i) {
        Stagedata s;
        s.id = r.ReadInt32();
        s.num = r.ReadInt32();
        stages.push_back(s);
    }
    lastStage = r.ReadInt32();
}

std::vector<uint8_t> EncodeProgress(const ProgressImage& m) {
    BinaryWriter w;
    for (int32_t v : {m.baseRandom, m.diamond, m.gold, m.bone, m.TeachIndex, m.StageId, m.StageNum,
                      m.CurrentHeroID, m.HeroAdNum, m.Level})
        w.WriteInt32(v);
    WriteStageBlock(w, m.stages, m.lastStage);
    w.WriteInt32(static_cast<int32_t>(m.heroes.size()));
    for (const auto& h : m.heroes) h.Save(w);
    w.WriteInt32(static_cast<int32_t>(m.tujian.size()));
    for (int32_t id : m.tujian) w.WriteInt32(id);
    for (int32_t v : m.chengjiuData) w.WriteInt32(v);
    for (int32_t v : m.chengjiuStar) w.WriteInt32(v);
    w.WriteInt32(m.HeroAdNum2);
    w.WriteBool32(m.bHaveBattleSave);
    return w.Take();
}

ProgressDecode DecodeProgress(std::span<const uint8_t> bytes, ProgressImage& m) {
    ProgressDecode d;
    BinaryReader r(bytes);
    try {
        // Goes through pointers because a list of the values themselves would hold copies, and the
        // reads would never reach the image.
        for (int32_t* f : {&m.baseRandom, &m.diamond, &m.gold, &m.bone, &m.TeachIndex, &m.StageId,
                           &m.StageNum, &m.CurrentHeroID, &m.HeroAdNum, &m.Level})
            *f = r.ReadInt32();
        ReadStageBlock(r, m.stages, m.lastStage);
        // Heroes vary in length, 40 bytes without skills and 52 with three, and the skill counts
        // are not known yet, so the smallest size is given.
        const int32_t h = r.ReadCount(HeroData::kMinBlockBytes);
        m.heroes.clear();
        for (int32_t i = 0; i < h; ++i) {
            HeroData hero;
            hero.Load(r);
            m.heroes.push_back(std::move(hero));
        }
        m.tujian.clear();
        const int32_t t = r.ReadCount(kIdBytes);
        for (int32_t i = 0; i < t; ++i) m.tujian.push_back(r.ReadInt32());
        for (auto& v : m.chengjiuData) v = r.ReadInt32();
        for (auto& v : m.chengjiuStar) v = r.ReadInt32();
    } catch (const ReadError& e) {
        d.error = e.what();
        // Shows how far the reader got; ok is still false here.
        d.consumed = r.Position();
        return d;
    }
    // Files written before the last two fields existed end here.
    try {
        m.HeroAdNum2 = r.ReadInt32();
    } catch (const ReadError& e) {
        d.heroAdNum2Error = e.what();
        // Set explicitly, since the caller's image may hold a value from before.
        m.HeroAdNum2 = 0;
    }
    // Has its own try so that a file ending right after HeroAdNum2 keeps that value and only the
    // flag falls back to false.
    try {
        m.bHaveBattleSave = r.ReadInt32() != 0;
    } catch (const ReadError& e) {
        d.flagError = e.what();
        m.bHaveBattleSave = false;
    }
    // Bytes left over after the flag do not fail the file; consumed is then smaller than the input
    // size.
    d.ok = true;
    d.consumed = r.Position();
    return d;
}

std::string CheckProgressBounds(const ProgressImage& m) {
    // Amounts are stored less baseRandom: with a baseRandom of 50, a stored -20 is a shown 30. The
    // sum is made in 64 bits because two large int32 values from a junk file would overflow.
    const auto shown = [&](int32_t stored) { return static_cast<int64_t>(stored) + m.baseRandom; };
    constexpr int64_t kMaxGold = 99999999;
    if (shown(m.gold) < 0 || shown(m.gold) > kMaxGold)
        return "gold " + std::to_string(shown(m.gold)) + " is outside 0.." + std::to_string(kMaxGold);
    if (shown(m.diamond) < 0) return "diamonds " + std::to_string(shown(m.diamond)) + " are below 0";
    if (shown(m.bone) < 0) return "bones " + std::to_string(shown(m.bone)) + " are below 0";
    for (const auto& h : m.heroes)
        for (int32_t level : h.TrainData)
            if (level < 0 || level > HeroData::kMaxStoredTrainLevel)
                return "hero " + std::to_string(h.ID) + " has a training level of " + std::to_string(level);
    // A file of zeros decodes, but no game writes stage 0 (every player starts
    // on stage 1); taking it would lock every stage.
    const auto outside = [](const char* what, int32_t v, int32_t lo, int32_t hi) -> std::string {
        // An empty string means within range, both ends included.
        if (v >= lo && v <= hi) return {};
        return std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
               std::to_string(hi);
    };
    // As loose as the gold's bound, but its own: changing one must not move the other.
    constexpr int32_t kMaxStageNum = 99999999;
    // All three texts are built first, then the first that is not empty is returned. A StageId of
    // 0 gives "StageId 0 is outside 1..20", whatever the other two hold.
    for (auto why : {outside("StageId", m.StageId, 1, kLastLinearStage),
                     outside("StageNum", m.StageNum, 0, kMaxStageNum),
                     outside("lastStage", m.lastStage, 1, kLastLinearStage)})
        if (!why.empty()) return why;
    return {};
}

}  // namespace save
