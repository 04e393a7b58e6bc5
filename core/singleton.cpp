#include "core/singleton.h"

#include <vector>

#include "engine/scene_dump.h"
#include "engine/seam.h"

namespace {
struct Registry {
    // A reset of the engine's services (tests, the harness) resets the
    // managers too, right after the scene is gone.
    Registry() {
        eng::AddEngineResetHook([] { SingletonRegistry::ResetAll(); });
    }
    std::mutex mutex;
    std::vector<std::function<void()>> deleters;
    std::vector<std::function<void()>> hooks;
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

void SingletonRegistry::Track(std::function<void()> deleter) {
    std::lock_guard lock(R().mutex);
    R().deleters.push_back(std::move(deleter));
}

void SingletonRegistry::AddResetHook(std::function<void()> hook) {
    std::lock_guard lock(R().mutex);
    R().hooks.push_back(std::move(hook));
}

void SingletonRegistry::ResetAll() {
    // A manager's destructor may reach another manager's Instance() and make
    // it anew; such late instances go too, so that nothing survives a reset.
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<std::function<void()>> deleters;
        {
            std::lock_guard lock(R().mutex);
            deleters.swap(R().deleters);
        }
        if (deleters.empty()) break;
        for (auto it = deleters.rbegin(); it != deleters.rend(); ++it) (*it)();
    }
    // The seams too: a manager's destructor may have installed or made one.
    eng::SeamRegistry::ResetAll();
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(R().mutex);
        hooks = R().hooks;
    }
    for (auto& h : hooks) h();
}
