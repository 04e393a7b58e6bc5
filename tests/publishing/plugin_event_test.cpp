// The ad plug-ins' events: keyed handlers that the game adds and removes
// while the plug-in raises them on a thread of its own.
#include "platform/plugin_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/expect_log.h"

namespace {

TEST(PluginEvent, AKeyHoldsOneHandlerAndALateRemoveSparesItsSuccessor) {
    platform::PluginEvent<int> ev;
    std::vector<std::string> seen;
    uint64_t first = ev.Add("hook", [&](int v) { seen.push_back("first " + std::to_string(v)); });
    ev.Add("other", [&](int v) { seen.push_back("other " + std::to_string(v)); });
    // Adding under a key in use replaces its handler and gives out a new ticket, so the ticket in
    // first is stale from here on. The new handler goes to the end of the order, which is why
    // "other" is raised before "second".
    ev.Add("hook", [&](int v) { seen.push_back("second " + std::to_string(v)); });
    EXPECT_EQ(ev.Count(), 2u);
    // The first handler's own late removal leaves the one now under its key.
    EXPECT_FALSE(ev.Remove("hook", first));
    ev.Raise(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"other 1", "second 1"}));
    EXPECT_TRUE(ev.Remove("hook"));
    EXPECT_FALSE(ev.Has("hook"));
}

TEST(PluginEvent, AHandlerMayRemoveItselfOrThrowWhileRaised) {
    ExpectLog thrown("boom");
    platform::PluginEvent<> ev;
    int once = 0, after = 0;
    uint64_t ticket = 0;
    // ticket is captured by reference because its value exists only once Add has returned.
    ticket = ev.Add("once", [&] {
        ev.Remove("once", ticket);
        once++;
    });
    // The exception is logged, and the handlers after it still run, in both raises.
    ev.Add("throws", [] { throw std::runtime_error("boom"); });
    ev.Add("after", [&] { after++; });
    ev.Raise();
    ev.Raise();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(thrown.Count(), 2);
}

TEST(PluginEvent, SubscribingWhileAnotherThreadRaisesIsSafe) {
    platform::PluginEvent<int> ev;
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::thread plugin([&] {
        while (!stop) ev.Raise(1);
    });
    for (int i = 0; i < 20000; ++i) {
        // Seven keys for 20000 rounds, so handlers are mostly replaced and sometimes removed while
        // the other thread raises.
        std::string key = "k" + std::to_string(i % 7);
        uint64_t t = ev.Add(key, [&](int v) { calls += v; });
        if (i % 3 == 0) ev.Remove(key, t);
    }
    stop = true;
    plugin.join();
    EXPECT_LE(ev.Count(), 7u);
    int before = calls;
    ev.Raise(1);
    // The raising thread has been joined, so this Raise(1) alone moves the counter, by 1 for each
    // handler left.
    EXPECT_EQ(calls - before, static_cast<int>(ev.Count()));
}

}  // namespace
