/*
 * Keeps a server clock and turns its seconds into calendar values. SetServerTime stores the given
 * time with the uptime of that moment, and the readers add the uptime gone by since. For dates,
 * the zone and a fixed base are added to get seconds from 1970-01-01, which GetDateTimeBySeconds
 * splits with integer calendar arithmetic.
 */
#include "net/server_time_manager.h"

#include <cstdio>

#include "engine/device.h"
#include "engine/time.h"

namespace {

constexpr int64_t kServerEpoch = 946580400;
// The two bases are 18000 seconds apart, so for one server second GetDataTimeInfo gives a time
// five hours later than ServerDate.
constexpr int64_t kInfoEpoch = 946598400;

// Rounds down for negative values too, so the remainder stays at 0 or more: second -1 over 86400
// gives day -1, leaving second 86399. b must be positive.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
    // Counts from 1 March of year 0, which puts a leap day at the end of its year. Day 0 becomes
    // 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, and so 1970-01-01.
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int32_t>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int32_t IsoWeekday(int64_t days) {
    // 1970-01-01 was a Thursday (4).
    int64_t w = ((days % 7) + 7 + 3) % 7;  // 0 Monday
    return static_cast<int32_t>(w + 1);
}

}  // namespace

int64_t ServerTimeManager::UptimeSeconds() {
    return eng::Device::UptimeMillis() / 1000;
}

void ServerTimeManager::SetServerTime(int32_t serverTime, int32_t zoneHours) {
    ServerTime = serverTime;
    ServerZone = zoneHours;
    localTime = UptimeSeconds();
}

int32_t ServerTimeManager::GetCurrentServerTime() const {
    // With ServerTime 1000 given at uptime 50, uptime 80 gives 1030.
    return static_cast<int32_t>(UptimeSeconds() + ServerTime - localTime);
}

ServerDateTime ServerTimeManager::GetDateTimeBySeconds(int64_t seconds) {
    ServerDateTime t;
    int64_t days = FloorDiv(seconds, 86400);
    int64_t secs = seconds - days * 86400;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int32_t>(secs / 3600);
    t.minute = static_cast<int32_t>(secs % 3600 / 60);
    t.second = static_cast<int32_t>(secs % 60);
    t.weekday = IsoWeekday(days);
    return t;
}

ServerDateTime ServerTimeManager::ServerDate() const {
    return GetDateTimeBySeconds(int64_t(GetCurrentServerTime()) + int64_t(ServerZone) * 3600 + kServerEpoch);
}

int32_t ServerTimeManager::GetWeekDay() const {
    return ServerDate().weekday;
}

int32_t ServerTimeManager::CaculateWeekDay(int32_t year, int32_t month, int32_t day) {
    return IsoWeekday(DaysFromCivil(year, month, day));
}

int32_t ServerTimeManager::GetTodayLastSecond() const {
    ServerDateTime t = ServerDate();
    // Runs from 86400 at midnight down to 1, not 0, so GetTodayLastTime shows 24:00:00 at
    // midnight.
    return 86400 - (t.hour * 3600 + t.minute * 60 + t.second);
}

std::string ServerTimeManager::GetTodayLastTime() const {
    int32_t left = GetTodayLastSecond();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", left / 3600, left % 3600 / 60, left % 60);
    return buf;
}

int32_t ServerTimeManager::GetTodayTimeStamp() const {
    return GetCurrentServerTime() + GetTodayLastSecond();
}

int32_t ServerTimeManager::GetCurrentMonth() const {
    return ServerDate().month;
}

int32_t ServerTimeManager::GetClientDay() {
    // Goes by the device's own clock and zone, so changing them does change this day.
    int64_t local = static_cast<int64_t>(eng::Time::NowUnixSeconds()) + eng::Time::LocalUtcOffsetSeconds();
    return GetDateTimeBySeconds(local).day;
}

std::array<int32_t, 5> ServerTimeManager::GetDataTimeInfo(int32_t serverSeconds) const {
    ServerDateTime t = GetDateTimeBySeconds(int64_t(serverSeconds) + int64_t(ServerZone) * 3600 + kInfoEpoch);
    return {t.year, t.month, t.day, t.hour, t.minute};
}
