/*
 * Computes the uptime on each call from one of two sources: a stored offset plus engine time when
 * frames have a fixed length, else the system clock, which ignores the offset.
 */
#include "engine/device.h"

#include <time.h>

#include <cmath>

#include "engine/time.h"

namespace eng {
namespace {
constexpr int64_t kDefaultUptimeAtStart = 3600 * 1000;
int64_t uptimeAtStart = kDefaultUptimeAtStart;
}  // namespace

int64_t Device::UptimeMillis() {
    if (Time::FixedFrameTime() > 0)
        return uptimeAtStart + static_cast<int64_t>(std::llround(Time::realtimeSinceStartup() * 1000.0));
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // Whole milliseconds, the remainder cut off: 12 s and 345678901 ns give 12345.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void Device::SetUptimeAtStart(int64_t millis) {
    uptimeAtStart = millis;
}

void Device::Reset() {
    uptimeAtStart = kDefaultUptimeAtStart;
}

}  // namespace eng
