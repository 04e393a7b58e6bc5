#include "app/autoplay/autoplay.h"
#include "app/game_boot.h"
#include "app/script_commands.h"
#include "engine/runtime/app.h"
#include "engine/runtime/runtime.h"

int main(int argc, char** argv) {
    RegisterGameScriptCommands();
    eng::SetGameStart(GameBoot);
    autoplay::Install();
    return eng::RunMain(argc, argv);
}
