/*
 * Runs repeating timers on scaled game time, with Timer objects rented from a pool and found by
 * the key of their callback. A key has at most one registered timer: Schedule disposes of the
 * earlier one before it rents. OnUpdate copies the registered timers into tempListTimer and walks
 * that snapshot with cursor, which disposals made by callbacks correct. The group calls and the
 * search by name read the same snapshot, so they miss timers scheduled since the last update. Init
 * must come before Schedule.
 */
#include "core/timer_manager.h"

#include <algorithm>
#include <exception>
#include <map>

#include "engine/log.h"
#include "engine/time.h"

int32_t Timer::Seq = 0;

namespace {
// A fresh process names its first timer "Timer-1" again.
const bool kSeqReset = (SingletonRegistry::AddResetHook([] { Timer::Seq = 0; }), true);
}  // namespace

std::string Timer::NextName() {
    // The unsigned addition lets the counter wrap after 2147483647 without signed overflow.
    Seq = static_cast<int32_t>(static_cast<uint32_t>(Seq) + 1u);
    return "Timer-" + std::to_string(Seq);
}

Timer::Timer(float seconds) : f_TriggerTime(seconds), name(NextName()) {}
Timer::Timer(float seconds, TimerTickCallback callback)
    : onTimerTick(std::move(callback)), f_TriggerTime(seconds), name(NextName()) {}
Timer::Timer(float seconds, TimerTickCallback callback, int32_t group)
    : onTimerTick(std::move(callback)), f_TriggerTime(seconds), _groupId(group), name(NextName()) {}

// Callback and registration stay, so Restart can set the timer going again from zero.
void Timer::Stop() {
    b_Tricking = false;
    f_CurTime = 0;
}
void Timer::Restart() {
    b_Tricking = true;
    f_CurTime = 0;
}
void Timer::ResetTriggerTime(float seconds) {
    f_TriggerTime = seconds;
    b_Tricking = true;
    f_CurTime = 0;
}
void Timer::Reset() {
    onTimerTick = nullptr;
    b_Tricking = false;
    f_CurTime = 0;
    _groupId = 0;
}
void Timer::Dispose() {
    onTimerTick = nullptr;
    _groupId = 0;
}
void Timer::Destory() {
    b_Tricking = false;
    f_CurTime = 0;
    // Only a registered timer is handed to the service: an idle one has no key.
    if (registered) TimerManager::Instance().Dispose(onTimerTick);
}

TimerManager::TimerManager() = default;

bool TimerManager::Init() {
    // A second call changes nothing, so timers already scheduled survive it.
    if (inited_) return true;
    timerMapping.clear();
    places.clear();
    freePlaces.clear();
    mEventPool.Initialize(nullptr, 20, Max);
    inited_ = true;
    return true;
}

Timer* TimerManager::Schedule(float seconds, TimerTickCallback callback, bool running) {
    return Schedule(seconds, std::move(callback), 0, running);
}

Timer* TimerManager::Schedule(float seconds, TimerTickCallback callback, int32_t group, bool running) {
    if (!inited_) {
        eng::Log::Error("TimerManager.Schedule before Init: no timer scheduled");
        return nullptr;
    }
    if (!callback) {
        eng::Log::Error("TimerManager.Schedule with an empty callback: no timer scheduled");
        return nullptr;
    }
    // The key is taken now because the callback is moved into the timer further down. Disposing of
    // the earlier timer before renting also lets a callback be rescheduled when the pool is fully
    // in use.
    const eng::CallbackKey key = callback.Key();
    DisposeKey(key);

    Timer* timer = mEventPool.RentObject();
    if (!timer) {
        eng::Log::Error("TimerManager.Schedule: all " + std::to_string(mEventPool.MaxObjCount()) +
                        " timers are in use; no timer scheduled");
        return nullptr;
    }
    timer->f_TriggerTime = seconds;
    timer->onTimerTick = std::move(callback);
    timer->_groupId = group;
    timer->name = Timer::NextName();
    timer->f_CurTime = 0;
    // Pool objects are reused, so the pointer alone does not identify a scheduling; this number
    // does, and Tick compares it after a failure.
    timer->useSerial = ++nextSerial;
    timer->registered = true;

    int32_t place;
    // The place freed last is filled first: after places 1 and 3 are freed in that order, the next
    // timer gets 3. Places set the order of ticking, so a new timer can run ahead of older ones.
    if (!freePlaces.empty()) {
        place = freePlaces.back();
        freePlaces.pop_back();
        places[static_cast<size_t>(place)] = timer;
    } else {
        place = static_cast<int32_t>(places.size());
        places.push_back(timer);
    }
    timerMapping[key] = place;
    // A timer scheduled with running false is registered but gathers no time until it is switched
    // on.
    timer->b_Tricking = running;
    return timer;
}

bool TimerManager::Dispose(const TimerTickCallback& callback) {
    // Copy the key first: the callback may be the timer's own, which the
    // give-back below clears.
    const eng::CallbackKey key = callback.Key();
    return DisposeKey(key);
}

bool TimerManager::Dispose(Timer* timer) {
    // The flag is cleared on disposal, so disposing twice through the same pointer returns false
    // unless the object has been scheduled again.
    if (!timer || !timer->registered) return false;
    return Dispose(timer->onTimerTick);
}

