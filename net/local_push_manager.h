#pragma once
// Local reminders of the phone at a local clock time, once or repeating,
// optionally on a weekday, through the platform's notification facility.
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "platform/local_notifications.h"

class LocalPushManager : public eng::Component {
    QORV_COMPONENT(LocalPushManager)
  public:
    // The local clock as the delay is counted from; weekday Sunday 0 to Saturday 6.
    struct LocalClock {
        int32_t hour = 0, minute = 0, second = 0, weekday = 0;
    };

    // The component on "AppMain", added when there is none.
    static LocalPushManager* GetInstance();

    bool physical_get = true;
    bool physical_full = true;
    bool guild = true;

    void SetLocalPush(int32_t kind, bool on);
    void CancelAllLocalPush();
    void RegisterLocalPush(int32_t id, const std::string& title, const std::string& text, int32_t hour,
                           int32_t minute);
    void RegisterRepeatLocalPush(int32_t id, const std::string& title, const std::string& text, int32_t hour,
                                 int32_t minute, int32_t weekday, int64_t intervalMs);
    void RetisterTestPush();
    void RegisterPush() {}

    static platform::LocalNotification CreateNFC(const std::string& title, const std::string& text,
                                                 int32_t hour, int32_t minute);
    // Milliseconds from now (the local clock) to the next hour:minute, on the
    // weekday when it is not 0.
    static int64_t DelayTime(int32_t hour, int32_t minute, int32_t weekday);
    static int64_t DelayTime(int32_t hour, int32_t minute, int32_t weekday, const LocalClock& now);
    static LocalClock Now();
};
