#pragma once
// The game's notions of time in one object: the engine's game time and frame
// time, the global time scale with a double-speed switch, Unix milliseconds
// at start, and a server clock (server start time plus local time since).
#include <cstdint>

enum class DateTimeKind { Unspecified, Utc, Local };

// A date and time in 100 ns ticks since 0001-01-01 00:00, marked UTC, local
// or unspecified (which counts as local when converted).
struct DateTime {
    static constexpr int64_t TicksPerMillisecond = 10000;
    static constexpr int64_t TicksPerSecond = 10000000;
    static constexpr int64_t TicksAtUnixEpoch = 621355968000000000LL;

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    DateTime() = default;
    DateTime(int64_t t, DateTimeKind k) : ticks(t), kind(k) {}
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             DateTimeKind k = DateTimeKind::Unspecified);

    // The engine's wall clock now, in local time / in UTC.
    static DateTime Now();
    static DateTime UtcNow();

    // Whole milliseconds of a tick count, halves to even.
    static int64_t RoundTicksToMillis(int64_t ticks);

    DateTime AddSeconds(int64_t seconds) const { return {ticks + seconds * TicksPerSecond, kind}; }
    // Rounded to the nearest millisecond.
    DateTime AddHours(double hours) const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks == b.ticks; }
};

class TimeControl {
  public:
    static TimeControl& Instance();

    // Now = the UTC time in Unix milliseconds.
    void InitializeTimecontrol();
    // Scaled game time since start, at the beginning of the frame.
    float GetTime() const;
    // Real time since start, whatever the time scale.
    float GetRealTime() const;
    // The frame's scaled frame time.
    float GetDeltaTime() const;
    // Sets the engine's time scale, doubled while double speed is on.
    void SetTimeScale(float scale);
    void ToggleDoubleSpeed();

    // The server clock: local time now minus M_startTime, plus ServerStartTime.
    int64_t NowTime() const;
    // Unix milliseconds of a date (a date not marked UTC counts as local).
    static int64_t ToUnixTime(const DateTime& date);
    // 1970-01-01 00:00 plus the whole seconds of NowTime, plus `hours`.
    DateTime NowDateTime(double hours) const;

    bool DoubleSpeed() const { return m_bDoubleSpeed; }
    void SetDoubleSpeed(bool on) { m_bDoubleSpeed = on; }
    int64_t Now() const { return m_Now; }
    void SetNow(int64_t ms) { m_Now = ms; }
    const DateTime& M_startTime() const { return m_startTime; }
    void SetM_startTime(const DateTime& t) { m_startTime = t; }
    int64_t ServerStartTime() const { return m_ServerStartTime; }
    void SetServerStartTime(int64_t ms) { m_ServerStartTime = ms; }

  private:
    bool m_bDoubleSpeed = false;
    int64_t m_Now = 0;
    DateTime m_startTime;
    int64_t m_ServerStartTime = 0;
};
