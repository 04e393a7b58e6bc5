// The I/O worker pool: work off the main thread, outcomes back at frame starts.
#include "engine/io_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/dispatch.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/support/expect_log.h"
#include "tests/support/main_thread_test.h"

using namespace eng;

namespace {

using IoPoolTest = MainThreadTest;

// A gate that work waits on until the test opens it (or the job is asked to stop).
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void Open() {
        std::lock_guard l(m);
        open = true;
        cv.notify_all();
    }
    // True when opened, false when the job was asked to stop first.
    bool Wait(const IoCancel& c) {
        std::unique_lock l(m);
        while (!open) {
            if (c.requested()) return false;
            // A stop request does not notify cv, so the wait wakes every 2 ms to look at the
            // request again. If the gate is open and a stop was asked for, the open gate wins.
            cv.wait_for(l, std::chrono::milliseconds(2));
        }
        return true;
    }
};

// The task is taken by value, so the coroutine holds its own handle to it. The vector is only
// referred to and has to outlive the coroutine.
Task<void> Await(Task<std::string> t, std::vector<std::string>& out) {
    try {
        out.push_back(co_await t);
    } catch (const IoError& e) {
        out.push_back(std::string("error: ") + IoStatusName(e.status()));
    } catch (const std::exception& e) {
        out.push_back(std::string("error: ") + e.what());
    }
}

}  // namespace

TEST_F(IoPoolTest, WorkRunsOffTheMainThreadAndItsAwaiterResumesAtTheNextFrameStart) {
    // It starts as true, so reading false later proves that the job really ran and wrote it.
    std::atomic<bool> ranOnMain{true};
    auto call = RunIo([&](const IoCancel&) {
        ranOnMain = MainThreadDispatcher::IsMainThread();
        return std::string("bytes");
    });
    std::vector<std::string> got;
    bool resumedOnMain = false;
    // The coroutine reaches its captures through the lambda object, so the lambda needs a name
    // that lives until the coroutine has finished. Called as a temporary, it would leave them
    // dangling.
    auto body = [&]() -> Task<void> {
        got.push_back(co_await call.task);
        resumedOnMain = MainThreadDispatcher::IsMainThread();
    };
    auto waiter = body();
    EXPECT_TRUE(got.empty());
    Frame();
    EXPECT_FALSE(ranOnMain);
    EXPECT_EQ(got, std::vector<std::string>{"bytes"}) << "the job of frame N lands at the start of frame N+1";
    EXPECT_TRUE(resumedOnMain);
    EXPECT_EQ(IoPool::Pending(), 0u);
}

