// The design tables: one record struct per table and its table struct.
//
// This file is the one description of the table resources. The build runs it
// through the Thrift compiler's JSON generator and our own code generator
// (tools/tablegen), which emits the record and table classes in
// config/tables_gen.h. Keep field ids stable: they are the wire format of the
// shipped "<Record>_txtpkg" resources.
//
// Annotations read by tools/tablegen:
//   qorv.namespace = "A::B"   C++ namespace of the class (default: global)
//   qorv.style = "keyed"      the older record form: no nesting count on read
//                             and write, and the ToString that lists every field

// ---------------------------------------------------------------------------
// The 13 tables loaded at start

struct ItemConfig {
  1: optional i32 id
  2: optional string name
  3: optional string icon
  4: optional string desc
  5: optional i32 type
  7: optional i32 quality
  10: optional list<i32> att_type
  11: optional list<i32> att_value
  12: optional i32 namelid
  13: optional string changeres
  14: optional i32 changepos
  15: optional list<i32> professionlimit
  16: optional i32 buffid
  21: optional i32 subtype
  22: optional i32 nameid
  23: optional i32 descid
  24: optional i32 skill_id
  25: optional list<i32> upuse_ids
  26: optional list<i32> upuse_nums
  27: optional i32 value1
  28: optional i32 sellgold
}
struct ItemConfigTable { 1: required list<ItemConfig> Data }

struct HeroConfig {
  1: required i32 id
  2: optional string name
  3: optional string model
  5: optional list<i32> att_value
  6: optional string icon
  7: optional string desc
  9: optional i32 type
  10: optional i32 team_skill
  11: optional list<i32> level_att
  17: optional i32 nameid
  18: optional i32 normal_skill
  25: optional string modelbase
  27: optional list<i32> skillidlist
  29: optional string skill_hiteff
  30: optional string skill_eff
  32: optional string skill_sound
  33: optional string die_sound
  34: optional string name2
  35: optional list<i32> bufflist
  36: optional string open_des
  37: optional i32 open_type
  38: optional i32 open_value
  39: optional i32 nameid2
  40: optional i32 descid
  41: optional i32 open_desid
}
struct HeroConfigTable { 1: required list<HeroConfig> Data }

struct SkillConfig {
  1: required i32 id
  3: optional string name
  4: optional string describe
  5: optional string icon
  6: optional i32 cast_type
  7: optional i32 cast_target_type
  8: optional list<i32> skill_type
  9: optional list<i32> skill_target_list
  10: optional list<i32> skill_value1
  11: optional list<i32> skill_value2
  12: optional list<i32> skill_value3
  13: optional list<i32> skill_leveladd
  15: optional list<i32> skill_target_pct
  17: optional i32 describelid
  18: optional string aniname
  20: optional string skill_hit_effect
  21: optional i32 skill_hit_pos_type
  22: optional i32 maxlevel
  23: optional i32 maxcd
  24: optional i32 mp
  25: optional i32 quality
  26: optional i32 damagetype
  27: optional i32 sceneskill
  28: optional i32 profession
  29: optional string skill_effect
  30: optional string skill_sound
  31: optional i32 btp
  32: optional i32 nameid
  33: optional i32 describeid
}
struct SkillConfigTable { 1: required list<SkillConfig> Data }

struct BuffConfig {
  1: required i32 id
  2: optional string name
  3: optional string icon
  4: optional i32 priority
  5: optional i32 time
  6: optional i32 tick_time
  7: optional i32 buff_type
  8: optional string effect_res
  9: optional list<i32> attribute_id
  10: optional list<i32> attribute
  11: optional list<i32> attribute_pct
  12: optional i32 target_rate
  13: optional i32 value1
  14: optional i32 value2
  15: optional i32 value3
  16: optional i32 bshow
  17: optional i32 ticktype
  18: optional i32 nameid
  19: optional string desc
  20: optional string effect_tick
  21: optional i32 leveladd
  22: optional string value4
  24: optional i32 descid
}
struct BuffConfigTable { 1: required list<BuffConfig> Data }

struct LevelConfig {
  1: required i32 id
  2: optional i32 exp
  3: optional i32 killnum
}
struct LevelConfigTable { 1: required list<LevelConfig> Data }

struct LanguageConfig {
  1: required i32 id
  2: optional string cn
  3: optional string en
  4: optional string cn_hk
  5: optional string putaoya
  6: optional string yinniyu
  7: optional string taiyu
  8: optional string spanish
}
struct LanguageConfigTable { 1: required list<LanguageConfig> Data }

