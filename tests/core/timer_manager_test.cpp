/*
 * Steps the timer service frame by frame and checks which callbacks fire, in what order and on
 * which frame. A callback's identity is the key of its timer: scheduling an equal key replaces the
 * timer, and disposing by key returns the object to a pool for reuse. Each step runs over a
 * snapshot of the timers, which explains why timers added during a step wait a frame and why group
 * and name operations miss timers that no step has seen yet. Init must come before Schedule, and a
 * reset requires it again.
 */
#include "core/timer_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"

namespace {

class TimerTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        // Without Init, Schedule logs an error and returns null, so each test in this fixture
        // would work on missing timers.
        tm().Init();
        eng::Time::SetFixedFrameTime(0.25);
    }
    static TimerManager& tm() { return TimerManager::Instance(); }
    // One frame: the clock advances, then the timer step runs.
    static void Frame() {
        // The clock must advance first, because the step adds the current frame's delta to the
        // timers; the other order would count each frame one step late.
        eng::Time::BeginFrame();
        tm().OnUpdate();
    }
};

// A panel-like owner whose member callbacks are the keys.
struct Owner {
    // Not owned: the vector must outlive every timer bound to this owner.
    std::vector<std::string>* log;
    std::string tag;
    void OnTick(Timer*) { log->push_back(tag); }
    void OnOnce(Timer* t) {
        TimerManager::Instance().Dispose(t->onTimerTick);
        // Touches only the owner's own fields, since the timer object went back to the pool on the
        // line above and may be handed out again.
        log->push_back(tag + "-once");
    }
};

// A timer adds up scaled frame time, fires once the sum is above its period, then restarts from 0.
// For 0.5 s the sums are 0.25, 0.5 (equal, no fire) and 0.75 (fires on frame 3). For 0.3 s it
// fires at 0.5 on frame 2; carrying the spare 0.2 over would make frame 3 fire as well. Period 0
// at scale 0 stays silent because 0 is not above 0.
TEST_F(TimerTest, FiresOnTheFirstFrameStrictlyAboveThePeriodAndDropsTheExcess) {
    struct Case {
        const char* name;
        double frame;
        double scale;
        float period;
        std::vector<int> fires;  // frame numbers (from 1) over 9 frames
    } cases[] = {
        {"0.5 s at 0.25 s frames: every third frame", 0.25, 1, 0.5f, {3, 6, 9}},
        {"double speed runs twice as fast", 0.25, 2, 0.5f, {2, 4, 6, 8}},
        {"time scale 0 freezes", 0.25, 0, 0.5f, {}},
        {"period 0 fires every frame", 0.25, 1, 0.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"period 0 at scale 0 never fires", 0.25, 0, 0.0f, {}},
        {"excess dropped: 0.3 s at 0.25 s frames", 0.25, 1, 0.3f, {2, 4, 6, 8}},
    };
    for (const auto& c : cases) {
        // The previous case's timer repeats and its callback refers to locals of the finished
        // iteration, so it must be gone before another frame runs. The new manager then needs its
        // own Init.
        ResetProcessState();
        tm().Init();
        eng::Time::SetFixedFrameTime(c.frame);
        eng::Time::setTimeScale(c.scale);
        std::vector<int> fired;
        int frame = 0;
        tm().Schedule(
            c.period, [&](Timer*) { fired.push_back(frame); }, true);
        // The callback captures this same variable by reference, so it records the number of the
        // frame being run.
        for (frame = 1; frame <= 9; ++frame) Frame();
        EXPECT_EQ(fired, c.fires) << c.name;
    }
}

