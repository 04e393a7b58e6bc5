#include "publishing/core/sdk_android.h"

#include "engine/application.h"
#include "engine/dispatch.h"
#include "engine/log.h"
#include "platform/channel_sdk.h"

void SDKAndroid::OnAppExit() {
    eng::Log::Info("[Pub] invoke OnAppExit");
    platform::ChannelSdk::ShowExitDialog([](bool confirmed) {
        if (confirmed) eng::MainThreadDispatcher::Enqueue([] { eng::Application::Quit(0); });
    });
}
