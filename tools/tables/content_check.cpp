/*
 * Loads thirteen design tables from JSON and collects a readable line for every broken rule,
 * without stopping at the first one. Run drives it in three steps: parse every file, gather each
 * table's row ids into sets while catching duplicates, then walk the rows and test their values
 * against those sets. The steps depend on that order, because tables refer to each other in both
 * directions and a lookup is only right once the target's set is full. All checks append to one
 * shared problem list, and an empty list means the tables passed.
 */
#include "tools/tables/content_check.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "config/skill_kinds.h"
#include "config/tables_json_gen.h"

namespace tablestool {
namespace {

// Text ids the code looks up by number (the UI's text constants, the box and
// profession names, the mode tips).
constexpr int kFixedTextIds[] = {
    90,   2000, 2001, 2002, 2003, 2004, 2005, 2006, 2018, 2019, 2020,  2021,  2022,  2023, 2024, 2025, 2026,
    2027, 2028, 2029, 2030, 2031, 2032, 2033, 2034, 2036, 2037, 2038,  2039,  2040,  2041, 2042, 2043, 2044,
    2045, 2046, 2047, 2048, 2049, 2051, 2052, 2054, 2055, 2056, 2058,  2059,  2060,  2061, 2093, 2096, 2106,
    2107, 2108, 2109, 2110, 2111, 2112, 2113, 2114, 2115, 2116, 10010, 10099, 10120, 10121};
constexpr int kFixedHeroIds[] = {1, 2, 3, 4, 5, 6, 7, 8};
// Stage ids are not contiguous here: 1 to 12, then 18.
constexpr int kFixedStageIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18};
constexpr int kFixedSkillIds[] = {1};
// The bottom card, breakthrough, portal, loot, box, shop, poison bottle,
// altars, gold mine, dice, boss reward, the first run's guide, the portal caves.
constexpr int kFixedCardIds[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 48, 49};
// Poison, the curse-spell and witch buffs, the late bosses' buff, goblin flight.
constexpr int kFixedBuffIds[] = {101, 102, 103, 104, 105, 106, 107, 108, 147, 304};
// Kinds run from 1 to this number. The message in Achievements spells the range out as "1 to 10",
// so the two have to change together.
constexpr int kAchievementKinds = 10;

// Card kinds whose numbers the run reads from att_value.
constexpr int kCardMonster = 0;
constexpr int kCardHpPotion = 1;
constexpr int kCardMpPotion = 2;
constexpr int kCardGold = 5;
constexpr int kCardPoison = 12;
// Buff kinds whose value3 names a further buff (kind 54 also value2).
constexpr int kBuffsGivingValue3[] = {25, 29, 36, 37, 39, 52, 53, 54, 72, 104, 105};
// The value2 test sits inside the loop over kBuffsGivingValue3, so this kind has to stay in that
// list too or its value2 goes unchecked.
constexpr int kBuffBossBuffs = 54;
// Random event cost kind that names a buff; reward kinds that draw blessing rows.
constexpr int kEventCostBuff = 5;
// These two are values of an event's type list. They differ from the type column of ZhufuConfig,
// where 1 is a blessing and 2 a curse, so event kind 11 is matched with ZhufuConfig type 2.
constexpr int kEventBlessing = 1;
constexpr int kEventCurse = 11;

// Holds the state of one pass. The id sets and the problem list are never cleared, so a second Run
// on the same object would report the ids kept in fields as duplicates; CheckContent builds a new
// object for each call.
class Checker {
  public:
    explicit Checker(std::string dir) : dir_(std::move(dir)) {}

