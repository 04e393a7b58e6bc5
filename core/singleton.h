#pragma once
// The generic manager base: one process-wide instance reached through
// `Instance()`, made on first use. Any other construction throws.
//
// Tests reset every manager (and the class-wide counters that registered a
// reset hook) between cases, so that each case starts as a fresh process.
#include <functional>
#include <mutex>
#include <stdexcept>

class SingletonRegistry {
  public:
    // Called by `Singleton` when an instance is made: the deleter runs on reset.
    static void Track(std::function<void()> deleter);
    // Extra state to clear on reset (static counters and the like).
    static void AddResetHook(std::function<void()> hook);
    // Deletes every manager (newest first) and runs the reset hooks. Also run
    // by eng::ResetEngineState, after the scene is gone.
    static void ResetAll();
};

template <class T>
class Singleton {
  public:
    static T& Instance() {
        std::lock_guard lock(Mutex());
        if (!Ptr()) {
            Creating() = true;
            try {
                Ptr() = new T();
            } catch (...) {
                Creating() = false;
                throw;
            }
            Creating() = false;
            SingletonRegistry::Track([] {
                delete Ptr();
                Ptr() = nullptr;
            });
        }
        return *Ptr();
    }
    static bool HasInstance() { return Ptr() != nullptr; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

  protected:
    Singleton() {
        if (Creating()) return;  // the construction made by Instance()
        Instance();
        throw std::runtime_error(
            "You have tried to create a new singleton class where you should have instanced it. "
            "Replace your \"new class()\" with \"class.Instance\"");
    }
    virtual ~Singleton() = default;

  private:
    static T*& Ptr() {
        static T* p = nullptr;
        return p;
    }
    // Per thread: only the thread inside Instance() may construct, so a
    // direct construction on another thread meanwhile still throws.
    static bool& Creating() {
        thread_local bool c = false;
        return c;
    }
    static std::recursive_mutex& Mutex() {
        static std::recursive_mutex m;
        return m;
    }
};
