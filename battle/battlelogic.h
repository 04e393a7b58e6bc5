#pragma once
// The run's singleton, as far as the application needs it now: the pause
// hook that snapshots a live run, and the resume flag.
#include <functional>

#include "core/singleton.h"

class Battlelogic : public Singleton<Battlelogic> {
public:
    // Called when the application is paused or loses focus. Clears the
    // unfinished-run flag; a live run (battle screen open, hero alive, run not
    // ended, score above 0) is snapshotted and the flag set again.
    void Onpause();

    // True when the next battle screen resumes the snapshot.
    bool BLoadBattle = false;

    // Filled by the battle screen while a run is on: snapshots the run when
    // it is live (or deletes the snapshot when it is lost).
    std::function<void()> snapshotLiveRun;
};
