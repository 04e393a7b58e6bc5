#pragma once
// Named effects shown with reuse and timed hiding, and hit tests on the
// ground plane. These are the effect and area helpers of BattleFuncion
// (which adds the seeded random source).
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

class Timer;

// A rotation (x, y, z, w), composed and applied like the engine's.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    static Quaternion AngleAxis(float degrees, eng::Vector3 axis);
    // z first, then x, then y (degrees).
    static Quaternion Euler(eng::Vector3 degrees);
    Quaternion operator*(const Quaternion& o) const;
    eng::Vector3 operator*(eng::Vector3 v) const;
};

class BattleFuncionEffects {
  public:
    // --- effects ---
    static void InitializeTransform(eng::Transform* t);
    static void ShowEffect(const std::string& name, eng::Transform* parent, eng::Vector3 localPosition,
                           float time);
    static void ShowEffect(const std::string& name, eng::Vector3 worldPosition, bool special, float time);
    static eng::GameObject* GetEffectObj(const std::string& name);
    static void HideObj(eng::GameObject* obj);
    static void CreateEffectObj(const std::string& resource, eng::Vector3 worldPosition,
                                eng::Vector3 eulerAngles, const std::string& key, bool active);
    static void DestroyEffect(const std::string& key);
    static void RemoveAllEffect();

    // Every effect instance made here, in the order made (gone ones read null).
    static std::vector<eng::Ref<eng::GameObject>>& EffectObjList();
    static eng::Transform* EffectParent();

    // --- area tests ---
    static bool chenkInSector(eng::Vector3 start, eng::Vector3 direction, float angle, float radius,
                              eng::Vector3 point);
    static bool checkInRectange(eng::Vector3 point, eng::Vector3 start, eng::Vector3 direction, float length,
                                float width);
    static bool checkInRectange_Center(eng::Vector3 point, eng::Vector3 center, eng::Vector3 eulerAngles,
                                       float length, float width);
    static bool checkPointInRect(const std::vector<eng::Vector3>& corners, eng::Vector3 point);
    static bool CheckInRange(eng::Vector3 source, eng::Vector3 target, float range);

    // --- component searches ---
    template <class T>
    static bool ChildsIsHaveComponent(eng::Transform* t) {
        if (!t) return false;
        if (t->gameObject()->GetComponent<T>()) return true;
        for (int i = 0; i < t->childCount(); ++i)
            if (ChildsIsHaveComponent<T>(t->GetChild(i))) return true;
        return false;
    }
    template <class T>
    static eng::Transform* GetTransChildsIsHaveComponent(eng::Transform* t) {
        if (!t) return nullptr;
        if (t->gameObject()->GetComponent<T>()) return t;
        for (int i = 0; i < t->childCount(); ++i)
            if (ChildsIsHaveComponent<T>(t->GetChild(i))) return t->GetChild(i);
        return nullptr;
    }
};
