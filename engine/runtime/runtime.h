#pragma once
// The executable's entry: parses the engine options, starts the engine (and
// the game's start-up, see SetGameStart in app.h) and runs frames until quit.
// Returns the exit code: 0 success, 1 a fatal error, 2 a bad option or a
// script line that cannot run, 3 a failed expect.
namespace eng {
int RunMain(int argc, char** argv);
}
