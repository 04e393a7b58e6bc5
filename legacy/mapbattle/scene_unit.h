#pragma once
// The older scene unit: a life state with a path move, facing by mirroring,
// clips through the engine's clip player, a head text that follows a bind
// point, a blood bar with name and title labels, and resources loaded in
// two counted stages. Every part is optional: an operation whose object or
// widget is missing does nothing.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/battle_effects.h"
#include "core/resource_manager.h"
#include "engine/animation.h"
#include "engine/object.h"

namespace eng::ui {
class UIHeadText;
class UISprite;
class UILabel;
}  // namespace eng::ui

enum class ELifeState : int32_t {
    None = 0,
    Idle = 1,
    Move = 2,
    Attack = 3,
    Attacked = 4,
    Die = 5,
    Disapper = 6,
    Born = 7,
    Abnormal = 8,
    Max = 9,
};

enum class EHeroHeadTextLevel : int32_t { HP = 0, Miss = 1, Gold = 2, MP = 3 };
enum class EBloodBarType : int32_t { Enemy = 0, EnemyBoss = 1, Friend = 2, ControlHero = 3 };

class Life {
  public:
    virtual ~Life() = default;
    virtual void setLifeState(ELifeState state) = 0;
    virtual ELifeState getLifeState() const = 0;
};

// Keeps a label turned toward the camera (in this flat scene: unrotated).
class FaceCamera : public eng::Component {
    QORV_COMPONENT(FaceCamera)
  public:
    FaceCamera() = default;
    FaceCamera(const FaceCamera&) = default;
    void LateUpdate() override;
};

class Unit : public Life {
  public:
    static constexpr const char* UNIT_COMMON_BASE = "modelbase_modelpkg";
    static constexpr const char* UNIT_POINT = "point_modelpkg";
    static constexpr const char* UNIT_HEAD_TEXT = "Text";
    static constexpr const char* UNIT_HEAD_BLOODBAR = "BloodBar";
    static constexpr const char* UNIT_HEAD_TITLE = "Title";
    static constexpr const char* UNIT_HEAD_NAME = "Name";

    Unit(int32_t uid, int32_t unitType);
    ~Unit() override;
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // --- life and the path move ---
    ELifeState getLifeState() const override { return m_eUnitState; }
    virtual void Instance() { isInstanceOk = true; }
    void setLifeState(ELifeState state) override;
    void UpdateUnitState(float time);
    // Keeps `points` (the caller's list) and consumes it.
    void StartMove(std::shared_ptr<std::vector<eng::Vector3>> points, std::function<void()> end);
    void StopMove();
    virtual void UpdateMoveState(float time);

    // --- facing ---
    void SetLeft();
    void SetRight();
    void FaceToUnit(const Unit& u);

