/*
 * Draws debug shapes through one component on the AppMain object, which is found or created on
 * request. Position markers are copies of one template cube and stay listed until cleared; showing
 * a new list replaces the old one. The sphere and the plane are not tracked, since each is handed
 * to a destroy call with a delay of 2.0. Drawing and clearing by position do nothing while isDebug
 * is false, but clearPostionList works regardless.
 */
#include "net/debug_manager.h"

#include "engine/primitives.h"

namespace {
float SquaredDistance(eng::Vector3 a, eng::Vector3 b) {
    eng::Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
}  // namespace

DebugManager* DebugManager::GetInstace() {
    eng::GameObject* app = eng::GameObject::Find("AppMain", true);
    if (!app) {
        app = eng::GameObject::Create("AppMain");
        eng::GameObject::DontDestroyOnLoad(app);
    }
    // A component already on the object is reused, so callers share its markers and its isDebug
    // flag.
    if (auto* mine = app->GetComponent<DebugManager>()) return mine;
    return app->AddComponent<DebugManager>();
}

void DebugManager::ShowPostionList(const std::vector<eng::Vector3>& positions) {
    if (!isDebug) return;
    clearPostionList();
    if (!m_posObj) {
        // The primitive and its first copy both stay at the origin.
        eng::GameObject* cube = eng::CreatePrimitive(eng::PrimitiveType::Cube);
        m_posObj = eng::GameObject::Instantiate(*cube);
    }
    for (const auto& p : positions) {
        eng::GameObject* marker = eng::GameObject::Instantiate(*m_posObj.get());
        marker->transform()->localPosition = p;
        marker->transform()->localScale = eng::Vector3(0.1f, 0.8f, 0.1f);
        m_posObjList.emplace_back(marker);
    }
}

void DebugManager::clearPostionList() {
    // A Ref that yields null is skipped here but still dropped from the list below.
    for (auto& m : m_posObjList)
        if (eng::GameObject* go = m.get()) eng::GameObject::Destroy(go);
    m_posObjList.clear();
}

void DebugManager::clearPostion(const std::vector<eng::Vector3>& positions) {
    if (!isDebug) return;
    for (const auto& p : positions) {
        for (auto it = m_posObjList.begin(); it != m_posObjList.end(); ++it) {
            eng::GameObject* go = it->get();
            // The limit applies to the squared distance, so a marker matches within 0.00001 units
            // of the point on a straight line.
            if (go && SquaredDistance(go->transform()->localPosition, p) < 1e-10f) {
                eng::GameObject::Destroy(go);
                m_posObjList.erase(it);
                // erase invalidates `it`, so the scan must end here. One point therefore removes
                // at most one marker, even when several share its position.
                break;
            }
        }
    }
}

void DebugManager::clearPostion(float x, float y, float z) {
    clearPostion(std::vector<eng::Vector3>{{x, y, z}});
}

void DebugManager::ShowSphere(float x, float y, float z, float scale) {
    if (!isDebug) return;
    eng::GameObject* sphere = eng::CreatePrimitive(eng::PrimitiveType::Sphere);
    sphere->transform()->SetPosition({x, y, z});
    // A scale of 3 gives 6 by 0.3 by 6: the height stays flat whatever the argument.
    sphere->transform()->localScale = eng::Vector3(2 * scale, 0.3f, 2 * scale);
    eng::GameObject::Destroy(sphere, 2.0);
}

void DebugManager::ShowSkillRangeRect(eng::Vector3 position, eng::Vector3 rotation, float length,
                                      float width) {
    if (!isDebug) return;
    eng::GameObject* plane = eng::CreatePrimitive(eng::PrimitiveType::Plane);
    plane->transform()->localPosition = position;
    plane->transform()->localEulerAngles = rotation;
    // The primitive plane is 10 units across.
    plane->transform()->localScale = eng::Vector3(width * 0.1f, 1.0f, length * 0.1f);
    eng::GameObject::Destroy(plane, 2.0);
}
