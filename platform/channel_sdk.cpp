#include "platform/channel_sdk.h"

#include <atomic>
#include <thread>

namespace platform {
namespace {
std::atomic<int> gCount{0};
std::atomic<bool> gConfirm{true};
}  // namespace

void ChannelSdk::ShowExitDialog(ExitAnswer answer) {
    gCount++;
    bool confirm = gConfirm;
    if (!answer) return;
    std::thread([answer = std::move(answer), confirm] { answer(confirm); }).join();
}
int ChannelSdk::ExitDialogCount() { return gCount; }
void ChannelSdk::SetExitAnswer(bool confirm) { gConfirm = confirm; }
void ChannelSdk::Reset() {
    gCount = 0;
    gConfirm = true;
}

}  // namespace platform
