#include "tests/engine_ui/ui_fixture.h"

namespace uitest {
namespace {

class GridTest : public UiTest {};

TEST_F(GridTest, LaysChildrenOutInChildOrder) {
    struct Case {
        UIGrid::Arrangement arrangement;
        int maxPerLine;
        Pivot pivot;
        std::vector<Vector2> expected;  // of five children, the third hidden
    };
    using A = UIGrid::Arrangement;
    const Case cases[] = {
        {A::Horizontal, 0, Pivot::TopLeft, {{0, 0}, {100, 0}, {0, 0}, {200, 0}, {300, 0}}},
        {A::Horizontal, 2, Pivot::TopLeft, {{0, 0}, {100, 0}, {0, 0}, {0, -50}, {100, -50}}},
        {A::Vertical, 2, Pivot::TopLeft, {{0, 0}, {0, -50}, {0, 0}, {100, 0}, {100, -50}}},
        // Centred: the block of 2 x 2 cells is moved so that its middle is the origin.
        {A::Horizontal, 2, Pivot::Center, {{-50, 25}, {50, 25}, {0, 0}, {-50, -25}, {50, -25}}},
    };
    for (const auto& c : cases) {
        World::Get().ResetKeepBuilders();
        GameObject* g = GameObject::Create("Grid");
        std::vector<GameObject*> kids;
        for (int i = 0; i < 5; ++i) kids.push_back(GameObject::Create(std::to_string(i), g));
        kids[2]->SetActive(false);
        auto* grid = g->AddComponent<UIGrid>();
        grid->arrangement = c.arrangement;
        grid->maxPerLine = c.maxPerLine;
        grid->cellWidth = 100;
        grid->cellHeight = 50;
        grid->pivot = c.pivot;
        grid->Reposition();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " child " << i);
            Vector3 p = kids[static_cast<size_t>(i)]->transform()->localPosition;
            EXPECT_NEAR(p.x, c.expected[static_cast<size_t>(i)].x, 1e-4);
            EXPECT_NEAR(p.y, c.expected[static_cast<size_t>(i)].y, 1e-4);
        }
    }
}

TEST_F(GridTest, RepositionsOnStartAndWhenAsked) {
    GameObject* g = GameObject::Create("Grid");
    auto* grid = g->AddComponent<UIGrid>();
    grid->cellWidth = 10;
    GameObject* a = GameObject::Create("a", g);
    GameObject* b = GameObject::Create("b", g);
    Frames(1);
    EXPECT_EQ(b->transform()->localPosition.x, 10);
    b->transform()->SetAsFirstSibling();
    grid->repositionNow = true;
    Frames(1);
    EXPECT_EQ(b->transform()->localPosition.x, 0);
    EXPECT_EQ(a->transform()->localPosition.x, 10);
}

// The toolkit's step re-lays a grid whose own pass does not run (a disabled
// grid), and leaves one on an inactive object until it is active again.
TEST_F(GridTest, TheToolkitStepRelaysAskedGridsOnActiveObjects) {
    GameObject* shown = GameObject::Create("Shown");
    GameObject* hidden = GameObject::Create("Hidden");
    std::vector<GameObject*> second;
    for (GameObject* g : {shown, hidden}) {
        auto* grid = g->AddComponent<UIGrid>();
        grid->cellWidth = 10;
        GameObject::Create("a", g);
        second.push_back(GameObject::Create("b", g));
    }
    Frames(1);
    hidden->SetActive(false);
    for (GameObject* g : {shown, hidden}) {
        g->GetComponent<UIGrid>()->SetEnabled(false);
        g->transform()->GetChild(1)->SetAsFirstSibling();
        g->GetComponent<UIGrid>()->repositionNow = true;
    }
    auto step = [] {
        World::Get().Frame();
        GetUiHooks().frameStep();
    };
    step();
    EXPECT_EQ(second[0]->transform()->localPosition.x, 0);
    EXPECT_FALSE(shown->GetComponent<UIGrid>()->repositionNow);
    EXPECT_EQ(second[1]->transform()->localPosition.x, 10);
    EXPECT_TRUE(hidden->GetComponent<UIGrid>()->repositionNow);
    hidden->SetActive(true);
    step();
    EXPECT_EQ(second[1]->transform()->localPosition.x, 0);
}

TEST_F(GridTest, ScrollViewKeepsItsContentInsideTheClip) {
    GameObject* sv = GameObject::Create("ScrollView");
    auto* panel = sv->AddComponent<UIPanel>();
    panel->clipping = Clipping::SoftClip;
    panel->clipSize = {200, 200};
    auto* view = sv->AddComponent<UIScrollView>();
    view->movement = UIScrollView::Movement::Vertical;
    GameObject* content = GameObject::Create("Grid", sv);
    for (int i = 0; i < 6; ++i)
        Box(std::to_string(i), content, {0, -100.f * static_cast<float>(i)}, 100, 100);
    auto rectOf = [&](const char* name) {
        return content->transform()->Find(name)->gameObject()->GetComponent<UISprite>()->worldRect();
    };
    view->ResetPosition();  // the first item's top meets the clip's top
    Rect clip = *panel->worldClip();
    EXPECT_NEAR(rectOf("0").y + 100, clip.y + clip.height, 1e-3);
    EXPECT_NEAR(clip.y, -100, 1e-3);  // the clip stays where it is on screen
    // A drag past the end is pulled back on release.
    Pointer(PointerPhase::Press, {0, 50});
    Pointer(PointerPhase::Move, {0, 2000});
    Pointer(PointerPhase::Release, {0, 2000});
    clip = *panel->worldClip();
    EXPECT_NEAR(clip.y, -100, 1e-3);
    EXPECT_NEAR(rectOf("5").y, clip.y, 1e-3);  // the last item's bottom meets the clip's bottom  // the last
                                               // item's bottom meets the clip's bottom
}

}  // namespace
}  // namespace uitest
