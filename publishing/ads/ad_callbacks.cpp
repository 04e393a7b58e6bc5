/*
 * Carries out the promises the ad adapters make about callbacks, using atomics instead of a mutex
 * of its own. A reward is swapped in and out as one pointer, and delayed calls are cancelled by
 * moving a counter on rather than by searching the queue.
 */
#include "publishing/ads/ad_callbacks.h"

#include <string>

#include "engine/dispatch.h"
#include "engine/log.h"

namespace pubads {

void RunFinishAction(const std::function<void()>& finish, bool onMainThread) {
    if (!finish) return;
    if (onMainThread) {
        eng::MainThreadDispatcher::Enqueue(finish);
        return;
    }
    try {
        finish();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("[Pub] ad finish action failed: ") + e.what());
    } catch (...) {
        eng::Log::Error("[Pub] ad finish action failed");
    }
}

void RewardHook::Arm(std::function<void()> finish, bool onMainThread) {
    // Action and thread choice are published as one immutable object, so a Take on another thread
    // cannot pair one show's action with another's flag.
    pending_.store(std::make_shared<const Pending>(Pending{std::move(finish), onMainThread}));
}

std::shared_ptr<const RewardHook::Pending> RewardHook::Take() {
    return pending_.exchange(nullptr);
}

bool RewardHook::IsPending() const {
    return pending_.load() != nullptr;
}

void RewardHook::Clear() {
    pending_.store(nullptr);
}

DelayedCalls::DelayedCalls() : generation_(std::make_shared<std::atomic<uint64_t>>(0)) {}

DelayedCalls::~DelayedCalls() {
    CancelAll();
}

// A call made at generation 0 runs only while the counter reads 0. After CancelAll it reads 1: the
// old call returns without acting, while a new one captures 1 and runs.
void DelayedCalls::After(double seconds, std::function<void()> action) {
    uint64_t gen = generation_->load();
    // The queued lambda can outlive this object, so it holds the counter weakly and does not touch
    // the object itself.
    std::weak_ptr<std::atomic<uint64_t>> counter = generation_;
    eng::MainThreadDispatcher::RunAfter(seconds, [counter, gen, action = std::move(action)] {
        auto c = counter.lock();
        if (!c || c->load() != gen) return;  // cancelled, or its owner is gone
        action();
    });
}

void DelayedCalls::CancelAll() {
    generation_->fetch_add(1);
}

}  // namespace pubads
