#pragma once
// The scripted player: plays whole runs by itself through the same hit test
// as a pointer, for benchmarks, soak runs and tests.
//
//   --autoplay            from the title screen: stage select, the first open
//                         stage (or --start-stage ID), the current hero (or
//                         --hero ID), one run to its end, back to the title
//   --autoplay-runs N     N runs back to back (default 1), then quit with 0
//   --dump-run FILE       at exit, the run's state as JSON
//   script: autoplay-run  one run from where the script stands (a run under
//                         way is that run)
//   script: autoplay-turns N  the same, but done once the hero has taken N
//                         turns and the row is still (no panel waiting, every
//                         card alive): a run stopped at a known turn
//
// In a run it taps a potion when the hero's HP is below half, else casts a
// ready skill on the strongest monster, else taps the monster with the
// lowest HP, else the leftmost card; ties go to the game's seeded random
// source. Every in-run panel is answered: the first offer it can afford,
// videos declined. A run still going after 30 minutes of game time is ended
// with the reason "timeout".
#include <functional>
#include <string>

#include "engine/runtime/extensions.h"

namespace autoplay {

struct Settings {
    bool on = false;
    int runs = 1;
    int startStage = 0;  // 0: the first open stage
    int hero = 0;        // 0: the current hero
    std::string dumpRun;
};
Settings& Current();

// Registers the options, the script command and the at-exit dump with the
// engine's runtime (engine/runtime/extensions.h).
void Install();

// The step of one run from wherever the game stands; done once a run has
// ended and the title screen is back, or (with `turns` above 0) once the
// hero has taken that many turns and the row is still.
std::function<eng::ExtraStep()> OneRun(int turns = 0);

}  // namespace autoplay
