#pragma once
// The main-thread dispatch queue. Any thread may enqueue work; the runtime
// drains the queue once a frame on the main thread, before the scene's passes.
//
// A drain first runs the timed actions that are due (earliest first), then
// the actions queued so far, in the order they were queued (including what
// the timed actions queued, such as a finished Delay's continuation). Actions
// queued by that batch wait for the next frame, so a chain of continuations
// can never stall a frame.
//
// Timed actions (`RunAfter`) are due on the one clock's real time
// (Time::realtimeSinceStartup), which in fixed mode advances by the fixed
// frame time, so "later" answers of the stand-ins repeat exactly.
#include <functional>
#include <memory>

namespace eng {

class MainThreadDispatcher {
  public:
    using Action = std::function<void()>;

    // Thread-safe.
    static void Enqueue(Action action);
    // Queues `action` for the first drain at or after `seconds` of real time
    // from now. Thread-safe.
    static void RunAfter(double seconds, Action action);

    // Main thread: runs what is due. Returns the number of actions run. An
    // action that throws is logged as an exception; the rest still run.
    static int Drain();
    // Runs at the start of every drain, before anything else, so that what it
    // completes resumes its waiters in the same drain (the I/O pool hands back
    // finished work here). One hook; Reset keeps it.
    static void SetFrameStartHook(Action hook);
    // Actions waiting (queued plus timed).
    static size_t Pending();

    // The thread that drains. Set by the first Drain (or explicitly).
    static void SetMainThread();
    static bool IsMainThread();

    // Drops everything queued (between tests). Dropped actions are destroyed,
    // which also frees coroutines that were waiting on them.
    static void Reset();
};

}  // namespace eng
