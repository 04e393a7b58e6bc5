#include "platform/install.h"

#include "engine/java_bridge.h"
#include "engine/scene_dump.h"
#include "platform/android_views.h"
#include "platform/channel_sdk.h"
#include "platform/platform_config.h"
#include "platform/trackers.h"
#include "platform/video_ads.h"
#include "platform/vivo_ad_sdk.h"

namespace platform {

void InstallStandIns() {
    static bool done = false;
    if (done) return;
    done = true;
    using namespace eng::java;
    if (!Registry::Has(kActivityClass)) {
        ClassDef activity;
        activity.name = kActivityClass;
        auto app = [](const ObjectRef& self, const Args&) {
            Value held = self->Get("application");
            if (held.IsNull()) {
                held = Value(std::make_shared<Instance>("android.app.Application"));
                self->Set("application", held);
            }
            return held;
        };
        activity.methods["getApplication"] = app;
        activity.methods["getApplicationContext"] = app;
        AndroidViews::AddActivityMethods(activity);
        Registry::Register(std::move(activity));
    }
    ChannelSdk::Install();
    AndroidViews::Install();
    VivoAdSdk::Install();
    InstallTrackerClasses();
    eng::AddEngineResetHook([] {
        PlatformConfig::Reset();
        ChannelSdk::Reset();
        VideoAdSdk::Reset();
        VivoAdSdk::Reset();
        AndroidViews::Reset();
        TrackerJournal::Reset();
    });
}

}  // namespace platform
