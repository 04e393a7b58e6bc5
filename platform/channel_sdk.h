#pragma once
// Stand-in for the channel's union SDK: the exit dialog. The answer arrives
// on another thread, as the real SDK's does; tests pick the answer.
#include <functional>

namespace platform {

class ChannelSdk {
public:
    using ExitAnswer = std::function<void(bool confirmed)>;
    // Shows the exit dialog; `answer` is called with the player's choice.
    static void ShowExitDialog(ExitAnswer answer);
    // How many exit dialogs were asked for.
    static int ExitDialogCount();
    // What the stand-in answers (confirm by default).
    static void SetExitAnswer(bool confirm);
    static void Reset();
};

}  // namespace platform
