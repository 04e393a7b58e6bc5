#pragma once
// The phone's local-notification facility. The desktop stand-in keeps what
// was scheduled (and writes a "notification" event) so that it can be read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct LocalNotification {
    std::string title;
    std::string text;
    bool sound = true;
    std::vector<int64_t> vibrate;  // milliseconds, off and on in turn
    bool lights = false;
    int32_t lightColor = 0;
    int32_t lightOnMs = 0;
    int32_t lightOffMs = 0;
    bool sticky = false;
    int64_t timestamp = 0;
};

struct ScheduledNotification {
    int32_t id = 0;
    LocalNotification notification;
    int64_t delayMs = 0;
    int64_t repeatMs = -1;  // -1: once
};

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;
    virtual void Schedule(int32_t id, const LocalNotification& n, int64_t delayMs, int64_t repeatMs) = 0;
    virtual void CancelAll() = 0;
};

// The stand-in: an id scheduled again replaces its earlier entry.
class RecordingNotifications final : public LocalNotifications {
  public:
    void Schedule(int32_t id, const LocalNotification& n, int64_t delayMs, int64_t repeatMs) override;
    void CancelAll() override;
    const std::vector<ScheduledNotification>& Scheduled() const { return scheduled_; }
    int CancelCount() const { return cancels_; }

  private:
    std::vector<ScheduledNotification> scheduled_;
    int cancels_ = 0;
};

// The installed facility; the stand-in until one is set. Reset with the engine.
std::shared_ptr<LocalNotifications> GetLocalNotifications();
void SetLocalNotifications(std::shared_ptr<LocalNotifications> n);

}  // namespace platform
