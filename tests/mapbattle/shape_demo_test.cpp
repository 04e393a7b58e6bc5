// Hero shapes, their drag item, and the two demos run headless.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "engine/world.h"
#include "legacy/mapbattle/demos.h"
#include "legacy/mapbattle/hero_shape.h"
#include "tests/mapbattle/unit_env.h"
#include "tests/support/expect_log.h"

namespace map_test {
namespace {

using eng::GameObject;
using eng::Vector3;
using Points = std::vector<std::pair<float, float>>;

// Checks how a Shape lays out and turns its hero cells and how a dragged piece animates. InitItem
// makes the visible items from a template, ChangeShape turns the cells and brings the items in
// line with them, and Items reads the resulting positions in ItemList order. That order follows
// the cells row by row, not the heroes, so after a turn the same index can show another hero.
class Shapes : public UnitTest {
  protected:
    GameObject* ItemTemplate() {
        GameObject* t = GameObject::Create("item");
        // The sprite sits on a child named model, where the tests look up each item's hero
        // picture. The template itself is inactive so that it is not shown.
        GameObject::Create("model", t)->AddComponent<eng::ui::UISprite>();
        t->SetActive(false);
        return t;
    }
    static Points Items(const Shape& s) {
        Points out;
        for (auto& i : s.ItemList)
            out.emplace_back(i->transform()->localPosition.x, i->transform()->localPosition.y);
        return out;
    }
};

TEST_F(Shapes, ItemsAreCentredOnTheirBox) {
    struct Case {
        const char* name;
        EShapeType type;
        int turns;
        Points items;
    };
    // Cells are 40 apart and the middle of the occupied box lies at zero: two cells sit at 20 and
    // -20, three at 40, 0 and -40. Turning a column once gives a row listed from left to right,
    // and four turns give the start again. Heroes beyond the number of cells get no item.
    const std::vector<Case> cases = {
        {"one", EShapeType_1, 0, {{0, 0}}},
        {"two", EShapeType_2, 0, {{0, 20}, {0, -20}}},
        {"three in a column", EShapeType_3, 0, {{0, 40}, {0, 0}, {0, -40}}},
        {"three turned once", EShapeType_3, 1, {{-40, 0}, {0, 0}, {40, 0}}},
        {"three turned four times", EShapeType_3, 4, {{0, 40}, {0, 0}, {0, -40}}},
        {"the corner", EShapeType_31, 0, {{-20, 20}, {-20, -20}, {20, -20}}},
        {"two turned once", EShapeType_2, 1, {{-20, 0}, {20, 0}}},
        {"no type", EShapeType_null, 1, {}},
    };
    GameObject* tmpl = ItemTemplate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = GameObject::Create("shape");
        // Moved off zero on purpose, so that the reset of the parent's position by InitItem can be
        // seen.
        parent->transform()->localPosition = Vector3(7, 7, 0);
        Shape s(c.type, {1, 2, 103});
        s.InitItem(*tmpl, parent);
        for (int i = 0; i < c.turns; ++i) s.ChangeShape();
        EXPECT_EQ(Items(s), c.items);
        EXPECT_EQ(parent->transform()->localPosition, Vector3());
    }
}

// A quarter turn clockwise takes cell (row, column) to (column, 2 - row). Hero 103 goes from (1,2)
// to (2,1), hero 1 from (0,1) to (1,2), and hero 2 stays in the centre.
TEST_F(Shapes, TurningMovesTheHeroesWithTheirCells) {
    Shape s(EShapeType_31, {1, 2, 103});
    EXPECT_EQ(s.heroNum, 3);
    EXPECT_EQ(s.data[1][2], 103);
    s.InitItem(*ItemTemplate(), GameObject::Create("shape"));
    s.ChangeShape();
    EXPECT_EQ(s.data[2][1], 103);
    EXPECT_EQ(s.data[1][2], 1);
    // Each item shows the hero now in its cell: (1,1) hero 2, (1,2) hero 1, (2,1) hero 103.
    auto sprite = [&](size_t k) {
        return s.ItemList[k]
            ->transform()
            ->Find("model")
            ->gameObject()
            ->GetComponent<eng::ui::UISprite>()
            ->spriteName();
    };
    ASSERT_EQ(s.ItemList.size(), 3u);
    EXPECT_EQ(sprite(0), "hero_2_texpkg1");
    EXPECT_EQ(sprite(1), "hero_1_texpkg1");
    EXPECT_EQ(sprite(2), "hero_103_texpkg1");
    ExpectLog noRow("Shape: no HeroConfig row for id=77");
    // A hero id without a config row must only log an error; InitItem still returns.
    Shape unknown(EShapeType_1, {77});
    unknown.InitItem(*ItemTemplate(), GameObject::Create("shape"));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "no HeroConfig row for id=77"));
}