    std::vector<std::string> Run() {
        hero_ = Load<HeroConfigTable>("HeroConfig");
        skill_ = Load<SkillConfigTable>("SkillConfig");
        buff_ = Load<BuffConfigTable>("BuffConfig");
        card_ = Load<CardConfigTable>("CardConfig");
        stage_ = Load<StageConfigTable>("StageConfig");
        item_ = Load<ItemConfigTable>("ItemConfig");
        lang_ = Load<LanguageConfigTable>("LanguageConfig");
        level_ = Load<LevelConfigTable>("LevelConfig");
        scene_ = Load<SceneConfigTable>("SceneConfig");
        chengjiu_ = Load<ChengjiuConfigTable>("ChengjiuConfig");
        battleSkill_ = Load<BattleSkillConfigTable>("BattleSkillConfig");
        sj_ = Load<SJConfigTable>("SJConfig");
        zhufu_ = Load<ZhufuConfigTable>("ZhufuConfig");
        // Load records a problem whenever it returns null, so passing this line proves that all
        // thirteen pointers are set and that every table has its Data list. Everything below
        // dereferences them without a test. Returning here, not after the first bad file, lets one
        // run name every file that fails to load.
        if (!problems_.empty()) return problems_;

        // All id sets are filled before any lookup: heroes name stages and stages name heroes, so
        // no table order would let each one be checked right after its own ids are read.
        Ids(*hero_, "HeroConfig", heroIds_);
        Ids(*skill_, "SkillConfig", skillIds_);
        Ids(*buff_, "BuffConfig", buffIds_);
        Ids(*card_, "CardConfig", cardIds_);
        Ids(*stage_, "StageConfig", stageIds_);
        Ids(*item_, "ItemConfig", itemIds_);
        Ids(*lang_, "LanguageConfig", langIds_);
        // Nothing looks ids up in these tables later, so the sets live only long enough to find
        // duplicates.
        std::set<int> levelIds, sceneIds, chengjiuIds, battleSkillIds, sjIds, zhufuIds;
        Ids(*level_, "LevelConfig", levelIds);
        Ids(*scene_, "SceneConfig", sceneIds);
        Ids(*chengjiu_, "ChengjiuConfig", chengjiuIds);
        Ids(*battleSkill_, "BattleSkillConfig", battleSkillIds);
        Ids(*sj_, "SJConfig", sjIds);
        Ids(*zhufu_, "ZhufuConfig", zhufuIds);

        Fixed("HeroConfig", heroIds_, kFixedHeroIds);
        Fixed("StageConfig", stageIds_, kFixedStageIds);
        Fixed("SkillConfig", skillIds_, kFixedSkillIds);
        Fixed("CardConfig", cardIds_, kFixedCardIds);
        Fixed("BuffConfig", buffIds_, kFixedBuffIds);
        Fixed("LanguageConfig", langIds_, kFixedTextIds);

        Heroes();
        Skills();
        Buffs();
        Cards();
        Stages();
        Items();
        Texts();
        Achievements();
        Events();
        Blessings();
        return problems_;
    }

  private:
    // Reads dir_/record.json into a new table. A file that can't be opened, bad JSON and a failed
    // conversion each become one problem line and a null result, so the remaining files still get
    // loaded.
    template <class Table>
    std::shared_ptr<Table> Load(const char* record) {
        const std::string path = dir_ + "/" + record + ".json";
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            problems_.push_back(path + ": missing");
            return nullptr;
        }
        try {
            auto table = std::make_shared<Table>();
            tables::FromJson(*table, tables::Json::parse(in));
            // The table is returned even without its list; the recorded problem is what makes Run
            // stop before the row checks.
            if (!table->HasData()) problems_.push_back(std::string(record) + ".json: no \"Data\" list");
            return table;
        } catch (const std::exception& e) {
            problems_.push_back(std::string(record) + ".json: " + e.what());
            return nullptr;
        }
    }

    // Builds the prefix that row messages share, such as "HeroConfig.Data[2] (id 3)". The
    // zero-based position is given beside the id because an id alone can't single out a row when
    // two rows share it.
    static std::string Row(const char* table, size_t i, int id) {
        return std::string(table) + ".Data[" + std::to_string(i) + "] (id " + std::to_string(id) + ")";
    }
    void Problem(std::string p) { problems_.push_back(std::move(p)); }

