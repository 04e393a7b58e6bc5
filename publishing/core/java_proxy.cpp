/*
 * Builds Java objects whose methods run C++ functions, and turns Java values into log text. A
 * listener's functions are wrapped so that the Java object owns the C++ one, while the way back is
 * a weak reference. The proxies run their functions on the thread that calls them, so those
 * functions must cope with any Java thread.
 */
#include "publishing/core/java_proxy.h"

eng::java::ObjectRef JavaListenerProxy::Java() {
    // Held through the whole build, so two threads handing over the same listener get one Java
    // half. JavaMethods() runs under it, so an override must not call Java() itself.
    std::lock_guard lock(m_);
    if (auto held = java_.lock()) return held;
    // Throws std::bad_weak_ptr when no shared_ptr owns the listener.
    std::shared_ptr<JavaListenerProxy> self = shared_from_this();
    std::map<std::string, eng::java::ProxyMethod> methods;
    for (auto& [name, fn] : JavaMethods()) {
        // The Java half keeps this object alive for as long as it lives.
        methods[name] = {[self, fn = fn](const eng::java::Args& a) {
                             fn(a);
                             return eng::java::Value();
                         },
                         eng::java::RunOn::CallingThread};
    }
    auto java = eng::java::NewProxy(interface_, std::move(methods));
    java_ = java;
    return java;
}

std::string JavaLogText(const eng::java::Value& v) {
    if (v.IsObject()) return v.AsObject()->className();
    if (v.IsString()) return v.AsString();
    if (v.IsBool()) return v.AsBool() ? "true" : "false";
    // Ints and longs share one branch. A double goes through std::to_string, so 1.5 is logged as
    // "1.500000".
    if (v.IsInt() || v.IsLong()) return std::to_string(v.AsLong());
    if (v.IsDouble()) return std::to_string(v.AsDouble());
    if (v.IsError()) return "error: " + v.ErrorMessage();
    return "null";
}

eng::java::ObjectRef NewRunnable(std::function<void()> run) {
    return eng::java::NewProxy("java.lang.Runnable", {{"run",
                                                       {[run = std::move(run)](const eng::java::Args&) {
                                                            // An empty function is accepted and makes run() do
                                                            // nothing.
                                                            if (run) run();
                                                            return eng::java::Value();
                                                        },
                                                        eng::java::RunOn::CallingThread}}});
}