struct SceneConfig {
  1: optional i32 id
  2: optional string name
  3: optional i32 type
  4: optional i32 nameid
  5: optional i32 stagenum
  7: optional string map_res
  8: optional string sound_res
  9: optional list<i32> monster_id1
  10: optional list<i32> monster_num1
  11: optional list<i32> monster_id2
  12: optional list<i32> monster_num2
  13: optional list<i32> monster_id3
  14: optional list<i32> monster_num3
  15: optional list<i32> monster_id4
  16: optional list<i32> monster_num4
  17: optional list<i32> monster_id5
  18: optional list<i32> monster_num5
  19: optional list<i32> gold
}
struct SceneConfigTable { 1: required list<SceneConfig> Data }

struct ChengjiuConfig {
  1: required i32 id
  2: optional string desc
  3: optional i32 neednum
  4: optional i32 desc_id
  5: optional string name
  7: optional string namelid
  8: optional string desclid
  9: optional i32 skillid
  10: optional i32 star
  11: optional i32 type
}
struct ChengjiuConfigTable { 1: required list<ChengjiuConfig> Data }

struct CardConfig {
  1: required i32 id
  2: optional string name
  3: required string model
  4: optional list<i32> att_value
  5: optional string desc
  6: optional list<i32> skill_list
  7: optional i32 type
  9: optional string sound
  10: optional i32 subtype
  11: optional string bg
  12: optional i32 sellgold
  13: optional list<i32> buff_list
  14: optional list<i32> buff_layer
  15: optional list<i32> add_value
  16: optional list<string> say
  17: optional i32 nameid
  18: optional i32 descid
}
struct CardConfigTable { 1: required list<CardConfig> Data }

struct BattleSkillConfig {
  1: optional i32 id
  2: optional string name
  3: optional string desc
  4: optional string icon
  5: optional i32 type
  6: optional i32 quality
  7: optional list<i32> att_type
  8: optional list<i32> att_value
  9: optional i32 pct
  10: optional i32 maxnum
  11: optional i32 opennum
  12: optional i32 buffid
  13: optional i32 openstage
  16: optional i32 show_type
  17: optional i32 nameid
  18: optional i32 descid
  19: optional i32 limitstage
}
struct BattleSkillConfigTable { 1: required list<BattleSkillConfig> Data }

struct StageConfig {
  1: optional i32 id
  2: optional string name
  3: optional i32 type
  4: optional list<i32> bossid
  5: optional list<i32> monster_id
  6: optional i32 sub_type
  7: optional i32 start_level
  9: optional i32 add_level
  10: optional i32 loot_gold
  11: optional list<i32> valuelist
  12: optional list<i32> sp_m_id
  13: optional i32 open_id
  14: optional i32 open_score
  15: optional string open_desc
  16: optional list<i32> add_level_list
  17: optional i32 max_layer
  18: optional i32 nameid
  19: optional i32 open_descid
}
struct StageConfigTable { 1: required list<StageConfig> Data }

struct SJConfig {
  1: required i32 id
  2: optional string name
  3: optional string desc
  4: optional i32 pct
  5: optional list<string> sjdes
  6: optional list<i32> type
  7: optional list<i32> value1
  8: optional list<i32> value2
  9: optional list<i32> usetype
  10: optional list<i32> usevalue1
  11: optional list<i32> usevalue2
  12: optional i32 nameid
  13: optional i32 descid
  14: optional list<i32> sjdesid
}
struct SJConfigTable { 1: required list<SJConfig> Data }

struct ZhufuConfig {
  1: optional i32 id
  2: optional i32 pct
  3: optional i32 layer
  4: optional i32 limit
  5: optional i32 type
}
struct ZhufuConfigTable { 1: required list<ZhufuConfig> Data }

// ---------------------------------------------------------------------------
// Spare tables: carried in the schema, never loaded

struct ActionConfig {
  1: optional i32 id
  2: optional string resfix
  3: optional i32 type
  4: optional i32 frame
  5: optional i32 effect_frame
}
struct ActionConfigTable { 1: required list<ActionConfig> Data }

struct ConstConfig {
  1: required i32 id
  2: optional i32 value
  3: optional list<i32> values
}
struct ConstConfigTable { 1: required list<ConstConfig> Data }

struct CropsConfig {
  1: optional i32 id
  2: optional string resfix
  3: optional i32 type
  4: optional i32 alltime
  5: optional list<i32> loot_id
  6: optional list<i32> loot_num
  7: optional list<i32> loot_pct
  8: optional i32 pct
}
struct CropsConfigTable { 1: required list<CropsConfig> Data }

struct FuncConfig {
  1: required i32 id
  2: optional list<i32> func_id
  3: optional list<i32> target
  4: optional list<i32> op
  5: optional list<i32> param1
  6: optional list<i32> param2
  7: optional list<i32> param3
  8: optional list<i32> param4
  9: optional list<string> param5
}
struct FuncConfigTable { 1: required list<FuncConfig> Data }

