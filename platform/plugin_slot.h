#pragma once
// Where the game finds an ad plug-in: the installed one, or the stand-in of
// ours made on first use. Back to the stand-in at every engine reset (between
// tests). Any thread may ask: the plug-ins' own callbacks reach the adapters,
// which call the plug-in again from there.
#include <memory>
#include <mutex>
#include <utility>

#include "engine/scene_dump.h"

namespace platform {

template <class Interface, class Default>
class PluginSlot {
  public:
    static std::shared_ptr<Interface> Get() {
        auto& s = S();
        std::lock_guard lock(s.m);
        if (!s.impl) s.impl = std::make_shared<Default>();
        return s.impl;
    }
    // Null puts the stand-in back.
    static void Set(std::shared_ptr<Interface> impl) {
        auto& s = S();
        std::lock_guard lock(s.m);
        s.impl = std::move(impl);
    }

  private:
    struct State {
        std::mutex m;
        std::shared_ptr<Interface> impl;
    };
    static State& S() {
        static State s;
        static const bool hooked = [] {
            eng::AddEngineResetHook([] { Set(nullptr); });
            return true;
        }();
        (void)hooked;
        return s;
    }
};

}  // namespace platform
