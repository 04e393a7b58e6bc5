/*
 * Checks two event hubs: one keyed by number that runs a list of handlers, and one keyed by name
 * that holds a single callback. Most number-keyed tests register Listener objects, fire an id and
 * compare the tags collected in a Calls vector, which shows both who ran and in what order. A
 * Listener can also carry an action that changes the registrations while a firing is under way,
 * which is where the list rules are hardest to keep. Both hubs are reached through Instance, so
 * the fixtures build on FreshProcessTest to start without earlier registrations.
 */
#include "core/game_event_mgr.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/reset.h"

namespace {

constexpr int32_t kGold = 1100;
constexpr int32_t kCardDie = 11004;

using Calls = std::vector<std::string>;

// A screen or buff whose member operation is the handler.
struct Listener {
    Listener(Calls* c, std::string t, std::function<void()> a = nullptr)
        : calls(c), tag(std::move(t)), action(std::move(a)) {}
    Calls* calls;
    std::string tag;
    std::function<void()> action;  // run inside the handler
    // The tag is recorded before the action runs, so a handler that throws or unregisters itself
    // still appears in calls.
    void OnEvent(const EventArg&) {
        calls->push_back(tag);
        if (action) action();
    }
    // Makes a new handler on each call. Handlers bound to the same object and method compare
    // equal, so a second call can be used to unregister what the first one registered. The handler
    // refers to this object, which must stay in place while registered.
    HandlerEvent Handler() { return HandlerEvent::Bind(this, &Listener::OnEvent); }
};

class EventTest : public FreshProcessTest {
  protected:
    static GameEventMgr& mgr() { return GameEventMgr::Instance(); }
};

TEST_F(EventTest, HandlersRunInRegistrationOrderWithoutDuplicates) {
    Calls calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
    mgr().RegisterEvent(kGold, b.Handler());
    mgr().RegisterEvent(kGold, a.Handler());
    mgr().RegisterEvent(kGold, b.Handler());  // made again: the same handler
    mgr().RegisterEvent(kGold, HandlerEvent());
    mgr().ExecuteEvent(kGold);
    EXPECT_EQ(calls, (Calls{"b", "a"}));
    EXPECT_EQ(mgr().HandlerCount(kGold), 2u);

    mgr().ExecuteEvent(999);  // nobody registered: nothing
    mgr().RegisterEvent(5, HandlerEvent());
    EXPECT_TRUE(mgr().HasEvent(5)) << "an empty handler still leaves the id with an empty list";
    mgr().ExecuteEvent(5);
}

TEST_F(EventTest, ArgumentReachesEveryHandler) {
    std::vector<float> seen;
    // any_cast needs the exact stored type, so the event has to be fired with 0.25f; a plain 0.25
    // would be a double and throw bad_any_cast.
    auto h1 = HandlerEvent([&seen](const EventArg& a) { seen.push_back(std::any_cast<float>(a)); });
    auto h2 = HandlerEvent([&seen](const EventArg& a) { seen.push_back(std::any_cast<float>(a) * 2); });
    mgr().RegisterEvent(10002, h1);
    mgr().RegisterEvent(10002, h2);
    mgr().ExecuteEvent(10002, 0.25f);
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f}));
}

