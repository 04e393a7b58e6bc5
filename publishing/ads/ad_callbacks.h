#pragma once
// The ad adapters' shared handling of the game's callbacks and of retries.
//
// RunFinishAction: a show's finish action, on the main thread (through the
// dispatch queue) when the caller asked for it, else at once on the calling
// (SDK) thread, where an exception it throws is logged and goes no further.
//
// RewardHook: the pending reward of the latest show, at most one. Arm
// replaces a hook left by an earlier show that was never rewarded; Take
// hands the pending hook out and clears it in one atomic step, so two
// reward confirmations, even on two threads, run the action once.
//
// DelayedCalls: actions put on the main-thread queue after some seconds of
// the engine's clock, without blocking any thread; CancelAll drops every one
// not yet run (an adapter's shutdown), and so does the adapter's end.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace pubads {

void RunFinishAction(const std::function<void()>& finish, bool onMainThread);

class RewardHook {
  public:
    struct Pending {
        std::function<void()> finish;
        bool onMainThread = true;
    };
    void Arm(std::function<void()> finish, bool onMainThread);
    // The pending hook, now cleared; null when none was pending.
    std::shared_ptr<const Pending> Take();
    bool IsPending() const;
    void Clear();

  private:
    std::atomic<std::shared_ptr<const Pending>> pending_;
};

class DelayedCalls {
  public:
    DelayedCalls();
    ~DelayedCalls();
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;
    // Any thread.
    void After(double seconds, std::function<void()> action);
    void CancelAll();

  private:
    std::shared_ptr<std::atomic<uint64_t>> generation_;
};

}  // namespace pubads
