#pragma once
// The publishing facade of the Android build, as far as the application uses
// it: the channel's exit dialog.
#include "core/singleton.h"

class SDKAndroid : public Singleton<SDKAndroid> {
public:
    // Logs "[Pub] invoke OnAppExit" and asks the channel SDK for its exit
    // dialog; on confirmation the application quits on the main thread.
    void OnAppExit();
};
