#pragma once
// The one shape of a seam where a stand-in or a test double is swapped in:
// an interface, a default implementation, Set/Get, and back to the default
// on every test reset (SingletonRegistry::ResetAll).
//
//   class SaveEnv { public: virtual ~SaveEnv() = default; ... };   // the header
//   using SaveEnvSeam = Seam<SaveEnv, EngineSaveEnv>;              // the .cpp
//   std::shared_ptr<SaveEnv> GetSaveEnv() { return SaveEnvSeam::Get(); }
//   void SetSaveEnv(std::shared_ptr<SaveEnv> e) { SaveEnvSeam::Set(std::move(e)); }
//
// Get hands out a shared pointer, so a caller keeps what it was given even if
// another is installed meanwhile. Main thread only.
#include <memory>
#include <utility>

#include "core/singleton.h"

template <class Interface, class Default>
class Seam {
  public:
    // The installed implementation; the default until one is set.
    static std::shared_ptr<Interface> Get() {
        auto& s = Slot();
        if (!s) s = std::make_shared<Default>();
        return s;
    }
    // Null puts the default back.
    static void Set(std::shared_ptr<Interface> impl) { Slot() = std::move(impl); }

  private:
    static std::shared_ptr<Interface>& Slot() {
        static std::shared_ptr<Interface> slot;
        static const bool hooked = [] {
            SingletonRegistry::AddResetHook([] { Slot().reset(); });
            return true;
        }();
        (void)hooked;
        return slot;
    }
};
