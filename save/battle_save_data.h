#pragma once
// The snapshot of a run in progress, written when the game is paused during
// a live run and read back to resume it. Values only: the run copies its
// state in and out.
#include <string>

#include "core/singleton.h"
#include "engine/task.h"
#include "save/battle_snapshot.h"
#include "save/save_seams.h"

enum class SnapshotLoad {
    Loaded,      // read whole; the record holds the snapshot
    Unreadable,  // damaged or cut short; the record is unchanged, nothing to resume
    Missing,     // no snapshot here nor in the cloud
};

class BattleSaveData : public Singleton<BattleSaveData>, public BattleSnapshot {
public:
    std::string FileName = "battledata_";

    std::string SavePath() const;
    // Writes the snapshot (atomically) and hands it to the cloud save. False
    // when it could not be written.
    bool Save();
    // Reads the local snapshot; without one, asks the cloud save for its copy
    // first. A snapshot that does not read whole is not applied, clears
    // GameData.bHaveBattleSave, and never falls back to a backup. Completes
    // at once when the file is here.
    eng::Task<SnapshotLoad> Load();
    // The local file only.
    SnapshotLoad LoadLocal();
    // Whether a snapshot exists: true at once for a local file, otherwise the
    // cloud save's answer (which faults when the question fails).
    eng::Task<bool> BHaveLoadFile();
    // Deletes the local snapshot with its ".tmp" and ".bak", and the cloud
    // copy, so that a finished run can never be resumed.
    void DelSave();

    BattleSnapshot& Values() { return *this; }
    const BattleSnapshot& Values() const { return *this; }

private:
    friend class Singleton<BattleSaveData>;
    BattleSaveData() = default;
    ~BattleSaveData() override = default;
};
