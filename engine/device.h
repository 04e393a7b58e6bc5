#pragma once
// The device's uptime counter.
#include <cstdint>

namespace eng {

class Device {
  public:
    // Milliseconds since the device started. In fixed mode: the uptime at
    // the application's start (a setting, one hour by default) plus the
    // engine's real time since start-up, so a fixed run repeats exactly. On
    // the real clock: the system's boot-time clock.
    static int64_t UptimeMillis();
    static void SetUptimeAtStart(int64_t millis);
    static void Reset();
};

}  // namespace eng
