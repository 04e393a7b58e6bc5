#pragma once
namespace eng {
// Parses the engine options, starts the engine and runs frames until quit.
int RunMain(int argc, char** argv);
}