// A firing works on the live list: a handler removed before its turn is not run, and one added at
// the end runs in the same firing. Removing an earlier entry shifts the rest, so the position must
// be corrected: when c removes a, d moves from index 3 to 2 and still has to run.
TEST_F(EventTest, ChangesDuringExecutionNeverSkipAHandler) {
    // Handlers a, b, c, d; while `actor` runs it does `what` to `target`.
    struct Case {
        const char* what;
        char actor, target;
        Calls want;
        Calls wantNext;  // a second firing afterwards
    } cases[] = {
        {"unregister self", 'b', 'b', {"a", "b", "c", "d"}, {"a", "c", "d"}},
        {"unregister earlier", 'c', 'a', {"a", "b", "c", "d"}, {"b", "c", "d"}},
        {"unregister later", 'a', 'c', {"a", "b", "d"}, {"a", "b", "d"}},
        {"unregister next", 'b', 'c', {"a", "b", "d"}, {"a", "b", "d"}},
        {"register new", 'b', 'e', {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}},
        {"register existing", 'd', 'a', {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        // Drops the handlers of the previous case, whose Listener objects no longer exist.
        ResetProcessState();
        Calls calls;
        std::vector<Listener> ls;
        // All five are built before the first Handler call, because growing the vector later would
        // move the listeners away from the addresses their handlers hold.
        for (char t : std::string("abcde")) ls.emplace_back(&calls, std::string(1, t));
        auto& actor = ls[static_cast<size_t>(c.actor - 'a')];
        auto& target = ls[static_cast<size_t>(c.target - 'a')];
        bool once = false;
        // Tests for the word at position 0, since "unregister" also contains "register", at
        // position 2.
        const bool reg = std::string(c.what).rfind("register", 0) == 0;
        actor.action = [&] {
            if (once) return;
            once = true;
            if (reg)
                mgr().RegisterEvent(kCardDie, target.Handler());
            else
                mgr().UnRegisterEvent(kCardDie, target.Handler());
        };
        // The fifth listener, e, is left out so that the "register new" case has something to add.
        for (size_t i = 0; i < 4; ++i) mgr().RegisterEvent(kCardDie, ls[i].Handler());
        mgr().ExecuteEvent(kCardDie);
        EXPECT_EQ(calls, c.want) << c.what;
        calls.clear();
        mgr().ExecuteEvent(kCardDie);
        EXPECT_EQ(calls, c.wantNext) << c.what << " (next firing)";
    }
}

// The outer run calls a, which removes itself, then b. With depth at 1, b raises it to 2 and fires
// the id again; that inner run calls b alone, and depth 2 stops further nesting. The result is a,
// b, b, and the outer run ends normally.
TEST_F(EventTest, NestedFiringOfTheSameIdFinishesBothLists) {
    Calls calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
    int depth = 0;
    a.action = [&] {
        if (depth++ == 0) {
            mgr().UnRegisterEvent(kGold, a.Handler());  // removed inside the outer run
            a.action = nullptr;
        }
    };
    b.action = [&] {
        if (depth == 1) {
            ++depth;
            mgr().ExecuteEvent(kGold);  // inner firing sees only b
        }
    };
    mgr().RegisterEvent(kGold, a.Handler());
    mgr().RegisterEvent(kGold, b.Handler());
    mgr().ExecuteEvent(kGold);
    EXPECT_EQ(calls, (Calls{"a", "b", "b"}));
}

// Removing the last handler drops the id together with its list, so late goes into a new list that
// the running firing does not see. This differs from adding to a list that still has handlers,
// where the newcomer runs at once.
TEST_F(EventTest, UnregisteringTheLastHandlerForgetsTheId) {
    Calls calls;
    Listener a{&calls, "a"}, late{&calls, "late"};
    a.action = [&] {
        mgr().UnRegisterEvent(kGold, a.Handler());
        EXPECT_FALSE(mgr().HasEvent(kGold)) << "forgotten at once";
        mgr().RegisterEvent(kGold, late.Handler());  // a new list
    };
    mgr().RegisterEvent(kGold, a.Handler());
    mgr().ExecuteEvent(kGold);
    EXPECT_EQ(calls, (Calls{"a"})) << "the running execution finishes its own list";
    calls.clear();
    mgr().ExecuteEvent(kGold);
    EXPECT_EQ(calls, (Calls{"late"}));

    mgr().UnRegisterEvent(kGold, late.Handler());
    EXPECT_FALSE(mgr().HasEvent(kGold));
    mgr().ExecuteEvent(kGold);
    EXPECT_EQ(calls, (Calls{"late"}));
}

TEST_F(EventTest, UnregisteringNothingKeepsTheOtherHandlers) {
    Calls calls;
    Listener a{&calls, "a"}, stranger{&calls, "x"};
    mgr().RegisterEvent(kGold, a.Handler());
    mgr().UnRegisterEvent(kGold, stranger.Handler());
    mgr().UnRegisterEvent(kGold, HandlerEvent());
    mgr().UnRegisterEvent(12345, a.Handler());
    mgr().ExecuteEvent(kGold);
    EXPECT_EQ(calls, (Calls{"a"}));
}

TEST_F(EventTest, ThrowingHandlerEndsTheFiringAndReachesTheCaller) {
    Calls calls;
    Listener a{&calls, "a"}, b{&calls, "b"}, c{&calls, "c"};
    b.action = [] { throw std::runtime_error("handler failed"); };
    for (Listener* l : {&a, &b, &c}) mgr().RegisterEvent(kGold, l->Handler());
    // The inner catch checks the message and rethrows, so that EXPECT_THROW can still check the
    // type.
    EXPECT_THROW(
        {
            try {
                mgr().ExecuteEvent(kGold);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "handler failed");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(calls, (Calls{"a", "b"}));
    // The hub is intact afterwards.
    b.action = nullptr;
    calls.clear();
    mgr().ExecuteEvent(kGold);
    EXPECT_EQ(calls, (Calls{"a", "b", "c"}));
}

TEST_F(EventTest, CleanAllEventDropsEveryRegistration) {
    Calls calls;
    Listener title{&calls, "title"};
    mgr().RegisterEvent(kGold, title.Handler());
    mgr().RegisterEvent(kCardDie, title.Handler());
    mgr().CleanAllEvent();
    mgr().ExecuteEvent(kGold);
    mgr().ExecuteEvent(kCardDie);
    EXPECT_TRUE(calls.empty());
    mgr().RegisterEvent(kGold, title.Handler());
    mgr().ExecuteEvent(kGold);
    EXPECT_EQ(calls, (Calls{"title"}));
}

// DelEvent reports what happened: 0 when there is no list or the handler is empty, 2 when the
// handler is not listed, and 1 for the removal of a. A newly made closure does not match a stored
// one, so the caller must keep the original to remove it.
TEST_F(EventTest, EventBaseOnItsOwn) {
    EventBase e;
    Calls calls;
    Listener a{&calls, "a"};
    EXPECT_EQ(e.DelEvent(a.Handler()), 0) << "no list yet";
    e.Execute({});
    e.AddEvent(a.Handler());
    e.AddEvent(HandlerEvent([&calls](const EventArg&) { calls.push_back("closure"); }));
    EXPECT_EQ(e.DelEvent(HandlerEvent()), 0);
    EXPECT_EQ(e.DelEvent(HandlerEvent([](const EventArg&) {})), 2) << "not listed: nothing removed";
    EXPECT_EQ(e.DelEvent(a.Handler()), 1);
    e.Execute({});
    EXPECT_EQ(calls, (Calls{"closure"}));
}

class EventManagerTest : public FreshProcessTest {
  protected:
    static EventManager& em() { return EventManager::Instance(); }
};

TEST_F(EventManagerTest, OneCallbackPerNameFirstKept) {
    Calls calls;
    em().AddEventListener("open", [&] { calls.push_back("first"); });
    em().AddEventListener("open", [&] { calls.push_back("second"); });
    EXPECT_TRUE(em().IsHaveEvent("open"));
    em().TriggerEvent("open");
    EXPECT_EQ(calls, (Calls{"first"}));
    em().RemoveEventListener("open");
    EXPECT_FALSE(em().IsHaveEvent("open"));
    em().TriggerEvent("open");
    EXPECT_EQ(calls.size(), 1u);
}

// A trigger without arguments passes over a listener that expects one, but arguments of the wrong
// type or number throw EventTypeMismatch. An unknown name does nothing, whatever the arguments.
TEST_F(EventManagerTest, TypedCallbacksAndShapeMismatch) {
    int got = 0;
    std::string text;
    em().AddEventListener<int>("one", [&](int v) { got = v; });
    em().AddEventListener<int, std::string, float, bool>("four", [&](int a, std::string b, float c, bool d) {
        text = std::to_string(a) + b + (d && c > 1 ? "!" : "?");
    });

    em().TriggerEvent("one");  // no arguments: a one-argument listener is ignored
    EXPECT_EQ(got, 0);
    em().TriggerEvent<int>("one", 5);
    EXPECT_EQ(got, 5);
    em().TriggerEvent<int, std::string, float, bool>("four", 3, "x", 2.0f, true);
    EXPECT_EQ(text, "3x!");

    EXPECT_THROW(em().TriggerEvent<float>("one", 1.0f), EventTypeMismatch);
    EXPECT_THROW((em().TriggerEvent<int, int>("one", 1, 2)), EventTypeMismatch);
    em().TriggerEvent<int>("missing", 1);  // nothing stored: nothing
    // The lock was released by the failure.
    em().TriggerEvent<int>("one", 6);
    EXPECT_EQ(got, 6);

    em().Cleanup();
    EXPECT_FALSE(em().IsHaveEvent("one"));
    EXPECT_FALSE(em().IsHaveEvent("four"));
}

// The outer callback adds and triggers another name while it is itself being run, so the hub must
// allow calls back into it from a callback.
TEST_F(EventManagerTest, CallbackMayRegisterFurtherCallbacksAndErrorsReachTheCaller) {
    int inner = 0;
    em().AddEventListener("outer", [&] {
        em().AddEventListener("inner", [&] { ++inner; });
        em().TriggerEvent("inner");
    });
    em().TriggerEvent("outer");
    EXPECT_EQ(inner, 1);

    em().AddEventListener("bad", [] { throw std::logic_error("bad listener"); });
    EXPECT_THROW(em().TriggerEvent("bad"), std::logic_error);
    em().TriggerEvent("inner");
    EXPECT_EQ(inner, 2);
}

}  // namespace
