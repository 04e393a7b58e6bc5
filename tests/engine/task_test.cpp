// Asynchronous tasks and the main-thread dispatch queue.
#include "engine/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/support/expect_log.h"
#include "tests/support/main_thread_test.h"

using namespace eng;

namespace {

using Tasks = MainThreadTest;

// The two lists grow together, so onMain[i] tells on which thread lines[i] was noted. There is no
// lock: the notes must come from one thread at a time, which holds as long as coroutines resume on
// the main thread only.
struct Trace {
    std::vector<std::string> lines;
    std::vector<bool> onMain;
    void Note(std::string s) {
        lines.push_back(std::move(s));
        onMain.push_back(MainThreadDispatcher::IsMainThread());
    }
};

// The trace is held by reference and must outlive the coroutine. The name and the source task are
// taken by value, so the coroutine frame keeps them alive while it is suspended.
Task<int> AwaitAndAdd(Trace& t, std::string name, Task<int> source, int add) {
    t.Note(name + " begins");
    int v = co_await source;
    t.Note(name + " resumes with " + std::to_string(v));
    co_return v + add;
}

// Two levels of waiting: the inner task has to finish before this one can resume. With a source
// result of 5 the inner one returns 5 + 1, and the outer one notes 6.
Task<void> Chain(Trace& t, Task<int> source) {
    int v = co_await AwaitAndAdd(t, "inner", source, 1);
    t.Note("outer gets " + std::to_string(v));
}

}  // namespace

TEST_F(Tasks, ContinuationsResumeOnMainThreadInTheOrderTheyWaited) {
    Trace t;
    TaskCompletionSource<int> src;
    auto a = AwaitAndAdd(t, "a", src.task(), 10);
    auto b = AwaitAndAdd(t, "b", src.task(), 20);
    auto c = Chain(t, src.task());
    // A coroutine runs in its caller up to the first wait that has to suspend, so the three
    // opening notes are there before any frame has run.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"a begins", "b begins", "inner begins"}));
    EXPECT_FALSE(a.IsCompleted());

    // Completed on another thread, as an SDK callback would.
    std::thread worker([&] { src.SetResult(5); });
    // The join makes sure that SetResult has returned, so the size check below looks at a settled
    // state and the next frame finds the resumptions queued.
    worker.join();
    EXPECT_EQ(t.lines.size(), 3u) << "nothing resumes on the completing thread";

    Frame();
    // One drain resumes all three waiters of the source, in the order in which they began to wait.
    // The inner task completes during that drain, and this queues the outer resumption for the
    // next one.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"a begins", "b begins", "inner begins", "a resumes with 5",
                                                 "b resumes with 5", "inner resumes with 5"}));
    EXPECT_EQ(a.Result(), 15);
    EXPECT_EQ(b.Result(), 25);
    EXPECT_FALSE(c.IsCompleted()) << "the outer awaiter resumes in the next drain";
    Frame();
    EXPECT_EQ(t.lines.back(), "outer gets 6");
    EXPECT_TRUE(c.IsCompletedSuccessfully());
    for (bool main : t.onMain) EXPECT_TRUE(main);
}

TEST_F(Tasks, AwaitingACompletedTaskGoesOnAtOnce) {
    Trace t;
    auto done = Task<int>::FromResult(7);
    auto r = AwaitAndAdd(t, "x", done, 1);
    // Both notes are present without a frame: waiting on a finished task does not suspend, and the
    // pending count of 0 below shows that nothing went through the queue.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"x begins", "x resumes with 7"}));
    EXPECT_TRUE(r.IsCompleted());
    EXPECT_EQ(r.Result(), 8);
    EXPECT_EQ(MainThreadDispatcher::Pending(), 0u);

    // A task that completed earlier on the main thread is "already done" too.
    TaskCompletionSource<int> src;
    // The result is set before anybody waits, so there is no waiter to queue and r2 can be read at
    // once, as 3 + 0.
    src.SetResult(3);
    auto r2 = AwaitAndAdd(t, "y", src.task(), 0);
    EXPECT_EQ(r2.Result(), 3);
}

