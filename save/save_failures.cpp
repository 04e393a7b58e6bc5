/*
 * Keeps the list of files whose last save failed and tells one handler about a failure, once. All
 * of it sits in one state object behind a mutex, which each function here takes directly or
 * through another. Reports add, update or remove entries by path; readers get copies.
 */
#include "save/save_failures.h"

#include <algorithm>
#include <mutex>

#include "core/singleton.h"

namespace save {
namespace {

struct State {
    std::mutex mutex;
    std::vector<FailedSave> failed;
    bool told = false;
    SaveFailureHandler handler;
};

State& S() {
    static State s;
    // Registers the reset hook once, on the first use of the state. The hook calls S() itself, so
    // it must not run before this initializer has finished.
    static const bool hooked = [] {
        SingletonRegistry::AddResetHook([] {
            std::lock_guard lock(S().mutex);
            S().failed.clear();
            S().told = false;
            S().handler = nullptr;
        });
        return true;
    }();
    (void)hooked;
    return s;
}

}  // namespace

void ReportSaveOutcome(const std::string& path, bool ok, const std::string& error) {
    SaveFailureHandler tell;
    FailedSave failure{path, error};
    {
        std::lock_guard lock(S().mutex);
        auto& failed = S().failed;
        auto it =
            std::find_if(failed.begin(), failed.end(), [&](const FailedSave& f) { return f.path == path; });
        if (ok) {
            if (it != failed.end()) failed.erase(it);
            return;
        }
        // A repeated failure keeps its place in the list and takes the newer error text.
        if (it != failed.end())
            it->error = error;
        else
            failed.push_back(failure);
        // With no handler set, told stays false, so a failure that comes before the handler does
        // not use up the one notice.
        if (!S().told && S().handler) {
            S().told = true;
            tell = S().handler;
        }
    }
    // Outside the lock: the handler may save again.
    if (tell) tell(failure);
}

void ForgetSaveFailure(const std::string& path) {
    ReportSaveOutcome(path, true);
}

std::vector<FailedSave> FailedSaves() {
    std::lock_guard lock(S().mutex);
    // The copy lets FailedSavesReport walk the list after the lock is released.
    return S().failed;
}

std::string FailedSavesReport() {
    std::string out;
    for (const auto& f : FailedSaves()) {
        if (!out.empty()) out += "\n";
        out += "the save file " + f.path + " could not be written: " + f.error;
    }
    return out;
}

void SetSaveFailureHandler(SaveFailureHandler handler) {
    std::lock_guard lock(S().mutex);
    S().handler = std::move(handler);
}

}  // namespace save
