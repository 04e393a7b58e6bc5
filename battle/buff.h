#pragma once
// Buffs: a buff-table row placed on a card with a number of layers. It may
// change attributes while present, tick at a round's start or end, count its
// layers down, refuse other buffs, or just mark the card for the rules that
// read it by type. Each card owns one BuffManager.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_types.h"
#include "config/tables.h"
#include "core/game_event_mgr.h"
#include "engine/object.h"

class CardBase;

// Buff behaviour codes (BuffConfig.buff_type). 79 members.
enum EBuffType : int32_t {
    BuffType_Null = 0,
    BuffType_Attribute = 1,
    BuffType_zhongdu = 2,
    BuffType_zuzou = 3,
    BuffType_liuxue = 4,
    BuffType_dun_mianyidechp = 5,
    BuffType_linshihujia = 6,
    BuffType_xixue = 7,
    BuffType_mianyi = 11,
    BuffType_bianyang = 12,
    BuffType_attack_decaimDef = 13,
    BuffType_kill_addHporMp = 14,
    BuffType_allskillCD_dec = 15,
    BuffType_mpmorehp_addskilldamage = 16,
    BuffType_dechp_usemp = 17,
    BuffType_addhp_out_addmp = 18,
    BuffType_addmp_out_addhp = 19,
    BuffType_yaoshui_up = 20,
    BuffType_duchang_pctup = 21,
    BuffType_zhansha = 22,
    BuffType_yaoshui_baozha = 24,
    BuffType_yaoshui_addhudun = 25,
    BuffType_skillmp_changehp = 26,
    BuffType_kill_addgold = 27,
    BuffType_normalskill_addhp = 28,
    BuffType_dechp_addhudun = 29,
    BuffType_wuxianfuhuo = 30,
    BuffType_lesshp_addDamage = 31,
    BuffType_dechp_addmp = 32,
    BuffType_normalskill_addtimes_decdamage = 33,
    BuffType_kill_AddHP = 34,
    BuffType_zengshang_adddamage = 35,
    BuffType_kill_addbuff = 36,
    BuffType_shixue = 37,
    BuffType_addhp_addpct = 38,
    BuffType_preattack_addbuff_target = 39,
    BuffType_kill_hpOut_addgold = 40,
    BuffType_monster_first_fanji_false = 41,
    BuffType_attack_sametarget_adddamage = 42,
    BuffType_roundend_usemp_damage_pifeng = 43,
    BuffType_ganran = 44,
    BuffType_attackpre_addmp = 45,
    BuffType_skillmp_dec = 46,
    BuffType_dukang = 47,
    BuffType_kill_Addmp = 48,
    BuffType_fuhuo = 49,
    BuffType_newcard_notmonster_AddHPorMP = 50,
    BuffType_newcard_monster_decDefence = 51,
    BuffType_newcard_monster_addherobuff = 52,
    BuffType_newcard_monster_addmonsterbuff = 53,
    BuffType_newcard_boss_addbuff = 54,
    BuffType_killboss_addatt = 55,
    BuffType_killboss_addallhpandmp = 56,
    BuffType_monster_attack_self = 57,
    BuffType_getskill_addmp = 58,
    BuffType_shop_first_free = 59,
    BuffType_getnewskill_up1 = 60,
    BuffType_attackmonster_addgold = 61,
    BuffType_attackpre_dechpormp = 62,
    BuffType_removeskill_addHP = 63,
    BuffType_fanshangjia = 64,
    BuffType_attchange_level = 65,
    BuffType_luolei = 66,
    BuffType_removeskill_addgold = 67,
    BuffType_liziwaike = 68,
    BuffType_xifashi = 69,
    BuffType_podunshanghai = 70,
    BuffType_zhoushushi = 71,
    BuffType_jinliao = 72,
    // No healing and no magic gain while held (the table gives it no name).
    BuffType_jinzhi_huifu = 73,
    BuffType_monster_attacked_jihuoother = 100,
    BuffType_monster_chongfeng = 101,
    BuffType_monster_youfangdie_addattack = 102,
    BuffType_monster_cardDie_addAllattack = 103,
    BuffType_monster_cardDie_addHerobuff = 104,
    BuffType_monster_cardDie_addCardbuff = 105,
    BuffType_monster_attacked_addattackatt = 106,
    BuffType_monster_Run = 107,
    BuffType_monster_stealgold = 108,
};

// Every EBuffType value in declaration order (for checks and tools).
extern const int32_t kAllBuffTypes[79];

class BuffBase {
  public:
    BuffBase(int32_t buffId, std::shared_ptr<BuffConfig> config);
    virtual ~BuffBase() = default;
    BuffBase(const BuffBase&) = delete;
    BuffBase& operator=(const BuffBase&) = delete;