bool TimerManager::DisposeKey(const eng::CallbackKey& key) {
    if (key.kind == eng::CallbackKey::Kind::Empty) return false;
    auto it = timerMapping.find(key);
    if (it == timerMapping.end()) return false;
    const int32_t place = it->second;
    Timer* timer = places[static_cast<size_t>(place)];
    timerMapping.erase(it);
    // The place is emptied and not erased, because the other indexes in timerMapping must keep
    // pointing at their timers.
    places[static_cast<size_t>(place)] = nullptr;
    freePlaces.push_back(place);

    auto pos = std::find(tempListTimer.begin(), tempListTimer.end(), timer);
    if (pos != tempListTimer.end()) {
        // With cursor at 3, removing index 1 moves the next timer from 3 to 2, so cursor drops to
        // 2. Removing index 3 or later leaves cursor alone.
        size_t index = static_cast<size_t>(pos - tempListTimer.begin());
        tempListTimer.erase(pos);
        // Keep the running step on the timer that was next before the removal.
        if (stepping && index < cursor) --cursor;
    }
    timer->registered = false;
    mEventPool.GiveBackObject(mEventPool.KeyOf(timer));
    return true;
}

bool TimerManager::Contains(const TimerTickCallback& callback) const {
    return timerMapping.contains(callback.Key());
}

Timer* TimerManager::GetTimerByName(std::string_view timerName) const {
    for (Timer* t : tempListTimer)
        if (t->name == timerName) return t;
    return nullptr;
}

void TimerManager::DisposeByGroup(int32_t group) {
    size_t i = 0;
    while (i < tempListTimer.size()) {
        Timer* t = tempListTimer[i];
        // The index advances only past timers that stay; after a disposal the same index already
        // holds the next one.
        if (t->_groupId != group) {
            ++i;
            continue;
        }
        if (Dispose(t->onTimerTick)) continue;  // the snapshot closed up
        eng::Log::Warning("Dispose Timer ByGroup id : " + std::to_string(group) + " timerName : " + t->name);
        ++i;
    }
}

void TimerManager::DisposeAllTimer() {
    eng::Log::Info("====================DisposeAllTimer  Begin================================");
    // Group 0 is the group of timers scheduled without one; timers of other groups are left alone.
    DisposeByGroup(0);
    eng::Log::Info("====================DisposeAllTimer  End================================");
}

void TimerManager::SetTimerRunningByGroup(int32_t group, bool running) {
    // The time gathered so far is kept, so a timer paused at 2 of 5 seconds needs only the rest
    // once it resumes.
    for (Timer* t : tempListTimer)
        if (t->_groupId == group) t->b_Tricking = running;
}

std::vector<Timer*> TimerManager::TimersInOrder() const {
    std::vector<Timer*> out;
    for (Timer* t : places)
        if (t) out.push_back(t);
    return out;
}

void TimerManager::OnUpdate() {
    // The stepping test turns away a nested call from a callback, which would replace the snapshot
    // under the outer loop.
    if (!inited_ || !running_ || stepping) return;
    // A timer scheduled by a callback is not in this snapshot and gets its first tick in the next
    // update.
    tempListTimer = TimersInOrder();
    hasSnapshot = true;

    // Timers the pool destroys during the step (a shrink on give-back) stay in
    // memory until it ends: a callback may still hold the one it was given.
    struct StepScope {
        TimerManager& m;
        explicit StepScope(TimerManager& mgr) : m(mgr) {
            m.stepping = true;
            m.cursor = 0;
            m.mEventPool.KeepDestroyed(true);
        }
        // The destructor restores both settings even if an exception leaves the loop; with
        // stepping left on, every later update would return at once.
        ~StepScope() {
            m.stepping = false;
            m.mEventPool.KeepDestroyed(false);
        }
    } scope(*this);

    while (cursor < tempListTimer.size()) {
        // The cursor moves on before the tick, so during a callback it marks the next timer, as
        // DisposeKey expects.
        Timer* t = tempListTimer[cursor++];
        Tick(t);
    }
}

void TimerManager::Tick(Timer* timer) {
    if (!timer->b_Tricking) return;
    timer->f_CurTime += static_cast<float>(eng::Time::deltaTime());
    // The time must pass the trigger, not just reach it: with a trigger of 1 and frames of 0.25,
    // the timer fires on the fifth frame.
    if (!(timer->f_CurTime > timer->f_TriggerTime)) return;
    // Starts the next round from zero and drops any excess. The timer goes on repeating until it
    // is stopped or disposed of.
    timer->f_CurTime = 0;
    if (!timer->onTimerTick) return;

    // Call a copy: the callback usually disposes of its own timer first, which
    // clears the timer's callback while it runs.
    TimerTickCallback callback = timer->onTimerTick;
    const uint64_t serial = timer->useSerial;
    bool failed = false;
    try {
        callback(timer);
    } catch (const std::exception& e) {
        eng::Log::Exception(e);
        failed = true;
    } catch (...) {
        eng::Log::Write(eng::LogLevel::Exception, "unknown exception", eng::CurrentStackTrace(1));
        failed = true;
    }
    if (!failed) return;
    // Stop only the timer that threw: when its callback already disposed of
    // it, the object may serve another scheduling by now.
    if (timer->registered && timer->useSerial == serial) timer->Stop();
    eng::Log::Error("Timer stopped");
}

void TimerManager::DebugAllTimer() {
    eng::Log::Info("====================DebugAllTimer  Begin================================");
    std::vector<std::pair<int32_t, int32_t>> groups;  // in the order first met
    // Reads the places and not the snapshot, so timers scheduled since the last update are counted
    // too.
    for (Timer* t : TimersInOrder()) {
        eng::Log::Info(t->name);
        auto it = std::find_if(groups.begin(), groups.end(), [&](auto& g) { return g.first == t->_groupId; });
        if (it == groups.end())
            groups.emplace_back(t->_groupId, 1);
        else
            ++it->second;
    }
    std::string text;
    for (auto& [group, count] : groups)
        text += "timeGroup[" + std::to_string(group) + "] : " + std::to_string(count) + "\n";
    eng::Log::Info(text);
    eng::Log::Info("====================DebugAllTimer  End================================");
}