    // Fills ids from the table and reports repeats. The first row with an id counts as its owner
    // and later ones are reported: ids 4, 7, 4 give one problem, for Data[2].
    template <class Table>
    void Ids(const Table& t, const char* name, std::set<int>& ids) {
        for (size_t i = 0; i < t.Data().size(); ++i) {
            const int id = t.Data().items()[i]->Id();
            if (!ids.insert(id).second) Problem(Row(name, i, id) + ": id used by an earlier row");
        }
    }

    // Reports each number in the fixed list that has no row. Taking the array by reference lets
    // the compiler deduce N, so the lists above can grow without a separate count.
    template <size_t N>
    void Fixed(const char* table, const std::set<int>& ids, const int (&fixed)[N]) {
        for (int id : fixed)
            if (!ids.count(id))
                Problem(std::string(table) + ": the game needs a row with id " + std::to_string(id));
    }

    // Checks a list of optional references. Entries of 0 or below count as "none" and pass, and so
    // does an empty list. With {5, 0, 99} and only 5 known, the one problem names index 2. Where a
    // value is mandatory, the callers test the set directly or add a check of their own.
    void Refs(const std::string& where, const char* field, const tables::I32List& list,
              const std::set<int>& ids, const char* target) {
        for (size_t k = 0; k < list.size(); ++k) {
            const int v = list.items()[k];
            if (v > 0 && !ids.count(v))
                Problem(where + ": " + field + "[" + std::to_string(k) + "] = " + std::to_string(v) +
                        " is not a " + target + " id");
        }
    }
    // The single-value form of Refs, with the same pass for 0 and below.
    void Ref(const std::string& where, const char* field, int v, const std::set<int>& ids,
             const char* target) {
        if (v > 0 && !ids.count(v))
            Problem(where + ": " + field + " = " + std::to_string(v) + " is not a " + target + " id");
    }
    // Reports an absent list and a short one differently, and never both. A need of 0 still
    // demands that the field be present, which is how callers require a list that may be empty. A
    // list of 4 with a need of 6 gives "has 4 entries, needs 6"; extra entries are accepted.
    void MinSize(const std::string& where, const char* field, bool present, size_t size, size_t need) {
        if (!present)
            Problem(where + ": " + field + " is missing");
        else if (size < need)
            Problem(where + ": " + field + " has " + std::to_string(size) + " entries, needs " +
                    std::to_string(need));
    }

    void Heroes() {
        // Starting at 0 also rejects a first hero whose id is 0 or negative.
        int last = 0;
        for (size_t i = 0; i < hero_->Data().size(); ++i) {
            const HeroConfig& h = *hero_->Data().items()[i];
            const std::string w = Row("HeroConfig", i, h.Id());
            if (h.Id() <= last) Problem(w + ": heroes must stand in rising id order");
            // Updated even after a problem, so each row is compared with the one just before it
            // and not with the highest id so far: 1, 5, 3, 4 reports only the 3.
            last = h.Id();
            if (!h.HasName()) Problem(w + ": name is missing");
            if (!h.HasModel()) Problem(w + ": model is missing");
            MinSize(w, "att_value", h.HasAtt_value(), h.Att_value().size(), 6);
            MinSize(w, "skillidlist", h.HasSkillidlist(), h.Skillidlist().size(), 0);
            MinSize(w, "bufflist", h.HasBufflist(), h.Bufflist().size(), 0);
            Refs(w, "skillidlist", h.Skillidlist(), skillIds_, "SkillConfig");
            Refs(w, "bufflist", h.Bufflist(), buffIds_, "BuffConfig");
            Ref(w, "team_skill", h.Team_skill(), skillIds_, "SkillConfig");
            Ref(w, "normal_skill", h.Normal_skill(), skillIds_, "SkillConfig");
            // Apart from the four special values 0, 1000, 1001 and 1002, a positive open_type is
            // read as the id of a stage.
            const int ot = h.Open_type();
            if (ot != 0 && ot != 1000 && ot != 1001 && ot != 1002)
                Ref(w, "open_type", ot, stageIds_, "StageConfig");
        }
    }

