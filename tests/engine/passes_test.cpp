// The frame's passes keep a list per hook of the components whose class has
// it, a list of those not started and one of those with routines: each must
// give the calls, in the order, that a pass over every live component gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace eng;

namespace {

using Lines = std::vector<std::string>;

Lines& Journal() {
    static Lines j;
    return j;
}

// Records Start and, in the classes below, the per-frame hooks it has as
// "<tag>.<Hook>"; `act` runs inside the hooks it has, once, then is cleared.
class Rec : public Component {
    QORV_COMPONENT(Rec)
  public:
    Rec() = default;
    Rec(const Rec&) = default;
    std::string tag;
    std::function<void()> act;
    void Start() override { Note("Start"); }

  protected:
    void Note(const char* hook) {
        Journal().push_back(tag + "." + hook);
        if (auto f = std::exchange(act, nullptr)) f();
    }
};
class RecUpdate : public Rec {
    QORV_COMPONENT(RecUpdate)
  public:
    void Update() override { Note("Update"); }
};
class RecLate : public Rec {
    QORV_COMPONENT(RecLate)
  public:
    void LateUpdate() override { Note("LateUpdate"); }
};
class RecEvery : public Rec {
    QORV_COMPONENT(RecEvery)
  public:
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
};
// Has Update through its base without declaring it again.
class RecInherited : public RecUpdate {
    QORV_COMPONENT(RecInherited)
};
// Gains Update below a class that declared itself without it, and does not
// declare itself: it takes its base's name, and must still be updated.
class RecUndeclared : public Rec {
  public:
    void Update() override { Note("Update"); }
};

class Passes : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineState();
        // One fixed step a frame.
        Time::SetFixedFrameTime(Time::fixedDeltaTime());
        Journal().clear();
    }
    void TearDown() override { ResetEngineState(); }
    template <class T>
    static T* Add(GameObject* go, const char* tag) {
        auto* c = go->AddComponent<T>();
        c->tag = tag;
        return c;
    }
    static Lines Frame() {
        Journal().clear();
        World::Get().Frame();
        return std::exchange(Journal(), {});
    }
};

}  // namespace

