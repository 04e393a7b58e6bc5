#pragma once
// What the ad adapters share for the SDKs' Java listeners.
//
// AdEvent: one event of a listener proxy. It starts with one handler that
// does nothing, so raising it with no subscriber does nothing. Handlers are
// added and removed by swapping the whole handler list with a
// compare-and-swap, so any thread may subscribe while another raises; a
// raise calls the handlers of the list it found, in the order they were
// added. A handler that throws is logged and the others still run: the
// raise happens on an SDK thread, where nothing may escape.
//
// MakeListenerProxy: a Java interface proxy whose methods, called by name on
// the SDK's threads, log their line (when given) and raise their event on
// that same thread.
//
//   struct RewardListener {
//       pubads::AdEvent<> OnAdReady;
//       eng::java::ObjectRef proxy;
//   };
//   auto token = listener.OnAdReady.Add([] { ... });
//   listener.OnAdReady.Remove(token);
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/java_bridge.h"
#include "engine/log.h"

namespace pubads {

template <class... A>
class AdEvent {
  public:
    using Handler = std::function<void(A...)>;
    // Names one added handler for Remove; 0 is the empty start handler.
    using Token = uint64_t;

    AdEvent() : list_(std::make_shared<const List>(List{Entry{0, [](A...) {}}})) {}
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    Token Add(Handler handler) {
        if (!handler) return 0;
        Token token = next_.fetch_add(1);
        auto seen = list_.load();
        for (;;) {
            auto grown = std::make_shared<List>(*seen);
            grown->push_back(Entry{token, handler});
            std::shared_ptr<const List> next = std::move(grown);
            if (list_.compare_exchange_weak(seen, next)) return token;
        }
    }

    // False when no handler of that token is held (removed already).
    bool Remove(Token token) {
        if (token == 0) return false;
        auto seen = list_.load();
        for (;;) {
            auto shrunk = std::make_shared<List>();
            bool found = false;
            for (const auto& e : *seen) {
                if (e.token == token)
                    found = true;
                else
                    shrunk->push_back(e);
            }
            if (!found) return false;
            std::shared_ptr<const List> next = std::move(shrunk);
            if (list_.compare_exchange_weak(seen, next)) return true;
        }
    }

    void Raise(A... args) const {
        auto list = list_.load();
        for (const auto& e : *list) {
            try {
                e.fn(args...);
            } catch (const std::exception& ex) {
                eng::Log::Error(std::string("[Pub] ad callback failed: ") + ex.what());
            } catch (...) {
                eng::Log::Error("[Pub] ad callback failed");
            }
        }
    }

    // The handlers held, the empty start handler included.
    size_t HandlerCount() const { return list_.load()->size(); }

  private:
    struct Entry {
        Token token;
        Handler fn;
    };
    using List = std::vector<Entry>;
    std::atomic<std::shared_ptr<const List>> list_;
    std::atomic<Token> next_{1};
};

struct ListenerMethod {
    std::string javaMethod;
    // The log line of the call ("" for none), at info level.
    std::string logLine;
    std::function<void(const eng::java::Args&)> raise;
};

// A proxy of the Java interface `interfaceName` with these methods.
eng::java::ObjectRef MakeListenerProxy(const std::string& interfaceName, std::vector<ListenerMethod> methods);

}  // namespace pubads
