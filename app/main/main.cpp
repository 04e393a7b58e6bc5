#include "app/autoplay/autoplay.h"
#include "app/game_boot.h"
#include "app/script_commands.h"
#include "engine/runtime/app.h"
#include "engine/runtime/extensions.h"
#include "engine/runtime/runtime.h"
#include "save/save_failures.h"

int main(int argc, char** argv) {
    RegisterGameScriptCommands();
    eng::SetGameStart(GameBoot);
    autoplay::Install();
    // A save that never reached the disk makes the end a failure naming it.
    eng::AddExitWork(save::FailedSavesReport);
    return eng::RunMain(argc, argv);
}