TEST_F(Passes, EachHookCallsTheComponentsThatHaveItInTreeOrder) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B", a);
    auto* c = GameObject::Create("C");
    Add<Rec>(a, "none");
    Add<RecLate>(a, "late");
    Add<RecUpdate>(b, "upd");
    Add<RecEvery>(b, "every");
    Add<RecInherited>(c, "inh");
    Add<RecUndeclared>(c, "undecl");
    EXPECT_EQ(Frame(), (Lines{"none.Start", "late.Start", "upd.Start", "every.Start", "inh.Start",
                              "undecl.Start",                                               //
                              "every.FixedUpdate",                                          //
                              "upd.Update", "every.Update", "inh.Update", "undecl.Update",  //
                              "late.LateUpdate", "every.LateUpdate"}));

    // Moved, reordered, deactivated: each hook's list follows the tree.
    struct Step {
        const char* what;
        std::function<void()> change;
        Lines frame;
    };
    const Step steps[] = {
        {"B under C, before C's child E",
         [&] {
             Add<RecUpdate>(GameObject::Create("E", c), "e");
             b->transform()->SetParent(c->transform());
             b->transform()->SetAsFirstSibling();
             Add<RecUpdate>(a, "upd2");
         },
         {"upd2.Start", "e.Start", "every.FixedUpdate",                                            //
          "upd2.Update", "inh.Update", "undecl.Update", "upd.Update", "every.Update", "e.Update",  //
          "late.LateUpdate", "every.LateUpdate"}},
        {"B inactive",
         [&] { b->SetActive(false); },
         {"upd2.Update", "inh.Update", "undecl.Update", "e.Update", "late.LateUpdate"}},
        {"B active under A again, C destroyed",
         [&] {
             b->SetActive(true);
             b->transform()->SetParent(a->transform());
             GameObject::Destroy(c);
         },
         {"every.FixedUpdate", "upd2.Update", "upd.Update", "every.Update", "late.LateUpdate",
          "every.LateUpdate"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(Frame(), s.frame);
    }
}

// Enabling or disabling is no change of the tree: the lists stay, and each
// pass reads the flag when it reaches the component.
TEST_F(Passes, ComponentEnabledOrDisabledDuringAPassShowsInThatPass) {
    auto* go = GameObject::Create("A");
    auto* first = Add<RecEvery>(go, "first");
    auto* later = Add<RecEvery>(go, "later");
    auto* off = Add<RecEvery>(go, "off");
    off->SetEnabled(false);
    auto* gone = Add<RecEvery>(go, "gone");
    Frame();
    for (int i = 0; i < 3; ++i) Frame();  // the list of unstarted ones is pruned meanwhile
    later->SetEnabled(false);
    first->act = [&] {
        later->SetEnabled(true);
        off->SetEnabled(true);
        gone->SetEnabled(false);
    };
    EXPECT_EQ(Frame(), (Lines{"first.FixedUpdate", "later.FixedUpdate",  //
                              "first.Update", "later.Update",            //
                              "first.LateUpdate", "later.LateUpdate"}))
        << "one never started waits for the next start pass";
    EXPECT_EQ(Frame(), (Lines{"off.Start", "first.FixedUpdate", "later.FixedUpdate", "off.FixedUpdate",  //
                              "first.Update", "later.Update", "off.Update",                              //
                              "first.LateUpdate", "later.LateUpdate", "off.LateUpdate"}));
    gone->SetEnabled(true);
    first->act = [&] { later->SetEnabled(false); };
    EXPECT_EQ(Frame(), (Lines{"first.FixedUpdate", "off.FixedUpdate", "gone.FixedUpdate",  //
                              "first.Update", "off.Update", "gone.Update",                 //
                              "first.LateUpdate", "off.LateUpdate", "gone.LateUpdate"}));
}

namespace {
class Routines : public Component {
    QORV_COMPONENT(Routines)
  public:
    Routines() = default;
    Routines(const Routines&) = default;
    std::string tag;
    // Starts the target's first routine in the next frame's routine pass.
    Routine Trigger(Routines* target, Lines* out) {
        co_await NextFrame{};
        target->StartCoroutine(target->Now(out));
    }
    // Ready again at once: a pass that reaches it after it began resumes it.
    Routine Now(Lines* out) {
        out->push_back(tag + " began at " + std::to_string(Time::frameCount()));
        co_await WaitForSeconds{0};
        out->push_back(tag + " resumed at " + std::to_string(Time::frameCount()));
    }
};
}  // namespace

// The routine pass visits only components with routines; one whose first
// routine is started by a routine earlier in the pass is reached in that
// pass, one before it in the next frame, as a pass over every component does.
TEST_F(Passes, RoutineStartedDuringTheRoutinePassRunsWhereTheFullPassWould) {
    struct Case {
        const char* target;
        Lines expected;
    };
    const Case cases[] = {
        {"After", {"After began at 2", "After resumed at 2"}},
        {"Before", {"Before began at 2", "Before resumed at 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ResetEngineState();
        Lines out;
        Routines* by[3];
        const char* names[] = {"Before", "Starter", "After"};
        for (int i = 0; i < 3; ++i) {
            by[i] = GameObject::Create(names[i])->AddComponent<Routines>();
            by[i]->tag = names[i];
        }
        Frame();
        by[1]->StartCoroutine(by[1]->Trigger(GameObject::Find(c.target)->GetComponent<Routines>(), &out));
        Frame();
        Frame();
        EXPECT_EQ(out, c.expected);
    }
}

namespace {
class DestroyWatch : public Component {
    QORV_COMPONENT(DestroyWatch)
  public:
    DestroyWatch() = default;
    DestroyWatch(const DestroyWatch&) = default;
    std::function<void()> onDestroy;
    void OnDestroy() override {
        if (onDestroy) onDestroy();
    }
};
}  // namespace

// isActiveAndEnabled keeps its answer while no object's activity changes.
TEST_F(Passes, ActiveAndEnabledAnswersFollowEveryChange) {
    auto* parent = GameObject::Create("P");
    auto* go = GameObject::Create("A", parent);
    auto* watch = go->AddComponent<DestroyWatch>();
    auto* comp = Add<Rec>(go, "c");
    auto* holder = GameObject::Create("H");
    struct Step {
        const char* what;
        std::function<void()> change;
        bool expected;
    };
    const Step steps[] = {
        {"at first", [] {}, true},
        {"parent inactive", [&] { parent->SetActive(false); }, false},
        {"parent active", [&] { parent->SetActive(true); }, true},
        {"disabled", [&] { comp->SetEnabled(false); }, false},
        {"enabled", [&] { comp->SetEnabled(true); }, true},
        {"under an inactive object",
         [&] {
             holder->SetActive(false);
             go->transform()->SetParent(holder->transform());
         },
         false},
        {"that object active", [&] { holder->SetActive(true); }, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(comp->isActiveAndEnabled(), s.expected);
        EXPECT_EQ(comp->isActiveAndEnabled(), s.expected) << "asked again";
    }
    // While the object goes, a component's OnDestroy sees the others gone
    // too, before they are marked.
    bool answer = true;
    watch->onDestroy = [&] { answer = comp->isActiveAndEnabled(); };
    GameObject::Destroy(go);
    EXPECT_FALSE(answer);
}

TEST(BlockPool, BlocksAreAlignedApartAndUsedAgain) {
    detail::BlockPool pool;
    struct Block {
        char* at;
        size_t size;
    };
    std::vector<Block> blocks;
    for (size_t size : {1, 16, 17, 80, 100, 1000, 1024, 5000, 48})
        for (int i = 0; i < 700; ++i) blocks.push_back({static_cast<char*>(pool.Allocate(size)), size});
    for (auto& b : blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.at) % detail::BlockPool::kGrain, 0u) << b.size;
        std::fill(b.at, b.at + b.size, static_cast<char>(b.size));
    }
    auto sorted = blocks;
    std::sort(sorted.begin(), sorted.end(), [](auto& x, auto& y) { return x.at < y.at; });
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(sorted[i].at, sorted[i - 1].at + sorted[i - 1].size) << "blocks overlap";
    for (auto& b : blocks)
        ASSERT_EQ(std::count(b.at, b.at + b.size, static_cast<char>(b.size)), static_cast<long>(b.size));
    // A freed block serves the next block of its size class.
    pool.Free(blocks[710].at, 16);
    EXPECT_EQ(pool.Allocate(9), blocks[710].at);
    for (auto& b : blocks)
        if (b.at != blocks[710].at) pool.Free(b.at, b.size);
}
