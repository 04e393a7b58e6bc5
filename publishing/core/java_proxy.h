#pragma once
// What the SDK listener proxies of the publishing layer share.
//
// ProxyEvent: one event of a proxy, an ordered list of handlers raised on
// the thread that calls (the SDK's Java thread). It starts with one handler
// that does nothing, so raising never finds it empty; adding and removing
// swap the whole list with a compare-and-swap, so any thread may change it
// while another raises it (a raise walks the list it read).
//
// JavaListenerProxy: a game object implementing a Java interface by name.
// The SDK holding the Java half keeps the game object alive (as long as the
// Java side may call it); the game object holds its Java half only weakly,
// so the two never keep each other. A Java half that nobody holds any more
// is made anew on the next hand-over, which nobody can tell apart.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/java_bridge.h"

template <class... A>
class ProxyEvent {
  public:
    using Handler = std::function<void(A...)>;
    using Id = uint64_t;

    ProxyEvent() : list_(std::make_shared<const List>(List{{0, [](A...) {}}})) {}
    ProxyEvent(const ProxyEvent&) = delete;
    ProxyEvent& operator=(const ProxyEvent&) = delete;

    // Appends `handler`; the id removes it again.
    Id Add(Handler handler) {
        Id id = NextId();
        auto old = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*old);
            next->emplace_back(id, handler);
            if (list_.compare_exchange_weak(old, std::shared_ptr<const List>(std::move(next)))) return id;
        }
    }
    // False when no handler has that id (any more).
    bool Remove(Id id) {
        if (id == 0) return false;
        auto old = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*old);
            auto it = next->begin();
            while (it != next->end() && it->first != id) ++it;
            if (it == next->end()) return false;
            next->erase(it);
            if (list_.compare_exchange_weak(old, std::shared_ptr<const List>(std::move(next)))) return true;
        }
    }
    void Raise(A... args) const {
        auto list = list_.load();
        for (const auto& entry : *list) entry.second(args...);
    }
    // Handlers attached, the do-nothing one included.
    size_t Count() const { return list_.load()->size(); }

  private:
    using List = std::vector<std::pair<Id, Handler>>;
    static Id NextId() {
        static std::atomic<Id> next{1};
        return next++;
    }
    std::atomic<std::shared_ptr<const List>> list_;
};

class JavaListenerProxy : public std::enable_shared_from_this<JavaListenerProxy> {
  public:
    explicit JavaListenerProxy(std::string javaInterface) : interface_(std::move(javaInterface)) {}
    virtual ~JavaListenerProxy() = default;
    JavaListenerProxy(const JavaListenerProxy&) = delete;
    JavaListenerProxy& operator=(const JavaListenerProxy&) = delete;

    const std::string& javaInterface() const { return interface_; }
    // The Java half to hand to the SDK (the proxy must be held by a
    // shared_ptr).
    eng::java::ObjectRef Java();

  protected:
    using Methods = std::map<std::string, std::function<void(const eng::java::Args&)>>;
    // The Java methods by name; each runs on the calling Java thread.
    virtual Methods JavaMethods() = 0;

  private:
    std::string interface_;
    std::mutex m_;
    std::weak_ptr<eng::java::Instance> java_;
};

// Argument `i` of a Java call, or null when the call brought fewer.
inline eng::java::Value JavaArg(const eng::java::Args& a, size_t i) {
    return i < a.size() ? a[i] : eng::java::Value();
}

// A Java value as the log shows it: an object by its class, a text or number
// as itself, "null" for none.
std::string JavaLogText(const eng::java::Value& v);

// A "java.lang.Runnable" whose run() calls `run` on the thread that runs it.
eng::java::ObjectRef NewRunnable(std::function<void()> run);
