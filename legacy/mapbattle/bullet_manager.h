#pragma once
// Projectiles and pooled effects of the map battle. Pooled objects are named
// after their resource; a hidden one is free for reuse by name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/battle_effects.h"
#include "core/singleton.h"
#include "engine/object.h"

class BUnitbase;

// Handed the pooled or new object.
using GetObjBack = std::function<void(eng::GameObject*)>;

// Flies straight along x toward its target and hurts the target set when it
// arrives. A bullet whose shooter or target is gone ends without damage.
class Bullet {
  public:
    Bullet(eng::GameObject* obj, BUnitbase* shooter, BUnitbase* target);
    virtual ~Bullet() = default;
    // The frame step.
    virtual void Update();
    void Destroy();
    static eng::Vector3 GetPosition(Quaternion rotation, eng::Vector3 position, float distance);
    void LookAt(eng::Vector3 position);
    static float angle_360(eng::Vector3 from, eng::Vector3 to);

    BUnitbase* Player = nullptr;
    BUnitbase* Target = nullptr;
    int32_t BID = 1;
    bool bRun = false;
    int32_t attackPower = 0;
    float Speed = 0;
    eng::Ref<eng::GameObject> transform;
    float stime = 0.0333f;

  private:
    std::weak_ptr<BUnitbase*> player_, target_;
};

class BulletManager : public Singleton<BulletManager> {
    friend class Singleton<BulletManager>;

  public:
    void Init();
    void Clear();
    void CreateBullet(const std::string& name, BUnitbase* shooter, BUnitbase* target);
    void GetBulletObj(const std::string& name, GetObjBack back);
    // The frame step: every bullet in order; finished ones are hidden and dropped.
    void Update();
    void HideAll();
    void ClearBullet(const std::string& name);
    void RemoveBullet(Bullet*) {}

    std::vector<std::unique_ptr<Bullet>> BulletList;
    eng::Ref<eng::GameObject> BulletTrans;
    std::vector<eng::Ref<eng::GameObject>> ObjList;

  private:
    BulletManager() = default;
};

class EffectManager : public Singleton<EffectManager> {
    friend class Singleton<EffectManager>;

  public:
    void Init();
    void Clear();
    void GetEffectObj(const std::string& name, GetObjBack back);
    void ShowEffect(const std::string& name, eng::Vector3 worldPosition, float seconds);

    std::vector<eng::Ref<eng::GameObject>> ObjList;
    eng::Ref<eng::GameObject> EffectTrans;

  private:
    EffectManager() = default;
};

// Prepares a ballistic arc from a shooter's weapon point to a target's head.
class ParabolaMono : public eng::Component {
    QORV_COMPONENT(ParabolaMono)
  public:
    using HitUnitBack = std::function<void(BUnitbase*)>;

    ParabolaMono() = default;
    ParabolaMono(const ParabolaMono&) = default;

    void Shoot(BUnitbase* shooter, BUnitbase* target, HitUnitBack back);
    void Init();
    void End();

    float ShotSpeed = 580;
    float time = 0;
    eng::Ref<eng::GameObject> pointA, pointB;
    float g = -10;
    eng::Vector3 speed;
    eng::Vector3 Gravity;
    float currentAngle = 0;
    HitUnitBack Back;
    BUnitbase* Target = nullptr;
    float dTime = 0;
    bool bend = false;
};

// Remembers a target.
class JianMono : public eng::Component {
    QORV_COMPONENT(JianMono)
  public:
    JianMono() = default;
    JianMono(const JianMono&) = default;
    void Init(BUnitbase* unit);

    eng::Ref<eng::GameObject> targetTrans;
    BUnitbase* target = nullptr;
};
