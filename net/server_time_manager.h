#pragma once
// The server's clock on the device: given once, then counted forward with
// the device's uptime, so that changing the device clock does not move it.
#include <array>
#include <cstdint>
#include <string>

#include "core/singleton.h"

struct ServerDateTime {
    int32_t year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int32_t weekday = 4;  // 1 Monday to 7 Sunday
};

class ServerTimeManager : public Singleton<ServerTimeManager> {
  public:
    int32_t ServerTime = 0;
    int32_t ServerZone = 0;
    // Device uptime in whole seconds when the server time was given. Counted
    // from a 64-bit uptime, so it does not wrap in a long session.
    int64_t localTime = 0;

    void SetServerTime(int32_t serverTime, int32_t zoneHours);
    int32_t GetCurrentServerTime() const;
    static ServerDateTime GetDateTimeBySeconds(int64_t seconds);
    int32_t GetWeekDay() const;
    static int32_t CaculateWeekDay(int32_t year, int32_t month, int32_t day);
    int32_t GetTodayLastSecond() const;
    std::string GetTodayLastTime() const;
    int32_t GetTodayTimeStamp() const;
    int32_t GetCurrentMonth() const;
    static int32_t GetClientDay();
    // Year, month, day, hour and minute of a server time.
    std::array<int32_t, 5> GetDataTimeInfo(int32_t serverSeconds) const;

  private:
    friend class Singleton<ServerTimeManager>;
    ServerTimeManager() = default;
    ~ServerTimeManager() override = default;
    ServerDateTime ServerDate() const;
    static int64_t UptimeSeconds();
};
