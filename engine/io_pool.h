#pragma once
// The engine's I/O worker pool: blocking work (network, files) runs on worker
// threads and its outcome comes back on the main thread.
//
//   auto call = eng::RunIo([](const eng::IoCancel& c) { return ReadBig(c); }, 5.0);
//   std::string text = co_await call.task;   // resumes on the main thread
//   call.job.Cancel();                       // or give up early
//
// Rules:
//  - Outcomes are handed back only at frame starts (the start of each drain of
//    the main-thread queue), on the main thread; a task's awaiters resume in
//    that same drain.
//  - With a fixed frame time (tests, --fixed-dt) a frame start first waits for
//    every job submitted before it, each at most until its timeout, and hands
//    them back in submission order: a job submitted in frame N completes at
//    the start of frame N+1, so a run repeats exactly. On the real clock a
//    frame start hands back, in submission order, what has finished so far.
//  - A timeout counts wall-clock seconds from submission (the work is real
//    I/O, not game time). When it passes the pool stops waiting, reports
//    TimedOut and asks the work to stop; a late result is dropped. Every job
//    has one: 0 or less means kDefaultTimeout, so no frame waits without end.
//  - Cancel (any thread) reports Cancelled at the next frame start and asks
//    the work to stop; a job that has not started never runs.
//  - Work that throws reports Failed with its exception.
//  - Shutdown (ResetEngineState, and the application's end) asks every job to
//    stop, joins every worker and drops what was not handed back: those tasks
//    never complete, so their waiters are dropped, not resumed. The next
//    submit starts anew.
//  - So work that may block polls IoCancel, and never waits for the main
//    thread: under a fixed frame time the main thread is waiting for it.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/task.h"

namespace eng {

enum class IoStatus { Done, Failed, Cancelled, TimedOut };
const char* IoStatusName(IoStatus s);

struct IoOutcome {
    IoStatus status = IoStatus::Done;
    std::exception_ptr error;  // set for Failed
};

// How a task of RunIo faults when the job was cancelled or timed out.
class IoError : public std::runtime_error {
  public:
    explicit IoError(IoStatus s);
    IoStatus status() const { return status_; }

  private:
    IoStatus status_;
};

// What the work sees: whether it has been asked to stop. Polling it is cheap.
class IoCancel {
  public:
    explicit IoCancel(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    bool requested() const { return flag_->load(std::memory_order_relaxed); }

  private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// A submitted job, as its caller holds it.
class IoJob {
  public:
    IoJob() = default;
    explicit IoJob(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool valid() const { return id_ != 0; }
    // Reports Cancelled at the next frame start unless the outcome was
    // already handed back. Any thread.
    void Cancel() const;

  private:
    uint64_t id_ = 0;
};

class IoPool {
  public:
    static constexpr int kWorkers = 4;
    static constexpr double kDefaultTimeout = 60.0;

    using Work = std::function<void(const IoCancel&)>;
    using Deliver = std::function<void(IoOutcome)>;

    // Queues `work` for a worker; `deliver` runs on the main thread at the
    // frame start that hands the outcome back. Any thread. The workers start
    // on the first submit.
    static IoJob Submit(Work work, Deliver deliver, double timeoutSeconds = 0);

    // The frame-start step (installed as the dispatcher's frame-start hook).
    static void FrameStart();
    // Jobs whose outcome has not been handed back yet.
    static size_t Pending();
    // Running worker threads.
    static int Workers();
    static void Shutdown();
};

template <class T>
struct IoCall {
    Task<T> task;
    IoJob job;
};

// Runs `work(const IoCancel&)` on the pool; its task completes with the
// work's value, faults with its exception, or with IoError when cancelled or
// timed out.
template <class F, class T = std::invoke_result_t<F&, const IoCancel&>>
IoCall<T> RunIo(F work, double timeoutSeconds = 0) {
    TaskCompletionSource<T> src;
    auto slot = std::make_shared<std::optional<detail::TaskValue<T>>>();
    IoJob job = IoPool::Submit(
        [slot, work = std::move(work)](const IoCancel& c) mutable {
            if constexpr (std::is_void_v<T>) {
                work(c);
                slot->emplace();
            } else {
                slot->emplace(work(c));
            }
        },
        [slot, src](IoOutcome o) {
            if (o.status == IoStatus::Done)
                src.SetResult(std::move(**slot));
            else
                src.SetException(o.error ? o.error : std::make_exception_ptr(IoError(o.status)));
        },
        timeoutSeconds);
    return {src.task(), job};
}

}  // namespace eng