TEST_F(Shapes, DragItemGrowsWhenPickedAndComesBack) {
    GameObject* slot = GameObject::Create("3");
    GameObject* go = GameObject::Create("piece", slot);
    auto* item = go->AddComponent<ShapeDrageDropItem>();
    item->OnDragStart();
    // The index comes from the name of the parent slot, "3", so slots must have numbers as names.
    EXPECT_EQ(item->Index, 3);
    auto* scale = go->GetComponent<eng::ui::TweenScale>();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->to, Vector3(2, 2, 2));
    Seconds(1.1);
    EXPECT_EQ(go->transform()->localScale, Vector3(2, 2, 2));
    // Dragged away from its slot, so that Back has a way to go. It glides to the slot's origin in
    // 0.2 s and the scale returns from 2 to 1.
    go->transform()->localPosition = Vector3(0, 400, 0);
    item->Back();
    auto* pos = go->GetComponent<eng::ui::TweenPosition>();
    ASSERT_NE(pos, nullptr);
    EXPECT_FLOAT_EQ(pos->duration, 0.2f);
    Seconds(1.1);
    EXPECT_EQ(go->transform()->localPosition, Vector3());
    EXPECT_EQ(go->transform()->localScale, Vector3(1, 1, 1));
}

// The demos, driven through the engine's pointer input.
class Demos : public UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        // The size is set after the base set-up and before a test builds its demo, since Pointer
        // turns world points into screen points with it.
        eng::Screen::SetScreenSize(750, 1334);
    }
    // One frame with the pointer pressed, moved or released at a world point.
    void Pointer(eng::PointerPhase phase, Vector3 world) {
        eng::Input::BeginFrame();
        const Vector3 s = eng::Camera::main()->WorldToScreenPoint(world);
        // Screen points count y from the bottom and pointer events from the top, hence height
        // minus y. The event is injected between BeginFrame and Frames(1), so that this very frame
        // runs with it.
        eng::Input::InjectPointer({phase, {s.x, static_cast<float>(eng::Screen::height()) - s.y}, 0});
        Frames(1);
    }
    void Idle(int frames) {
        for (int i = 0; i < frames; ++i) {
            eng::Input::BeginFrame();
            Frames(1);
        }
    }
    // Looks only at root objects and passes over destroyed ones that are still listed. A hidden
    // card is returned too; the first check of the card test relies on that.
    static std::vector<CardControl*> Cards() {
        std::vector<CardControl*> out;
        for (auto& r : eng::World::Get().roots())
            if (!r->IsDestroyed())
                if (auto* c = r->GetComponent<CardControl>()) out.push_back(c);
        return out;
    }
};

// Walks one card through its life in order: hidden, shown on its back, flipped, dragged and
// returned, burnt and replaced. Later steps depend on the earlier ones, as a card can only be
// picked up here once its face is showing.
TEST_F(Demos, CardsFlipDragAndBurn) {
    BuildCardDemo();
    Idle(1);
    auto cards = Cards();
    ASSERT_EQ(cards.size(), 1u);
    CardControl* card = cards[0];
    EXPECT_FALSE(card->gameObject()->activeSelf());  // hidden until its effect appears
    Idle(1);
    ASSERT_TRUE(card->gameObject()->activeSelf());
    EXPECT_TRUE(card->back->activeSelf());
    EXPECT_FALSE(card->face->activeSelf());
    const Vector3 spawn = card->transform()->position();

    // A press on the back flips the card and selects nothing.
    Pointer(eng::PointerPhase::Press, spawn);
    Pointer(eng::PointerPhase::Release, spawn);
    EXPECT_FALSE(card->IsBack);
    EXPECT_TRUE(card->face->activeSelf());
    EXPECT_FALSE(card->back->activeSelf());
    EXPECT_EQ(card->state, CardControl::State::evade);  // nothing was picked up
    EXPECT_EQ(card->transform()->position(), spawn);

    // Dropped outside both areas it glides back to where it was picked up.
    Idle(10);
    Pointer(eng::PointerPhase::Press, spawn);
    EXPECT_EQ(card->state, CardControl::State::selected);
    Pointer(eng::PointerPhase::Move, Vector3(2, 1, 0));
    // While selected the card follows the pointer within the same frame.
    EXPECT_NEAR(card->transform()->position().x, 2, 1e-3);
    Pointer(eng::PointerPhase::Release, Vector3(2, 1, 0));
    EXPECT_EQ(card->state, CardControl::State::droped);
    Idle(60);
    EXPECT_EQ(card->state, CardControl::State::evade);
    // It settles once closer than a frame's glide (10 x 1/32 s).
    EXPECT_LT(Vector3::Distance(card->transform()->position(), spawn), 0.3125f);

    // Dropped on the burn area it goes, and a new card comes at the spawn point.
    eng::Ref<GameObject> first(card->gameObject());
    // The card may have settled up to 0.3125 away from the spawn point, yet a press on that point
    // still hits it.
    Pointer(eng::PointerPhase::Press, spawn);
    Pointer(eng::PointerPhase::Move, Vector3(3, -3, 0));
    Pointer(eng::PointerPhase::Release, Vector3(3, -3, 0));
    // The card is destroyed in the frame of the release itself; its successor is looked for two
    // frames later.
    EXPECT_FALSE(first);
    Idle(2);
    cards = Cards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(cards[0]->gameObject()->activeSelf());
    EXPECT_TRUE(cards[0]->IsBack);
    EXPECT_NEAR(cards[0]->transform()->position().y, spawn.y, 1e-4);
}

