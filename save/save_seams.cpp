#include "save/save_seams.h"

#include <stdexcept>

#include "core/singleton.h"
#include "engine/prefs.h"
#include "engine/seam.h"
#include "save/game_data.h"

namespace save {

namespace {

class NoCloudSave final : public CloudSave {
  public:
    eng::Task<void> UploadSaveFile(const std::string&, const std::string&) override {
        return eng::Task<void>::FromResult();
    }
    eng::Task<bool> CheckSaveExist(const std::string&) override { return eng::Task<bool>::FromResult(false); }
    eng::Task<void> DownloadSaveFile(const std::string&, const std::string& key) override {
        // The error travels inside the task, so it surfaces where the task is awaited and not at
        // the call.
        return eng::Task<void>::FromException(
            std::make_exception_ptr(std::runtime_error("no cloud save for " + key)));
    }
    eng::Task<void> ForgetSave(const std::string&) override { return eng::Task<void>::FromResult(); }
};

using CloudSaveSeam = eng::Seam<CloudSave, NoCloudSave>;

// The new-item tips: a hook the panels register, and what came before it.
struct Seams {
    NewTipHandler tipHandler;
    std::vector<NewTip> pending;
};

Seams& S() {
    static Seams s;
    static const bool hooked = [] {
        // Drops the handler and the queued notices together, so neither outlives a reset.
        SingletonRegistry::AddResetHook([] { S() = Seams{}; });
        return true;
    }();
    (void)hooked;
    return s;
}

}  // namespace

void SetNewTipHandler(NewTipHandler handler) {
    // Notices queued earlier are not replayed to the new handler; they stay in PendingNewTips.
    S().tipHandler = std::move(handler);
}

void AddNewTip(int32_t type, int32_t id) {
    // Calls a copy, so a handler that installs another one does not destroy itself while running.
    if (auto handler = S().tipHandler) {
        handler(type, id);
        return;
    }
    GameData::Instance().Save();
    S().pending.push_back(NewTip{type, id});
}

const std::vector<NewTip>& PendingNewTips() {
    // This is the live list, not a copy: a later AddNewTip can move its elements, and a reset
    // empties it.
    return S().pending;
}

std::shared_ptr<CloudSave> GetCloudSave() {
    return CloudSaveSeam::Get();
}

void SetCloudSave(std::shared_ptr<CloudSave> cloud) {
    CloudSaveSeam::Set(std::move(cloud));
}

bool CloudSaveInstalled() {
    return CloudSaveSeam::Installed();
}

std::string CloudUnknownKey(const std::string& saveKey) {
    return "VeskCloudStateUnknown" + saveKey;
}

bool IsCloudStateUnknown(const std::string& saveKey) {
    // A key that was never marked reads as 0, so its cloud state counts as known.
    return eng::PlayerPrefs::GetInt(CloudUnknownKey(saveKey), 0) != 0;
}

}  // namespace save