    void Skills() {
        for (size_t i = 0; i < skill_->Data().size(); ++i) {
            const SkillConfig& s = *skill_->Data().items()[i];
            const std::string w = Row("SkillConfig", i, s.Id());
            if (!s.HasName()) Problem(w + ": name is missing");
            // The description helper fills s1 and s2 from entry 0, s3 from entry 1.
            const std::string& d = s.Describe();
            // The highest entry used decides the size, so s3 is looked for first: a text with both
            // s1 and s3 needs 2 entries, one with only s2 needs 1, and one with no placeholder
            // needs none.
            const size_t need = d.find("s3") != std::string::npos ? 2
                                : (d.find("s1") != std::string::npos || d.find("s2") != std::string::npos)
                                    ? 1
                                    : 0;
            // Done before the early continue below, since a skill with no effects can still have
            // placeholders in its text. The longer field label tells these problems apart from the
            // per-effect ones.
            if (need) {
                MinSize(w, "skill_value1 (for the describe placeholders)", s.HasSkill_value1(),
                        s.Skill_value1().size(), need);
                MinSize(w, "skill_leveladd (for the describe placeholders)", s.HasSkill_leveladd(),
                        s.Skill_leveladd().size(), need);
            }
            // The effect lists are parallel: entry k of each belongs to effect k, so skill_type
            // sets the length that the others must reach.
            const size_t n = s.Skill_type().size();
            if (n == 0) continue;
            MinSize(w, "skill_target_list", s.HasSkill_target_list(), s.Skill_target_list().size(), n);
            MinSize(w, "skill_value1", s.HasSkill_value1(), s.Skill_value1().size(), n);
            MinSize(w, "skill_value2", s.HasSkill_value2(), s.Skill_value2().size(), n);
            MinSize(w, "skill_value3", s.HasSkill_value3(), s.Skill_value3().size(), n);
            MinSize(w, "skill_leveladd", s.HasSkill_leveladd(), s.Skill_leveladd().size(), n);
            // A short skill_value2 has been reported above; the second bound only keeps the loop
            // from reading past its end.
            for (size_t k = 0; k < n && k < s.Skill_value2().size(); ++k) {
                const int kind = s.Skill_type().items()[k];
                // Effect kinds whose second value is a buff id (kind 26: value2
                // on the caster, value3 on the target).
                if (kind == ECardSkillType_addbuff || kind == ECardSkillType_addbuff_first ||
                    kind == ECardSkillType_xianji || kind == ECardSkillType_buffatt_new) {
                    const int buff = s.Skill_value2().items()[k];
                    // Looked up directly and not through Ref, because an effect that adds a buff
                    // must name one: here 0 is a problem, not "none".
                    if (!buffIds_.count(buff))
                        Problem(w + ": skill_value2[" + std::to_string(k) + "] = " + std::to_string(buff) +
                                " (an added buff) is not a BuffConfig id");
                }
                // This kind names two buffs, so its skill_value3 entry is tested as well, with its
                // own bound because that list may be shorter than skill_value2.
                if (kind == ECardSkillType_buffatt_new && k < s.Skill_value3().size()) {
                    const int buff = s.Skill_value3().items()[k];
                    if (!buffIds_.count(buff))
                        Problem(w + ": skill_value3[" + std::to_string(k) + "] = " + std::to_string(buff) +
                                " (an added buff) is not a BuffConfig id");
                }
            }
        }
    }

