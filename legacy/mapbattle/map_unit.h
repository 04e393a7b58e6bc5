#pragma once
// A unit of the map battle: a hero, a monster or a summoned unit walking the
// tile map. Hit points and magic are stored as the value minus `random`
// (-10), so the stored numbers never equal the shown ones. The unit is a
// plain object with scene objects of its own (root, model, head text, HP
// bar); its owner calls `Update` every frame, which runs the AI.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/tables.h"
#include "core/buff_type.h"
#include "core/damage_codes.h"
#include "engine/animation.h"
#include "engine/math.h"
#include "engine/object.h"

class SkillManager;
class SkillBase;
class HeroData;
namespace eng::ui {
class UISprite;
class UISpriteAnimation;
class UIGrid;
class UIHeadText;
}  // namespace eng::ui

enum EAttID : int32_t {
    EAID_Null = 0,
    EAID_MaxHP = 1,
    EAID_Attack = 2,
    EAID_Speed = 3,
    EAID_max = 5,
};

enum class EUnitType : int32_t { Hero = 0, Monster = 1 };

// The loaded template of a scene object by resource name; null until it is
// loaded (or when it is no scene object).
eng::GameObject* LoadedTemplate(const std::string& name);

enum EAIState : int32_t {
    EAIState_null = 0,
    EAIState_idle = 1,
    EAIState_playskill = 2,
    EAIState_die = 3,
    EAIState_Move = 4,
    EAIState_HCMove = 5,
    EAIState_HCIdle = 6,
    EAIState_AI_idle = 10,
    EAIState_AI_hit = 11,
    EAIState_AI_run = 12,
    EAIState_AI_playskill = 13,
    EAIState_win = 14,
    EAIState_spani = 15,
};

// A unit's buff list, as the card battle keeps one.
class MapUnitBuffs {
  public:
    virtual ~MapUnitBuffs() = default;
    virtual void RemoveAllBuff() = 0;
    virtual void RemoveCDBuff() = 0;
};

class BUnitbase {
  public:
    BUnitbase();
    virtual ~BUnitbase();
    BUnitbase(const BUnitbase&) = delete;
    BUnitbase& operator=(const BUnitbase&) = delete;

    // --- virtual operations ---
    virtual void OnDecHp(BUnitbase* attacker) {}
    virtual void OnDie() {}
    virtual void DieRelease() {}
    virtual void Update() { UpdateAI(); }
    virtual void ReviveHero(float fraction) {}

    // --- hit points, magic, attributes ---
    int32_t HP() const { return hp + random; }
    void SetHP(int32_t v) { hp = v - random; }
    int32_t MP() const { return mp + random; }
    void SetMP(int32_t v) { mp = v - random; }
    int32_t MaxHp() const { return GetAtt(EAID_MaxHP); }
    int32_t Attack() const { return GetAtt(EAID_Attack); }
    int32_t Miss() const { return 0; }
    int32_t MaxMP() const { return 100; }
    int32_t GetAtt(EAttID id) const { return GetAtt(static_cast<int32_t>(id)); }
    int32_t GetAtt(int32_t index) const;
    void ChangAtt(EAttID id, int32_t amount);
    void ChangAtt(int32_t index, int32_t amount);
    float GetHPSliderValue() const;
    float GetMPSliderValue() const { return MP() / 100.0f; }
    float GetNQSliderValue() const { return MP() / 100.0f; }
    bool BDie() const { return HP() <= 0; }

    // --- activation, damage, healing ---
    void InitAI();
    void DecHp(DamageResult damage, bool back, const std::string& hitEffect);
    void IncHp(int32_t value, BUnitbase* healer, bool add, const std::string& effect);
    void ChangDie();
    void IncMP(int32_t) {}
    void DecMp(int32_t, BUnitbase* = nullptr) {}

    // --- floating texts and bars ---
    void AddHeadText(const DamageResult& damage);
    void AddHeadTextInfo(HeadTextColorType color, int32_t value, bool big);
    void AddHeadTextRed(const std::string& text);
    void AddHeadText(const std::string& text);
    void AddHeadWhiteText(const std::string& text);
    void UpdateHpBar();
    void UpdateHpBarEff();
    void CleanBattleShow();
    void CreateHudTextComponent();

    // --- animation and looks ---
    void PlayAni(const std::string& name);
    void PlaySpriteAnimation(const std::string& prefix, bool loop, std::function<void()> end);
    void InitAni() {}
    void baseInstance() {}
    void ElietPlaySkill() {}
    bool UpdateAni(bool, bool, bool) { return false; }
    float GetAnimTime(const std::string&) const { return 0; }
    void InitRuneff();
    void SetRunEffState(bool on);
    void ShowEnemyAppearEffect();
    void ChangeBianYang();
    void BianYangBack();
    // A card battle buff of that type is set on or taken off the unit.
    void SetAbnormalState(int32_t buffType);
    void RemoveAbnormalState(int32_t buffType);
    void SetShanbai(bool on);
    void setFace(bool mirrored);

