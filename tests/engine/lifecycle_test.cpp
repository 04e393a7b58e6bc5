// Lifecycle order, destroy semantics, handles, templates, routines and level
// loads of the engine's scene objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/support/expect_log.h"

using namespace eng;

namespace {

// One list shared by the whole test program, written by Probe::Note and emptied by
// Lifecycle::Take. Order across different objects can be checked because their lines land in the
// same list.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Records every hook as "<tag>.<Hook>"; optional actions run inside hooks.
class Probe : public Component {
    QORV_COMPONENT(Probe)
  public:
    Probe() = default;
    explicit Probe(std::string t) : tag(std::move(t)) {}
    // Copies the tag and value but leaves the three actions empty. A copy made by Instantiate
    // therefore notes its hooks under the original's tag, yet never runs a lambda that was set on
    // the original.
    Probe(const Probe& o) : Component(o), tag(o.tag), value(o.value) {}

    std::string tag;
    int value = 0;
    // The tests' lambdas often capture locals by reference. Those locals are gone once the test
    // body returns, so such an action must not be called from TearDown onwards.
    std::function<void(Probe&)> onUpdate, onAwake, onDestroy;

    void Awake() override {
        // The line is noted before the action runs. A hook that throws still shows in the journal,
        // and whatever the action sets off is listed after the hook that caused it.
        Note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

  private:
    void Note(const char* hook) { Journal().push_back(tag + "." + hook); }
};

class Lifecycle : public ::testing::Test {
  protected:
    // The journal outlives a test, so it is cleared last, which also drops anything noted during
    // the reset. With a frame fixed at 1/30 s, tests can count frames as time: 30 frames are one
    // second at time scale 1.
    void SetUp() override {
        ResetEngineState();
        Time::SetFixedFrameTime(1.0 / 30.0);
        Journal().clear();
    }
    void TearDown() override { ResetEngineState(); }
    // Hands over the lines and leaves the journal empty, so each expectation covers just what
    // happened since the previous Take. A bare Take() throws away the lines of the set-up.
    static std::vector<std::string> Take() { return std::exchange(Journal(), {}); }
    static void Frame() { World::Get().Frame(); }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(Lifecycle, AddToActiveObjectWakesAtOnceAndStartsBeforeFirstUpdate) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Probe>("a");
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Lines{"a.Update", "a.LateUpdate"}));
}

// The probes are added in nearly the reverse of tree order, so the expected lines can't come from
// the order in which components were added. Each pass also finishes for the whole tree before the
// next begins: r2.Start comes before r1a.Update.
TEST_F(Lifecycle, FramePassesVisitRootsDepthFirstInAddOrder) {
    auto* r1 = GameObject::Create("R1");
    auto* child = GameObject::Create("C", r1);
    auto* r2 = GameObject::Create("R2");
    r2->AddComponent<Probe>("r2");
    child->AddComponent<Probe>("c");
    r1->AddComponent<Probe>("r1a");
    r1->AddComponent<Probe>("r1b");
    Take();
    Frame();
    EXPECT_EQ(Take(), (Lines{"r1a.Start", "r1b.Start", "c.Start", "r2.Start",      //
                             "r1a.Update", "r1b.Update", "c.Update", "r2.Update",  //
                             "r1a.LateUpdate", "r1b.LateUpdate", "c.LateUpdate", "r2.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivationParentsFirst) {
    auto* parent = GameObject::Create("P");
    // Switched off before the probes are added; on an active object AddComponent would wake them
    // at once.
    parent->SetActive(false);
    auto* child = GameObject::Create("C", parent);
    parent->AddComponent<Probe>("p1");
    parent->AddComponent<Probe>("p2");
    child->AddComponent<Probe>("c");
    Frame();
    EXPECT_TRUE(Take().empty()) << "nothing runs on an inactive object";

    parent->SetActive(true);
    // Awake and OnEnable run as a pair for each component, so p1 is already enabled when p2 wakes.
    // The parent's components come before the child's.
    EXPECT_EQ(Take(), (Lines{"p1.Awake", "p1.OnEnable", "p2.Awake", "p2.OnEnable", "c.Awake", "c.OnEnable"}));
    parent->SetActive(false);
    // Going inactive runs children first, the reverse of activation, but within one object the
    // components keep their add order: p1 before p2.
    EXPECT_EQ(Take(), (Lines{"c.OnDisable", "p1.OnDisable", "p2.OnDisable"}));
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"p1.OnEnable", "p2.OnEnable", "c.OnEnable"})) << "Awake runs once";
}

