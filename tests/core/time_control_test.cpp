/*
 * Drives the TimeControl singleton through the engine's fixed-step clock, so each expected time is
 * exact and no test waits for real time to pass. Tests set a frame length, advance frames with
 * BeginFrame, and compare scaled game time, real time and the server clock. Others pin the date
 * arithmetic beneath these clocks: rounding to Unix milliseconds, calendar parts and the time zone
 * offset.
 */
#include "core/time_control.h"

#include <gtest/gtest.h>

#include "engine/time.h"
#include "tests/support/reset.h"

namespace {

class TimeControlTest : public FreshProcessTest {
  protected:
    // Looks the instance up on each call, because ResetProcessState deletes the manager and a
    // stored reference would dangle afterwards.
    static TimeControl& tc() { return TimeControl::Instance(); }
};

TEST_F(TimeControlTest, DoubleSpeedSwitchActsOnTheEngineTimeScale) {
    EXPECT_FALSE(tc().DoubleSpeed());
    tc().ToggleDoubleSpeed();
    EXPECT_TRUE(tc().DoubleSpeed());
    EXPECT_DOUBLE_EQ(eng::Time::timeScale(), 2.0);
    tc().SetTimeScale(0.5f);
    // The requested scale is kept apart from the doubling: 0.5 requested gives 0.5 * 2 = 1.0 here,
    // and switching double speed off brings back 0.5.
    EXPECT_DOUBLE_EQ(eng::Time::timeScale(), 1.0) << "doubled while double speed is on";
    tc().ToggleDoubleSpeed();
    EXPECT_FALSE(tc().DoubleSpeed());
    EXPECT_DOUBLE_EQ(eng::Time::timeScale(), 0.5);
    tc().SetTimeScale(1.0f);
    EXPECT_DOUBLE_EQ(eng::Time::timeScale(), 1.0);
}

TEST_F(TimeControlTest, GameTimeAndFrameTimeAreScaled) {
    eng::Time::SetFixedFrameTime(0.1);
    tc().SetTimeScale(0.5f);
    for (int i = 0; i < 4; ++i) eng::Time::BeginFrame();
    EXPECT_FLOAT_EQ(tc().GetDeltaTime(), 0.05f);
    // Four frames of 0.1 s at scale 0.5 add 4 * 0.05 = 0.2 s of game time, while real time ignores
    // the scale and reaches 0.4 s.
    EXPECT_FLOAT_EQ(tc().GetTime(), 0.2f);
    EXPECT_FLOAT_EQ(tc().GetRealTime(), 0.4f);
}

TEST_F(TimeControlTest, StartTimeIsUtcUnixMilliseconds) {
    EXPECT_EQ(tc().Now(), 0) << "0 until initialised";
    tc().InitializeTimecontrol();
    EXPECT_EQ(tc().Now(), eng::Time::NowUnixMillis());
    EXPECT_EQ(tc().Now(), 1767225600000) << "the fixed-step runs' wall clock start";
}

TEST_F(TimeControlTest, UnixTimeOfDates) {
    struct Case {
        DateTime date;
        int64_t ms;
    } cases[] = {
        {DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc), 0},
        {DateTime(2026, 1, 1, 0, 0, 0, DateTimeKind::Utc), 1767225600000},
        {DateTime(2010, 1, 1, 0, 0, 0, DateTimeKind::Utc), 1262304000000},
        {DateTime(1969, 12, 31, 23, 59, 59, DateTimeKind::Utc), -1000},
        {DateTime(DateTime::TicksAtUnixEpoch + 5000, DateTimeKind::Utc), 0},   // half: to even
        {DateTime(DateTime::TicksAtUnixEpoch + 15000, DateTimeKind::Utc), 2},  // half: to even
        {DateTime(DateTime::TicksAtUnixEpoch + 15001, DateTimeKind::Utc), 2},
        {DateTime(DateTime::TicksAtUnixEpoch - 15000, DateTimeKind::Utc), -2},
        // Not marked UTC: local time, which is UTC in fixed-step runs.
        {DateTime(1970, 1, 2), 86400000},
    };
    // A millisecond is 10000 ticks, so 5000 ticks is 0.5 ms and rounds to 0, 15000 is 1.5 ms and
    // rounds to 2, and -15000 rounds to -2.
    for (const auto& c : cases) EXPECT_EQ(TimeControl::ToUnixTime(c.date), c.ms) << c.date.ticks;
}

TEST_F(TimeControlTest, ServerClockAndNowDateTime) {
    // Marking the start as the current moment makes the elapsed time zero, so NowTime returns the
    // server's 1500 ms unchanged.
    tc().SetM_startTime(DateTime::Now());
    tc().SetServerStartTime(1500);
    EXPECT_EQ(tc().NowTime(), 1500);
    DateTime d = tc().NowDateTime(8);
    // 1500 ms plus 8 hours is 08:00:01.5; equality with a whole-second date shows that the half
    // second is dropped.
    EXPECT_EQ(d, DateTime(1970, 1, 1, 8, 0, 1));
    EXPECT_EQ(d.Hour(), 8);
    EXPECT_EQ(d.Second(), 1);

    // Time passes on the engine's wall clock.
    eng::Time::SetFixedFrameTime(0.25);
    // Four frames of 0.25 s add 1000 ms to the server's 1500.
    for (int i = 0; i < 4; ++i) eng::Time::BeginFrame();
    EXPECT_EQ(tc().NowTime(), 2500);
}

TEST_F(TimeControlTest, DateParts) {
    struct Case {
        // The dates cover tick zero, the epoch, a leap day, the second before the epoch, and 1
        // March 2100, which follows 28 February because 2100 is not a leap year.
        int y, mo, d, h, mi, s;
    } cases[] = {{1, 1, 1, 0, 0, 0},
                 {1970, 1, 1, 0, 0, 0},
                 {2024, 2, 29, 13, 45, 7},
                 {1969, 12, 31, 23, 59, 59},
                 {2100, 3, 1, 0, 0, 1}};
    for (const auto& c : cases) {
        DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Minute(), c.mi);
        EXPECT_EQ(t.Second(), c.s);
    }
    EXPECT_EQ(DateTime(1, 1, 1).ticks, 0);
    EXPECT_EQ(DateTime(1970, 1, 1).AddHours(1.5), DateTime(1970, 1, 1, 1, 30, 0));
}

TEST_F(TimeControlTest, ResetGivesAFreshClock) {
    tc().ToggleDoubleSpeed();
    tc().InitializeTimecontrol();
    ResetProcessState();
    EXPECT_FALSE(tc().DoubleSpeed());
    EXPECT_EQ(tc().Now(), 0);
}

}  // namespace
