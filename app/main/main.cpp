#include "app/game_boot.h"
#include "engine/runtime/app.h"
#include "engine/runtime/runtime.h"

int main(int argc, char** argv) {
    eng::SetGameStart(GameBoot);
    InstallGameScriptCommands();
    return eng::RunMain(argc, argv);
}
