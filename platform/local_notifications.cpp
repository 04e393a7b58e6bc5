/*
 * Keeps scheduled notifications in a list, with nothing shown or timed, and holds the facility in
 * use in a seam that callers reach through GetLocalNotifications.
 */
#include "platform/local_notifications.h"

#include <algorithm>

#include "engine/event_log.h"
#include "engine/seam.h"

namespace platform {

void RecordingNotifications::Schedule(int32_t id, const LocalNotification& n, int64_t delayMs,
                                      int64_t repeatMs) {
    // Erasing before appending keeps ids unique and moves a rescheduled one to the end: ids 1, 2,
    // 1 leave 2, 1.
    std::erase_if(scheduled_, [id](const ScheduledNotification& s) { return s.id == id; });
    scheduled_.push_back(ScheduledNotification{id, n, delayMs, repeatMs});
    eng::EventLog::Add("notification",
                       {{"id", id}, {"title", n.title}, {"delayMs", delayMs}, {"repeatMs", repeatMs}});
}

void RecordingNotifications::CancelAll() {
    scheduled_.clear();
    // Counted even when nothing was scheduled.
    ++cancels_;
}

namespace {
using LocalNotificationsSeam = eng::Seam<LocalNotifications, RecordingNotifications>;
}  // namespace

std::shared_ptr<LocalNotifications> GetLocalNotifications() {
    return LocalNotificationsSeam::Get();
}

void SetLocalNotifications(std::shared_ptr<LocalNotifications> n) {
    LocalNotificationsSeam::Set(std::move(n));
}

}  // namespace platform
