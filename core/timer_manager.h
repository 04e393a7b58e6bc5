#pragma once
// The timer service: every delay of the game is a pooled, repeating timer
// that accumulates scaled frame time and fires each time its accumulated time
// exceeds its period. Timers are keyed by their callback: scheduling the same
// callback again replaces the pending timer in its place.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/object_pool.h"
#include "core/singleton.h"
#include "engine/callback.h"

class Timer;

// A bound member (object + member function) made again is the same key; a
// lambda without captures is the same key every time; any other closure is
// a key of its own.
using TimerTickCallback = eng::Callback<void(Timer*)>;

class Timer : public IPooledObjSupporter {
  public:
    Timer() = default;
    explicit Timer(float seconds);
    Timer(float seconds, TimerTickCallback callback);
    Timer(float seconds, TimerTickCallback callback, int32_t group);

    void Stop();
    void Restart();
    void ResetTriggerTime(float seconds);

    bool Running() const { return b_Tricking; }
    void SetRunning(bool on) { b_Tricking = on; }
    float CurTime() const { return f_CurTime; }
    float TriggerTime() const { return f_TriggerTime; }
    void SetTriggerTime(float seconds) { f_TriggerTime = seconds; }
    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    int32_t GroupId() const { return _groupId; }
    void SetGroupId(int32_t group) { _groupId = group; }

    // Given back to the pool: callback cleared, stopped, group 0.
    void Reset() override;
    // Destroyed by the pool.
    void Dispose() override;
    // Stops and ends this timer through the service.
    void Destory();

    // The callback and key; empty while the timer is idle in the pool.
    TimerTickCallback onTimerTick;

    // The last sequence number handed out in a name ("Timer-" + number).
    static int32_t Seq;
    static std::string NextName();

  private:
    friend class TimerManager;
    bool b_Tricking = false;
    float f_CurTime = 0;
    float f_TriggerTime = 0;
    int32_t _groupId = 0;
    std::string name;

    // Which scheduling this object currently serves (objects are reused).
    uint64_t useSerial = 0;
    bool registered = false;
};

class TimerManager : public Singleton<TimerManager> {
  public:
    static constexpr int32_t Max = 512;

    // Makes the table and initialises the pool; a second call changes nothing.
    bool Init();

    // Registers a timer of group 0. Returns null (and logs an error) when
    // nothing can be scheduled: before Init, for an empty callback, or when
    // all Max timers are in use.
    Timer* Schedule(float seconds, TimerTickCallback callback, bool running);
    Timer* Schedule(float seconds, TimerTickCallback callback, int32_t group, bool running);

    // Ends the timer registered under the callback; false when there is none.
    bool Dispose(const TimerTickCallback& callback);
    bool Dispose(Timer* timer);
    bool Contains(const TimerTickCallback& callback) const;

    // These read the snapshot of the latest per-frame step.
    Timer* GetTimerByName(std::string_view timerName) const;
    void DisposeByGroup(int32_t group);
    void DisposeAllTimer();
    void PauseTimerByGroup(int32_t group) { SetTimerRunningByGroup(group, false); }
    void ContinueTimerByGroup(int32_t group) { SetTimerRunningByGroup(group, true); }
    void SetTimerRunningByGroup(int32_t group, bool running);

    // The per-frame step, after the game's own step.
    void OnUpdate();
    void DebugAllTimer();

    // Inspection.
    bool inited() const { return inited_; }
    bool running() const { return running_; }
    void SetRunning(bool on) { running_ = on; }
    int32_t Count() const { return static_cast<int32_t>(timerMapping.size()); }
    // Registered timers in tick order.
    std::vector<Timer*> TimersInOrder() const;
    const ObjectPool<Timer>& Pool() const { return mEventPool; }

  private:
    friend class Singleton<TimerManager>;
    TimerManager();
    ~TimerManager() override = default;

    bool DisposeKey(const eng::CallbackKey& key);
    void Tick(Timer* timer);

    ObjectPool<Timer> mEventPool;
    // Places keep tick order; freed places are reused last freed first.
    std::vector<Timer*> places;
    std::vector<int32_t> freePlaces;
    std::unordered_map<eng::CallbackKey, int32_t> timerMapping;  // key -> place
    std::vector<Timer*> tempListTimer;
    bool hasSnapshot = false;
    bool inited_ = false;
    bool running_ = true;

    bool stepping = false;
    size_t cursor = 0;  // next snapshot index the running step ticks
    uint64_t nextSerial = 0;
};
