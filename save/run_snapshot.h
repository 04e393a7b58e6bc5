#pragma once
// The pause road of a run: what happens to the snapshot when the game is
// paused or loses focus. The card battle run implements `RunState` over its
// own state and calls `SnapshotOnPause` from its pause hook.
#include <cstdint>

#include "save/battle_snapshot.h"

namespace save {

class RunState {
  public:
    virtual ~RunState() = default;
    // The battle screen is open (its panel logic has a panel host).
    virtual bool BattleScreenOpen() const = 0;
    virtual bool HeroAlive() const = 0;
    // The run state is the end state.
    virtual bool RunEnded() const = 0;
    // The score as the run holds it (shown - 10; -10 is a shown 0).
    virtual int32_t HeldScore() const = 0;
    // Copies the run's values into `s` (map, hero, counters, score, gold,
    // level, cards, countdowns, revive flag, the hero's attributes, skills
    // and live buffs). May throw; nothing is saved then.
    virtual void CopyTo(BattleSnapshot& s) const = 0;
};

enum class PauseOutcome {
    NoBattle,    // the battle screen is not open
    Saved,       // snapshot and player data written; the run can be resumed
    CopyFailed,  // the copy threw: logged, nothing saved
    SaveFailed,  // the snapshot could not be written: no resume is offered
    Ended,       // the run is over: nothing to do
    Deleted,     // hero dead or nothing scored: the snapshot is deleted
};

// Clears GameData.bHaveBattleSave first, then: a live run with a score is
// snapshotted (and the unfinished-run flag set and the player data saved);
// a dead hero or an unscored run deletes the snapshot; an ended run is left.
PauseOutcome SnapshotOnPause(const RunState& run);

}  // namespace save
