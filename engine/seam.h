#pragma once
// The one shape of a seam where a stand-in or a test double is swapped in:
// an interface, a default implementation, Set/Get, and back to the default on
// every engine reset (ResetEngineState, so between tests).
//
//   class SaveEnv { public: virtual ~SaveEnv() = default; ... };   // the header
//   using SaveEnvSeam = eng::Seam<SaveEnv, EngineSaveEnv>;         // the .cpp
//   std::shared_ptr<SaveEnv> GetSaveEnv() { return SaveEnvSeam::Get(); }
//   void SetSaveEnv(std::shared_ptr<SaveEnv> e) { SaveEnvSeam::Set(std::move(e)); }
//
// Get hands out a shared pointer, so a caller keeps what it was given even if
// another is installed meanwhile. Any thread may call Get and Set: worker
// threads and SDK callbacks read some seams (the HTTP client, the ad
// plug-ins), so the slot is guarded.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace eng {

// Every seam made so far, for the engine reset and for tests that check each
// one goes back to its default.
class SeamRegistry {
  public:
    struct Entry {
        std::string name;  // the interface's type name
        std::function<void()> reset;
        std::function<bool()> holdsDefault;  // true when nothing is installed
        // Installs a second, separately made default as if it were a stand-in
        // (for the test that every reset takes stand-ins out).
        std::function<void()> installStandIn;
    };
    static void Add(Entry entry);
    static std::vector<Entry> Entries();
    // Puts every seam back to its default (made afresh on the next Get).
    static void ResetAll();
};

template <class Interface, class Default>
class Seam {
  public:
    // The installed implementation; the default until one is set.
    static std::shared_ptr<Interface> Get() {
        auto& s = S();
        std::lock_guard lock(s.m);
        if (!s.impl) {
            s.impl = std::make_shared<Default>();
            s.isDefault = true;
        }
        return s.impl;
    }
    // Null puts the default back.
    static void Set(std::shared_ptr<Interface> impl) {
        auto& s = S();
        std::shared_ptr<Interface> old;  // released outside the lock
        std::lock_guard lock(s.m);
        old = std::move(s.impl);
        s.impl = std::move(impl);
        s.isDefault = false;
    }
    static void Reset() { Set(nullptr); }
    // True while an implementation other than the default is installed.
    static bool Installed() {
        auto& s = S();
        std::lock_guard lock(s.m);
        return s.impl && !s.isDefault;
    }

  private:
    struct State {
        std::mutex m;
        std::shared_ptr<Interface> impl;
        bool isDefault = false;
    };
    static State& S() {
        static State s;
        static const bool registered = [] {
            SeamRegistry::Add({typeid(Interface).name(), [] { Reset(); }, [] { return !Installed(); },
                               [] { Set(std::make_shared<Default>()); }});
            return true;
        }();
        (void)registered;
        return s;
    }
};

}  // namespace eng
