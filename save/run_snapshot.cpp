#include "save/run_snapshot.h"

#include <exception>

#include "engine/log.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"

namespace save {

PauseOutcome SnapshotOnPause(const RunState& run) {
    auto& gd = GameData::Instance();
    gd.bHaveBattleSave = false;
    if (!run.BattleScreenOpen()) return PauseOutcome::NoBattle;

    const bool alive = run.HeroAlive();
    if (alive && !run.RunEnded() && run.HeldScore() != -10) {
        // Copied aside first, so that a copy that fails half-way leaves the
        // record as the last good snapshot.
        BattleSnapshot copy;
        try {
            run.CopyTo(copy);
        } catch (const std::exception& e) {
            eng::Log::Error(std::string("snapshot copy failed: ") + e.what());
            return PauseOutcome::CopyFailed;
        } catch (...) {
            eng::Log::Error("snapshot copy failed");
            return PauseOutcome::CopyFailed;
        }
        auto& snapshot = BattleSaveData::Instance();
        snapshot.Values() = std::move(copy);
        const bool written = snapshot.Save();
        if (written) {
            gd.bHaveBattleSave = true;
            gd.isSaveBattleManual = true;
        }
        // Saved either way: without a snapshot the flag must be off on disk too.
        gd.Save();
        return written ? PauseOutcome::Saved : PauseOutcome::SaveFailed;
    }
    if (alive && run.RunEnded()) return PauseOutcome::Ended;
    BattleSaveData::Instance().DelSave();
    return PauseOutcome::Deleted;
}

}  // namespace save