    void Buffs() {
        for (size_t i = 0; i < buff_->Data().size(); ++i) {
            const BuffConfig& b = *buff_->Data().items()[i];
            const std::string w = Row("BuffConfig", i, b.Id());
            // attribute runs parallel to attribute_id. A buff with no attribute ids may leave
            // attribute out altogether.
            if (b.Attribute_id().size() > 0)
                MinSize(w, "attribute", b.HasAttribute(), b.Attribute().size(), b.Attribute_id().size());
            for (int t : kBuffsGivingValue3) {
                if (b.Buff_type() != t) continue;
                // A buff of these kinds has to give another one, so 0 is not excused. The buff it
                // names may stand in a later row, as buffIds_ is already complete.
                if (!buffIds_.count(b.Value3()))
                    Problem(w + ": value3 = " + std::to_string(b.Value3()) +
                            " (the buff it gives) is not a BuffConfig id");
                if (t == kBuffBossBuffs && !buffIds_.count(b.Value2()))
                    Problem(w + ": value2 = " + std::to_string(b.Value2()) +
                            " (the buff it gives) is not a BuffConfig id");
            }
        }
    }

    void Cards() {
        for (size_t i = 0; i < card_->Data().size(); ++i) {
            const CardConfig& c = *card_->Data().items()[i];
            const std::string w = Row("CardConfig", i, c.Id());
            // Kind 0 is a real kind, the monster, so the value can't show that the field was left
            // out; the presence flag has to be asked.
            if (!c.IsSet().type) Problem(w + ": type is missing");
            Refs(w, "skill_list", c.Skill_list(), skillIds_, "SkillConfig");
            Refs(w, "buff_list", c.Buff_list(), buffIds_, "BuffConfig");
            switch (c.Type()) {
                case kCardMonster:
                    MinSize(w, "att_value", c.HasAtt_value(), c.Att_value().size(), 3);
                    MinSize(w, "add_value", c.HasAdd_value(), c.Add_value().size(), 3);
                    // The lists with a need of 0 may be empty for a monster but must be written in
                    // the row.
                    MinSize(w, "skill_list", c.HasSkill_list(), c.Skill_list().size(), 0);
                    MinSize(w, "buff_list", c.HasBuff_list(), c.Buff_list().size(), 0);
                    MinSize(w, "buff_layer", c.HasBuff_layer(), c.Buff_layer().size(), 0);
                    MinSize(w, "say", c.HasSay(), c.Say().size(), 0);
                    // Only buffs that are really named need a layer, so buff_layer may be shorter
                    // than buff_list when the tail holds no buffs. With buff_list {101, 0, 103}
                    // and two layers, index 2 is reported; with {101, 103, 0} nothing is.
                    for (size_t k = 0; k < c.Buff_list().size(); ++k)
                        if (c.Buff_list().items()[k] > 0 && k >= c.Buff_layer().size())
                            Problem(w + ": buff_layer has no entry for buff_list[" + std::to_string(k) + "]");
                    break;
                case kCardHpPotion:
                case kCardMpPotion:
                case kCardPoison:
                    MinSize(w, "att_value", c.HasAtt_value(), c.Att_value().size(), 1);
                    break;
                case kCardGold:
                    MinSize(w, "att_value", c.HasAtt_value(), c.Att_value().size(), 2);
                    break;
                // Other kinds get only the checks made before the switch: the type and the two
                // reference lists.
                default:
                    break;
            }
        }
    }

    void Stages() {
        for (size_t i = 0; i < stage_->Data().size(); ++i) {
            const StageConfig& s = *stage_->Data().items()[i];
            const std::string w = Row("StageConfig", i, s.Id());
            if (!s.HasName()) Problem(w + ": name is missing");
            MinSize(w, "valuelist", s.HasValuelist(), s.Valuelist().size(), 15);
            MinSize(w, "monster_id", s.HasMonster_id(), s.Monster_id().size(), 15);
            MinSize(w, "sp_m_id", s.HasSp_m_id(), s.Sp_m_id().size(), 2);
            MinSize(w, "add_level_list", s.HasAdd_level_list(), s.Add_level_list().size(), 0);
            // Refs lets entries of 0 pass, so a bossid list of zeros, or an empty one, would slip
            // through without this separate test.
            bool boss = false;
            for (int b : s.Bossid()) boss = boss || b > 0;
            if (!boss) Problem(w + ": bossid needs an entry above 0");
            Refs(w, "bossid", s.Bossid(), cardIds_, "CardConfig");
            Refs(w, "monster_id", s.Monster_id(), cardIds_, "CardConfig");
            Refs(w, "sp_m_id", s.Sp_m_id(), cardIds_, "CardConfig");
            // The meaning of open_id depends on the type: a stage for type 1, a hero for type 2.
            // For other types it is not checked.
            if (s.Type() == 1) Ref(w, "open_id", s.Open_id(), stageIds_, "StageConfig");
            if (s.Type() == 2) Ref(w, "open_id", s.Open_id(), heroIds_, "HeroConfig");
        }
    }