    int32_t BuffID = 0;
    std::shared_ptr<BuffConfig> buffConfig;  // never null for a live buff
    int32_t BuffType = BuffType_Null;
    int32_t Layer = 0;    // a negative count never runs down
    float BuffTime = -1;  // row time x 0.1, or -1
    float currentBuffTime = 0;
    int32_t BuffTickTime = -1;  // row tick_time, or -1
    int32_t currentBuffTickTime = 0;
    int32_t Priority = 0;
    bool bremove = false;
    bool bNew = true;  // added in the current round

    // End-of-round count-down: a negative count does nothing; otherwise one
    // layer goes and, when it was the last (or fewer), the remove logic runs.
    virtual void UpdateRound();
    virtual void addBuffLogic() {}
    virtual void RemoveBuffLogic() {}
    void ReInit() { currentBuffTime = 0; }
};

class Buff : public BuffBase {
  public:
    // Looks the row up itself; callers make buffs through BuffManager.AddBuff,
    // which checks the row first. Runs the add logic.
    Buff(CardBase* carrier, int32_t id, CardBase* addunit);
    Buff(CardBase* carrier, int32_t id, std::shared_ptr<BuffConfig> config, CardBase* addunit);
    ~Buff() override;

    CardBase* carrier = nullptr;      // the card holding the buff (owns it)
    std::weak_ptr<CardBase> addunit;  // the card that gave it, when still alive
    // Identity of the adder, for comparisons only (never read through): set
    // also when the adder is still being constructed.
    const CardBase* addunitId = nullptr;
    int32_t SkillLevel = 1;
    int32_t SkillID = 0;    // hero skill that gave it; decides the cue
    int32_t tempValue = 0;  // running damage total of type 29
    eng::Ref<eng::GameObject> buffeffect;
    bool bRemoveBuffLogic = false;

    CardBase* Addunit() const { return addunit.lock().get(); }

    // value1 + value2 x SkillLevel.
    int32_t GetBuffValue() const;
    // The buff's cue: the hero's skill cue when a hero skill gave it, else
    // the carrier's icon of this buff bounces.
    void BuffTriggerSkillEff();
    // Drops num layers; at 0 or less the buff ends and leaves its carrier.
    void LayerDec(int32_t num);

    void UpdateRoundPre();
    void UpdateRound() override;
    void TickBuffLogic();
    void addBuffLogic() override;
    void RemoveBuffLogic() override;  // runs at most once
    void addBuffEffect();
    void RemoveBuffEffect();
    void changeAttribute(int32_t sign);
    void removeBuffState();
    // Handler of the card-died event for type 102.
    void card_die(const EventArg& arg);

  private:
    void Construct(CardBase* c, CardBase* adder);
    bool registeredCardDie = false;
    // Watched by pending loads so that a late effect never lands on a gone buff.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class BuffManager {
  public:
    explicit BuffManager(CardBase* carrier);
    ~BuffManager();
    BuffManager(const BuffManager&) = delete;
    BuffManager& operator=(const BuffManager&) = delete;

    std::vector<std::shared_ptr<Buff>> buffList;  // in order of addition
    CardBase* carrier = nullptr;

    // Adds or stacks a buff; null when refused (id 0, no row, immune).
    std::shared_ptr<Buff> AddBuff(int32_t buffID, int32_t layer, CardBase* addunit = nullptr,
                                  int32_t skillid = 0);
    // Start-of-round ticks (tick_time 2); nothing while the carrier is dead.
    void UpdateRoundPre();
    // End-of-round ticks (tick_time 1); removed buffs leave the list.
    void UpdateRound();

    // Lookups by type and id include buffs marked removed.
    std::shared_ptr<Buff> GetABuffbyType(int32_t type) const;
    std::vector<std::shared_ptr<Buff>> GetBuffbyType(int32_t type) const;
    std::shared_ptr<Buff> GetABuffByID(int32_t id) const;
    bool BHaveBuffByID(int32_t id) const;
    // A buff of the type that is not marked removed.
    bool BHaveBuffType(int32_t type) const;

    // The first buff with the id ends and leaves; the icons are redrawn.
    void RemoveBuff(int32_t id);
    // The same for the first buff of a type, without redrawing.
    void RemoveBuff(EBuffType type) { RemoveBuffByType(type); }
    void RemoveBuffByType(int32_t type);
    // Purges poison, bleed and curse buffs.
    void Jinghua();
    // Legacy map battle helpers.
    void RemoveCDBuff();
    void RemoveAllBuff();
    std::vector<std::shared_ptr<Buff>> GetCDBuffList() const;
};

class CHero;
// A blessing for the hero: a type-1 row of the blessing table not yet
// received this run (the list starts over when nearly all were); the toast
// "获得一个祝福" pops in every case. (Battlelogic.CreateAndAddZhufu.)
void CreateAndAddZhufu(CHero* hero);
// A curse for the hero: a type-2 row whose buff it does not hold.
void CreateAndAddZuzhou(CHero* hero);