TEST_F(TimerTest, CallbackKeysFollowTheCallbackIdentity) {
    std::vector<std::string> log;
    Owner a{&log, "a"}, b{&log, "b"};
    tm().Schedule(1, TimerTickCallback::Bind(&a, &Owner::OnTick), true);
    EXPECT_TRUE(tm().Contains(TimerTickCallback::Bind(&a, &Owner::OnTick))) << "bound again: same key";
    EXPECT_FALSE(tm().Contains(TimerTickCallback::Bind(&b, &Owner::OnTick))) << "other object";
    EXPECT_FALSE(tm().Contains(TimerTickCallback::Bind(&a, &Owner::OnOnce))) << "other member";

    auto plain = [](Timer*) {};
    // Capture-free lambdas are keyed by their function, so wrapping `plain` again below finds this
    // timer, while the next lambda expression is another function and gets its own.
    tm().Schedule(1, plain, true);
    tm().Schedule(
        1, [](Timer*) {}, true);
    int x = 0;
    // Both results come from one lambda expression, yet each wrapping of a capturing lambda has
    // its own identity. Copies keep that identity, which is why c1 and c2 can be found after being
    // passed to Schedule.
    auto make = [&x] { return TimerTickCallback([&x](Timer*) { ++x; }); };
    TimerTickCallback c1 = make(), c2 = make();
    tm().Schedule(1, c1, true);
    tm().Schedule(1, c2, true);
    EXPECT_TRUE(tm().Contains(c1));
    EXPECT_TRUE(tm().Contains(c2));
    EXPECT_TRUE(tm().Contains(plain));
    EXPECT_EQ(tm().Count(), 5) << "a, two capture-free lambdas, two closures";
}

TEST_F(TimerTest, SchedulingTheSameKeyReplacesTheTimerInItsPlace) {
    std::vector<std::string> log;
    Owner a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    auto keyB = TimerTickCallback::Bind(&b, &Owner::OnTick);
    tm().Schedule(0, TimerTickCallback::Bind(&a, &Owner::OnTick), true);
    // The period of 10 s keeps this timer from firing, so its accumulated time and its place can
    // be observed when it is replaced.
    Timer* oldB = tm().Schedule(10, keyB, true);
    tm().Schedule(0, TimerTickCallback::Bind(&c, &Owner::OnTick), true);
    Frame();
    EXPECT_FLOAT_EQ(oldB->CurTime(), 0.25f);
    // Copied now because the replacement can reuse the same pooled object, after which oldB would
    // show the new timer's name.
    const std::string oldName = oldB->Name();

    // The old timer is released before a new one is taken, so three live timers never need a
    // fourth pooled object. The new timer starts at 0 and not at the 0.25 s already accumulated.
    Timer* newB = tm().Schedule(0, TimerTickCallback::Bind(&b, &Owner::OnTick), true);
    EXPECT_EQ(tm().Count(), 3);
    EXPECT_TRUE(tm().Contains(keyB));
    EXPECT_FLOAT_EQ(newB->CurTime(), 0.0f);
    EXPECT_NE(newB->Name(), oldName);
    EXPECT_EQ(tm().Pool().CurObjCount(), 3) << "the old timer went back to the pool and was reused";

    log.clear();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"})) << "b kept its place";
}

TEST_F(TimerTest, NewTimersTakeTheLastFreedPlace) {
    std::vector<std::string> log;
    Owner a{&log, "a"}, b{&log, "b"}, c{&log, "c"}, d{&log, "d"}, e{&log, "e"};
    for (Owner* o : {&a, &b, &c}) tm().Schedule(0, TimerTickCallback::Bind(o, &Owner::OnTick), true);
    // Freed places are reused last in, first out: b's is freed first and a's second, so d lands in
    // a's and e in b's, giving the order d, e, c.
    tm().Dispose(TimerTickCallback::Bind(&b, &Owner::OnTick));
    tm().Dispose(TimerTickCallback::Bind(&a, &Owner::OnTick));
    tm().Schedule(0, TimerTickCallback::Bind(&d, &Owner::OnTick), true);  // a's place
    tm().Schedule(0, TimerTickCallback::Bind(&e, &Owner::OnTick), true);  // b's place
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"d", "e", "c"}));
}

