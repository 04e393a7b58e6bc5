/*
 * Launches and moves projectiles, shows timed effects and computes throwing arcs for the map
 * battle. A request by resource name first looks for a hidden pooled object and otherwise loads
 * the resource, so the callback may run at once or later. CreateBullet wraps the object in a
 * Bullet, which the manager steps each frame until it hits or loses a unit; hiding the object then
 * frees it for reuse. Init must come before requests, since it creates the container that new
 * objects are placed under.
 */
#include "legacy/mapbattle/bullet_manager.h"

#include <algorithm>
#include <cmath>

#include "core/global_function.h"
#include "core/resource_manager.h"
#include "core/timer_manager.h"
#include "engine/log.h"
#include "engine/time.h"
#include "legacy/mapbattle/map_run.h"
#include "legacy/mapbattle/map_unit.h"
#include "legacy/mapbattle/unit_skill.h"

using eng::GameObject;
using eng::Vector3;

namespace {

// Entries whose object no longer exists are skipped. Null means the caller has to load a new
// instance.
GameObject* FirstHidden(const std::vector<eng::Ref<GameObject>>& pool, const std::string& name) {
    for (const auto& r : pool)
        if (GameObject* go = r.get(); go && go->name() == name && !go->activeSelf()) return go;
    return nullptr;
}

// A new pooled instance of a loaded resource under `container`.
GameObject* NewPooled(const std::string& name, const eng::Ref<GameObject>& container,
                      std::vector<eng::Ref<GameObject>>& pool) {
    GameObject* tmpl = LoadedTemplate(name);
    if (!tmpl) {
        eng::Log::Error("pooled resource not loaded: " + name);
        return nullptr;
    }
    GameObject* go = GameObject::Instantiate(*tmpl, container.get());
    go->transform()->localScale = Vector3::one();
    // The name must equal the resource name, because FirstHidden finds reusable objects by it.
    go->SetName(name);
    pool.emplace_back(go);
    return go;
}

void HideAfter(GameObject* go, float seconds) {
    eng::Ref<GameObject> ref(go);
    TimerManager::Instance().Schedule(seconds, TimerTickCallback([ref](Timer* t) {
                                          // Disposing the tick may destroy this closure along with
                                          // its capture, so the reference is copied to a local
                                          // first. It is tested because the object may be gone by
                                          // then.
                                          eng::Ref<GameObject> target = ref;
                                          TimerManager::Instance().Dispose(t->onTimerTick);
                                          if (target) target->SetActive(false);
                                      }),
                                      true);
}

eng::Vector3 HeadOrPosition(BUnitbase* u, bool weapon) {
    eng::Transform* t = weapon ? u->GetPointShoot() : u->GetPointTou();
    return t ? t->position() : u->Position();
}

}  // namespace

// --- bullets --------------------------------------------------------------------------

Bullet::Bullet(GameObject* obj, BUnitbase* shooter, BUnitbase* target)
    : Player(shooter), Target(target), bRun(true), transform(obj) {
    // The raw pointers cannot show that a unit is gone, so these weak handles are kept beside them
    // and Update checks them before it touches Player or Target.
    if (shooter) player_ = shooter->Weak();
    if (target) target_ = target->Weak();
    if (!obj) {
        bRun = false;
        return;
    }
    GameObject* container = GetMapBattleRun()->unit_transform();
    // The parent is set first because the position and scale below are relative to it.
    obj->transform()->SetParent(container ? container->transform() : nullptr);
    obj->SetActive(true);
    if (shooter) obj->transform()->localPosition = shooter->ShootPosition();
    obj->transform()->localScale = Vector3::one();
    const bool enemy = shooter && shooter->bEnemy;
    Speed = enemy ? -400.0f : 400.0f;
    obj->transform()->localEulerAngles = enemy ? Vector3(0, 0, 180) : Vector3();
}