TEST_F(IoPoolTest, FixedClockHandsBackInSubmissionOrderWhateverFinishesFirst) {
    // The first job finishes last: it waits until the other two are done.
    std::atomic<int> finished{0};
    std::vector<std::string> order;
    // This job occupies one worker until both others are done, so the pool needs at least one more
    // worker to run them. The check of c.requested() lets it end when it is asked to stop.
    auto first = RunIo([&](const IoCancel& c) {
        while (finished < 2 && !c.requested()) std::this_thread::yield();
        return std::string("first");
    });
    auto second = RunIo([&](const IoCancel&) {
        ++finished;
        return std::string("second");
    });
    auto third = RunIo([&](const IoCancel&) {
        ++finished;
        return std::string("third");
    });
    auto a = Await(first.task, order);
    auto b = Await(second.task, order);
    auto c = Await(third.task, order);
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(IoPoolTest, OutcomesOtherThanDone) {
    struct Case {
        const char* name;
        double timeout;
        bool cancel;
        bool throws;
        const char* expected;
    };
    const Case cases[] = {
        {"cancelled while running", 0, true, false, "error: cancelled"},
        {"timed out", 0.05, false, false, "error: timed out"},
        {"work throws", 0, false, true, "error: disk on fire"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The job shares ownership of the gate, because after a cancel or a timeout it may still
        // be using it when the frame has already delivered the outcome.
        auto gate = std::make_shared<Gate>();
        std::atomic<bool> sawStop{false}, started{false};
        auto call = RunIo(
            [gate, &sawStop, &started, throws = k.throws](const IoCancel& c) -> std::string {
                started = true;
                if (throws) throw std::runtime_error("disk on fire");
                if (!gate->Wait(c)) sawStop = true;
                return "late";
            },
            k.timeout);
        std::vector<std::string> got;
        auto w = Await(call.task, got);
        // Without waiting for the start, the cancel could reach the job while it is still queued,
        // which is a different case with its own test below.
        if (k.cancel) {
            while (!started) std::this_thread::yield();
            call.job.Cancel();
        }
        Frame();
        EXPECT_EQ(got, std::vector<std::string>{k.expected});
        // The job writes to sawStop and started by reference, so it has to be finished before this
        // round of the loop ends and they are destroyed.
        IoPool::Shutdown();  // joins: the work has seen the stop by now
        // The throwing job leaves before it reaches the gate, so it is the one row in which no
        // stop is seen.
        EXPECT_EQ(sawStop.load(), !k.throws);
    }
}

TEST_F(IoPoolTest, ACancelledJobThatHasNotStartedNeverRuns) {
    ExpectLog cancelled("I/O job cancelled");
    auto gate = std::make_shared<Gate>();
    std::vector<IoCall<int>> busy;
    // One waiting job for each worker fills the pool, so the next job can only be queued.
    for (int i = 0; i < IoPool::kWorkers; ++i)
        busy.push_back(RunIo([gate](const IoCancel& c) { return gate->Wait(c) ? 1 : 0; }));
    std::atomic<bool> ran{false};
    auto queued = RunIo([&](const IoCancel&) {
        ran = true;
        return 2;
    });
    // The cancel has to come before the gate opens, as a worker that becomes free could otherwise
    // pick up the queued job first.
    queued.job.Cancel();
    gate->Open();
    Frame();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(queued.task.IsFaulted());
    // A 1 means the gate was opened, so cancelling the queued job did not also stop the running
    // ones.
    for (auto& b : busy) EXPECT_EQ(b.task.Result(), 1);
}

TEST_F(IoPoolTest, RealClockHandsBackOnlyWhatHasFinished) {
    // A frame time of zero switches the fixed clock off for this test.
    Time::SetFixedFrameTime(0);
    auto gate = std::make_shared<Gate>();
    auto slow =
        RunIo([gate](const IoCancel& c) { return gate->Wait(c) ? std::string("slow") : std::string(); });
    MainThreadDispatcher::Drain();
    EXPECT_FALSE(slow.task.IsCompleted()) << "a frame start on the real clock does not wait";
    gate->Open();
    // The loop sleeps at least 1 ms a round, so it allows about ten seconds or more before the
    // check below fails.
    for (int i = 0; i < 10000 && !slow.task.IsCompleted(); ++i) {
        MainThreadDispatcher::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(slow.task.Result(), "slow");
}

TEST_F(IoPoolTest, ResetJoinsEveryWorkerAndDropsWaitersOfUndeliveredJobs) {
    int destroyed = 0;
    struct Sentinel {
        int* n;
        ~Sentinel() { ++*n; }
    };
    auto gate = std::make_shared<Gate>();
    auto call = RunIo([gate](const IoCancel& c) { return gate->Wait(c); });
    auto waiter = [&](Task<bool> t) -> Task<void> {
        // The sentinel lives in the coroutine's frame, so its destructor shows when the suspended
        // waiter is destroyed without having resumed.
        Sentinel s{&destroyed};
        co_await t;
        ADD_FAILURE() << "must never resume";
    };
    {
        auto w = waiter(call.task);
        // Clearing the call and leaving the block gives up the test's own handles to the job and
        // the waiter, which it no longer needs for the checks below.
        call = {};
    }
    EXPECT_EQ(IoPool::Workers(), IoPool::kWorkers);
    // The gate is never opened, so the worker can be joined only because the job is asked to stop.
    ResetEngineState();
    EXPECT_EQ(IoPool::Workers(), 0);
    EXPECT_EQ(IoPool::Pending(), 0u);
    EXPECT_EQ(destroyed, 1);

    // The pool starts anew after a reset.
    Time::SetFixedFrameTime(1.0 / 30.0);
    auto again = RunIo([](const IoCancel&) { return 5; });
    Frame();
    EXPECT_EQ(again.task.Result(), 5);
}
