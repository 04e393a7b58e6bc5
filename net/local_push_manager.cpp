/*
 * Turns a local hour and minute, with an optional weekday, into a delay in milliseconds and
 * schedules a notification with it. The delay is worked out once, from the clock at the time of
 * registering. The switches set by kind are only stored here; registering does not consult them.
 */
#include "net/local_push_manager.h"

#include "engine/time.h"

LocalPushManager* LocalPushManager::GetInstance() {
    eng::GameObject* app = eng::GameObject::Find("AppMain", true);
    if (!app) {
        app = eng::GameObject::Create("AppMain");
        eng::GameObject::DontDestroyOnLoad(app);
    }
    // Reusing the component keeps the switches set through earlier calls.
    if (auto* mine = app->GetComponent<LocalPushManager>()) return mine;
    return app->AddComponent<LocalPushManager>();
}

void LocalPushManager::SetLocalPush(int32_t kind, bool on) {
    switch (kind) {
        case 1:
            physical_get = on;
            break;
        case 2:
            physical_full = on;
            break;
        case 3:
            guild = on;
            break;
        // This kind has no stored switch: off cancels everything scheduled, on does nothing.
        case 100:
            if (!on) CancelAllLocalPush();
            break;
        default:
            break;
    }
}

void LocalPushManager::CancelAllLocalPush() {
    platform::GetLocalNotifications()->CancelAll();
}

// The hour and minute go unused; the time of the notification comes solely from the delay given to
// Schedule.
platform::LocalNotification LocalPushManager::CreateNFC(const std::string& title, const std::string& text,
                                                        int32_t, int32_t) {
    platform::LocalNotification n;
    n.title = title;
    n.text = text;
    n.sound = true;
    n.vibrate = {200, 100, 100, 200, 200, 100};
    n.lights = true;
    n.lightColor = 0;
    n.lightOnMs = 500;
    n.lightOffMs = 500;
    n.sticky = false;
    n.timestamp = 0;
    return n;
}

void LocalPushManager::RegisterLocalPush(int32_t id, const std::string& title, const std::string& text,
                                         int32_t hour, int32_t minute) {
    // Weekday 0 means the next such time on any day, and -1 stands where the repeating form passes
    // its interval.
    platform::GetLocalNotifications()->Schedule(id, CreateNFC(title, text, hour, minute),
                                                DelayTime(hour, minute, 0), -1);
}

void LocalPushManager::RegisterRepeatLocalPush(int32_t id, const std::string& title, const std::string& text,
                                               int32_t hour, int32_t minute, int32_t weekday,
                                               int64_t intervalMs) {
    platform::GetLocalNotifications()->Schedule(id, CreateNFC(title, text, hour, minute),
                                                DelayTime(hour, minute, weekday), intervalMs);
}

void LocalPushManager::RetisterTestPush() {
    LocalClock now = Now();
    // A minute past 59 still works: at 10:58:00 this asks for 10:60, which DelayTime turns into
    // 120 seconds.
    RegisterRepeatLocalPush(100, "local 测试", "每隔十分钟发一次", now.hour, now.minute + 2, 0, 600000);
}

LocalPushManager::LocalClock LocalPushManager::Now() {
    int64_t local = static_cast<int64_t>(eng::Time::NowUnixSeconds()) + eng::Time::LocalUtcOffsetSeconds();
    // Division truncates toward zero, so negative times need the shift to round down: -1 gives day
    // -1 and second 86399, or 23:59:59.
    int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    int64_t secs = local - day * 86400;
    LocalClock c;
    c.hour = static_cast<int32_t>(secs / 3600);
    c.minute = static_cast<int32_t>(secs % 3600 / 60);
    c.second = static_cast<int32_t>(secs % 60);
    // 1970-01-01 was a Thursday (4).
    c.weekday = static_cast<int32_t>(((day % 7) + 7 + 4) % 7);
    return c;
}

int64_t LocalPushManager::DelayTime(int32_t hour, int32_t minute, int32_t weekday) {
    return DelayTime(hour, minute, weekday, Now());
}

int64_t LocalPushManager::DelayTime(int32_t hour, int32_t minute, int32_t weekday, const LocalClock& now) {
    const int64_t h = now.hour, m = now.minute, s = now.second, d = now.weekday;
    // The current minute counts as passed: at 10:30:00 a request for 10:30 waits a full day.
    const bool today = h < hour || (h == hour && m < minute);
    // From 22:15:30 to 8:00 it is 86400 - 50400 - 900 - 30 = 35070 seconds, which is 9:44:30.
    int64_t base =
        today ? (hour - h) * 3600 + (minute - m) * 60 - s : 86400 - (h - hour) * 3600 - (m - minute) * 60 - s;
    if (weekday == 0) return base * 1000;
    int64_t days;
    if (today) {
        // The base ends today, so whole days are added: Wednesday (3) to Monday (1) is 1 - 3 + 7 =
        // 5.
        days = weekday - d + (weekday < d ? 7 : 0);
    } else if (weekday == d) {
        // In this and the next two cases the base already reaches into tomorrow, so one day fewer
        // is added: Wednesday to Friday (5) adds 1, to Monday 4.
        days = 6;
    } else if (weekday < d) {
        days = weekday - d + 6;
    } else {
        days = weekday - d - 1;
    }
    return (base + days * 86400) * 1000;
}