    void Items() {
        for (size_t i = 0; i < item_->Data().size(); ++i) {
            const ItemConfig& it = *item_->Data().items()[i];
            const std::string w = Row("ItemConfig", i, it.Id());
            // The placeholder in the description needs a value to fill it, whatever the item's
            // type.
            if (it.Desc().find("%s") != std::string::npos)
                MinSize(w, "att_value", it.HasAtt_value(), it.Att_value().size(), 1);
            // Items of this type pair att_type with att_value entry by entry, so the values must
            // be at least as many as the types. Both lists must be present, even if empty.
            if (it.Type() == 3) {
                MinSize(w, "att_type", it.HasAtt_type(), it.Att_type().size(), 0);
                MinSize(w, "att_value", it.HasAtt_value(), it.Att_value().size(), it.Att_type().size());
            }
        }
    }

    void Texts() {
        for (size_t i = 0; i < lang_->Data().size(); ++i) {
            const LanguageConfig& l = *lang_->Data().items()[i];
            if (!l.HasCn()) Problem(Row("LanguageConfig", i, l.Id()) + ": cn is missing");
        }
    }

    // Checks that the tiers of each kind climb in file order. Rows of different kinds may be
    // mixed, since each kind keeps its own last tier.
    void Achievements() {
        std::map<int, std::pair<int, int>> last;  // kind -> (neednum, star)
        for (size_t i = 0; i < chengjiu_->Data().size(); ++i) {
            const ChengjiuConfig& c = *chengjiu_->Data().items()[i];
            const std::string w = Row("ChengjiuConfig", i, c.Id());
            Ref(w, "skillid", c.Skillid(), skillIds_, "SkillConfig");
            if (c.Type() < 1 || c.Type() > kAchievementKinds) {
                Problem(w + ": type " + std::to_string(c.Type()) + " is not an achievement kind (1 to 10)");
                // Skipped before the tier checks, so a kind outside the range never gets an entry
                // in last.
                continue;
            }
            // The first row of a kind is compared with {-1, 0}, so its neednum may be 0 and its
            // star must be 1. If a kind has (10, 1), (25, 2), (25, 3) as neednum and star, the
            // third row is reported for its neednum while its star is accepted.
            auto [need, star] = last.count(c.Type()) ? last[c.Type()] : std::pair<int, int>{-1, 0};
            if (c.Neednum() <= need)
                Problem(w + ": neednum must rise within kind " + std::to_string(c.Type()));
            if (c.Star() != star + 1)
                Problem(w + ": star should be " + std::to_string(star + 1) +
                        " (tiers of a kind count from 1)");
            // Stored even when the row had a problem, so one gap is reported once: stars 1, 3, 4
            // give a message for the 3, and the 4 then follows on from it.
            last[c.Type()] = {c.Neednum(), c.Star()};
        }
        // Every kind from 1 to 10 must have at least one row with a valid type, whether or not its
        // tiers passed.
        for (int k = 1; k <= kAchievementKinds; ++k)
            if (!last.count(k)) Problem("ChengjiuConfig: no tier of achievement kind " + std::to_string(k));
    }

