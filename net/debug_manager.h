#pragma once
// Debug shapes in the scene: posts at positions, a flat sphere for a round
// area, a plane for a rectangular skill range. Everything but clearing is
// gated by `isDebug`, which is off.
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

class DebugManager : public eng::Component {
    QORV_COMPONENT(DebugManager)
  public:
    static DebugManager* GetInstace();

    bool isDebug = false;

    void ShowPostionList(const std::vector<eng::Vector3>& positions);
    void clearPostionList();
    void clearPostion(const std::vector<eng::Vector3>& positions);
    void clearPostion(float x, float y, float z);
    void ShowSphere(float x, float y, float z, float scale);
    void ShowSkillRangeRect(eng::Vector3 position, eng::Vector3 rotation, float length, float width);
    void ShowSector(eng::Vector3, eng::Vector3, float, float) {}

    const std::vector<eng::Ref<eng::GameObject>>& Markers() const { return m_posObjList; }

  private:
    std::vector<eng::Ref<eng::GameObject>> m_posObjList;
    eng::Ref<eng::GameObject> m_posObj;
};
