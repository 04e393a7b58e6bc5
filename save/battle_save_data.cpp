#include "save/battle_save_data.h"

#include <exception>

#include "engine/log.h"
#include "save/atomic_file.h"
#include "save/game_data.h"
#include "save/save_env.h"

std::string BattleSaveData::SavePath() const { return save::env::DataFilePath(FileName); }

bool BattleSaveData::Save() {
    const std::string path = SavePath();
    const auto bytes = save::EncodeSnapshot(Values());
    std::string error;
    if (!save::WriteFileAtomic(path, bytes, &error)) {
        eng::Log::Error("savebattle failed: " + error);
        return false;
    }
    eng::Log::Error("savebattle");
    save::GetCloudSave()->UploadSaveFile(path, FileName);
    return true;
}

SnapshotLoad BattleSaveData::LoadLocal() {
    const std::string path = SavePath();
    const auto file = save::ReadWholeFile(path);
    if (file.status == save::FileReadStatus::Missing) return SnapshotLoad::Missing;

    BattleSnapshot scratch;
    save::SnapshotDecode read;
    if (file.status == save::FileReadStatus::Ok) {
        read = save::DecodeSnapshot(file.bytes, scratch);
    } else {
        read.error = file.error;
    }
    if (!read.ok) {
        eng::Log::Error("load error" + read.error);
        GameData::Instance().bHaveBattleSave = false;
        eng::Log::Error("battleload");
        return SnapshotLoad::Unreadable;
    }
    Values() = std::move(scratch);
    save::MarkKnownGood(path);
    eng::Log::Error("battleload");
    return SnapshotLoad::Loaded;
}

eng::Task<SnapshotLoad> BattleSaveData::Load() {
    const std::string path = SavePath();
    const std::string key = FileName;
    if (!save::FileExists(path)) {
        auto cloud = save::GetCloudSave();
        try {
            co_await cloud->DownloadSaveFile(path, key);
        } catch (...) {
            // No cloud copy either: the local file (still missing) decides.
        }
    }
    co_return BattleSaveData::Instance().LoadLocal();
}

eng::Task<bool> BattleSaveData::BHaveLoadFile() {
    if (save::FileExists(SavePath())) return eng::Task<bool>::FromResult(true);
    return save::GetCloudSave()->CheckSaveExist(FileName);
}

void BattleSaveData::DelSave() {
    save::DeleteWithCompanions(SavePath());
    save::GetCloudSave()->ForgetSave(FileName);
}
