#pragma once
// The SDK listener proxies of the publishing layer; their events are
// pubads::AdEvent (publishing/ads/listener_proxy.h).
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
#include "publishing/ads/listener_proxy.h"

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
