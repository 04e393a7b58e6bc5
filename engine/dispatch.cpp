/*
 * Collects callbacks from any thread in one mutex-guarded state and runs them on the thread that
 * calls Drain. Drain takes work out under the lock but runs it unlocked, so an action may enqueue,
 * schedule or ask for the pending count without deadlock. Each drain goes through the hook, then
 * the due timed actions, then the plain queue. The first drain also records its thread as the main
 * one unless SetMainThread came earlier.
 */
#include "engine/dispatch.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"

namespace eng {
namespace {
struct Timed {
    double due;
    uint64_t seq;  // keeps equal due times in the order they were queued
    MainThreadDispatcher::Action action;
};
struct DispatchState {
    std::mutex mutex;
    std::deque<MainThreadDispatcher::Action> queue;
    std::vector<Timed> timed;
    uint64_t seq = 0;
    std::thread::id mainThread{};
    bool mainSet = false;
    MainThreadDispatcher::Action frameStart;
};
DispatchState& S() {
    static DispatchState s;
    return s;
}

// Keeps an exception from leaving Drain: the actions after the failing one are already out of the
// shared lists and would be lost with the local batch.
void RunGuarded(MainThreadDispatcher::Action& a) {
    try {
        a();
    } catch (...) {
        Log::CurrentException();
    }
}
}  // namespace

void MainThreadDispatcher::Enqueue(Action action) {
    if (!action) return;
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(action));
}

void MainThreadDispatcher::RunAfter(double seconds, Action action) {
    if (!action) return;
    // A negative delay counts as zero, so the action is due at the next drain.
    double due = Time::realtimeSinceStartup() + std::max(0.0, seconds);
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.timed.push_back({due, s.seq++, std::move(action)});
}

void MainThreadDispatcher::SetFrameStartHook(Action hook) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.frameStart = std::move(hook);
}

int MainThreadDispatcher::Drain() {
    auto& s = S();
    Action frameStart;
    {
        std::lock_guard lock(s.mutex);
        // Copied so that it runs without the lock and may even replace itself.
        frameStart = s.frameStart;
    }
    if (frameStart) RunGuarded(frameStart);
    std::vector<Timed> due;
    {
        std::lock_guard lock(s.mutex);
        if (!s.mainSet) {
            s.mainThread = std::this_thread::get_id();
            s.mainSet = true;
        }
        double now = Time::realtimeSinceStartup();
        // Moves due entries to the tail: at now = 2.0, entries due at 1.5 and 3.0 end up as 3.0,
        // 1.5, with split at the 1.5. The epsilon keeps rounding from delaying an action by a
        // frame.
        auto split = std::stable_partition(s.timed.begin(), s.timed.end(),
                                           [now](const Timed& t) { return t.due > now + Time::kEpsilon; });
        for (auto it = split; it != s.timed.end(); ++it) due.push_back(std::move(*it));
        s.timed.erase(split, s.timed.end());
    }
    std::sort(due.begin(), due.end(),
              [](const Timed& a, const Timed& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    int n = 0;
    // Timed actions that came due run first, and what they queue (a task's
    // continuations) joins this drain's batch, so a Delay resumes its awaiter
    // in the frame it ends.
    for (auto& t : due) {
        RunGuarded(t.action);
        ++n;
    }
    std::deque<Action> batch;
    {
        std::lock_guard lock(s.mutex);
        batch.swap(s.queue);
    }
    for (auto& a : batch) {
        RunGuarded(a);
        ++n;
    }
    return n;
}

size_t MainThreadDispatcher::Pending() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.queue.size() + s.timed.size();
}

void MainThreadDispatcher::SetMainThread() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.mainThread = std::this_thread::get_id();
    s.mainSet = true;
}

bool MainThreadDispatcher::IsMainThread() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Until a main thread is known, every thread passes as main.
    return !s.mainSet || s.mainThread == std::this_thread::get_id();
}

void MainThreadDispatcher::Reset() {
    std::deque<Action> queue;
    std::vector<Timed> timed;
    {
        auto& s = S();
        std::lock_guard lock(s.mutex);
        queue.swap(s.queue);
        timed.swap(s.timed);
        s.seq = 0;
    }
    // Destroyed outside the lock: a dropped continuation may free a coroutine
    // whose locals enqueue or drop further work.
    queue.clear();
    timed.clear();
}

}  // namespace eng
