#pragma once
// One card of the battle row (a monster or an item card), and the base of the
// hero card. The card binds itself to its slot's widgets under the battle
// screen's root ("info/card/<Index>"), takes its stats from its config and the
// run level, owns its buffs and a monster's skills, takes damage and healing,
// dies and announces it, and shows floating texts, speech bubbles and icons.
//
// Cards are owned by the run through std::shared_ptr (the row's CardList and
// the Hero); buffs keep their adder as a weak reference. Every widget access
// is null-safe: a card made without a battle screen (tests, tools) works on
// its numbers alone.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/run/battle_types.h"
#include "battle/run/buff.h"
#include "config/tables.h"
#include "core/timer_manager.h"
#include "engine/math.h"
#include "engine/object.h"

class CardSkillBase;
class SkillCard;
namespace eng::ui {
class UISlider;
}

class CardBase : public std::enable_shared_from_this<CardBase> {
  public:
    // A row card: defaults, id and slot, then Init.
    CardBase(int32_t id, int32_t index);
    virtual ~CardBase();
    CardBase(const CardBase&) = delete;
    CardBase& operator=(const CardBase&) = delete;

    // --- fields, in the order of the design ---
    int32_t ID = 0;  // CardConfig id (hero: HeroConfig id)
    bool BHero = false;
    eng::Ref<eng::GameObject> CardTrans;  // "info/card/<Index>" under the battle root
    int32_t Index = 0;                    // row slot 0..2
    int32_t HP = 0, MP = 0;               // an item card's HP counts its uses left
    int32_t MaxHp = 0, MaxMp = 0;
    int32_t Attack = 0, Defense = 0;
    int32_t baseMaxHP = 0, baseAttack = 0, baseDefence = 0;
    int32_t XingYun = 0, Diaolv = 0;  // luck and drop rate (hero only)
    int32_t Gold = 5;
    // By attribute index: 0 max hp, 1 attack, 2 defence, 3 max mp, 4 luck, 5 drop rate.
    std::array<int32_t, 6> AddAtt{};
    std::array<int32_t, 6> EventAtt{};
    eng::Ref<eng::GameObject> MonsterTrans;  // "info/m"
    eng::Ref<eng::ui::UISlider> HpBar;       // "info/m/hp"
    eng::Ref<eng::GameObject> ModelTrans;    // "info/model" (hero: "head/effpos")
    int32_t Value = 0;                       // item amount, or the NPC's line counter
    int32_t Type = ECardType_Monster;
    std::shared_ptr<CardConfig> cardConfig;
    std::unique_ptr<BuffManager> buffManager;
    std::vector<SkillData> SkillList;  // the hero: its 14 slot records
    int32_t Level = 1;
    int32_t MonsterType = EMonsterType_normal;
    bool BRun = false;  // fled
    int32_t LootID = 0;
    bool bshowChat = false;
    bool bFirstAttacked = true;
    eng::Ref<eng::GameObject> BuffItem;    // buff icon template
    eng::Ref<eng::GameObject> BuffParent;  // grid of buff icons
    int32_t SkillNum = 2;
    bool bBoss = false;
    bool BMonsterAttack = false;  // awake: takes part in the monsters' turn
    int32_t bianyangtemp = 1;
    bool bdie = false;

    // --- virtual operations, in slot order ---
    virtual void Init();
    virtual void ChangeAtt(int32_t type, int32_t v);
    virtual void UpdateAtt();
    virtual void AddOrUpSkillEff(SkillData& sdata);
    virtual void UpdateBuffIcon();
    virtual void UpdateSkillCD(CardSkillBase* skill, int32_t skillid);
    virtual void UpdateSkillUI();
    virtual void DecMP(int32_t value, bool bshow);  // nothing for a row card
    virtual void DecHP(DamageResult damage, const std::string& eff, HeadTextColorType colortype,
                       int32_t dtype);
    virtual void ShowTextEff(const std::string& Text, HeadTextColorType type);
    virtual void IncHP(int32_t value, const std::string& eff);
    virtual void IncMP(int32_t value);  // nothing for a row card
    virtual void BuffTriggerSkillEff(int32_t id);
    virtual int32_t GetLastTargetNum(CardBase* target);

    // --- other operations ---
    void MonsterInit();
    void BuffInit();
    void UpdateAttackAndDefeceUI();
    void TriggerBuffEff(int32_t id);
    void buffClick(eng::GameObject* go);
    void MonsterAttacked();
    float GetHPBarValue() const;
    // The shield check: false when a type-5 buff takes the hit.
    bool bCanDecHP(const DamageResult& damage);
    bool BDie() const { return HP <= 0; }
    void GotoDie();
    void AttackEff();
    void ShowMonsterNormallAttacked(eng::Vector3 pos);
    void JinkuangClick();
    void InitChatShow();
    bool NpcChat();
    void HideChatShow();
    void BianyangStart();
    void BianyangEnd();

    // Puts the card's own picture or model into ModelTrans (Init step 2).
    void SetModel();
    // The slot's child object at `path` (null without a slot).
    eng::GameObject* SlotChild(const std::string& path) const;
    // This card as the skills see it (made on first use, lives with the card).
    SkillCard* AsSkillCard();

  protected:
    // The hero's base construction: defaults and id, no Init.
    explicit CardBase(int32_t id);

    void ShowChatLine(const std::string& line, bool withTimer);
    std::unique_ptr<SkillCard> skillCard_;
};

// Monster gold (MonsterInit step 2) from the level and two draws.
int32_t CardMonsterGold(int32_t level, bool goblin, bool boss);
// Boss hit-point and attack multipliers by the run's boss count.
struct BossMultiplier {
    float hp;
    float attack;
};
BossMultiplier CardBossMultiplier(int32_t bossNum);
