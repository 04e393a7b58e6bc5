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
    // first (waiting at most save::kCloudAnswerSeconds). A snapshot that does
    // not read whole is not applied, clears GameData.bHaveBattleSave, and
    // never falls back to a backup. Completes at once when the file is here.
    eng::Task<SnapshotLoad> Load();
    // The local file only.
    SnapshotLoad LoadLocal();
    // Whether a snapshot exists: true at once for a local file, otherwise the
    // cloud save's answer (which faults when the question fails).
    eng::Task<bool> BHaveLoadFile();
    // The same, for screens that must go on: an answer that fails or does not
    // come within save::kCloudAnswerSeconds counts as no snapshot.
    eng::Task<bool> SnapshotExists();
    // Deletes the local snapshot with its ".tmp" and ".bak", and the cloud
    // copy, so that a finished run can never be resumed.
    void DelSave();
    // A snapshot that did not read: the file is set aside (kept as
    // "battledata_.bad"), and both unfinished-run flags are cleared and
    // saved, so that the same offer does not come back at every start.
    void DropUnreadable();

    // Whether the local snapshot is newer than the player's save file. The
    // pause writes the snapshot first and then the save with the flag set,
    // and every road that ends or drops a run saves the player data after
    // the snapshot; so a newer snapshot is a run whose flag never reached
    // the disk (the game was stopped between the two writes).
    bool NewerThanProgress() const;
    // The resume rule: a run is to be offered when the save's flag says so,
    // or when the local snapshot is newer than the save.
    bool ResumeOffered() const;

    BattleSnapshot& Values() { return *this; }
    const BattleSnapshot& Values() const { return *this; }

  private:
    friend class Singleton<BattleSaveData>;
    BattleSaveData() = default;
    ~BattleSaveData() override = default;
};
