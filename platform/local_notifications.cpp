#include "platform/local_notifications.h"

#include <algorithm>

#include "engine/event_log.h"
#include "engine/scene_dump.h"

namespace platform {

void RecordingNotifications::Schedule(int32_t id, const LocalNotification& n, int64_t delayMs,
                                      int64_t repeatMs) {
    std::erase_if(scheduled_, [id](const ScheduledNotification& s) { return s.id == id; });
    scheduled_.push_back(ScheduledNotification{id, n, delayMs, repeatMs});
    eng::EventLog::Add("notification",
                       {{"id", id}, {"title", n.title}, {"delayMs", delayMs}, {"repeatMs", repeatMs}});
}

void RecordingNotifications::CancelAll() {
    scheduled_.clear();
    ++cancels_;
}

namespace {
std::shared_ptr<LocalNotifications>& Installed() {
    static std::shared_ptr<LocalNotifications> n;
    static const bool hooked = [] {
        eng::AddEngineResetHook([] { Installed().reset(); });
        return true;
    }();
    (void)hooked;
    return n;
}
}  // namespace

std::shared_ptr<LocalNotifications> GetLocalNotifications() {
    auto& n = Installed();
    if (!n) n = std::make_shared<RecordingNotifications>();
    return n;
}

void SetLocalNotifications(std::shared_ptr<LocalNotifications> n) {
    Installed() = std::move(n);
}

}  // namespace platform
