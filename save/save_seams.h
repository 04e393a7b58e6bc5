#pragma once
// What the save data needs of the layers above it, which link against it and
// so cannot be called from here directly: the unlock notices of the meta
// screens and the cloud copy of the publishing layer. Each layer installs its
// side at start; until then the defaults below stand in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/task.h"

namespace save {

// --- unlock notices -----------------------------------------------------------
// Types: 1 stage opened (id = stage id), 2 achievement tier reached (id = the
// achievement row's Id), 3 hero unlocked (id = hero id).
enum NewTipType : int32_t { kTipStage = 1, kTipAchievement = 2, kTipHero = 3 };

struct NewTip {
    int32_t type = 0;
    int32_t id = 0;
    friend bool operator==(const NewTip&, const NewTip&) = default;
};

// The notice panel's `NewOpenTipUI.AddNewTip`. It saves the player data first
// and never fails toward its caller.
using NewTipHandler = std::function<void(int32_t type, int32_t id)>;
void SetNewTipHandler(NewTipHandler handler);
// Routes to the installed handler; without one, saves the player data and
// keeps the notice in `PendingNewTips`.
void AddNewTip(int32_t type, int32_t id);
const std::vector<NewTip>& PendingNewTips();

// --- cloud copy of the save files ---------------------------------------------
// `CloudSaveScript`, as the save files use it. Keys are the file names
// ("gamedata21_", "battledata_").
class CloudSave {
  public:
    virtual ~CloudSave() = default;
    // Stores the file's bytes as they are when the upload reads them. The
    // task always completes normally.
    virtual eng::Task<void> UploadSaveFile(const std::string& path, const std::string& key) = 0;
    // Whether a cloud copy exists; faults when the question itself fails.
    virtual eng::Task<bool> CheckSaveExist(const std::string& key) = 0;
    // Writes the cloud copy to `path`; faults (leaving `path` as it was) when
    // there is none or it cannot be had.
    virtual eng::Task<void> DownloadSaveFile(const std::string& path, const std::string& key) = 0;
    // Deletes the cloud copy of `key` and the id kept for it, so that a stale
    // copy can never be restored. Always completes normally.
    virtual eng::Task<void> ForgetSave(const std::string& key) = 0;
};

// How long anyone waits for the cloud save to answer, in real seconds: a
// question or a download still open by then counts as failed.
inline constexpr double kCloudAnswerSeconds = 10.0;

// The installed cloud save; without one, a stand-in with no cloud copies:
// uploads and forgets do nothing, checks answer no, downloads fault.
std::shared_ptr<CloudSave> GetCloudSave();
void SetCloudSave(std::shared_ptr<CloudSave> cloud);
// Whether a cloud save was installed (the start installs the real one only
// where a test has not put its own).
bool CloudSaveInstalled();

// The mark of a save key whose cloud state is not known yet (the preference
// "VeskCloudStateUnknown" + key): start-up sets it before it asks the cloud
// about a missing save and clears it once the cloud has answered. While it is
// set, no upload of that key may replace the cloud copy: immediate, deferred
// and retried uploads alike.
std::string CloudUnknownKey(const std::string& saveKey);
bool IsCloudStateUnknown(const std::string& saveKey);

}  // namespace save
