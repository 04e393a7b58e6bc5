/*
 * Sends pointer events at small trees of panels and boxes and checks which object receives them.
 * Hit testing picks the topmost box under a point, by panel depth, then widget depth, then tree
 * order, and skips what is disabled, inactive or clipped. The later tests follow the pressed
 * object through a whole gesture: it keeps receiving the press, drag and hover events until the
 * release, while a click needs the release to be over it as well. Drag and drop adds a search for
 * the surface beneath the dragged item. Positions are in UI units and are converted to screen
 * positions where hit testing is called directly.
 */
#include "tests/engine_ui/ui_fixture.h"

namespace uitest {
namespace {

class DispatchTest : public UiTest {};

TEST_F(DispatchTest, PanelAboveTheBoardTakesTheTap) {
    GameObject* board = Panel("Board", 0);
    GameObject* card = Box("Card", board, {0, 0}, 200, 300, 50);  // a high widget depth in a low panel
    GameObject* dialog = Panel("Dialog", 5);
    GameObject* bg = Box("bg", dialog, {0, 0}, 750, 1334, 0);
    int* cardClicks = CountClicks(card);
    int* bgClicks = CountClicks(bg);

    // The depth of the panel is compared first: bg has widget depth 0 in a panel at 5 and beats
    // the card with widget depth 50 in a panel at 0.
    EXPECT_EQ(UICamera::HitTest(UIRoot::UiToScreen({0, 0})), bg);
    Tap({0, 0});
    EXPECT_EQ(*bgClicks, 1);
    EXPECT_EQ(*cardClicks, 0);

    dialog->SetActive(false);  // a hidden panel takes nothing
    Tap({0, 0});
    EXPECT_EQ(*cardClicks, 1);
}

TEST_F(DispatchTest, TopmostByWidgetDepthThenTreeOrder) {
    GameObject* p = Panel("P", 0);
    GameObject* low = Box("low", p, {0, 0}, 200, 200, 1);
    GameObject* high = Box("high", p, {0, 0}, 200, 200, 3);
    Box("first", p, {300, 0}, 100, 100, 0);
    GameObject* second = Box("second", p, {300, 0}, 100, 100, 0);
    EXPECT_EQ(UICamera::HitTest(UIRoot::UiToScreen({0, 0})), high);
    // The list runs from the topmost down, so high is at 0 and low at 1. The two boxes at x = 300
    // do not reach this point and are not counted.
    auto all = UICamera::HitTestAll(UIRoot::UiToScreen({0, 0}));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1], low);
    // Equal depths: the one later in the tree is drawn above and hit first.
    EXPECT_EQ(UICamera::HitTest(UIRoot::UiToScreen({300, 0})), second);
}

TEST_F(DispatchTest, DisabledCollidersInactiveObjectsAndClippedAreasAreNotHit) {
    GameObject* p = Panel("P", 0);
    GameObject* under = Box("under", p, {0, 0}, 300, 300, 0);
    GameObject* off = Box("off", p, {0, 0}, 300, 300, 5);
    off->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(UICamera::HitTest(UIRoot::UiToScreen({0, 0})), under);
    // The collider is switched on again first, so that the next step tests the inactive object
    // alone and not a collider that is still off.
    off->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_EQ(UICamera::HitTest(UIRoot::UiToScreen({0, 0})), off);
    off->SetActive(false);
    EXPECT_EQ(UICamera::HitTest(UIRoot::UiToScreen({0, 0})), under);

    // A scrolled-away item outside its panel's clip is not hit.
    GameObject* list = GameObject::Create("List", p);
    auto* lp = list->AddComponent<UIPanel>();
    lp->depth = 1;
    lp->clipping = Clipping::SoftClip;
    lp->clipSize = {200, 200};
    // The clip is 200 high and the item sits 400 above its centre, so the item lies wholly
    // outside. Once moved to the centre it is hit ahead of under, because its panel has the
    // greater depth.
    GameObject* item = Box("item", list, {0, 400}, 100, 100, 0);
    EXPECT_EQ(UICamera::HitTest(UIRoot::UiToScreen({0, 400})), nullptr);
    item->transform()->localPosition = {0, 0, 0};
    EXPECT_EQ(UICamera::HitTest(UIRoot::UiToScreen({0, 0})), item);
}

TEST_F(DispatchTest, ClickOnlyWhenReleasedOverThePressedObject) {
    GameObject* p = Panel("P", 0);
    GameObject* a = Box("a", p, {-200, 0}, 200, 200);
    GameObject* b = Box("b", p, {200, 0}, 200, 200);
    int* aClicks = CountClicks(a);
    int* bClicks = CountClicks(b);
    std::vector<std::string> presses;
    // The release is reported to the object that took the press, even when the pointer is over
    // another one by then. This is why the first gesture gives a+ and a- and nothing for b.
    UIEventListener::Get(a)->onPress = [&](GameObject* g, bool down) {
        presses.push_back(g->name() + (down ? "+" : "-"));
    };

    Pointer(PointerPhase::Press, {-200, 0});
    Pointer(PointerPhase::Move, {200, 0});
    Pointer(PointerPhase::Release, {200, 0});
    EXPECT_EQ(*aClicks, 0);
    EXPECT_EQ(*bClicks, 0);
    EXPECT_EQ(presses, (std::vector<std::string>{"a+", "a-"}));

    Pointer(PointerPhase::Press, {-200, 0});
    Pointer(PointerPhase::Move, {-190, 5});  // a wobble inside the object
    Pointer(PointerPhase::Release, {-190, 5});
    EXPECT_EQ(*aClicks, 1);
}