struct LimitConfig {
  1: required i32 id
  2: optional list<i32> limit_id
  3: optional list<i32> target
  4: optional list<i32> op
  5: optional list<i32> param1
  6: optional list<i32> param2
  7: optional list<i32> param3
  8: optional list<i32> param4
  9: optional list<string> param5
}
struct LimitConfigTable { 1: required list<LimitConfig> Data }

struct LootConfig {
  1: optional i32 id
  2: optional i32 loot_type
  3: optional list<i32> rate
  4: optional list<i32> reward_type
  5: optional list<i32> value1
  6: optional list<i32> value2
  7: optional list<i32> max_value1
  8: optional list<i32> count
  9: optional list<i32> show
}
struct LootConfigTable { 1: required list<LootConfig> Data }

struct MapConfig {
  1: required i32 id
  2: optional string name
  3: optional string res_loc
  4: optional list<i32> monster_id
  5: optional list<i32> item1_id
  6: optional list<i32> item2_id
  7: optional i32 width
  8: optional i32 height
}
struct MapConfigTable { 1: required list<MapConfig> Data }

struct MonsterConfig {
  1: required i32 id
  2: optional string name
  3: required string model
  4: optional list<i32> att_value
  5: optional string desc
  6: optional list<i32> skill_list
  7: optional i32 type
  9: optional string sound
}
struct MonsterConfigTable { 1: required list<MonsterConfig> Data }

struct NameConfig {
  1: optional i32 id
  2: optional string name1_en
  3: optional string name2_en
  4: optional string name1_zh
  5: optional string name2_zh
  6: optional string name1_hk
  7: optional string name2_hk
}
struct NameConfigTable { 1: required list<NameConfig> Data }

struct PayConfig {
  1: required i32 id
  2: optional string name
  3: optional string desc
  4: optional string icon
  5: optional i32 price
  6: optional i32 type
  7: optional i32 diamond
  8: optional i32 first_diamond
  9: optional i32 voucher
  10: optional i32 sort
  11: optional string ios_product_id
  12: optional i32 exp
  13: optional i32 item_id
  14: optional i32 timestamp
  15: optional i32 discount_price
  16: optional string title_name
  17: optional i32 level
}
struct PayConfigTable { 1: required list<PayConfig> Data }

struct RandomAttConfig {
  1: optional i32 id
  2: optional i32 type
  3: optional i32 rate
  4: optional i32 att_type
  5: optional i32 att_value_min
  6: optional i32 att_value_max
  7: optional i32 quality
}
struct RandomAttConfigTable { 1: required list<RandomAttConfig> Data }

struct ShiLianConfig {
  1: required i32 id
  2: optional i32 hero_num
  3: optional i32 hero_level_min
  4: optional i32 hero_level_max
  5: optional i32 equip_num_min
  6: optional i32 equip_num_max
  7: optional i32 equip_level_min
  8: optional i32 equip_level_max
  9: optional i32 hero_star_min
  10: optional i32 hero_star_max
  11: optional i32 train_min
  12: optional i32 train_max
  13: optional i32 equip_quality_min
  14: optional i32 equip_quality_max
  15: optional i32 enemy_level
  16: optional list<i32> enemy_id
  17: optional i32 book_num
}
struct ShiLianConfigTable { 1: required list<ShiLianConfig> Data }

struct WeaponSuitConfig {
  1: optional i32 id
  2: optional i32 nameid
  3: optional i32 decid
  4: optional list<i32> weapon_id
  5: optional list<i32> need_num
  7: optional list<i32> up_type
  8: optional list<i32> up_value
  9: optional list<i32> up_value_pct
}
struct WeaponSuitConfigTable { 1: required list<WeaponSuitConfig> Data }

// The keyed skill base table: rows in a map under an integer key, camelCase
// names, byte and bool fields, and the older record form.
struct SkillBaseConfig {
  10: optional i32 id
  20: optional i32 nameMessageId
  30: optional i32 heroId
  50: optional i32 descMessageId
  60: optional string skillIcon
  70: optional string animation
  80: optional i8 priority
  90: optional i8 skillType
  91: optional i8 useType
  100: optional i32 atkRange
  110: optional i8 skillFlag
  120: optional i8 castType
  170: optional i8 effectType
  180: optional bool moveCancel
  190: optional bool vertigoCancel
  200: optional bool silentCancel
  210: optional bool sheepCancel
  220: optional i8 attackAim
} (qorv.namespace = "Common::Config", qorv.style = "keyed")

struct SkillBaseConfigTable {
  1: optional map<i32, SkillBaseConfig> skillBaseConfigMap
} (qorv.namespace = "Common::Config::Table", qorv.style = "keyed")