void Bullet::Update() {
    GameObject* obj = transform.get();
    auto alive = [](const std::weak_ptr<BUnitbase*>& w) {
        auto p = w.lock();
        return p && *p;
    };
    if (!bRun || !obj || (Player && !alive(player_)) || (Target && !alive(target_))) {
        bRun = false;
        return;
    }
    // Caps the step at 400 * 0.0333 = 13.32 units. That is below the hit distance of 15, so a slow
    // frame cannot carry the bullet past a standing target on its line.
    stime = std::min(static_cast<float>(eng::Time::deltaTime()), 0.0333f);
    obj->transform()->localPosition.x += Speed * stime;
    if (!Target || Vector3::Distance(obj->transform()->localPosition, Target->ShootPosition()) >= 15) return;
    // The units to hurt are chosen on arrival, not at launch. If the target is no longer among
    // them, nobody is damaged and the bullet still ends.
    const auto list = GetMapBattleRun()->GetSkillAimTarget(Player, Player ? Player->SkillType : 0, true);
    if (list && std::find(list->begin(), list->end(), Target) != list->end()) {
        // Attack and hit effect are read once, so the whole list takes the same values and the
        // loop does not need Player.
        const int32_t attack = Player ? Player->Attack() : 0;
        const std::string hit =
            Player && Player->heroConfig ? Player->heroConfig->Skill_hiteff() : std::string();
        for (BUnitbase* u : *list)
            if (u) u->DecHp(DamageResult(EDamageType::Normal, attack, nullptr), true, hit);
    }
    bRun = false;
}

// The object is only hidden; it stays in ObjList for the next bullet of that name.
void Bullet::Destroy() {
    if (GameObject* obj = transform.get()) obj->SetActive(false);
}

Vector3 Bullet::GetPosition(Quaternion rotation, Vector3 position, float distance) {
    return position + (rotation * Vector3(1, 0, 0)) * distance;
}

void Bullet::LookAt(Vector3 position) {
    if (GameObject* obj = transform.get())
        obj->transform()->localEulerAngles =
            Vector3(0, 0, -angle_360(obj->transform()->position(), position));
}

float Bullet::angle_360(Vector3 from, Vector3 to) {
    return SkillBase::angle_360(from, to);
}

// --- bullet pool ----------------------------------------------------------------------

void BulletManager::Init() {
    if (!BulletTrans) {
        GameObject* go = GameObject::Create("BulletTrans");
        // New bullets wait under an inactive parent and become visible when the Bullet constructor
        // moves them to the unit container.
        go->SetActive(false);
        BulletTrans = go;
    }
    GlobalFunction::ClearChild(BulletTrans->transform());
    BulletList.clear();
    ObjList.clear();
}

void BulletManager::Clear() {
    if (BulletTrans) GameObject::Destroy(BulletTrans.get());
    BulletTrans.reset();
    ObjList.clear();
}

// Hands the object over already active, so it no longer counts as free. If loading fails, back is
// not called.
void BulletManager::GetBulletObj(const std::string& name, GetObjBack back) {
    if (GameObject* go = FirstHidden(ObjList, name)) {
        go->SetActive(true);
        if (back) back(go);
        return;
    }
    ResourceManager::Instance().CreateResource(name, [name, back](int32_t, const std::any&) {
        // The load may finish after the manager is gone, so its existence is checked before
        // Instance() is used.
        if (!BulletManager::HasInstance()) return;
        auto& self = BulletManager::Instance();
        GameObject* go = NewPooled(name, self.BulletTrans, self.ObjList);
        if (!go) return;
        go->SetActive(true);
        if (back) back(go);
    });
}

void BulletManager::CreateBullet(const std::string& name, BUnitbase* shooter, BUnitbase* target) {
    std::weak_ptr<BUnitbase*> s = shooter ? shooter->Weak() : std::weak_ptr<BUnitbase*>();
    std::weak_ptr<BUnitbase*> t = target ? target->Weak() : std::weak_ptr<BUnitbase*>();
    // An expired weak handle looks the same as one that was never set. These flags tell a unit
    // that has gone from one that was not given, which is allowed.
    const bool hasShooter = shooter, hasTarget = target;
    GetBulletObj(name, [s, t, hasShooter, hasTarget](GameObject* go) {
        auto sp = s.lock(), tp = t.lock();
        // A unit gone while the projectile loaded: nothing is launched.
        if ((hasShooter && !(sp && *sp)) || (hasTarget && !(tp && *tp))) {
            go->SetActive(false);
            return;
        }
        BulletManager::Instance().BulletList.push_back(
            std::make_unique<Bullet>(go, sp ? *sp : nullptr, tp ? *tp : nullptr));
    });
}