TEST_F(TimerTest, DisposingDuringTheStepNeverSkipsAnotherTimer) {
    // Five timers of period 0; the action of the one at `actor` disposes of
    // the one at `victim` (its own one included). Every timer that is not
    // disposed before its turn fires exactly once.
    struct Case {
        int actor, victim;
        std::vector<int> fired;
    } cases[] = {
        {2, 2, {0, 1, 2, 3, 4}},  // a one-shot delay disposing of itself
        {1, 3, {0, 1, 2, 4}},     // a later timer of the snapshot does not fire
        {3, 1, {0, 1, 2, 3, 4}},  // an earlier one: nobody skipped
        {0, 4, {0, 1, 2, 3}},    {4, 0, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        tm().Init();
        eng::Time::SetFixedFrameTime(0.25);
        std::vector<int> fired;
        std::vector<TimerTickCallback> keys;
        for (int i = 0; i < 5; ++i) {
            // The index is captured by value so that each callback knows its own number, while
            // `keys` is captured by reference and is complete before the frame runs, so victim 4
            // exists when actor 0 fires.
            keys.emplace_back([&, i](Timer*) {
                fired.push_back(i);
                if (i == c.actor) tm().Dispose(keys[static_cast<size_t>(c.victim)]);
            });
        }
        for (auto& k : keys) tm().Schedule(0, k, true);
        Frame();
        // With actor 1 and victim 3, timer 3 is gone before its turn and 0, 1, 2, 4 fire. With
        // actor 3 and victim 1, the victim has already fired, so all five are recorded.
        EXPECT_EQ(fired, c.fired) << "actor " << c.actor << " victim " << c.victim;
        EXPECT_EQ(tm().Count(), 4);
    }
}

TEST_F(TimerTest, TimersScheduledDuringTheStepTickFromTheNextFrame) {
    std::vector<std::string> log;
    Owner late{&log, "late"};
    bool once = false;
    tm().Schedule(
        0,
        [&](Timer*) {
            log.push_back("first");
            // The flag limits this to one call; scheduling the same key on every frame would keep
            // replacing `late` with a timer that has to wait for the next step.
            if (!once) tm().Schedule(0, TimerTickCallback::Bind(&late, &Owner::OnTick), true);
            once = true;
        },
        true);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "late"}));
}

TEST_F(TimerTest, OneShotReplacingItselfInItsCallbackWaitsForTheNextFrame) {
    std::vector<std::string> log;
    Owner o{&log, "o"};
    // Declared before the lambda so that the lambda can refer to it. Copies share one key, so the
    // Schedule call inside the callback hits the timer that is firing at that moment.
    TimerTickCallback again;
    int fires = 0;
    again = TimerTickCallback([&](Timer*) {
        ++fires;
        tm().Schedule(0, again, true);  // same key: replaces the running timer
    });
    tm().Schedule(0, again, true);
    Frame();
    // A replacement that joined the current step would fire again at once, and with period 0 could
    // keep doing so without end.
    EXPECT_EQ(fires, 1);
    Frame();
    EXPECT_EQ(fires, 2);
    EXPECT_EQ(tm().Count(), 1);
}

TEST_F(TimerTest, ThrowingCallbackStopsItsTimerAndTheFrameGoesOn) {
    ExpectLog thrown({"Timer stopped", "boom"});
    int good = 0, bad = 0;
    auto thrower = TimerTickCallback([&](Timer*) {
        ++bad;
        throw std::runtime_error("boom");
    });
    Timer* t = tm().Schedule(0, thrower, true);
    tm().Schedule(
        0, [&](Timer*) { ++good; }, true);
    Frame();
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(good, 1) << "the step went on";
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Exception, "boom"));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "Timer stopped"));
    // The timer is stopped but not removed, so the next frame raises `good` to 2 and leaves `bad`
    // at 1. Because the key is still registered, scheduling it again replaces the stopped timer
    // with a running one.
    EXPECT_FALSE(t->Running());
    EXPECT_TRUE(tm().Contains(thrower)) << "stays registered";
    Frame();
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(good, 2);

    tm().Schedule(0, thrower, true);  // scheduling again runs it again
    Frame();
    EXPECT_EQ(bad, 2);
}