    void Events() {
        // Found once for the whole table: an event choice that draws a blessing or a curse names
        // no row, so it is enough that one row of the right type exists.
        bool blessing = false, curse = false;
        for (const auto& z : zhufu_->Data()) {
            blessing = blessing || z->Type() == 1;
            curse = curse || z->Type() == 2;
        }
        for (size_t i = 0; i < sj_->Data().size(); ++i) {
            const SJConfig& e = *sj_->Data().items()[i];
            const std::string w = Row("SJConfig", i, e.Id());
            // Each index is one choice of the event, and type sets how many there are. At least
            // one is required, and the other six lists must cover the same indices.
            const size_t n = e.Type().size();
            MinSize(w, "type", e.HasType(), n, 1);
            MinSize(w, "sjdes", e.HasSjdes(), e.Sjdes().size(), n);
            MinSize(w, "value1", e.HasValue1(), e.Value1().size(), n);
            MinSize(w, "value2", e.HasValue2(), e.Value2().size(), n);
            MinSize(w, "usetype", e.HasUsetype(), e.Usetype().size(), n);
            MinSize(w, "usevalue1", e.HasUsevalue1(), e.Usevalue1().size(), n);
            MinSize(w, "usevalue2", e.HasUsevalue2(), e.Usevalue2().size(), n);
            for (size_t k = 0; k < n; ++k) {
                const int kind = e.Type().items()[k];
                if (kind == kEventBlessing && !blessing)
                    Problem(w + ": a blessing choice needs a ZhufuConfig row of type 1");
                if (kind == kEventCurse && !curse)
                    Problem(w + ": a curse choice needs a ZhufuConfig row of type 2");
                // The bounds guard the reads, as short lists were already reported above. With
                // usetype {0, 5} and usevalue1 {0, 999}, only index 1 is a buff cost, so only 999
                // is looked up; a cost of this kind must name an existing buff, and 0 fails.
                if (k < e.Usetype().size() && e.Usetype().items()[k] == kEventCostBuff &&
                    k < e.Usevalue1().size()) {
                    const int buff = e.Usevalue1().items()[k];
                    if (!buffIds_.count(buff))
                        Problem(w + ": usevalue1[" + std::to_string(k) + "] = " + std::to_string(buff) +
                                " (a buff cost) is not a BuffConfig id");
                }
            }
        }
    }

    void Blessings() {
        for (size_t i = 0; i < zhufu_->Data().size(); ++i) {
            const ZhufuConfig& z = *zhufu_->Data().items()[i];
            const std::string w = Row("ZhufuConfig", i, z.Id());
            // The row's own id doubles as the id of its buff, so each row here needs a BuffConfig
            // row with the same number.
            if (!buffIds_.count(z.Id()))
                Problem(w + ": id " + std::to_string(z.Id()) + " is not a BuffConfig id");
            if (z.Type() != 1 && z.Type() != 2) Problem(w + ": type must be 1 (blessing) or 2 (curse)");
        }
    }

    std::string dir_;
    // In the order found. It also serves as the success flag for loading, so nothing but Load may
    // add to it before the test in Run.
    std::vector<std::string> problems_;
    // The table pointers are null until Run has loaded them, and the check methods rely on its
    // early return for them to be set.
    std::shared_ptr<HeroConfigTable> hero_;
    std::shared_ptr<SkillConfigTable> skill_;
    std::shared_ptr<BuffConfigTable> buff_;
    std::shared_ptr<CardConfigTable> card_;
    std::shared_ptr<StageConfigTable> stage_;
    std::shared_ptr<ItemConfigTable> item_;
    std::shared_ptr<LanguageConfigTable> lang_;
    std::shared_ptr<LevelConfigTable> level_;
    std::shared_ptr<SceneConfigTable> scene_;
    std::shared_ptr<ChengjiuConfigTable> chengjiu_;
    std::shared_ptr<BattleSkillConfigTable> battleSkill_;
    std::shared_ptr<SJConfigTable> sj_;
    std::shared_ptr<ZhufuConfigTable> zhufu_;
    // Filled by Ids and only read afterwards. itemIds_ serves the duplicate check alone.
    std::set<int> heroIds_, skillIds_, buffIds_, cardIds_, stageIds_, itemIds_, langIds_;
};

}  // namespace

std::vector<std::string> CheckContent(const std::string& dir) {
    return Checker(dir).Run();
}

}  // namespace tablestool
