#pragma once
// Buffs: a buff-table row placed on a card with a number of layers. It may
// change attributes while present, tick at a round's start or end, count its
// layers down, refuse other buffs, or just mark the card for the rules that
// read it by type. Each card owns one BuffManager.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/run/battle_types.h"
#include "config/tables.h"
#include "core/buff_type.h"
#include "core/game_event_mgr.h"
#include "engine/object.h"

class CardBase;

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
