/*
 * Runs submitted work on worker threads and hands each outcome back on the thread that calls
 * `FrameStart`. `Submit` puts a job in two lists: `queue`, from which a worker takes it, and
 * `pending`, which holds it until a frame start finds it finished, cancelled or past its deadline.
 * Cancelling and timing out do not interrupt a worker; they set the job's stop flag and settle the
 * job without waiting for it. One mutex guards the lists and the result fields, and it is released
 * while work or completions run.
 */
#include "engine/io_pool.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/time.h"

namespace eng {
namespace {

using Clock = std::chrono::steady_clock;

struct Job {
    uint64_t id = 0;
    IoPool::Work work;
    IoPool::Deliver deliver;
    // Counted from `Submit`, so time spent waiting for a free worker uses it up too.
    Clock::time_point deadline;
    // Atomic because running work reads it through its `IoCancel` without the pool's mutex. It is
    // a request: work that doesn't look at it runs to its end.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    // Guarded by the pool's mutex.
    bool finished = false;
    bool cancelled = false;
    std::exception_ptr error;
};

// Jobs are shared because a worker may still be running one that `pending` has already given up
// after a timeout or cancel.
struct Pool {
    std::mutex m;
    std::condition_variable workCv;             // a job was queued, or the pool stops
    std::condition_variable doneCv;             // a job finished or was cancelled
    std::deque<std::shared_ptr<Job>> queue;     // not yet taken by a worker
    std::vector<std::shared_ptr<Job>> pending;  // not yet handed back, in submission order
    std::vector<std::thread> workers;
    bool stopping = false;
    uint64_t nextId = 1;

    // A process that ends without Shutdown must not die of joinable threads.
    ~Pool() {
        {
            // The lock ends with this block, before the joins: a worker needs the mutex to wake
            // and see `stopping`, so joining with it held would deadlock.
            std::lock_guard lock(m);
            stopping = true;
            for (auto& j : pending) j->stop->store(true);
            workCv.notify_all();
        }
        for (auto& w : workers) w.join();
    }
};

Pool& P() {
    static Pool p;
    return p;
}

void WorkerLoop() {
    auto& p = P();
    std::unique_lock lock(p.m);
    for (;;) {
        p.workCv.wait(lock, [&] { return p.stopping || !p.queue.empty(); });
        // Tested before the queue, so jobs no worker has taken are left unrun when the pool stops.
        if (p.stopping) return;
        auto job = std::move(p.queue.front());
        p.queue.pop_front();
        lock.unlock();
        std::exception_ptr error;
        try {
            job->work(IoCancel(job->stop));
        } catch (...) {
            error = std::current_exception();
        }
        // The work's captures go with the work, on this thread and outside the lock.
        job->work = nullptr;
        lock.lock();
        // Set under the lock together with `error`, so a frame start sees both or neither. If the
        // job was already handed back as timed out or cancelled, nobody reads them.
        job->finished = true;
        job->error = std::move(error);
        p.doneCv.notify_all();
    }
}

// Whether a frame start may hand the job back now; `now` decides timeouts.
bool Settled(const Job& j, Clock::time_point now) {
    return j.finished || j.cancelled || now >= j.deadline;
}

}  // namespace

const char* IoStatusName(IoStatus s) {
    switch (s) {
        case IoStatus::Done:
            return "done";
        case IoStatus::Failed:
            return "failed";
        case IoStatus::Cancelled:
            return "cancelled";
        case IoStatus::TimedOut:
            return "timed out";
    }
    return "?";
}

IoError::IoError(IoStatus s) : std::runtime_error(std::string("I/O job ") + IoStatusName(s)), status_(s) {}

// Works only while the job is in `pending`; once it has been handed back, or for id 0, nothing
// happens. A queued job is removed so that no worker starts it, a running one is only asked to
// stop. Its completion still comes, at a frame start.
void IoJob::Cancel() const {
    if (!id_) return;
    auto& p = P();
    std::lock_guard lock(p.m);
    for (auto& j : p.pending) {
        if (j->id != id_) continue;
        j->cancelled = true;
        j->stop->store(true);
        for (auto it = p.queue.begin(); it != p.queue.end(); ++it) {
            if (*it == j) {
                p.queue.erase(it);
                break;
            }
        }
        // Wakes a frame start that is waiting for this job in lockstep.
        p.doneCv.notify_all();
        return;
    }
}

IoJob IoPool::Submit(Work work, Deliver deliver, double timeoutSeconds) {
    // A static initializer runs once, so the first `Submit` installs the frame-start hook, even
    // with several threads submitting.
    static const bool hooked = [] {
        MainThreadDispatcher::SetFrameStartHook([] { IoPool::FrameStart(); });
        return true;
    }();
    (void)hooked;
    if (timeoutSeconds <= 0) timeoutSeconds = kDefaultTimeout;
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->deliver = std::move(deliver);
    job->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(timeoutSeconds));
    auto& p = P();
    std::lock_guard lock(p.m);
    job->id = p.nextId++;
    // Workers start with the first job, and again with the first one after `Shutdown`. They block
    // on the mutex held here until the job is in the queue.
    if (p.workers.empty())
        for (int i = 0; i < kWorkers; ++i) p.workers.emplace_back(WorkerLoop);
    p.pending.push_back(job);
    p.queue.push_back(job);
    p.workCv.notify_one();
    return IoJob(job->id);
}