TEST_F(Lifecycle, EnableHooksFollowComponentAndHierarchy) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", parent);
    auto* p = child->AddComponent<Probe>("c");
    Take();
    p->SetEnabled(false);
    EXPECT_EQ(Take(), Lines{"c.OnDisable"});
    // The probe is already disabled, so this brings no second OnDisable. Its OnEnable needs both
    // its own flag and an active hierarchy, and comes when the later of the two turns true.
    parent->SetActive(false);
    p->SetEnabled(true);
    EXPECT_TRUE(Take().empty()) << "enabling under an inactive parent waits";
    parent->SetActive(true);
    EXPECT_EQ(Take(), Lines{"c.OnEnable"});
    // This already makes the child inactive in the hierarchy. Switching the parent off next
    // changes nothing for it, hence one OnDisable and not two.
    child->SetActive(false);
    parent->SetActive(false);
    EXPECT_EQ(Take(), Lines{"c.OnDisable"}) << "only the first change of activeInHierarchy counts";

    // A disabled component gets no steps; re-enabled it starts then.
    parent->SetActive(true);
    child->SetActive(true);
    // No frame has run yet in this test, so the probe still has its Start ahead of it. Disabled,
    // it keeps that Start waiting until the first frame in which it is enabled.
    p->SetEnabled(false);
    Take();
    Frame();
    EXPECT_TRUE(Take().empty());
    p->SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(), (Lines{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(Lifecycle, ReparentingKeepsLocalValuesAndFollowsActivation) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    b->SetActive(false);
    a->transform()->localPosition = {10, 0};
    auto* c = GameObject::Create("C", a);
    c->transform()->localPosition = {1, 2};
    c->AddComponent<Probe>("c");
    Take();
    // The local position stays (1, 2) and is now read against the new parent. B is inactive, so C
    // goes inactive with the move and gets OnDisable, although its own active flag was never
    // touched.
    c->transform()->SetParent(b->transform());
    EXPECT_EQ(Take(), Lines{"c.OnDisable"});
    EXPECT_EQ(c->transform()->localPosition, (Vector3{1, 2}));
    EXPECT_EQ(a->transform()->childCount(), 0);
    EXPECT_EQ(GameObject::FindPath("B/C"), c);
    c->transform()->SetParent(a->transform());
    EXPECT_EQ(Take(), Lines{"c.OnEnable"});
    // Under A again the world position is A's (10, 0) plus the local (1, 2), which gives (11, 2).
    EXPECT_EQ(c->transform()->position(), (Vector3{11, 2}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateJoinsNextFrame) {
    auto* go = GameObject::Create("A");
    auto* p = go->AddComponent<Probe>("a");
    bool added = false;
    // The flag limits this to one new component, as the action runs again in the second frame.
    p->onUpdate = [&](Probe& self) {
        if (!added) {
            added = true;
            self.gameObject()->AddComponent<Probe>("late");
        }
    };
    Frame();
    // The new probe wakes inside the running Update pass but is not visited by it. It also misses
    // this frame's LateUpdate, although that pass starts after it was added: its Start comes
    // first, at the head of the next frame.
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "late.Awake", "late.OnEnable",
                             "a.LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Lines{"late.Start", "a.Update", "late.Update", "a.LateUpdate", "late.LateUpdate"}));
}

TEST_F(Lifecycle, RemoveComponentRunsDisableAndDestroyAtOnce) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Probe>("a");
    Ref<Probe> ref(go->GetComponent<Probe>());
    Take();
    // Both hooks run inside this call, without waiting for a frame, and the handle reads as empty
    // straight after. The second removal finds nothing and reports false.
    EXPECT_TRUE(go->RemoveComponent<Probe>());
    EXPECT_EQ(Take(), (Lines{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_FALSE(ref);
    Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(go->RemoveComponent<Probe>());
}

// Killer is created before Victim, so its Update comes first in the pass and the victim's step is
// still ahead when it is destroyed.
TEST_F(Lifecycle, DestroyDuringUpdateLeavesTreeAtOnceAndSkipsItsSteps) {
    auto* killer = GameObject::Create("Killer");
    auto* victim = GameObject::Create("Victim");
    auto* child = GameObject::Create("Child", victim);
    victim->AddComponent<Probe>("v");
    child->AddComponent<Probe>("vc");
    auto* k = killer->AddComponent<Probe>("k");
    Frame();
    Take();
    // Starts at -1 to show whether the callback ran. It receives the number of scene roots, which
    // is 1 once Victim has left and Killer remains.
    int seenChildren = -1;
    k->onUpdate = [&](Probe&) {
        GameObject::Destroy(GameObject::Find("Victim"));
        seenChildren = static_cast<int>(World::Get().roots().size());
        EXPECT_EQ(GameObject::Find("Victim"), nullptr);
        EXPECT_EQ(GameObject::Find("Child", true), nullptr);
        EXPECT_EQ(GameObject::FindPath("Victim/Child"), nullptr);
    };
    Frame();
    EXPECT_EQ(seenChildren, 1);
    // The hooks run during the Update pass, from the deepest child up: vc before v. Neither object
    // has an Update line, because they were destroyed before the pass reached them.
    EXPECT_EQ(Take(), (Lines{"k.Update", "vc.OnDisable", "vc.OnDestroy", "v.OnDisable", "v.OnDestroy",
                             "k.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyAndRecreateOneNameInsideOneCallback) {
    auto* layer = GameObject::Create("UIParent");
    auto* old = GameObject::Create("Panel", layer);
    old->AddComponent<Probe>("old");
    auto* button = GameObject::Create("Button");
    auto* b = button->AddComponent<Probe>("button");
    Frame();
    Take();
    GameObject* made = nullptr;
    b->onUpdate = [&](Probe& self) {
        self.onUpdate = nullptr;
        // Close the panel and open a new one of the same name, as a click handler does.
        auto* found = layer->transform()->Find("Panel");
        ASSERT_NE(found, nullptr);
        // The old panel must leave the tree within this call. If it stayed until the end of the
        // frame, the look-ups below would find it instead of the new one, and the child count
        // would read 2 after the new panel is made.
        GameObject::Destroy(found->gameObject());
        EXPECT_EQ(layer->transform()->childCount(), 0);
        EXPECT_EQ(layer->transform()->Find("Panel"), nullptr);
        made = GameObject::Create("Panel", layer);
        made->AddComponent<Probe>("new");
        EXPECT_EQ(GameObject::FindPath("UIParent/Panel"), made);
        EXPECT_EQ(layer->transform()->childCount(), 1);
    };
    Frame();
    // The old panel was updated before the button, since UIParent is the earlier root. Its
    // OnDisable and OnDestroy precede new.Awake, which shows that Destroy runs them before it
    // returns. The new panel gets no Update or LateUpdate until the next frame.
    EXPECT_EQ(Take(), (Lines{"old.Update", "button.Update", "old.OnDisable", "old.OnDestroy", "new.Awake",
                             "new.OnEnable", "button.LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(),
              (Lines{"new.Start", "new.Update", "button.Update", "new.LateUpdate", "button.LateUpdate"}));
    EXPECT_EQ(GameObject::Find("Panel"), made);
}

TEST_F(Lifecycle, HandlesToDestroyedObjectsReadAsGoneNeverDangle) {
    auto* go = GameObject::Create("A");
    auto* kid = GameObject::Create("K", go);
    Ref<GameObject> ref(go), kidRef(kid);
    Ref<Probe> comp(kid->AddComponent<Probe>("k"));
    // A handle to a derived component converts to one for its base, and both must go empty
    // together when the component is destroyed.
    Ref<Component> base = comp;
    ASSERT_TRUE(ref && kidRef && comp && base);
    // Only the parent is named here, yet the child and the child's component go with it, so all
    // four handles must read as gone.
    GameObject::Destroy(go);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kidRef);
    EXPECT_FALSE(comp);
    EXPECT_EQ(base.get(), nullptr);
    Frame();  // the memory goes now; the handles must not read it
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(comp.get(), nullptr);
    GameObject::Destroy(ref.get());  // destroying "nothing" is harmless
    Ref<GameObject> empty;
    EXPECT_FALSE(empty);
}

TEST_F(Lifecycle, DelayedDestroyRunsOnScaledTime) {
    auto* go = GameObject::Create("A");
    Ref<GameObject> ref(go);
    // At 1/30 s a frame, 0.5 s takes 15 frames. The 30 frames at time scale 0 add nothing to it,
    // the next 14 reach about 0.47 s and the fifteenth completes the delay.
    GameObject::Destroy(go, 0.5);
    Time::setTimeScale(0);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(ref) << "frozen time holds the delay";
    Time::setTimeScale(1);
    for (int i = 0; i < 14; ++i) Frame();
    EXPECT_TRUE(ref);
    Frame();
    EXPECT_FALSE(ref);
}

namespace {
// Look-ups by type through a base, a second base (the T sits at an offset in
// the component) and a class of its own.
struct Listener {
    virtual ~Listener() = default;
    // Written through a Listener pointer and read back through Derived. The two agree only if the
    // look-up adjusted the pointer to the right part of the object.
    int heard = 0;
};
class Base : public Component {
    QORV_COMPONENT(Base)
  public:
    Base() = default;
    Base(const Base&) = default;
};
class Derived : public Base, public Listener {
    QORV_COMPONENT(Derived)
  public:
    Derived() = default;
    Derived(const Derived& o) : Base(o), Listener(o) {}
    int own = 5;
};
}  // namespace

TEST_F(Lifecycle, LookUpsByTypeAnswerAsTheCastsDo) {
    auto* go = GameObject::Create("A");
    Probe* probe = go->AddComponent<Probe>("p");
    Derived* derived = go->AddComponent<Derived>();
    Base* base = go->AddComponent<Base>();
    // Asked twice: the first answer is the cast's, the second the table's.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(go->GetComponent<Probe>(), probe);
        // Derived was added before the plain Base and is itself a Base, so it is the one returned.
        // An exact-type match would wrongly skip it.
        EXPECT_EQ(go->GetComponent<Base>(), static_cast<Base*>(derived)) << "the first that is a Base";
        EXPECT_EQ(go->GetComponent<Derived>(), derived);
        Listener* l = go->GetComponent<Listener>();
        ASSERT_EQ(l, static_cast<Listener*>(derived));
        // The Listener part has a different address from the Component part. A look-up that
        // remembered the type match but returned the component's own address would hand out a bad
        // pointer.
        EXPECT_NE(static_cast<void*>(l), static_cast<void*>(static_cast<Component*>(derived)));
        l->heard = 3;
        EXPECT_EQ(derived->heard, 3);
        EXPECT_EQ(go->GetComponent<Derived>()->own, 5);
        EXPECT_EQ(probe->As<Base>(), nullptr);
        EXPECT_EQ(go->GetComponentsInChildren<Base>(), (std::vector<Base*>{derived, base}));
    }
    // A removed component is no longer found; the next one that matches is.
    go->RemoveComponent<Derived>();
    // The earlier rounds answered this query with the component just removed. Any remembered
    // answer must give way to the plain Base that remains.
    EXPECT_EQ(go->GetComponent<Base>(), base);
    EXPECT_EQ(go->GetComponent<Listener>(), nullptr);
    // A copy answers as its original.
    GameObject* copy = GameObject::Instantiate(*go);
    EXPECT_NE(copy->GetComponent<Base>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Probe>()->tag, "p");
}

TEST_F(Lifecycle, InstantiateMakesDeepCopyWithComponentValues) {
    // A detached object belongs to no scene and is owned by the handle returned here, which keeps
    // the template alive for the whole test. Components added to it do not wake, even though the
    // object is active.
    auto tmpl = GameObject::CreateDetached("Tmpl");
    auto tmplChild = GameObject::CreateDetached("Inner");
    tmplChild->transform()->SetParent(tmpl->transform());
    tmplChild->SetActive(false);
    auto* p = tmpl->AddComponent<Probe>("copy");
    p->value = 42;
    tmplChild->transform()->localPosition = {3, 4};
    EXPECT_TRUE(Take().empty()) << "a template outside the scene never wakes";

    auto* a = GameObject::Instantiate(*tmpl);
    auto* b = GameObject::Instantiate(*tmpl);
    // Both copies carry the template's tag, so their lines look alike: two pairs mean that each
    // copy woke once on entering the scene.
    EXPECT_EQ(Take(), (Lines{"copy.Awake", "copy.OnEnable", "copy.Awake", "copy.OnEnable"}));
    ASSERT_NE(a, b);
    EXPECT_EQ(a->GetComponent<Probe>()->value, 42);
    // Changes one copy to 7; the other copy and the template must both stay at 42.
    a->GetComponent<Probe>()->value = 7;
    EXPECT_EQ(b->GetComponent<Probe>()->value, 42);
    EXPECT_EQ(p->value, 42);
    auto* aInner = a->transform()->Find("Inner");
    ASSERT_NE(aInner, nullptr);
    // The child was switched off in the template. The copy keeps that flag and the local position,
    // but has a child object of its own.
    EXPECT_FALSE(aInner->gameObject()->activeSelf());
    EXPECT_EQ(aInner->localPosition, (Vector3{3, 4}));
    EXPECT_NE(aInner->gameObject(), tmplChild.get());
    EXPECT_EQ(tmpl->transform()->childCount(), 1) << "the template keeps its own tree";
}

namespace {
class Waiter : public Component {
    QORV_COMPONENT(Waiter)
  public:
    Waiter() = default;
    Waiter(const Waiter&) = default;
    std::vector<std::string>* out = nullptr;
    // Goes through three kinds of wait in turn and notes a line after each, so the last line tells
    // which wait the routine is in. It reaches its list through the component after every resume,
    // so the component must still be there then.
    Routine Run() {
        out->push_back("begin");
        co_await WaitForSeconds{1.0};
        out->push_back("after 1s");
        co_await NextFrame{};
        out->push_back("next frame");
        co_await WhileLoading{};
        out->push_back("not loading");
    }
};
}  // namespace

TEST_F(Lifecycle, RoutinesWaitScaledTimeAndEndWithTheirComponent) {
    std::vector<std::string> out;
    World::Get().RegisterScene("S", [] {});
    auto* go = GameObject::Create("A");
    // The routine must live through the level load below, which would otherwise destroy this
    // object and end the routine with it.
    GameObject::DontDestroyOnLoad(go);
    auto* w = go->AddComponent<Waiter>();
    w->out = &out;
    Frame();
    w->StartCoroutine(w->Run());
    EXPECT_EQ(out, (Lines{"begin"})) << "runs at once to its first wait";
    Time::setTimeScale(0.5);
    // Half speed adds 1/60 s a frame, so 59 frames fall just short of one second and the sixtieth
    // ends the wait.
    for (int i = 0; i < 59; ++i) Frame();
    EXPECT_EQ(out.size(), 1u) << "scaled time: 1 s takes 60 frames at half speed";
    Frame();
    EXPECT_EQ(out.back(), "after 1s");
    // The load takes two frames. In the first, NextFrame ends and the routine goes into
    // WhileLoading, as the load is still open. In the second the load finishes, and the routine
    // resumes within that same frame.
    World::Get().LoadLevelAsync("S");
    Frame();
    EXPECT_EQ(out.back(), "next frame") << "a level load is in progress";
    EXPECT_TRUE(World::Get().IsLoading());
    Frame();
    EXPECT_FALSE(World::Get().IsLoading());
    EXPECT_EQ(out.back(), "not loading");

    // Ends with its component: a routine waiting when its object goes is dropped.
    out.clear();
    w->StartCoroutine(w->Run());
    EXPECT_EQ(w->RoutineCount(), 1u);
    // Deactivating drops the waiting routine for good: switching the object on again later does
    // not bring it back.
    go->SetActive(false);
    EXPECT_EQ(w->RoutineCount(), 0u);
    ExpectLog refused("Coroutine couldn't be started");
    // Calling Run() does not run its body by itself. Three calls are made after the list was
    // cleared but it ends up with two "begin" lines, because this refused start never enters the
    // body.
    w->StartCoroutine(w->Run());
    EXPECT_EQ(w->RoutineCount(), 0u) << "an inactive object starts no routine";
    EXPECT_TRUE(refused.Seen());
    go->SetActive(true);
    w->StartCoroutine(w->Run());
    GameObject::Destroy(go);
    // The time scale is still 0.5, so 90 frames are 1.5 s, long enough for the one-second wait to
    // have ended had a routine been left alive.
    for (int i = 0; i < 90; ++i) Frame();
    EXPECT_EQ(out, (Lines{"begin", "begin"}));
}

namespace {
// A routine whose body ends its own owner, then goes on to its next wait.
class SelfEnder : public Component {
    QORV_COMPONENT(SelfEnder)
  public:
    SelfEnder() = default;
    SelfEnder(const SelfEnder&) = default;
    std::function<void(SelfEnder&)> end;
    std::vector<std::string>* out = nullptr;
    // The first wait puts the call to end inside a frame, while the engine is resuming routines.
    // The body then still reads its list through the component, which relies on an ended component
    // staying readable until the body reaches its next wait.
    Routine Run() {
        co_await NextFrame{};
        end(*this);
        out->push_back("after end");
        co_await NextFrame{};
        out->push_back("resumed again");
    }
};
}  // namespace

TEST_F(Lifecycle, RoutineMayEndItsOwnOwner) {
    struct Case {
        const char* name;
        std::function<void(SelfEnder&)> end;
    };
    // Four ways for an owner's routines to end, held to one result: the running body goes on to
    // its next wait and is never resumed again.
    const Case cases[] = {
        {"destroys its object", [](SelfEnder& s) { GameObject::Destroy(s.gameObject()); }},
        {"deactivates its object", [](SelfEnder& s) { s.gameObject()->SetActive(false); }},
        {"removes its component", [](SelfEnder& s) { GameObject::DestroyComponentOf(&s); }},
        {"stops every routine", [](SelfEnder& s) { s.StopAllCoroutines(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEngineState();
        std::vector<std::string> out;
        auto* go = GameObject::Create("A");
        auto* s = go->AddComponent<SelfEnder>();
        s->out = &out;
        s->end = c.end;
        Frame();
        s->StartCoroutine(s->Run());
        // A second routine on the same component, waiting when the first one calls end. It must be
        // dropped unresumed; otherwise "after end" would appear twice.
        s->StartCoroutine(s->Run());
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(out, (Lines{"after end"})) << "the body runs on to its next wait, then ends with the rest";
    }
}

TEST_F(Lifecycle, LevelLoadReplacesSceneObjectsAndKeepsSurvivors) {
    auto& w = World::Get();
    // The builder runs during the load, not at registration. What it creates belongs to the new
    // scene and is not marked to survive, so the next load destroys it.
    w.RegisterScene("MainScene", [] {
        auto* root = GameObject::Create("MainRoot");
        GameObject::Create("EffectRoot", root);
        root->AddComponent<Probe>("scene");
    });
    auto* app = GameObject::Create("AppMain");
    app->AddComponent<Probe>("app");
    GameObject::DontDestroyOnLoad(app);
    auto* old = GameObject::Create("OldStuff");
    old->AddComponent<Probe>("old");
    Ref<GameObject> oldRef(old), appRef(app);
    std::vector<std::string> loaded;
    w.AddSceneLoadedHandler([&](const std::string& name) { loaded.push_back(name); });
    Frame();
    Take();

    auto op = w.LoadLevelAsync("MainScene");
    EXPECT_TRUE(w.IsLoading());
    EXPECT_FALSE(op->isDone);
    EXPECT_TRUE(oldRef) << "nothing changes in the requesting frame";
    EXPECT_TRUE(loaded.empty());

    // This one frame destroys the old objects, builds the scene and sends the loaded notice. The
    // operation is not done until the frame after, so code that waits on isDone finds the scene
    // already built.
    Frame();
    EXPECT_FALSE(oldRef);
    EXPECT_TRUE(appRef);
    EXPECT_EQ(loaded, Lines{"MainScene"}) << "the loaded notice comes on a later frame";
    EXPECT_NE(GameObject::FindPath("MainRoot/EffectRoot"), nullptr);
    EXPECT_EQ(w.currentScene(), "MainScene");
    Lines j = Take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "old.OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "app.OnDestroy"), 0);
    Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(w.IsLoading());

    // A second load replaces the scene's own objects too, still keeping the survivor.
    Ref<GameObject> mainRoot(GameObject::Find("MainRoot"));
    w.LoadLevelAsync("MainScene");
    Frame();
    EXPECT_FALSE(mainRoot);
    EXPECT_NE(GameObject::Find("MainRoot"), nullptr);
    EXPECT_TRUE(appRef);

    ExpectLog unknown("Scene 'NoSuchScene' couldn't be loaded");
    // An unknown name still returns an operation, one that is already done, so a caller waiting on
    // it does not wait for ever.
    auto bad = w.LoadLevelAsync("NoSuchScene");
    EXPECT_TRUE(bad->isDone);
    EXPECT_TRUE(unknown.Seen());
}

TEST_F(Lifecycle, EveryLevelLoadRequestFinishes) {
    auto& w = World::Get();
    std::vector<std::string> built;
    w.RegisterScene("A", [&] { built.push_back("A"); });
    w.RegisterScene("B", [&] { built.push_back("B"); });

    // Replaced before its scene was built: done, superseded, never built.
    auto first = w.LoadLevelAsync("A");
    auto second = w.LoadLevelAsync("B");
    EXPECT_TRUE(first->isDone);
    EXPECT_TRUE(first->superseded);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(second->isDone);
    EXPECT_FALSE(second->superseded);
    EXPECT_EQ(built, Lines{"B"});

    // Replaced after its scene was built: done and not superseded.
    auto third = w.LoadLevelAsync("A");
    // One frame is enough to build A but not to finish the load, so the next request arrives in
    // between. As A was really built, its operation ends without the superseded mark.
    Frame();
    auto fourth = w.LoadLevelAsync("B");
    EXPECT_TRUE(third->isDone);
    EXPECT_FALSE(third->superseded);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(fourth->isDone);
    EXPECT_EQ(built, (Lines{"B", "A", "B"}));
}

TEST_F(Lifecycle, ThrowingHookIsLoggedAndTheRestGoesOn) {
    // Declared before anything throws, so that the exceptions logged further down are expected
    // ones.
    ExpectLog awake("awake failed"), update("update failed"), odd("not a std::exception");
    auto* go = GameObject::Create("A");
    // Kept inactive so that the action can be set before Awake runs; on an active object,
    // AddComponent would call Awake first.
    go->SetActive(false);
    auto* bad = go->AddComponent<Probe>("bad");
    bad->onAwake = [](Probe&) { throw std::runtime_error("awake failed"); };
    go->AddComponent<Probe>("good");
    go->SetActive(true);
    // The throw costs the component nothing but the rest of that hook: OnEnable still follows on
    // the same probe, and the next component wakes as usual.
    EXPECT_EQ(Take(), (Lines{"bad.Awake", "bad.OnEnable", "good.Awake", "good.OnEnable"}));
    EXPECT_TRUE(Log::Contains(LogLevel::Exception, "awake failed"));
    bad->onUpdate = [](Probe&) { throw std::runtime_error("update failed"); };
    Frame();
    EXPECT_EQ(Take(), (Lines{"bad.Start", "good.Start", "bad.Update", "good.Update", "bad.LateUpdate",
                             "good.LateUpdate"}));
    EXPECT_TRUE(update.Seen());

    // Anything thrown, not only a std::exception, is logged as an exception.
    bad->onUpdate = [](Probe&) { throw 42; };
    Frame();
    EXPECT_EQ(Take(), (Lines{"bad.Update", "good.Update", "bad.LateUpdate", "good.LateUpdate"}));
    EXPECT_TRUE(Log::Contains(LogLevel::Exception, "not a std::exception"));
}

TEST_F(Lifecycle, SceneDumpListsEveryObjectWithItsState) {
    auto* root = GameObject::Create("UIRoot_uipkg");
    auto* cam = GameObject::Create("Camera", root);
    auto* hidden = GameObject::Create("Hidden", cam);
    hidden->AddComponent<Probe>("h");
    cam->SetActive(false);
    auto dump = DumpScene();
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(dump[0]["name"], "UIRoot_uipkg");
    auto& c = dump[0]["children"][0];
    EXPECT_EQ(c["active"], false);
    auto& h = c["children"][0];
    EXPECT_EQ(h["name"], "Hidden");
    EXPECT_EQ(h["active"], true);
    // Hidden keeps its own flag on, but its parent Camera is off. The dump reports both values, so
    // a reader can tell which object in a chain is the one switched off.
    EXPECT_EQ(h["activeInHierarchy"], false);
    EXPECT_EQ(h["components"], nlohmann::ordered_json::array({"Probe"}));
    std::vector<std::string> keys;
    // The order of the keys is part of what is checked, which works because ordered_json keeps
    // them in the order they were inserted.
    for (auto& [k, v] : h.items()) keys.push_back(k);
    EXPECT_EQ(keys, (Lines{"name", "active", "activeInHierarchy", "components", "children"}));
}

namespace {
class Stepper : public Component {
    QORV_COMPONENT(Stepper)
  public:
    Stepper() = default;
    Stepper(const Stepper&) = default;
    int fixed = 0;
    double fixedDt = 0;
    std::vector<int> perFrame;
    void FixedUpdate() override {
        ++fixed;
        fixedDt = Time::deltaTime();
    }
    // Moves the count of fixed steps since the last Update into the list and starts again from 0.
    // Each entry is thus the number of fixed steps that ran ahead of that frame's Update.
    void Update() override { perFrame.push_back(std::exchange(fixed, 0)); }
};
}  // namespace

TEST_F(Lifecycle, FixedStepsFollowScaledTimeBeforeUpdate) {
    auto* s = GameObject::Create("A")->AddComponent<Stepper>();
    for (int i = 0; i < 30; ++i) Frame();  // 1 s at 1/30 s a frame
    int total = 0;
    // A frame of 1/30 s holds about 1.67 steps of 0.02 s. The remainder carries over, so single
    // frames get 1 or 2 steps and thirty frames add up to 50.
    for (int n : s->perFrame) {
        EXPECT_TRUE(n == 1 || n == 2) << n;
        total += n;
    }
    EXPECT_EQ(total, 50) << "1 s of 0.02 s steps";
    EXPECT_DOUBLE_EQ(s->fixedDt, 0.02) << "deltaTime inside a fixed step is the step";
    // Once the frame is over, deltaTime must read as the frame's own again and not stay at the
    // length of the fixed step.
    EXPECT_DOUBLE_EQ(Time::deltaTime(), 1.0 / 30.0);
    s->perFrame.clear();
    Time::setTimeScale(0);
    for (int i = 0; i < 10; ++i) Frame();
    // Ten entries of 0, not an empty list: Update still runs each frame at time scale 0, and only
    // the fixed steps stop.
    EXPECT_EQ(s->perFrame, std::vector<int>(10, 0)) << "no fixed steps while time stands still";
}

// The frame keeps its list of live components and each object's
// active-in-hierarchy answer between frames: every kind of tree change must
// show in the next frame's pass and in the answers at once.
TEST_F(Lifecycle, PassesAndActiveAnswersFollowEveryTreeChange) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", a);
    auto* c = GameObject::Create("C", b);
    auto* d = GameObject::Create("D");
    a->AddComponent<Probe>("a");
    b->AddComponent<Probe>("b");
    c->AddComponent<Probe>("c");
    d->AddComponent<Probe>("d");
    Frame();
    Take();
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string active;  // activeInHierarchy of A, B, C, D as "1"/"0"
        Lines updates;       // the Update pass of the next frame
    };
    // The steps build on one another, so their order matters: C moved under D in the third step is
    // still there when D moves under A, and goes with D when it is destroyed in the last.
    const Step steps[] = {
        {"deactivate A", [&] { a->SetActive(false); }, "0001", {"d.Update"}},
        {"reactivate A",
         [&] { a->SetActive(true); },
         "1111",
         {"a.Update", "b.Update", "c.Update", "d.Update"}},
        {"C under an inactive D",
         [&] {
             d->SetActive(false);
             c->transform()->SetParent(d->transform());
         },
         "1100",
         {"a.Update", "b.Update"}},
        {"D active again",
         [&] { d->SetActive(true); },
         "1111",
         {"a.Update", "b.Update", "d.Update", "c.Update"}},
        {"D under A, before B",
         [&] {
             d->transform()->SetParent(a->transform());
             // SetParent alone would leave D behind B. Moving it to the front puts its whole
             // subtree first, so C also comes ahead of B.
             d->transform()->SetAsFirstSibling();
         },
         "1111",
         {"a.Update", "d.Update", "c.Update", "b.Update"}},
        {"component disabled",
         [&] { b->GetComponent<Probe>()->SetEnabled(false); },
         "1111",
         {"a.Update", "d.Update", "c.Update"}},
        {"B deactivated, D destroyed",
         [&] {
             b->SetActive(false);
             GameObject::Destroy(d);
         },
         "10",
         {"a.Update"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // Drops the OnEnable and OnDisable lines caused by the change itself. The active answers
        // are then asked before any frame runs, because they must be right at once.
        Take();
        std::string active;
        for (auto* go : {a, b, c, d}) {
            // The last step gives just two digits, as D was destroyed and C with it. Stopping here
            // keeps the loop from calling through those two pointers.
            if (active.size() == s.active.size()) break;
            active += go->activeInHierarchy() ? "1" : "0";
        }
        EXPECT_EQ(active, s.active);
        Frame();
        Lines updates;
        for (auto& line : Take())
            if (line.ends_with(".Update")) updates.push_back(line);
        EXPECT_EQ(updates, s.updates);
    }
}

// A pass holds the components it is to visit: one whose object is moved out
// of the scene under a detached object, and that object then let go, is
// skipped and never read after it is gone.
TEST_F(Lifecycle, ObjectLeavingTheSceneDuringAPassIsSkippedSafely) {
    auto* first = GameObject::Create("First");
    auto* second = GameObject::Create("Second");
    second->AddComponent<Probe>("s");
    auto* p = first->AddComponent<Probe>("f");
    Frame();
    Take();
    p->onUpdate = [&](Probe&) {
        auto holder = GameObject::CreateDetached("Holder");
        // Second leaves the scene while its component is still due in the running pass. The holder
        // is a local and owns its tree, so Second goes when the lambda returns, before the pass
        // gets to it.
        second->transform()->SetParent(holder->transform());
        EXPECT_FALSE(second->activeInHierarchy());
    };  // the holder, and with it Second, is let go here
    Frame();
    // One s.OnDisable from the move, and no s.Update: the pass skipped the component. Second's
    // LateUpdate is absent as well.
    EXPECT_EQ(Take(), (Lines{"f.Update", "s.OnDisable", "f.LateUpdate"}));
    EXPECT_EQ(GameObject::Find("Second"), nullptr);
}

// An object (de)activated inside a pass: skipped by the rest of that pass
// when it went inactive; when it came back, it joins from the next pass
// (the pass visits what was live when it began).
TEST_F(Lifecycle, ActivityChangedInsideAPassShowsInThatPassAndTheNext) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    GameObject::Create("C")->AddComponent<Probe>("c");
    auto* pa = a->AddComponent<Probe>("a");
    b->AddComponent<Probe>("b");
    Frame();
    Take();
    // A comes before B in the pass, so B goes inactive before its turn and loses this frame's
    // Update and LateUpdate. C is there to show that the pass carries on behind the skipped
    // object.
    pa->onUpdate = [&](Probe&) { b->SetActive(false); };
    Frame();
    EXPECT_EQ(Take(), (Lines{"a.Update", "b.OnDisable", "c.Update", "a.LateUpdate", "c.LateUpdate"}));
    // B is active again before its place in the pass, but it was not live when the pass began, so
    // it has no Update line. LateUpdate is a new pass and includes it. It needs no second Start,
    // having had one in the first frame.
    pa->onUpdate = [&](Probe&) { b->SetActive(true); };
    Frame();
    EXPECT_EQ(Take(),
              (Lines{"a.Update", "b.OnEnable", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
}