// Shortest four-way walk by breadth-first search, to check the demo's path.
int Shortest(const std::vector<std::vector<int32_t>>& walls, std::pair<int, int> from,
             std::pair<int, int> to) {
    // Holds the distance from the start, with -1 for a cell not reached yet, so it also serves as
    // the visited mark. An unreachable target therefore returns -1, which the caller rules out by
    // asking for more than 0.
    std::vector<std::vector<int>> d(20, std::vector<int>(20, -1));
    std::deque<std::pair<int, int>> q{from};
    d[from.first][from.second] = 0;
    while (!q.empty()) {
        auto [x, y] = q.front();
        q.pop_front();
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            // The bounds come first in the condition, so neither table is read with an index off
            // the 20 x 20 grid.
            if (nx < 0 || ny < 0 || nx >= 20 || ny >= 20 || walls[nx][ny] || d[nx][ny] >= 0) continue;
            d[nx][ny] = d[x][y] + 1;
            q.emplace_back(nx, ny);
        }
    }
    return d[to.first][to.second];
}

TEST_F(Demos, AStarDrawsThePathToAClickedCell) {
    GameObject* root = BuildAStarDemo();
    Idle(1);
    auto* demo = root->GetComponent<TestAStar>();
    ASSERT_NE(demo->aStarUtils, nullptr);
    int cubes = 0;
    // rfind with position 0 matches only at the start of the name, so this counts the children
    // whose names begin with cube_.
    for (auto& c : root->children()) cubes += c->name().rfind("cube_", 0) == 0;
    EXPECT_EQ(cubes, 16 + 16 + 16 + 16 + 9);
    EXPECT_NE(root->transform()->Find("cube_13_11"), nullptr);
    EXPECT_EQ(root->transform()->Find("cube_13_12"), nullptr);

    // Cells are 5 units wide and row 0 is at the top, while world y grows upwards. Cell (0,0) has
    // its centre at (2.5, 97.5) and cell (19,19) at (97.5, 2.5).
    auto centre = [](int x, int y) { return Vector3(5.0f * x + 2.5f, 5.0f * (19 - y) + 2.5f, 0); };
    auto click = [&](Vector3 w) {
        Pointer(eng::PointerPhase::Press, w);
        Pointer(eng::PointerPhase::Release, w);
    };
    click(centre(19, 19));
    EXPECT_TRUE(eng::Log::Contains("click pos: "));
    const int steps = Shortest(demo->infoArray, {0, 0}, {19, 19});
    ASSERT_GT(steps, 0);
    // The path has a mark on both end cells, so it is one longer than the number of steps. Only
    // the length is compared, because several shortest paths may exist.
    ASSERT_EQ(demo->pathList.size(), static_cast<size_t>(steps + 1));
    EXPECT_EQ(demo->pathList.front()->transform()->localPosition, centre(0, 0));
    EXPECT_EQ(demo->pathList.back()->transform()->localPosition, centre(19, 19));
    for (auto& m : demo->pathList) {
        const auto p = m->transform()->localPosition;
        // The reverse of centre: y = 97.5 gives 19 - 19 = 0, the top row.
        const int x = static_cast<int>(p.x / 5), y = 19 - static_cast<int>(p.y / 5);
        EXPECT_EQ(demo->infoArray[x][y], 0) << x << "," << y;  // never through a wall
    }
    eng::Ref<GameObject> oldMark(demo->pathList.front().get());

    // A wall or a point off the grid draws nothing but clears the old path.
    click(centre(1, 0));
    EXPECT_FALSE(oldMark);
    EXPECT_TRUE(demo->pathList.empty());
    // Draws a path again, so that the click off the grid has something to clear.
    click(centre(2, 2));
    EXPECT_FALSE(demo->pathList.empty());
    click(Vector3(50, 120, 0));  // above the grid
    EXPECT_TRUE(demo->pathList.empty());
    // None of the clicks has moved the start; paths still begin at (0,0).
    EXPECT_EQ(demo->beginNode, demo->aStarUtils->GetNode(0, 0));
}

}  // namespace
}  // namespace map_test
