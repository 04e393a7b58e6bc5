/*
 * Saves, loads and drops the battle snapshot, with the cloud save as a second source when the
 * local file is absent. Load and SnapshotExists wait for the cloud a limited time and turn silence
 * or failure into an ordinary answer. LoadLocal then decides from the local file alone. Whether a
 * resume is offered depends on a flag in GameData and on the times of the two files, so changes to
 * either side affect ResumeOffered.
 */
#include "save/battle_save_data.h"

#include <exception>
#include <filesystem>

#include "engine/log.h"
#include "save/atomic_file.h"
#include "save/game_data.h"
#include "save/save_env.h"

namespace {
// Result() rethrows the exception of a faulted task, which is how its text is reached; call this
// only once the task has faulted.
template <class T>
void LogFault(const eng::Task<T>& task, const std::string& what) {
    try {
        task.Result();
    } catch (const std::exception& e) {
        eng::Log::Warning(what + ": " + e.what());
    } catch (...) {
        eng::Log::Warning(what);
    }
}
}  // namespace

std::string BattleSaveData::SavePath() const {
    return save::env::DataFilePath(FileName);
}

bool BattleSaveData::Save() {
    const std::string path = SavePath();
    const auto bytes = save::EncodeSnapshot(Values());
    std::string error;
    if (!save::WriteFileAtomic(path, bytes, &error)) {
        eng::Log::Error("savebattle failed: " + error);
        return false;
    }
    eng::Log::Error("savebattle");
    // Uploaded only after the local write succeeded. The result is not used, so true speaks for
    // the local file alone.
    save::GetCloudSave()->UploadSaveFile(path, FileName);
    return true;
}

SnapshotLoad BattleSaveData::LoadLocal() {
    const std::string path = SavePath();
    const auto file = save::ReadWholeFile(path);
    if (file.status == save::FileReadStatus::Missing) return SnapshotLoad::Missing;

    // Decoded into a scratch copy, so a snapshot that breaks off midway leaves the current values
    // untouched.
    BattleSnapshot scratch;
    save::SnapshotDecode read;
    if (file.status == save::FileReadStatus::Ok) {
        read = save::DecodeSnapshot(file.bytes, scratch);
    } else {
        read.error = file.error;
    }
    if (!read.ok) {
        eng::Log::Error("load error" + read.error);
        // Changed in memory only; DropUnreadable is what also saves it.
        GameData::Instance().bHaveBattleSave = false;
        eng::Log::Error("battleload");
        return SnapshotLoad::Unreadable;
    }
    Values() = std::move(scratch);
    // Lets the next Save keep this file as its backup.
    save::MarkKnownGood(path);
    eng::Log::Error("battleload");
    return SnapshotLoad::Loaded;
}

eng::Task<SnapshotLoad> BattleSaveData::Load() {
    const std::string path = SavePath();
    const std::string key = FileName;
    if (!save::FileExists(path)) {
        auto download = save::GetCloudSave()->DownloadSaveFile(path, key);
        // No answer, a fault and a finished download all lead on to LoadLocal, which returns
        // Missing if no file arrived.
        if (!co_await eng::WithTimeout(download, save::kCloudAnswerSeconds))
            eng::Log::Warning("[CloudSave] no answer to the download of " + key);
        else if (download.IsFaulted())
            LogFault(download, "[CloudSave] download of " + key + " failed");
        // Whatever came of it, the local file decides.
    }
    co_return BattleSaveData::Instance().LoadLocal();
}

eng::Task<bool> BattleSaveData::SnapshotExists() {
    if (save::FileExists(SavePath())) co_return true;
    auto check = BattleSaveData::Instance().BHaveLoadFile();
    if (!co_await eng::WithTimeout(check, save::kCloudAnswerSeconds)) {
        eng::Log::Warning("[CloudSave] no answer to the snapshot check: taken as no snapshot");
        co_return false;
    }
    if (check.IsFaulted()) {
        LogFault(check, "[CloudSave] snapshot check failed: taken as no snapshot");
        co_return false;
    }
    co_return check.Result();
}

// The bare question, with neither time limit nor fault handling; SnapshotExists adds both.
eng::Task<bool> BattleSaveData::BHaveLoadFile() {
    if (save::FileExists(SavePath())) return eng::Task<bool>::FromResult(true);
    return save::GetCloudSave()->CheckSaveExist(FileName);
}

void BattleSaveData::DelSave() {
    save::DeleteWithCompanions(SavePath());
    // Load turns to the cloud when the local file is gone, so the cloud side has to be told as
    // well.
    save::GetCloudSave()->ForgetSave(FileName);
}

void BattleSaveData::DropUnreadable() {
    std::string error;
    const std::string path = SavePath();
    // Not set aside: the flag saved below still keeps it from being offered.
    if (save::FileExists(path) && save::SetAside(path, &error).empty())
        eng::Log::Error("could not set the snapshot aside: " + error);
    auto& data = GameData::Instance();
    data.bHaveBattleSave = false;
    data.isSaveBattleManual = false;
    // Saving also renews the progress file's time, so a snapshot that could not be moved no longer
    // counts as newer in NewerThanProgress.
    data.Save();
}

// Catches a snapshot written when the flag was not saved after it: snapshot at 12:00:05 and
// progress at 12:00:03 gives true. If either time cannot be read, the answer is false.
bool BattleSaveData::NewerThanProgress() const {
    namespace fs = std::filesystem;
    std::error_code ec1, ec2;
    const auto snapshot = fs::last_write_time(SavePath(), ec1);
    const auto progress = fs::last_write_time(GameData::Instance().SavePath(), ec2);
    // Equal times (a coarse clock) fall back on the flag.
    return !ec1 && !ec2 && snapshot > progress;
}

// With the flag set no file is looked at; whether the snapshot reads shows only in LoadLocal.
bool BattleSaveData::ResumeOffered() const {
    return GameData::Instance().bHaveBattleSave || NewerThanProgress();
}
