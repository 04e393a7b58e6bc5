#pragma once
// Hero shapes: one to three heroes in a 3 x 3 grid, like a puzzle block,
// laid out as items 40 units apart, centred on their bounding box, and
// turned a quarter at a time.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/object.h"
#include "engine/ui/button.h"

enum EShapeType : int32_t {
    EShapeType_null = 0,
    EShapeType_1 = 1,
    EShapeType_2 = 2,
    EShapeType_3 = 3,
    EShapeType_31 = 4,
};

class ShapeBase {
  public:
    virtual ~ShapeBase() = default;
    // Fills the grid by the shape type; missing ids read 0 (an empty cell).
    void InitData(const std::vector<int32_t>& heroIds);
    // A quarter turn clockwise (transpose, then each row reversed).
    void ChangeShapeBase();
    // Centring offsets over the non-empty cells.
    void ComputeOffsets();
    // Uncentred local position of a cell.
    static eng::Vector3 CellPosition(int row, int column);

    std::array<std::array<int32_t, 3>, 3> data{};
    int32_t ModelIndex = 1;
    int32_t offx = 0, offy = 0;
    int32_t heroNum = 0;
    EShapeType shapeType = EShapeType_2;
};

class Shape : public ShapeBase {
  public:
    Shape(EShapeType type, const std::vector<int32_t>& heroIds);
    void InitItem(const eng::GameObject& itemTemplate, eng::GameObject* parent);
    void ResetMiddle();
    void ChangeShape();

    int32_t wh = 40;
    std::vector<eng::Ref<eng::GameObject>> ItemList;
};

class ShapeDrageDropItem : public eng::ui::UIDragDropItem {
    QORV_COMPONENT(ShapeDrageDropItem)
  public:
    ShapeDrageDropItem() = default;
    ShapeDrageDropItem(const ShapeDrageDropItem&) = default;

    void OnDragDropStart() override;
    void Back();

    eng::Ref<eng::GameObject> itemTemplate;
    float scalesize = 2;
    int32_t Index = 0;
};
