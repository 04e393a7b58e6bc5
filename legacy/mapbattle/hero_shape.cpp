/*
 * Lays out one to three heroes as a block in a 3 x 3 grid, turns the block and animates its
 * dragging. InitData fills the grid, InitItem makes one item per filled cell, and ResetMiddle
 * places the items around the centre using the offsets from ComputeOffsets. Those offsets must be
 * recomputed after each change of the grid, as ChangeShape does. The drag component only scales
 * and moves its own object.
 */
#include "legacy/mapbattle/hero_shape.h"

#include <algorithm>
#include <charconv>

#include "config/data_manager.h"
#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"

using eng::GameObject;
using eng::Vector3;

namespace {

// Visits the filled cells row by row. InitItem and ResetMiddle both rely on this order to pair
// items with cells.
template <class F>
void EachCell(const std::array<std::array<int32_t, 3>, 3>& data, F f) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (data[i][j] != 0) f(i, j, data[i][j]);
}

// The sprite name is the hero's model name followed by the index. An item without a "model" child
// or sprite is skipped silently; an unknown hero is logged and the old sprite stays.
void SetHeroSprite(GameObject* item, int32_t heroId, int32_t modelIndex) {
    eng::Transform* m = item->transform()->Find("model");
    auto* sprite = m ? m->gameObject()->GetComponent<eng::ui::UISprite>() : nullptr;
    if (!sprite) return;
    auto hero = DataManager::Instance().GetHeroData(heroId);
    if (!hero) {
        eng::Log::Error("Shape: no HeroConfig row for id=" + std::to_string(heroId));
        return;
    }
    sprite->SetSpriteName(hero->Model() + std::to_string(modelIndex));
}

}  // namespace

// Cells are [row][column] and each shape uses the centre cell. heroNum is the number of places in
// the shape, even when an id is missing and its cell stays 0.
void ShapeBase::InitData(const std::vector<int32_t>& t) {
    auto id = [&](size_t i) { return i < t.size() ? t[i] : 0; };
    data = {};
    switch (shapeType) {
        case EShapeType_1:
            data[1][1] = id(0);
            heroNum = 1;
            break;
        case EShapeType_2:
            data[0][1] = id(0);
            data[1][1] = id(1);
            heroNum = 2;
            break;
        case EShapeType_3:
            data[0][1] = id(0);
            data[1][1] = id(1);
            data[2][1] = id(2);
            heroNum = 3;
            break;
        case EShapeType_31:
            data[0][1] = id(0);
            data[1][1] = id(1);
            data[1][2] = id(2);
            heroNum = 3;
            break;
        default:
            heroNum = 0;
            break;
    }
}

void ShapeBase::ChangeShapeBase() {
    if (shapeType == EShapeType_null) return;
    // Only the pairs above the diagonal are swapped; a full loop would swap each pair back.
    // Together with the row reversal, the top cell [0][1] goes to [1][0] and then to [1][2], the
    // right side.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) std::swap(data[i][j], data[j][i]);
    for (auto& row : data) std::swap(row[0], row[2]);
}

Vector3 ShapeBase::CellPosition(int row, int column) {
    return Vector3(40.0f * column - 40.0f, 40.0f - 40.0f * row, 0);
}

void ShapeBase::ComputeOffsets() {
    // Starting from 0 keeps the centre cell inside the box. Type 2 fills y = 40 and y = 0, so offy
    // is 20 and the items end up at 20 and -20.
    int maxX = 0, minX = 0, maxY = 0, minY = 0;
    EachCell(data, [&](int i, int j, int32_t) {
        const int x = 40 * j - 40, y = 40 - 40 * i;
        maxX = std::max(maxX, x);
        minX = std::min(minX, x);
        maxY = std::max(maxY, y);
        minY = std::min(minY, y);
    });
    offx = (maxX + minX) / 2;
    offy = (maxY + minY) / 2;
}

Shape::Shape(EShapeType type, const std::vector<int32_t>& heroIds) {
    shapeType = type;
    InitData(heroIds);
}

void Shape::InitItem(const GameObject& itemTemplate, GameObject* parent) {
    ItemList.clear();
    offx = offy = 0;
    if (parent) parent->transform()->localPosition = Vector3();
    EachCell(data, [&](int i, int j, int32_t hero) {
        GameObject* item = GameObject::Instantiate(itemTemplate, parent);
        item->SetActive(true);
        item->transform()->localScale = Vector3::one();
        item->transform()->localPosition = CellPosition(i, j);
        SetHeroSprite(item, hero, ModelIndex);
        ItemList.emplace_back(item);
    });
    ComputeOffsets();
    ResetMiddle();
}

// Hands the k-th item to the k-th filled cell, so items do not follow their heroes through a turn.
// With A above B, a turn puts B first in reading order and item 0 now shows B; hence the sprites
// are set again.
void Shape::ResetMiddle() {
    size_t k = 0;
    EachCell(data, [&](int i, int j, int32_t hero) {
        if (k >= ItemList.size()) return;
        GameObject* item = ItemList[k++].get();
        if (!item) return;
        item->transform()->localPosition =
            CellPosition(i, j) - Vector3(static_cast<float>(offx), static_cast<float>(offy), 0);
        SetHeroSprite(item, hero, ModelIndex);
    });
}

void Shape::ChangeShape() {
    ChangeShapeBase();
    ComputeOffsets();
    ResetMiddle();
}

void ShapeDrageDropItem::OnDragDropStart() {
    UIDragDropItem::OnDragDropStart();
    // from_chars leaves Index alone when the parent's name does not start with a number, so it is
    // zeroed first.
    Index = 0;
    if (GameObject* p = gameObject()->parent()) {
        const std::string& n = p->name();
        std::from_chars(n.data(), n.data() + n.size(), Index);
    }
    auto* t = gameObject()->GetOrAddComponent<eng::ui::TweenScale>();
    t->from = Vector3::one();
    t->to = Vector3(scalesize, scalesize, scalesize);
    t->ResetToBeginning();
    t->PlayForward();
}

void ShapeDrageDropItem::Back() {
    const Vector3 here = transform()->localPosition;
    auto* p = gameObject()->GetOrAddComponent<eng::ui::TweenPosition>();
    p->from = here;
    p->to = Vector3();
    // Time grows with distance, so the return speed is constant: 400 units take 0.2.
    p->duration = here.Magnitude() * 0.0005f;
    p->ResetToBeginning();
    p->PlayForward();
    auto* s = gameObject()->GetOrAddComponent<eng::ui::TweenScale>();
    // Starts from the current scale, as the growing tween may not have finished.
    s->from = transform()->localScale;
    s->to = Vector3::one();
    s->ResetToBeginning();
    s->PlayForward();
}
