/*
 * Builds a Java proxy from a list of listener methods, wrapping each handler with optional logging
 * and a catch for exceptions.
 */
#include "publishing/ads/listener_proxy.h"

#include <map>

namespace pubads {

eng::java::ObjectRef MakeListenerProxy(const std::string& interfaceName,
                                       std::vector<ListenerMethod> methods) {
    // Keyed by Java method name, so if a name is listed twice the later entry replaces the
    // earlier.
    std::map<std::string, eng::java::ProxyMethod> table;
    for (auto& m : methods) {
        auto raise = std::move(m.raise);
        std::string line = std::move(m.logLine);
        table[m.javaMethod] = {[raise, line](const eng::java::Args& args) {
                                   if (!line.empty()) eng::Log::Info(line);
                                   // A throwing handler is logged and ends here, so the exception
                                   // does not travel on into the Java caller.
                                   try {
                                       if (raise) raise(args);
                                   } catch (const std::exception& e) {
                                       eng::Log::Error(std::string("[Pub] ad listener failed: ") + e.what());
                                   }
                                   return eng::java::Value();
                               },
                               eng::java::RunOn::CallingThread};
    }
    return eng::java::NewProxy(interfaceName, std::move(table));
}

}  // namespace pubads