TEST_F(TimerTest, ThrowAfterDisposingLeavesTheReusedObjectAlone) {
    ExpectLog thrown({"Timer stopped", "after dispose"});
    // The callback ends its own timer, schedules another (which gets the same
    // pooled object) and then throws: the new timer must keep running.
    int later = 0;
    auto laterCb = TimerTickCallback([&](Timer*) { ++later; });
    tm().Schedule(
        0,
        [&](Timer* t) {
            // The key is read from t before the object is released; after the next Schedule, t may
            // already stand for the new timer.
            tm().Dispose(t->onTimerTick);
            tm().Schedule(0, laterCb, true);
            throw std::runtime_error("after dispose");
        },
        true);
    Frame();
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "Timer stopped"));
    EXPECT_EQ(tm().Count(), 1);
    // If the error handling stopped whatever the old pointer refers to, it would halt the new
    // timer and `later` would remain 0.
    Frame();
    EXPECT_EQ(later, 1);
}

TEST_F(TimerTest, NamesCountEveryTimerHandedOutAndRestartAfterReset) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        // The lambda expression is the same on each pass, so each call replaces the timer before
        // it. One object serves all ten, but the name counter moves on with each handout.
        Timer* t = tm().Schedule(
            1, [](Timer*) {}, true);  // same key: one pooled object
        names.push_back(t->Name());
    }
    EXPECT_EQ(names.front(), "Timer-1");
    EXPECT_EQ(names.back(), "Timer-10");
    EXPECT_EQ(tm().Pool().CurObjCount(), 1);

    ResetProcessState();
    TimerManager::Instance().Init();
    EXPECT_EQ(TimerManager::Instance()
                  .Schedule(
                      1, [](Timer*) {}, true)
                  ->Name(),
              "Timer-1");
}

TEST_F(TimerTest, SnapshotOperationsSeeOnlyTheLatestStep) {
    Timer* t = tm().Schedule(
        5, [](Timer*) {}, 3, true);
    const std::string name = t->Name();
    EXPECT_EQ(tm().GetTimerByName(name), nullptr);
    // No step has run, so the snapshot is empty and the group calls find nothing, although the
    // timer is registered.
    tm().DisposeByGroup(3);
    EXPECT_EQ(tm().Count(), 1) << "no snapshot yet";
    tm().PauseTimerByGroup(3);
    EXPECT_TRUE(t->Running());

    Frame();
    EXPECT_EQ(tm().GetTimerByName(name), t);
    tm().PauseTimerByGroup(3);
    EXPECT_FALSE(t->Running());
    // The paused frame adds nothing, so the sum stays at 0.25 and the frame after the resume
    // brings it to 0.5, not 0.75.
    Frame();
    EXPECT_FLOAT_EQ(t->CurTime(), 0.25f) << "a stopped timer accumulates nothing";
    tm().ContinueTimerByGroup(3);
    Frame();
    EXPECT_FLOAT_EQ(t->CurTime(), 0.5f);

    int other = 0;
    tm().Schedule(
        5, [&](Timer*) { ++other; }, 3, true);  // not in the snapshot yet
    // Only the first timer was in the latest snapshot, so it alone is disposed; the newer one of
    // the same group is the one still counted.
    tm().DisposeByGroup(3);
    EXPECT_EQ(tm().Count(), 1);
    EXPECT_EQ(tm().GetTimerByName(name), nullptr);
}

TEST_F(TimerTest, DisposeAllTimerEndsGroupZeroBetweenTwoLogLines) {
    tm().Schedule(
        1, [](Timer*) {}, true);
    int x = 0;
    tm().Schedule(
        1, [&x](Timer*) { ++x; }, true);
    tm().Schedule(
        1, [&x](Timer*) { x += 2; }, 7, true);
    // Puts all three timers in the snapshot before the dispose. The two scheduled without a group
    // number belong to group 0, so only the one in group 7 remains.
    Frame();
    tm().DisposeAllTimer();
    EXPECT_EQ(tm().Count(), 1);
    EXPECT_TRUE(
        eng::Log::Contains("====================DisposeAllTimer  Begin================================"));
    EXPECT_TRUE(
        eng::Log::Contains("====================DisposeAllTimer  End================================"));

    tm().Schedule(
        1, [](Timer*) {}, true);
    eng::Log::Clear();
    // The new group 0 timer has not been through a step, yet it is counted, so these totals come
    // from the registered timers and not from the snapshot.
    tm().DebugAllTimer();
    EXPECT_TRUE(eng::Log::Contains("timeGroup[0] : 1\ntimeGroup[7] : 1\n"));
}

