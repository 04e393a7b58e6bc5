#pragma once
// Two small scene demonstrations that no screen opens: cards flipped,
// dragged and dropped onto a damage or a burn area and replaced by new ones;
// and an A* grid of 20 x 20 cells that draws the path to a clicked cell.
// Their scenes are built by BuildCardDemo and BuildAStarDemo.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "legacy/mapbattle/astar.h"

// --- card demo ------------------------------------------------------------------------

class CardControl : public eng::Component {
    QORV_COMPONENT(CardControl)
  public:
    enum class State { evade = 0, droped = 1, selected = 2 };

    CardControl() = default;
    CardControl(const CardControl&) = default;

    void Start() override;
    void Update() override;
    void OnSelect();
    void OnDrop() { state = State::droped; }
    void OnDamage();
    void OnBurn();
    // Animation event of the flip clip.
    void OnFlip();

    eng::Vector3 setPoint;
    State state = State::evade;
    eng::Ref<eng::GameObject> Effects;
    std::vector<eng::Ref<eng::GameObject>> Templates;
    std::vector<std::string> CardShirts;
    std::string Border, CardLogo;
    eng::Ref<eng::GameObject> face, back;
    bool IsBack = true;

  private:
    void Effect(const std::string& trigger);
};

// On an effect: the card it belongs to, and the clip events it raises.
class EffectsControl : public eng::Component {
    QORV_COMPONENT(EffectsControl)
  public:
    EffectsControl() = default;
    EffectsControl(const EffectsControl&) = default;

    void OnCreate();
    void OnDamage();
    void OnBurn();
    void OnDead();

    eng::Ref<eng::GameObject> sender;
};

class MouseControl : public eng::Component {
    QORV_COMPONENT(MouseControl)
  public:
    MouseControl() = default;
    MouseControl(const MouseControl&) = default;

    void Update() override;
    void AddCard();
    static MouseControl* Find();

    eng::Ref<eng::Camera> mainCamera;
    eng::Ref<eng::GameObject> CreateFild;
    eng::Ref<eng::BoxCollider2D> DamageFild, BurnFild;
    eng::Ref<eng::GameObject> CardBlank;
    eng::Ref<eng::GameObject> objSelected;
    eng::Vector3 OffSet;
};

// --- A* demo --------------------------------------------------------------------------

class SceneGrid : public eng::Component {
    QORV_COMPONENT(SceneGrid)
  public:
    SceneGrid() = default;
    SceneGrid(const SceneGrid&) = default;
};

class LoopMapMono : public eng::Component {
    QORV_COMPONENT(LoopMapMono)
  public:
    LoopMapMono() = default;
    LoopMapMono(const LoopMapMono&) = default;
};

class TestAStar : public eng::Component {
    QORV_COMPONENT(TestAStar)
  public:
    TestAStar() = default;
    // A copy starts without a grid of its own.
    TestAStar(const TestAStar& o)
        : Component(o), mainCamera(o.mainCamera), cubeObject(o.cubeObject), pathObject(o.pathObject) {}

    void Start() override;
    void Update() override;
    // What a press on that cell does (the begin, or a path to it).
    void ClickCell(int32_t x, int32_t y);

    eng::Ref<eng::Camera> mainCamera;
    eng::Ref<eng::GameObject> cubeObject, pathObject;
    eng::Ref<SceneGrid> sceneGrid;
    std::unique_ptr<AStarUtils> aStarUtils;
    AStarNode* beginNode = nullptr;
    int32_t cols = 20, rows = 20;
    std::vector<eng::Ref<eng::GameObject>> pathList;
    std::vector<std::vector<int32_t>> infoArray;

  private:
    std::vector<std::unique_ptr<AStarUnit>> units_;
};

// The demo scenes: their objects under one root each (camera tagged
// "MainCamera", templates hidden under "templates").
eng::GameObject* BuildCardDemo();
eng::GameObject* BuildAStarDemo();
