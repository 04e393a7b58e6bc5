// Identity of comparable callbacks: the key of timers and of event handlers.
#include "engine/callback.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

using eng::Action;
using eng::Callback;

namespace {
struct Panel {
    int clicks = 0;
    void OnClick() { ++clicks; }
    // Has the same effect as OnClick, so the two can be told apart only by which member was bound,
    // not by what a call does.
    void OnClose() { ++clicks; }
    virtual void OnVirtual() { clicks += 10; }
    virtual ~Panel() = default;
};
struct Derived : Panel {
    void OnVirtual() override { clicks += 100; }
};
// A screen with two bases, the panel one second (its address differs from
// the screen's own).
struct Singleton {
    // The virtual destructor and the field give this base a size, which pushes the Panel part of
    // Screen away from the object's start.
    virtual ~Singleton() = default;
    int instanceCount = 0;
};
struct Screen : Singleton, Panel {};
int g_calls = 0;
void FreeA() {
    ++g_calls;
}
void FreeB() {
    ++g_calls;
}
}  // namespace

TEST(Callback, IdentityCases) {
    Panel p, q;
    auto capturing = [&p] { p.OnClick(); };
    // A capturing lambda gets its identity when it is wrapped: copying the Action keeps it, while
    // wrapping the same lambda again creates another.
    Action closure(capturing);
    Action closureCopy = closure;
    Action closureAgain(capturing);  // made again from the same lambda object: a new closure
    auto noCapture = [] { ++g_calls; };
    Action nc1(noCapture), nc2(noCapture);
    Screen screen;
    // The conversion moves the pointer to the Panel part. Binding through &screen must arrive at
    // that same address before the key is formed, or a handler added one way could not be found
    // the other way.
    Panel* screenAsPanel = &screen;

    struct Case {
        const char* what;
        Action a, b;
        bool equal;
    } cases[] = {
        {"same object, same member", Action::Bind(&p, &Panel::OnClick), Action::Bind(&p, &Panel::OnClick),
         true},
        {"same object, other member", Action::Bind(&p, &Panel::OnClick), Action::Bind(&p, &Panel::OnClose),
         false},
        {"other object, same member", Action::Bind(&p, &Panel::OnClick), Action::Bind(&q, &Panel::OnClick),
         false},
        {"same function", Action(&FreeA), Action(&FreeA), true},
        {"other function", Action(&FreeA), Action(&FreeB), false},
        {"lambda without captures made twice", nc1, nc2, true},
        {"closure and its copy", closure, closureCopy, true},
        {"closure made again", closure, closureAgain, false},
        {"member and function", Action::Bind(&p, &Panel::OnClick), Action(&FreeA), false},
        {"two empties", Action(), Action(nullptr), true},
        {"one object through its second base and its own type", Action::Bind(screenAsPanel, &Panel::OnClick),
         Action::Bind(&screen, &Panel::OnClick), true},
        {"one object through its second base, other member", Action::Bind(screenAsPanel, &Panel::OnClick),
         Action::Bind(&screen, &Panel::OnClose), false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // Equal keys must hash alike for unordered containers to find them. Unequal keys may
        // collide, so their hashes are not compared.
        if (c.equal) {
            EXPECT_EQ(c.a.Key().Hash(), c.b.Key().Hash()) << c.what;
        }
    }
}

TEST(Callback, CallsWhatItWasMadeFrom) {
    Derived d;
    // The amounts reveal which body ran: Panel's version adds 10 and Derived's adds 100, so 100
    // clicks means that the override was called through the base pointer.
    auto v = Action::Bind(static_cast<Panel*>(&d), &Panel::OnVirtual);
    v();
    EXPECT_EQ(d.clicks, 100) << "a bound virtual member dispatches on the object";
    // Target reports the address as the bound member's class sees it, here the Panel part of the
    // object.
    EXPECT_EQ(v.Target(), static_cast<const void*>(static_cast<Panel*>(&d)));
    g_calls = 0;
    Action free(&FreeA);
    free();
    EXPECT_EQ(g_calls, 1);

    Callback<int(int)> twice = [](int x) { return 2 * x; };
    EXPECT_EQ(twice(21), 42);
    // An empty callback converts to false, so callers can test it before calling.
    EXPECT_FALSE(static_cast<bool>(Action()));
}

TEST(Callback, WorksAsASetKey) {
    Panel p;
    std::unordered_set<eng::CallbackKey> keys;
    keys.insert(Action::Bind(&p, &Panel::OnClick).Key());
    keys.insert(Action::Bind(&p, &Panel::OnClick).Key());
    keys.insert(Action::Bind(&p, &Panel::OnClose).Key());
    // Two separately bound OnClick callbacks collapse into one entry and OnClose adds the second,
    // so three inserts leave two keys.
    EXPECT_EQ(keys.size(), 2u);
}
