/*
 * Converts between calendar dates, 100 ns ticks and Unix milliseconds, and puts the engine's
 * clocks behind one TimeControl object. Dates pass through a day number worked out in integers,
 * and local time is UTC plus the engine's offset. NowTime adds the local time elapsed since the
 * start time to the server start time, and NowDateTime turns the result back into a date.
 */
#include "core/time_control.h"

#include <cmath>

#include "core/singleton.h"
#include "engine/time.h"

namespace {
TimeControl& Holder() {
    static TimeControl gInstance;
    return gInstance;
}
// Assigns over the object in place, so references from Instance() stay valid across a reset.
const bool kReset = (SingletonRegistry::AddResetHook([] { Holder() = TimeControl{}; }), true);

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y is 1969, era 4 and doe 135080, so 584388 + 135080 - 719468 gives day 0.
    return era * 146097 + doe - 719468;
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections remove leap days before dividing. On the last day of a cycle, doe 146096
    // becomes 145999 and yields year 399, where a plain division would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}
constexpr int64_t kTicksPerDay = 864000000000LL;
int64_t FloorDiv(int64_t a, int64_t b) {
    // Rounds down where C++ division rounds towards zero: -1 by 10000 gives -1, not 0. Dates
    // before 1970 need this to keep their time of day positive.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind k) : kind(k) {
    const int64_t days = DaysFromCivil(year, month, day);
    ticks =
        TicksAtUnixEpoch + days * kTicksPerDay + (hour * 3600LL + minute * 60LL + second) * TicksPerSecond;
}

DateTime DateTime::UtcNow() {
    return {eng::Time::NowUnixMillis() * TicksPerMillisecond + TicksAtUnixEpoch, DateTimeKind::Utc};
}
DateTime DateTime::Now() {
    const int64_t local = eng::Time::NowUnixMillis() + eng::Time::LocalUtcOffsetSeconds() * 1000;
    return {local * TicksPerMillisecond + TicksAtUnixEpoch, DateTimeKind::Local};
}

int64_t DateTime::RoundTicksToMillis(int64_t t) {
    int64_t q = FloorDiv(t, TicksPerMillisecond);
    const int64_t r = t - q * TicksPerMillisecond;  // 0 .. 9999
    // 15000 ticks lie halfway and go from odd 1 up to 2; 25000 ticks stay at even 2.
    if (r > TicksPerMillisecond / 2 || (r == TicksPerMillisecond / 2 && (q & 1) != 0)) ++q;
    return q;
}

DateTime DateTime::AddHours(double hours) const {
    const double ms = hours * 3600000.0;
    // The cast cuts towards zero, so adding or taking 0.5 first rounds halves away from zero,
    // unlike RoundTicksToMillis.
    const int64_t whole = static_cast<int64_t>(ms + (ms >= 0 ? 0.5 : -0.5));
    return {ticks + whole * TicksPerMillisecond, kind};
}

namespace {
void Parts(int64_t ticks, int& y, int& mo, int& d, int& h, int& mi, int& s) {
    const int64_t rel = ticks - DateTime::TicksAtUnixEpoch;
    const int64_t days = FloorDiv(rel, kTicksPerDay);
    // One tick before the epoch gives day -1 and second 86399, which reads as 23:59:59.
    const int64_t inDay = (rel - days * kTicksPerDay) / DateTime::TicksPerSecond;
    CivilFromDays(days, y, mo, d);
    h = static_cast<int>(inDay / 3600);
    mi = static_cast<int>(inDay / 60 % 60);
    s = static_cast<int>(inDay % 60);
}
}  // namespace

#define QORV_DATE_PART(Name, var)         \
    int DateTime::Name() const {          \
        int y, mo, d, h, mi, s;           \
        Parts(ticks, y, mo, d, h, mi, s); \
        return var;                       \
    }
QORV_DATE_PART(Year, y)
QORV_DATE_PART(Month, mo)
QORV_DATE_PART(Day, d)
QORV_DATE_PART(Hour, h)
QORV_DATE_PART(Minute, mi)
QORV_DATE_PART(Second, s)
#undef QORV_DATE_PART

TimeControl& TimeControl::Instance() {
    return Holder();
}

void TimeControl::InitializeTimecontrol() {
    m_Now = DateTime::RoundTicksToMillis(DateTime::UtcNow().ticks - DateTime::TicksAtUnixEpoch);
}

float TimeControl::GetTime() const {
    return static_cast<float>(eng::Time::time());
}
float TimeControl::GetRealTime() const {
    return static_cast<float>(eng::Time::realtimeSinceStartup());
}
float TimeControl::GetDeltaTime() const {
    return static_cast<float>(eng::Time::deltaTime());
}

void TimeControl::SetTimeScale(float scale) {
    eng::Time::setTimeScale(m_bDoubleSpeed ? scale * 2.0f : scale);
}

void TimeControl::ToggleDoubleSpeed() {
    // Scales the engine's current value, so a scale of 1.5 becomes 3 and returns to 1.5 on the
    // next toggle.
    eng::Time::setTimeScale(eng::Time::timeScale() * (m_bDoubleSpeed ? 0.5 : 2.0));
    m_bDoubleSpeed = !m_bDoubleSpeed;
}

int64_t TimeControl::NowTime() const {
    return DateTime::RoundTicksToMillis(DateTime::Now().ticks - m_startTime.ticks) + m_ServerStartTime;
}

int64_t TimeControl::ToUnixTime(const DateTime& date) {
    int64_t utc = date.ticks;
    if (date.kind != DateTimeKind::Utc) utc -= eng::Time::LocalUtcOffsetSeconds() * DateTime::TicksPerSecond;
    return DateTime::RoundTicksToMillis(utc - DateTime::TicksAtUnixEpoch);
}

DateTime TimeControl::NowDateTime(double hours) const {
    // A NowTime of 90500 with 5.5 hours gives 1970-01-01 05:31:30.
    return DateTime(1970, 1, 1).AddSeconds(NowTime() / 1000).AddHours(hours);
}
