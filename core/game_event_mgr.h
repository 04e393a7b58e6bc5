#pragma once
// Event hubs. `GameEventMgr` is the live one: integer ids, each with an
// ordered list of handlers called at once with one object argument.
// `EventManager` keys one typed callback by name.
//
// Neither hub catches a handler's error: it ends the firing and reaches the
// caller, whose own guard logs it.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/singleton.h"
#include "engine/callback.h"

// The event's argument: any value, or none (an empty std::any).
using EventArg = std::any;

// Equal when made from the same member operation of the same object, so a
// caller unregisters by making the handler again.
using HandlerEvent = eng::Callback<void(const EventArg&)>;

// The handlers of one event.
class EventBase {
  public:
    // Ignores an empty handler and one equal to a handler already listed.
    void AddEvent(const HandlerEvent& handler);
    // 0 for an empty handler or no list yet; else removes the first equal
    // handler (if any) and returns how many are left.
    int32_t DelEvent(const HandlerEvent& handler);
    // Calls the handlers in registration order. Removing a handler meanwhile
    // never makes another one be skipped; one added meanwhile runs last.
    void Execute(const EventArg& arg);

    bool HasList() const { return m_HandlerStore.has_value(); }
    size_t Count() const { return m_HandlerStore ? m_HandlerStore->size() : 0; }

  private:
    std::optional<std::vector<HandlerEvent>> m_HandlerStore;
    // Next index of every execution under way (executions may nest).
    std::vector<size_t*> cursors;
};

class GameEventMgr : public Singleton<GameEventMgr> {
  public:
    void RegisterEvent(int32_t id, const HandlerEvent& handler);
    void UnRegisterEvent(int32_t id, const HandlerEvent& handler);
    void ExecuteEvent(int32_t id, const EventArg& arg = {});
    void CleanAllEvent();

    bool HasEvent(int32_t id) const { return m_UIEventDic.contains(id); }
    size_t HandlerCount(int32_t id) const;

  private:
    friend class Singleton<GameEventMgr>;
    GameEventMgr() = default;
    ~GameEventMgr() override = default;

    // Shared so that an execution keeps its list when the id is forgotten.
    std::unordered_map<int32_t, std::shared_ptr<EventBase>> m_UIEventDic;
};

// Thrown by a typed TriggerEvent whose stored callback has another shape.
class EventTypeMismatch : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class EventManager : public Singleton<EventManager> {
  public:
    using EventCallback = std::function<void()>;
    template <class T>
    using EventCallback1 = std::function<void(T)>;
    template <class T1, class T2>
    using EventCallback2 = std::function<void(T1, T2)>;
    template <class T1, class T2, class T3>
    using EventCallback3 = std::function<void(T1, T2, T3)>;
    template <class T1, class T2, class T3, class T4>
    using EventCallback4 = std::function<void(T1, T2, T3, T4)>;

    // Stores the callback only when the name has none yet.
    void AddEventListener(const std::string& name, EventCallback callback) { Add(name, std::move(callback)); }
    // The argument types are given: AddEventListener<int, float>(name, cb).
    template <class... A>
    void AddEventListener(const std::string& name, std::type_identity_t<std::function<void(A...)>> callback) {
        static_assert(sizeof...(A) >= 1 && sizeof...(A) <= 4);
        Add(name, std::move(callback));
    }

    // Calls only a callback without arguments; any other shape is ignored.
    void TriggerEvent(const std::string& name);
    // TriggerEvent<int, float>(name, 1, 2.5f); a listener of another shape
    // throws EventTypeMismatch to the caller.
    template <class... A>
    void TriggerEvent(const std::string& name, std::type_identity_t<A>... args) {
        static_assert(sizeof...(A) >= 1 && sizeof...(A) <= 4);
        std::lock_guard lock(mutex);
        auto it = registedCallbacks.find(name);
        if (it == registedCallbacks.end()) return;
        auto* cb = std::any_cast<std::function<void(A...)>>(&it->second);
        if (!cb) throw EventTypeMismatch("TriggerEvent " + name + ": the listener takes other arguments");
        auto copy = *cb;  // the callback may register further callbacks
        copy(std::move(args)...);
    }

    bool IsHaveEvent(const std::string& name) const { return registedCallbacks.contains(name); }
    // The name must be registered; an unknown name changes nothing.
    void RemoveEventListener(const std::string& name) { registedCallbacks.erase(name); }
    void Cleanup() { registedCallbacks.clear(); }

  private:
    friend class Singleton<EventManager>;
    EventManager() = default;
    ~EventManager() override = default;

    template <class F>
    void Add(const std::string& name, F callback) {
        std::lock_guard lock(mutex);
        if (registedCallbacks.contains(name)) return;
        registedCallbacks.emplace(name, std::any(std::move(callback)));
    }

    std::unordered_map<std::string, std::any> registedCallbacks;
    std::recursive_mutex mutex;
};