void IoPool::FrameStart() {
    auto& p = P();
    std::vector<std::pair<std::shared_ptr<Job>, IoOutcome>> out;
    {
        std::unique_lock lock(p.m);
        if (p.pending.empty()) return;
        // With a fixed frame time, the frame waits for its jobs, each up to its deadline, so the
        // frame an outcome lands on doesn't depend on how fast the work ran.
        const bool lockstep = Time::FixedFrameTime() > 0;
        if (lockstep) {
            // Only what was submitted before this frame start: a job queued
            // meanwhile by another thread waits for the next one.
            const size_t n = p.pending.size();
            for (size_t i = 0; i < n; ++i) {
                // A copy of the pointer, since the wait releases the lock and a `Submit` meanwhile
                // may reallocate `pending`.
                auto job = p.pending[i];
                p.doneCv.wait_until(lock, job->deadline, [&] { return Settled(*job, Clock::now()); });
            }
        }
        // Read after the waits, so a deadline that ran out during them counts, and one instant
        // judges every job.
        const auto now = Clock::now();
        std::vector<std::shared_ptr<Job>> keep;
        for (auto& j : p.pending) {
            if (!Settled(*j, now)) {
                keep.push_back(std::move(j));
                continue;
            }
            IoOutcome o;
            // The order decides ties. A cancelled job reports Cancelled even if its work finished.
            // With a 3 s limit, work that ended at 3.2 s and is seen by a frame at 3.3 s is Done,
            // not TimedOut.
            if (j->cancelled) {
                o.status = IoStatus::Cancelled;
            } else if (j->finished) {
                o.status = j->error ? IoStatus::Failed : IoStatus::Done;
                o.error = j->error;
            } else {
                o.status = IoStatus::TimedOut;
                j->stop->store(true);
                // If no worker has taken the job yet, leaving it queued would run work whose
                // outcome was already reported.
                for (auto it = p.queue.begin(); it != p.queue.end(); ++it) {
                    if (*it == j) {
                        p.queue.erase(it);
                        break;
                    }
                }
            }
            out.emplace_back(std::move(j), o);
        }
        p.pending.swap(keep);
    }
    for (auto& [job, outcome] : out) {
        // The lock is released by now, so a completion may submit or cancel jobs. Moving the
        // callable out frees its captures here, on this thread, even when a worker still holds the
        // job.
        auto deliver = std::move(job->deliver);
        if (!deliver) continue;
        try {
            deliver(outcome);
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Error("an I/O completion failed with an unknown error");
        }
    }
}

size_t IoPool::Pending() {
    auto& p = P();
    std::lock_guard lock(p.m);
    return p.pending.size();
}

int IoPool::Workers() {
    auto& p = P();
    std::lock_guard lock(p.m);
    return static_cast<int>(p.workers.size());
}

// Drops pending jobs without calling their completions. It blocks until running work returns,
// which can take as long as that work ignores its stop flag.
void IoPool::Shutdown() {
    auto& p = P();
    std::vector<std::thread> workers;
    std::vector<std::shared_ptr<Job>> dropped;
    {
        std::lock_guard lock(p.m);
        p.stopping = true;
        for (auto& j : p.pending) j->stop->store(true);
        p.queue.clear();
        dropped.swap(p.pending);
        // Swapped out so the joins can run without the lock; the empty list also makes the next
        // `Submit` start new workers.
        workers.swap(p.workers);
        p.workCv.notify_all();
    }
    for (auto& w : workers) w.join();
    {
        std::lock_guard lock(p.m);
        // Cleared only after the joins. Any earlier, a worker could miss it, go back to waiting
        // and never be joined.
        p.stopping = false;
    }
    // Dropped outside the lock: a completion's captures may free coroutines
    // whose locals submit or cancel further jobs.
    dropped.clear();
}

}  // namespace eng