TEST_F(Tasks, ErrorsTravelToTheAwaiter) {
    TaskCompletionSource<int> src;
    std::string caught;
    // The coroutine reaches its captures through the lambda object, so the lambda has to stay
    // alive until the coroutine ends. A named local does that; a temporary lambda would be gone
    // before the resumption.
    auto catcher = [&]() -> Task<void> {
        try {
            co_await src.task();
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    auto c = catcher();
    // The stored exception is thrown again at the co_await when the frame resumes the catcher. The
    // catcher handles it, so its own task ends as a success, not as faulted.
    src.SetException(std::make_exception_ptr(std::runtime_error("upload failed")));
    Frame();
    EXPECT_EQ(caught, "upload failed");
    EXPECT_TRUE(c.IsCompletedSuccessfully());

    auto thrower = []() -> Task<int> {
        throw std::runtime_error("bad");
        // Never reached, but its presence makes the lambda a coroutine. Without it the throw would
        // leave the call itself and there would be no task to hold the error.
        co_return 1;
    };
    auto f = thrower();
    EXPECT_TRUE(f.IsFaulted());
    EXPECT_THROW(f.Result(), std::runtime_error);
    // The source already holds the exception set above, so a later result is refused by the return
    // value and does not replace it.
    EXPECT_FALSE(src.TrySetResult(1)) << "a task completes once";
}

TEST_F(Tasks, UnobservedFailureIsLogged) {
    ExpectLog unobserved("nobody listened");
    {
        auto thrower = []() -> Task<void> {
            throw std::runtime_error("nobody listened");
            co_return;
        };
        // The returned task is discarded at the end of this statement without anyone reading its
        // error, so the log is where the failure has to show up.
        thrower();
    }
    EXPECT_TRUE(Log::Contains(LogLevel::Exception, "nobody listened"));
}

TEST_F(Tasks, DelayCountsFixedFramesOfRealTime) {
    int frames = 0;
    bool done = false;
    auto waiter = [&]() -> Task<void> {
        co_await Delay(0.5);
        done = true;
    };
    Time::setTimeScale(0);  // real time does not stop with the game's time
    auto w = waiter();
    // The limit of 100 frames turns a delay that never ends into a failed check instead of a test
    // that hangs.
    while (!done && frames < 100) {
        Frame();
        ++frames;
    }
    // 0.5 s is 15 frames; the continuation runs in the drain after that.
    EXPECT_EQ(frames, 16);
    EXPECT_TRUE(w.IsCompleted());
}

TEST_F(Tasks, WithTimeoutTellsWhichCameFirst) {
    TaskCompletionSource<int> never, soon;
    auto slow = WithTimeout(never.task(), 1.0);
    auto fast = WithTimeout(soon.task(), 1.0);
    Frame();
    soon.SetResult(1);
    // At 30 frames to the second, as in the delay test, the limit of 1.0 s is 30 frames. Forty
    // frames pass it with room for the drains that follow, so both tasks are settled: the slow one
    // by its timeout, the fast one by its result.
    for (int i = 0; i < 40; ++i) Frame();
    ASSERT_TRUE(slow.IsCompleted());
    ASSERT_TRUE(fast.IsCompleted());
    EXPECT_FALSE(slow.Result());
    EXPECT_TRUE(fast.Result());
}

TEST_F(Tasks, AbandonedTasksDropTheirWaiters) {
    // Leak checking (ASan) is the real assertion here: coroutines waiting on
    // something that can never complete must be freed, not kept for ever.
    int destroyed = 0;
    // Lives inside the coroutine frame, so its destructor counts freed frames, whether they finish
    // or are dropped while waiting.
    struct Sentinel {
        int* n;
        ~Sentinel() { ++*n; }
    };
    auto waiter = [&](Task<int> t) -> Task<void> {
        // It has to be constructed before the wait; only then does the suspended frame hold it and
        // count when it is destroyed.
        Sentinel s{&destroyed};
        co_await t;
        ADD_FAILURE() << "must never resume";
    };
    {
        // Locals go in reverse order, so w is dropped before src. The frame holds its own copy of
        // the task in t, and it is the end of the source that has to release the waiter.
        TaskCompletionSource<int> src;
        auto w = waiter(src.task());
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1) << "dropping the only source frees the waiting coroutine";

    // Queued resumptions dropped by a reset free their coroutines too.
    TaskCompletionSource<int> src2;
    auto w2 = waiter(src2.task());
    // This only queues the resumption. The reset comes before any drain, so the queued entry is
    // thrown away and its frame is freed without running past the wait.
    src2.SetResult(1);
    MainThreadDispatcher::Reset();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(Tasks, QueueRunsInOrderAndDefersWhatItsActionsQueue) {
    ExpectLog bad("one bad action");
    std::vector<int> order;
    std::atomic<int> fromThreads{0};
    MainThreadDispatcher::Enqueue([&] {
        order.push_back(1);
        MainThreadDispatcher::Enqueue([&] { order.push_back(3); });
    });
    // Stands between two good actions: the 2 recorded below shows that an exception ends only its
    // own action and not the drain.
    MainThreadDispatcher::Enqueue([&] { throw std::runtime_error("one bad action"); });
    MainThreadDispatcher::Enqueue([&] { order.push_back(2); });
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 100; ++k) MainThreadDispatcher::Enqueue([&] { fromThreads++; });
        });
    // All the threads must have finished queuing before the drain, or the exact count below would
    // depend on timing.
    for (auto& th : threads) th.join();
    // 3 actions queued here plus 4 threads with 100 each make 403. The throwing action counts; the
    // one queued during the drain does not, as it waits for the next drain.
    EXPECT_EQ(MainThreadDispatcher::Drain(), 403);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(fromThreads.load(), 400);
    EXPECT_TRUE(Log::Contains(LogLevel::Exception, "one bad action"));
    MainThreadDispatcher::Drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(Tasks, ContinueWithRunsOnTheMainThreadEvenWhenDone) {
    std::vector<std::string> seen;
    auto t = Task<int>::FromResult(4);
    // Differs from co_await, which goes on at once on a finished task: this callback goes through
    // the queue even though the result 4 is already there.
    t.ContinueWith([&](Task<int> x) { seen.push_back("done " + std::to_string(x.Result())); });
    EXPECT_TRUE(seen.empty()) << "a continuation never runs inside the call that adds it";
    MainThreadDispatcher::Drain();
    EXPECT_EQ(seen, std::vector<std::string>{"done 4"});
}
