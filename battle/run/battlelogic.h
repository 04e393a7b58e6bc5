#pragma once
// One card battle run: the row of three cards, the hero, the run's state,
// score, gold, boss bar, level and the countdowns that decide the next cards.
// A process-wide singleton; a new run re-initialises the same object. It has
// no frame hook of its own: the battle screen calls `Update` every frame.
//
// Everything works without a battle screen (widgets are looked up null-safe),
// so tests drive whole runs headless with the seeded random source.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/run/battle_screen.h"
#include "battle/run/battle_types.h"
#include "battle/run/run_math.h"
#include "config/tables.h"
#include "core/singleton.h"
#include "engine/math.h"
#include "engine/object.h"
#include "save/battle_snapshot.h"
#include "ui/ui_logic_base.h"

class CardBase;
class CHero;
class CardSkillBase;
class UIHostBase;
class UILabelCount;
class Timer;
namespace eng::ui {
class UISlider;
class UIHeadText;
}  // namespace eng::ui

enum EBattleState : int32_t {
    EBattleState_null = 0,
    EBattleState_Normal = 1,
    EBattleState_Wait = 2,
    EBattleState_skillWait = 3,
    EBattleState_skillPlay = 4,
    EBattleState_End = 5,
};

class Battlelogic : public Singleton<Battlelogic> {
  public:
    // --- data, in the order of the design ---
    EBattleState battleState = EBattleState_null;
    eng::Ref<eng::GameObject> unit_transform;
    int32_t mapID = 1;
    std::shared_ptr<StageConfig> stageConfig;
    eng::Ref<UIHostBase> host;
    TransformRef UITransform;
    int32_t score = -10;  // shown score - 10
    std::shared_ptr<CHero> Hero;
    int32_t m_goldNum = -51;  // shown gold - 51
    int32_t BossBarNum = 0;
    int32_t BossBarMax = 35;
    int32_t BossNum = 0;
    int32_t KillBossNum = 0;
    int32_t KillMonsterNum = 0;
    std::shared_ptr<HeroConfig> checkHeroConfig;
    eng::Ref<UILabelCount> JifenLabelCount;
    bool AutoAttack = false;
    bool BAutoAttackNormal = false;
    std::array<std::shared_ptr<CardBase>, 3> CardList{};
    std::shared_ptr<StageConfig> checkOpenConfig;
    int32_t CHeroID = 0;
    int32_t MaxLayer = 0;
    bool BLoadBattle = false;
    std::vector<int32_t> skillnotUseList;
    std::shared_ptr<CardBase> LastChoiceCard;
    bool preshenqutype = false;
    eng::Ref<eng::GameObject> bossBarEffobj;
    eng::Ref<eng::ui::UISlider> bossBar;
    float lastAddGoldTime = -1000.0f;
    int32_t lastAddGoldNum = 0;
    float cardScaleTime = 0.2f;
    eng::Vector3 CardScaleZero{0, 1, 1};
    std::array<eng::Ref<eng::ui::UIHeadText>, 3> HUDTextList{};
    int32_t Level = 0;
    int32_t monsterLootCD = 0, monsterLootCDMax = 4;
    int32_t monsterCardCD = 0, monsterCardCDMax = 3;
    int32_t boxCD = 10, boxPCT = 0;
    int32_t shopCD = 0, shopPCT = 0;
    int32_t jitanCD = 0, jitanPCT = 0;
    int32_t shuxingCD = 0, shuxingPCT = 0;
    int32_t duchangCD = 0, duchangPCT = 0;
    int32_t daxuepingPCT = 0, damopingPCT = 0, xuepingPCT = 0, mopingPCT = 0;
    int32_t tupoCD = 40, chuansongCD = 100;
    int32_t chuansongUnitID = 0, chuansongUnitNum = 0;
    float stateTime = 1.0f;
    std::array<int32_t, 8> UpItemLevel{};
    int32_t ChangePosStartNum = 1, MaxHCID = 4, zyMaxID = 2;
    bool BEndAD = false;

    // --- run lifecycle ---
    void InitBattle();
    // The frame step; the battle screen calls it every frame.
    void Update();
    void ChangeState(EBattleState state, float time);
    void ClearBattle() { battleState = EBattleState_null; }
    // The autosave: see the .cpp. Never throws.
    void Onpause();