TEST_F(DispatchTest, DragOutStartAndEndGoToTheObjects) {
    GameObject* p = Panel("P", 0);
    GameObject* a = Box("a", p, {-200, 0}, 200, 200);
    Box("b", p, {200, 0}, 200, 200);
    std::vector<std::string> events;
    auto* l = UIEventListener::Get(a);
    l->onDragStart = [&](GameObject*) { events.push_back("start"); };
    l->onDragOut = [&](GameObject*) { events.push_back("out"); };
    l->onDragEnd = [&](GameObject*) { events.push_back("end"); };
    l->onHover = [&](GameObject*, bool over) { events.push_back(over ? "hover" : "unhover"); };
    Pointer(PointerPhase::Press, {-200, 0});
    Pointer(PointerPhase::Move, {-150, 0});
    Pointer(PointerPhase::Move, {200, 0});
    Pointer(PointerPhase::Release, {200, 0});
    // The pointer leaves a on the second move, yet unhover comes last: hovering stays with the
    // pressed object until the drag has ended.
    EXPECT_EQ(events, (std::vector<std::string>{"hover", "start", "out", "end", "unhover"}));
}

// A drag-and-drop item that records where it was dropped.
class RecordingItem : public UIDragDropItem {
    QORV_COMPONENT(RecordingItem)
  public:
    // Declaring the copy constructor suppresses the implicit default one, so both are written out.
    RecordingItem() = default;
    RecordingItem(const RecordingItem&) = default;
    // The starting text tells an item that was never released from one released over nothing,
    // which records an empty string.
    std::string droppedOn = "(not yet)";
    // Starts as true, so the check for false passes only if a drag really began and found the
    // collider off.
    bool colliderOnDuringDrag = true;

  protected:
    void OnDragDropStart() override {
        UIDragDropItem::OnDragDropStart();
        // The collider has to be off while dragging: the icon follows the pointer at depth 10 and
        // would otherwise be hit instead of the slot at depth 0.
        colliderOnDuringDrag = GetComponent<BoxCollider>()->enabled();
    }
    void OnDragDropRelease(GameObject* surface) override {
        UIDragDropItem::OnDragDropRelease(surface);
        // The surface is null when the pointer is over nothing at the release, so it has to be
        // tested before its name is read.
        droppedOn = surface ? surface->name() : "";
    }
};

TEST_F(DispatchTest, DragAndDropFindsTheSurfaceUnderThePointer) {
    GameObject* p = Panel("P", 0);
    GameObject* slot = Box("5", p, {200, 0}, 200, 200, 0);
    GameObject* icon = Box("icon", p, {-200, 0}, 100, 100, 10);
    auto* item = icon->AddComponent<RecordingItem>();
    GameObject* dropped = nullptr;
    UIEventListener::Get(slot)->onDrop = [&](GameObject*, GameObject* d) { dropped = d; };

    Pointer(PointerPhase::Press, {-200, 0});
    Pointer(PointerPhase::Move, {0, 0});
    Pointer(PointerPhase::Move, {200, 10});
    EXPECT_FALSE(item->colliderOnDuringDrag);
    EXPECT_NEAR(icon->transform()->localPosition.x, 200, 1e-3);  // it followed the pointer
    EXPECT_NEAR(icon->transform()->localPosition.y, 10, 1e-3);
    Pointer(PointerPhase::Release, {200, 10});
    EXPECT_EQ(item->droppedOn, "5");
    EXPECT_EQ(dropped, icon);
    EXPECT_TRUE(icon->GetComponent<BoxCollider>()->enabled());

    // Released over nothing: the item gets no surface.
    Pointer(PointerPhase::Press, {200, 10});
    Pointer(PointerPhase::Move, {0, 500});
    Pointer(PointerPhase::Release, {0, 500});
    EXPECT_EQ(item->droppedOn, "");
}

TEST_F(DispatchTest, AHandlerMayDestroyItsObject) {
    GameObject* p = Panel("P", 0);
    GameObject* a = Box("a", p, {0, 0}, 200, 200);
    int after = 0;
    // The object is destroyed while its own click is still being delivered. Delivery must notice
    // this before it goes on to the button on the same object.
    UIEventListener::Get(a)->onClick = [](GameObject* g) { GameObject::Destroy(g); };
    a->AddComponent<UIButton>()->onClick.push_back([&] { ++after; });  // added after the listener
    Tap({0, 0});
    EXPECT_EQ(p->transform()->childCount(), 0);
    EXPECT_EQ(after, 0);  // the listener came first and destroyed the object
    Tap({0, 0});          // nothing left to hit
}

}  // namespace
}  // namespace uitest