TEST_F(TimerTest, DisposeOfMissingTimersChangesNothing) {
    EXPECT_FALSE(tm().Dispose(TimerTickCallback()));
    EXPECT_FALSE(tm().Dispose([](Timer*) {}));
    EXPECT_FALSE(tm().Dispose(static_cast<Timer*>(nullptr)));
    Timer* t = tm().Schedule(
        1, [](Timer*) {}, true);
    EXPECT_TRUE(tm().Dispose(t));
    // The pointer still refers to an object held by the pool, so the call can examine it and
    // refuse.
    EXPECT_FALSE(tm().Dispose(t)) << "an idle pooled timer is not a registered one";
    t->Destory();  // idle: never reaches the service
    EXPECT_EQ(tm().Count(), 0);
}

TEST_F(TimerTest, MoreThanMaxLiveTimersLogsAndSchedulesNothing) {
    ExpectLog full("timers are in use; no timer scheduled");
    int dummy = 0;
    std::vector<TimerTickCallback> keys;
    for (int i = 0; i < TimerManager::Max; ++i) {
        // The capture matters: a capture-free lambda would have the same key on each pass, and the
        // loop would keep replacing one timer and never fill the pool.
        keys.emplace_back([&dummy](Timer*) { ++dummy; });
        ASSERT_NE(tm().Schedule(1, keys.back(), true), nullptr) << i;
    }
    eng::Log::Clear();
    int extra = 0;
    EXPECT_EQ(tm().Schedule(
                  1, [&extra](Timer*) { ++extra; }, true),
              nullptr);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "timers are in use"));
    EXPECT_EQ(tm().Count(), TimerManager::Max);
    // Replacing a live key still works: it frees its own timer first.
    EXPECT_NE(tm().Schedule(0, keys[5], true), nullptr);
    Frame();
    // After one frame of 0.25 s only the replaced timer, with period 0, has fired; the others
    // still wait for 1 s.
    EXPECT_EQ(dummy, 1);
    EXPECT_EQ(extra, 0);
}

TEST_F(TimerTest, PoolShrinksBackWhenDelaysEnd) {
    std::vector<TimerTickCallback> keys;
    for (int i = 0; i < 300; ++i) {
        // Capturing `i` gives each callback its own key, so 300 timers are live at once.
        keys.emplace_back([i](Timer* t) {
            TimerManager::Instance().Dispose(t->onTimerTick);
            (void)i;
        });
        tm().Schedule(0, keys.back(), true);
    }
    EXPECT_EQ(tm().Pool().CurObjCount(), 300);
    Frame();  // every one-shot ends itself
    EXPECT_EQ(tm().Count(), 0);
    // The pool grows to meet the peak of 300 but keeps only 20 idle objects once the timers have
    // ended.
    EXPECT_EQ(tm().Pool().CurObjCount(), 20);
}

// Uses plain TEST because the fixture calls Init in its set-up, which would hide the state under
// test. Before Init, the step and the lookup are harmless no-ops, and a repeated Init still
// reports success.
TEST(TimerBeforeInit, NothingIsScheduledAndTheStepDoesNothing) {
    ExpectLog refused("TimerManager.Schedule before Init: no timer scheduled");
    ResetProcessState();
    EXPECT_EQ(TimerManager::Instance().Schedule(
                  1, [](Timer*) {}, true),
              nullptr);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "before Init"));
    TimerManager::Instance().OnUpdate();
    EXPECT_FALSE(TimerManager::Instance().Contains([](Timer*) {}));
    EXPECT_TRUE(TimerManager::Instance().Init());
    EXPECT_TRUE(TimerManager::Instance().Init());
    // There is no fixture here, so the test itself discards the initialised manager and leaves no
    // state for later tests.
    ResetProcessState();
}

}  // namespace