void BulletManager::Update() {
    // A finished bullet is erased without advancing i: removing index 1 of three moves the old
    // index 2 into its place. The size is read anew each round, so bullets added during a step are
    // reached as well.
    for (size_t i = 0; i < BulletList.size();) {
        Bullet* b = BulletList[i].get();
        b->Update();
        if (b->bRun) {
            ++i;
            continue;
        }
        b->Destroy();
        BulletList.erase(BulletList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void BulletManager::HideAll() {
    for (const auto& r : ObjList)
        if (GameObject* go = r.get(); go && go->activeSelf()) go->SetActive(false);
    BulletList.clear();
}

void BulletManager::ClearBullet(const std::string& name) {
    for (const auto& r : ObjList)
        if (GameObject* go = r.get(); go && go->name() == name && go->activeSelf()) go->SetActive(false);
}

// --- effect pool ------------------------------------------------------------------------

void EffectManager::Init() {
    // Unlike the bullet container, this one is not deactivated, as effects stay under it while
    // they are shown.
    if (!EffectTrans) EffectTrans = GameObject::Create("EffectTrans");
    GlobalFunction::ClearChild(EffectTrans->transform());
    ObjList.clear();
}

void EffectManager::Clear() {
    if (EffectTrans) GameObject::Destroy(EffectTrans.get());
    EffectTrans.reset();
    ObjList.clear();
}

// Does not activate the object, so the caller must show it. A reused one counts as free until
// then.
void EffectManager::GetEffectObj(const std::string& name, GetObjBack back) {
    if (name.empty()) return;
    if (GameObject* go = FirstHidden(ObjList, name)) {
        if (back) back(go);
        return;
    }
    ResourceManager::Instance().CreateResource(name, [name, back](int32_t, const std::any&) {
        if (!EffectManager::HasInstance()) return;
        auto& self = EffectManager::Instance();
        GameObject* go = NewPooled(name, self.EffectTrans, self.ObjList);
        if (go && back) back(go);
    });
}

void EffectManager::ShowEffect(const std::string& name, Vector3 worldPosition, float seconds) {
    if (name.empty()) return;
    if (GameObject* go = FirstHidden(ObjList, name)) {
        // Placed before it is activated, so it does not appear at its previous spot.
        go->transform()->SetPosition(worldPosition);
        go->SetActive(true);
        HideAfter(go, seconds);
        return;
    }
    GetEffectObj(name, [worldPosition, seconds](GameObject* go) {
        go->transform()->SetPosition(worldPosition);
        go->SetActive(true);
        HideAfter(go, seconds);
    });
}

// --- arcs ---------------------------------------------------------------------------------

void ParabolaMono::Shoot(BUnitbase* shooter, BUnitbase* target, HitUnitBack back) {
    Back = std::move(back);
    Target = target;
    if (!shooter || !target) {
        eng::Log::Error("ParabolaMono Shoot: no shooter or target");
        return;
    }
    // The points fix both positions at the moment of the shot; later movement of the units does
    // not alter the arc.
    GameObject* a = GameObject::Create("pointA");
    a->transform()->SetPosition(HeadOrPosition(shooter, true));
    GameObject* b = GameObject::Create("pointB");
    b->transform()->SetPosition(HeadOrPosition(target, false));
    pointA = a;
    pointB = b;
    Init();
}

void ParabolaMono::Init() {
    if (!pointA || !pointB) return;
    const Vector3 A = pointA->transform()->localPosition, B = pointB->transform()->localPosition;
    transform()->SetPosition(pointA->transform()->position());
    Gravity = Vector3();
    time = std::fabs(A.x - B.x) / ShotSpeed;
    // Shooter and target one above the other: there is no arc to fly.
    if (time == 0) {
        g = 0;
        speed = Vector3();
        return;
    }
    // h sets the bend: -300, or twice the height difference once that exceeds 150. A level shot
    // over 580 units takes 1 second, so g = -300 and speed is (580, 150). After that second the
    // height is 150 - 0.5 * 300 = 0, exactly at the target.
    const float dy = std::fabs(B.y - A.y);
    const float h = dy > 150 ? -2 * dy : -300.0f;
    g = h / time;
    speed = Vector3((B.x - A.x) / time, (B.y - A.y) / time - 0.5f * g * time, 0);
}

void ParabolaMono::End() {
    if (bend) return;
    // Set before anything else so that a repeated call, even from within Back, does nothing.
    bend = true;
    GameObject::Destroy(gameObject(), 0.1);
    if (pointA) GameObject::Destroy(pointA.get());
    if (pointB) GameObject::Destroy(pointB.get());
    if (Back) Back(Target);
}

void JianMono::Init(BUnitbase* unit) {
    // The raw pointer is paired with a reference to the unit's root object; a null unit clears
    // both.
    target = unit;
    targetTrans = unit ? unit->RootTrans : eng::Ref<GameObject>();
}