    // --- positions and cells ---
    eng::Vector3 Position() const;
    void SetPosition(eng::Vector3 p);
    eng::Vector3 ShootPosition() const { return Position() + eng::Vector3(0, 25, 0); }
    // Places the unit on the cell (row, column).
    void SetPositionCell(int32_t row, int32_t column);
    // (row, column) of the cell under the unit.
    std::array<int32_t, 2> GetPos() const;
    eng::Vector2 GetVectorPos() const;
    void SetPosInt();
    int32_t GetCurrentPosInt() const;
    eng::Transform* GetPointShoot() const;
    eng::Transform* GetPointTou() const;
    void ReleaseUnit();
    void BuffChangeEvent() {}

    // --- AI and movement ---
    void ChangeAI(EAIState state);
    void UpdateAI();
    void UpdateCD();
    bool BCouldPlaySkill();
    void MoveTo(eng::Vector3 position, std::function<void()> end);
    // Consumes `points` (the caller's list); an empty list starts nothing.
    void ChangeToHCMove(std::shared_ptr<std::vector<eng::Vector2>> points, std::function<void()> end,
                        bool animated);
    void ChangeToAIMove(std::shared_ptr<std::vector<eng::Vector2>> points);
    void UpdateMove();
    void UpdateHCMove();
    void UpdateAIMove();

    // --- data, in the order of the design ---
    int32_t MapPosIndex = 0;
    std::shared_ptr<HeroData> heroData;
    int32_t EnemySpeciltype = 0;
    EAIState AIState = EAIState_idle;
    std::unique_ptr<SkillManager> skillManager;
    std::shared_ptr<MapUnitBuffs> buffManager;
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::ui::UISpriteAnimation> spriteAnimation;
    int32_t PosIndex = 0;
    int32_t callType = 0;
    eng::Ref<eng::ui::UISprite> ModelSprite, ShadowSprite;
    bool bTeamLader = false;
    int32_t hp = 0;
    bool bCallUnit = false;
    std::string AttackSound;
    bool bEnemy = false;
    bool bfuhuo = false;
    int32_t mp = 0;
    int32_t SkillType = 7;
    eng::Ref<eng::GameObject> Point_tou_trans;
    bool bAction = false;
    int32_t OutPut = 0;
    BUnitbase* lastAttackUnit = nullptr;
    eng::Ref<eng::ui::UISprite> HpBar, HpBarEff, MpBar;
    eng::Ref<eng::GameObject> HpBarTrans;
    BUnitbase* AttackDieUnit = nullptr;
    bool bBoss = false, bShilianHero = false;
    int32_t SpriteAniIndex = 0, SpriteAniMin = 0, SpriteAniMax = 0;
    float SpriteAniTime = 0.1f;
    float currentAniTime = 0;
    float hpBarCD = 0;
    float CurrentCD = 0, MaxCD = 0;
    std::shared_ptr<std::vector<eng::Vector2>> HCMoveNodeList;
    bool bMoveWithAni = true;
    bool bjiubing = false;
    std::function<void()> m_movebackAction;
    eng::Vector3 MoveDesPosition;
    float MoveSpeed = 200;
    float die_max_time = 10, dieTime = 0;
    SkillBase* currentSkill = nullptr;
    int32_t bDieRelease = 0;
    eng::Ref<eng::ui::UIGrid> buffGrid;
    eng::Ref<eng::GameObject> buffitem;
    std::array<int32_t, 2> ActionPos{};
    int32_t PosInt = 0;
    bool bbianyang = false, bxuanyun = false;
    int32_t UID = 0;
    std::vector<int32_t> baseAtt, addAtt;
    int32_t random = -10;
    EUnitType unitType = EUnitType::Hero;
    int32_t Exp = 0, Gold = 0;
    eng::Vector3 startPosition;
    std::shared_ptr<HeroConfig> heroConfig;
    eng::Ref<eng::GameObject> RootTrans, ModelTrans;
    bool bfuhuo2 = false;
    int32_t size = 60;
    int32_t fashiColor = 0;
    int32_t Model_Type = 1;
    std::string modelstr;
    eng::Ref<eng::GameObject> BarTrans;
    int32_t ID = 0, Level = 0;
    float addhptime = 0;
    BUnitbase* Enemy = nullptr;
    eng::Ref<eng::ui::UIHeadText> m_HudTextComponent;
    eng::Ref<eng::GameObject> m_HudTextObj;
    bool brelease = false;
    std::string Ani_idle, Ani_attack;
    int32_t EfaceType = 0;
    bool BShanBaiState = false;

    // A handle for whatever outlives a call (loads, bullets): it reads null
    // once the unit is gone.
    std::weak_ptr<BUnitbase*> Weak() const { return self_; }

  private:
    std::shared_ptr<BUnitbase*> self_ = std::make_shared<BUnitbase*>(this);
    // One step toward MoveDesPosition; true when it arrived within `radius`.
    bool StepToward(float radius);
    // The next way point of a path move, or false when none is left.
    bool NextPoint();
    void AddHead(const std::string& text, HeadTextColorType color, bool big, int fontDelta);
};