    // --- clips ---
    void PlayAnimation(const std::string& name);
    void PlayAnim(const std::vector<std::string>& names);
    void PlayAnim(const std::string& name, float time, bool crossFade);
    void StopAnim(const std::string& name);
    void SetAnimTime(const std::string& name, float time);
    void SetAnimSpeed(const std::string& name, float speed);
    float GetAnimCurrTime(const std::string& name);
    float GetAnimTime(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool isPlaying(const std::string& name) const;
    void EnableAnim(bool on);
    void InitAnimation(const std::string& resource, const std::string& clip);
    void InitAnimation(const std::string&) {}
    void InitAnimData(const std::string&) {}
    void AddHeadBubble(const std::string&) {}

    // --- head text, blood bar, labels ---
    void CreateHudTextComponent();
    void AddHeadText(int32_t colorType, const std::string& text);
    void AddHeadTextInfo(EHeroHeadTextLevel level, int32_t value, bool big, int32_t camp);
    void SetBloodBar(float fill);
    void VisibelBloodBar(bool on);
    void SetBloodBarColor(EBloodBarType type);
    void VisibleName(bool on);
    void VisibleTitle(bool on);
    void SetName(const std::string& name);
    std::string GetName() const;
    void SetNameColor(eng::Color c);
    void SetNameSize(int size);
    void SetTitle(const std::string& title);
    void ResetTitle(const std::string& title);
    void SetHeadInfoPosition(float y);
    void SetNameTitleLookCam(bool on);

    // --- accessors and transforms ---
    int32_t UID() const { return m_iUniqueID; }
    int32_t Camp() const { return m_camp; }
    void SetCamp(int32_t c) { m_camp = c; }
    int32_t ResID() const { return m_iResID; }
    void SetResID(int32_t id) { m_iResID = id; }
    int32_t UnitType() const { return m_eUnitType; }
    Unit* AttackTarget() const { return m_target; }
    void SetAttackTarget(Unit* u) { m_target = u; }
    virtual eng::Vector3 Position() const;
    virtual void SetPosition(eng::Vector3 p);
    virtual Quaternion Rotation() const;
    virtual void SetRotation(Quaternion) {}
    virtual eng::Vector3 Scale() const;
    virtual void SetScale(eng::Vector3 s);
    virtual eng::GameObject* RootTrans() const { return rootTransform.get(); }
    virtual void SetRootTrans(eng::GameObject* go) { rootTransform = go; }
    eng::GameObject* ModelTrans() const { return modelTransform.get(); }
    void SetModelTrans(eng::GameObject* go);
    eng::Transform* getBindPoint(const std::string& name) const;
    static eng::Transform* findChildTransform(eng::Transform* t, const std::string& name);

    // --- two-stage loading and release ---
    // Each stage calls back once every name of its list has arrived. A name
    // the resource manager refuses counts as arrived (it never calls back),
    // and an empty list calls back at once.
    virtual void LoadBaseResources(ResourceLoadFinish callback, std::any param);
    virtual void LoadInstanceResrouces(ResourceLoadFinish callback, std::any param);
    virtual void ReleaseResource(bool flag);
    void ReleaseAni();

    // --- data ---
    ELifeState m_eUnitState = ELifeState::None;
    bool isBoss = false;
    float m_modelHeight = 0, m_modelRadius = 0.5f;
    eng::Vector3 tempPosition;
    bool isInstanceOk = false;
    std::shared_ptr<std::vector<eng::Vector3>> m_vMovePath;
    std::function<void()> m_movebackAction;
    eng::Ref<eng::Animator> m_Animator;
    std::vector<std::string> otherResourceList;
    Unit* m_target = nullptr;
    ELifeState m_eunitStateLast = ELifeState::None;
    eng::Ref<eng::Animation> m_Animation;
    std::vector<std::string> m_PlaytAnimLst;
    float MoveSpeed = 1;
    eng::Ref<eng::GameObject> m_HeadText;
    eng::Ref<eng::ui::UIHeadText> m_HudTextComponent;
    std::vector<eng::Vector2> mHeadTextBias{{0, 0}, {-0.6f, 0}, {0.6f, 0}};
    eng::Ref<eng::ui::UISprite> m_BloodBar, m_BloodBarBG;
    eng::Ref<eng::GameObject> m_BloodBarObj;
    eng::Ref<eng::ui::UILabel> m_NameLab, m_TitleLab;
    eng::Ref<eng::GameObject> m_HudTextObj;
    eng::Ref<eng::GameObject> m_HudTextHolder;
    float lastheight = 0;
    int32_t m_iUniqueID = 0;
    int32_t m_iResID = 0;
    int32_t m_eUnitType = 0;
    int32_t m_camp = 0;
    std::vector<std::string> m_BaseResourceList, m_InstanceResourceList;
    ResourceLoadFinish m_LoadBaseCallback;
    std::any m_LoadBaseCallbackParam;
    int32_t m_iLoadBaseCount = 0;
    ResourceLoadFinish m_LoadInstanceCallback;
    std::any m_LoadInstanceCallbackParam;
    int32_t m_iLoadInstanceCount = 0;
    float m_modelScale = 1;
    eng::Ref<eng::GameObject> rootTransform, modelTransform;
    eng::Ref<eng::GameObject> VHeadPoint, VFootPoint, VBodyPoint, AttackEffectPoint;
    std::map<std::string, eng::Ref<eng::GameObject>> m_BindPoint;
    eng::Ref<eng::GameObject> animObj;
    bool isReleaseResource = false;
    int32_t MonsterIndex = 0;
    std::string aniName;

  private:
    void InitAnimationOnce(const std::string& resource, const std::string& clip, bool mayRequest);
    void BaseArrived();
    void InstanceArrived();
    bool headHeightSet_ = false;
    // Loads arriving after the unit is gone find it null here.
    std::shared_ptr<Unit*> self_ = std::make_shared<Unit*>(this);
};

// One floating head text: grows, shrinks while fading, then goes. Nothing
// starts it; `Grow` begins the first step.
class UnitHeadText : public eng::Component {
    QORV_COMPONENT(UnitHeadText)
  public:
    UnitHeadText() = default;
    UnitHeadText(const UnitHeadText&) = default;

    void Grow();
    void ShrinkAndFade();
    void DelayHide();

    eng::Vector3 mVOldPos, mVOldScale{1, 1, 1};
    eng::Ref<eng::GameObject> mBindBone;
    int FontSize = 48;
    float ScaleFromFactor = 0.3f;
    float PositionFromFactor = 0.8f;
    float FinalPositionFromFactor = 1.5f;
    float Durtime = 0.3f;
    float Alivetime = 0.2f;
    float Alphatime = 0.5f;
    float fadeOutTime = 0.5f;
    float ExtendFactor = 1.2f;
    struct Colours {
        eng::Color top, bottom, effect;
    };
    Colours AddHP{{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    Colours AddSP{{1, 235 / 255.0f, 4 / 255.0f, 1}, {1, 235 / 255.0f, 4 / 255.0f, 1}, {0, 0, 0, 1}};
    Colours DecHP{{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}};
    Colours Miss{{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}};
    float m_fScale = 0;
    float m_TS1Factor = 1.8f;
    float m_TS1Prop = 0.6f;
};