    // --- row input ---
    void AddCardClickInit();
    void CardClick(eng::GameObject* go);
    void CardPress(eng::GameObject* go, bool state);
    // The same by slot index (the tapped object's name).
    void CardClickIndex(int32_t index);
    void CardPressIndex(int32_t index, bool state);
    void CardClickEff(int32_t index);
    // A choice panel is done with the card that opened it.
    void CardChoiceBack();
    void EquipChoiceBack();
    // Replaces the whole row: slot 0 now, 1 after 0.2 s, 2 after 0.4 s.
    void RefreshAllCard();
    // A used-up card leaves: Wait 0.7 s, autosave, and 0.2 s later loot,
    // bar and replacement while it is still used up.
    void ConsumeCard(int32_t index);
    void CardAndHeroInit();

    // --- small accessors and hooks ---
    int32_t GetScore() const { return runmath::Add(score, 10); }
    int32_t GetGold() const { return runmath::Add(m_goldNum, 51); }
    void SetGold(int32_t n) { m_goldNum = runmath::Sub(n, 51); }
    void AddGold(int32_t n) { runmath::AddTo(m_goldNum, n); }
    bool BBoss(int32_t id) const;
    bool bHaveCardDie() const;
    void ShowTextEff(int32_t index, const std::string& text, HeadTextColorType type);
    void CreateHudTextComponent();
    void UpdateStageName();
    void UpdateBossBar();
    void SetSkillDelState(bool state);
    void SetTimeScale() {}
    void GuidClickBack(int32_t) {}
    void KillEnemyAddGold(CardBase*) {}
    void ShakeEffect(float time, int32_t shakexy);
    // The stage name as shown: name + ":第" + (BossNum + 1) + "层".
    std::string StageNameText() const;

    // --- combat turn and damage ---
    int32_t GetAttackDamage(CardBase* player, CardBase* target, int32_t pct, int32_t damagettype);
    void AttackPreLogic(CardBase* player, CardBase* target);
    void heroAttackM(CardBase* target);
    void Attack(CardBase* player, CardBase* target);
    void HeroPlaySkillBack(CardSkillBase* skill);
    void MonsterPlayAttack();
    void MonsterPlaySkill(CardBase* m);
    void MonsterPlaySkillEff(CardBase* m, SkillData& sdata);
    // The death step, 1 s after a turn that left the hero at 0.
    void HeroDeathStep();
    // After a potion explosion: 0.4 s later the dead leave the row; Wait 0.8 s.
    void ExplosionAftermath();
    // Casts a monster's skill (installed by the skills; without it the
    // monster's turn still cools the skill down and shows its cue).
    std::function<void(CardBase* m, SkillData& sdata, CardBase* target)> castMonsterSkill;

    // The hero's skill step in state skillPlay (CHero.Update_Skill; installed
    // by the skill casting).
    std::function<void()> updateSkill;

    // --- drawing and the boss bar ---
    void InitLoot();
    void CreateNewCard(int32_t index);
    int32_t GetCardID(int32_t index);
    int32_t GetMonsterID();
    int32_t GetMonsterLootID();
    void AddAndUpdateBossBar(CardBase* lastcard);
    // The level increase of boss number `bossNum` (the one just met).
    int32_t BossLevelIncrease(int32_t bossNum) const;
    // Puts a new card of `id` into slot `index` at once (no animation).
    void PlaceCard(int32_t index, int32_t id);

    // --- gold, score, unlocks and the end of a run ---
    void AddAndUpdateGold(int32_t addnum);
    void AddAndUpdateStore(int32_t num);
    void CreateCardLoot(CardBase* card);
    void ShowEnd();
    void EndAbBack();
    void ChooseUnlockChecks();

    // --- blessings (the random-event and boss-reward panels) ---
    void CreateAndAddZhufu();
    void CreateAndAddZuzhou();

    // The hero's slot and buff state as the snapshot holds it (used by the
    // autosave; exposed for tests).
    void FillSnapshot(BattleSnapshot& s) const;

  private:
    friend class Singleton<Battlelogic>;
    Battlelogic() = default;
    ~Battlelogic() override = default;

    // Counts runs; a delay scheduled by an earlier run does nothing.
    uint64_t runSerial_ = 0;
    // One-shot delay on the timer service (scaled game time).
    void After(float seconds, std::function<void()> fn);
    void DealTimers();
    // Loot, bar and replacement of a card that left the row dead.
    void RemoveDeadCard(int32_t index);
    void SpreadDots();
    int32_t slotOf(const CardBase* card) const;
    eng::GameObject* SlotObject(int32_t index, const std::string& sub = "") const;
    void Toast(const std::string& text);
};
