// The further event hubs, the server clock, local reminders and debug shapes.
#include <gtest/gtest.h>

#include "../support/reset.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/runtime/harness.h"
#include "engine/time.h"
#include "net/debug_manager.h"
#include "net/event_hubs.h"
#include "net/local_push_manager.h"
#include "net/server_time_manager.h"
#include "tests/support/expect_log.h"

namespace {

class ServiceTest : public FreshProcessTest {};

TEST_F(ServiceTest, LogicHubCallsAHandlerOnceAndMessageHubKnowsNoId) {
    ExpectLog unknown("RegisterMsgEvent failed! ID: [1001]");
    int calls = 0;
    // Kept in a variable because the same handler is registered twice, then removed; the hub has
    // to recognise it as the one it already holds.
    HandlerEvent h = [&calls](const EventArg&) { ++calls; };
    auto& hub = LogicEventMgr::Instance();
    hub.RegisterLogicEvent(ELoigc_Event::Camera_HitClick, h);
    hub.RegisterLogicEvent(ELoigc_Event::Camera_HitClick, h);
    hub.ExecuteLogicEvent(ELoigc_Event::Camera_HitClick, 5);
    EXPECT_EQ(calls, 1);
    hub.UnRegisterLogicEvent(ELoigc_Event::Camera_HitClick, h);
    // Runs with no handler left, which has to be harmless and leave the count at 1.
    hub.ExecuteLogicEvent(ELoigc_Event::Camera_HitClick);
    EXPECT_EQ(calls, 1);
    // This event had no handler registered here, yet the logic hub returns an entry. The message
    // hub below returns null for an id it does not know.
    EXPECT_NE(hub.GetLogicEvent(ELoigc_Event::Camera_Double), nullptr);

    auto& msgs = MessageEventMgr::Instance();
    msgs.RegisterMsgEvent(1001, h);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "RegisterMsgEvent failed! ID: [1001] "));
    // Since the registration was refused, the handler is not called and only a warning is logged.
    // The final count is still the 1 from the logic hub.
    msgs.ExecuteMsgEvent(1001, {});
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "ExecuteMsgEvent failed! ID: [1001] "));
    EXPECT_EQ(msgs.GetMsgEvent(1001), nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(ServiceTest, ServerClockCountsWithUptimeNotTheDeviceClock) {
    eng::HarnessOptions o;
    o.useGameStart = false;
    eng::Harness h(o);
    auto& clock = ServerTimeManager::Instance();
    clock.SetServerTime(1000, 8);
    // Moves the wall clock after the server time was set. A clock based on it would jump here.
    eng::Time::SetWallClockStart(0);  // the device clock jumps; the server clock does not
    h.Seconds(5.5);
    // 5.5 seconds have passed and only whole ones count: 1000 + 5. The 8 given above does not
    // enter into this value.
    EXPECT_EQ(clock.GetCurrentServerTime(), 1005);
}

TEST_F(ServiceTest, ServerDates) {
    // Weekdays run from 1 for Monday to 7 for Sunday; the dates are a Monday, a Friday just after
    // a leap day, and a Sunday.
    EXPECT_EQ(ServerTimeManager::CaculateWeekDay(2024, 1, 1), 1);
    EXPECT_EQ(ServerTimeManager::CaculateWeekDay(2024, 3, 1), 5);
    EXPECT_EQ(ServerTimeManager::CaculateWeekDay(2023, 12, 31), 7);

    auto& clock = ServerTimeManager::Instance();
    clock.SetServerTime(0, 0);
    EXPECT_EQ(clock.GetDataTimeInfo(0), (std::array<int32_t, 5>{1999, 12, 31, 0, 0}));

    // Server date = server time + 946,580,400 s: 1999-12-30 19:00:00 at 0.
    // 17,990 s later it reads 23:59:50.
    clock.SetServerTime(17990, 0);
    EXPECT_EQ(clock.GetTodayLastSecond(), 10);
    EXPECT_EQ(clock.GetTodayLastTime(), "00:00:10");
    // The next midnight in server time: 17,990 + 10 seconds left.
    EXPECT_EQ(clock.GetTodayTimeStamp(), 18000);
    EXPECT_EQ(clock.GetCurrentMonth(), 12);
    clock.SetServerTime(18000, 0);  // midnight
    // At midnight itself a whole day remains, so the text is "24:00:00" and not "00:00:00".
    EXPECT_EQ(clock.GetTodayLastTime(), "24:00:00");
    EXPECT_EQ(clock.GetWeekDay(), 5);  // 1999-12-31 was a Friday
    // The second argument shifts the date by whole hours: 14,400 + 1 x 3,600 = 18,000, which is
    // the same midnight as above.
    clock.SetServerTime(18000 - 3600, 1);
    EXPECT_EQ(clock.GetTodayLastTime(), "24:00:00");
}

struct DelayCase {
    const char* name;
    // Given as hour, minute, second and weekday. In the target below, weekday 0 stands for no
    // particular day, so the next matching time of day is used.
    LocalPushManager::LocalClock now;
    int32_t hour, minute, weekday;
    int64_t ms;
};

TEST(LocalPush, DelayTime) {
    // From 8:30:15 to 9:00 is 1,785 seconds. At 9:00:10 the 9:00 push has already passed, leaving
    // 86,400 - 10. On the same weekday at 10:00 it is seven days less one hour, 601,200 seconds.
    // Going from weekday 5 to 3 wraps round the week in five days. Minute 61 simply runs into the
    // next hour.
    const DelayCase cases[] = {
        {"later_today", {8, 30, 15, 0}, 9, 0, 0, 1785000},
        {"this_minute_counts_to_tomorrow", {9, 0, 10, 0}, 9, 0, 0, 86390000},
        {"same_weekday_passed", {10, 0, 0, 3}, 9, 0, 3, 601200000},
        {"weekday_ahead_today", {8, 0, 0, 1}, 9, 0, 3, (3600 + 2 * 86400) * 1000LL},
        {"weekday_before_today", {8, 0, 0, 5}, 9, 0, 3, (3600 + 5 * 86400) * 1000LL},
        {"minute_past_59", {10, 0, 0, 0}, 10, 61, 0, 61 * 60 * 1000LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalPushManager::DelayTime(c.hour, c.minute, c.weekday, c.now), c.ms);
    }
}

TEST_F(ServiceTest, LocalPushSchedulesThroughThePlatform) {
    // Records what would be scheduled. It has to be installed before the manager is asked to
    // register pushes.
    auto rec = std::make_shared<platform::RecordingNotifications>();
    platform::SetLocalNotifications(rec);
    LocalPushManager* push = LocalPushManager::GetInstance();
    EXPECT_EQ(push, LocalPushManager::GetInstance());
    push->RegisterLocalPush(7, "体力", "体力已满", 9, 0);
    push->RetisterTestPush();
    ASSERT_EQ(rec->Scheduled().size(), 2u);
    // The ordinary push carries -1 and does not repeat on a period, whereas the test push repeats
    // every 600,000 ms, which is ten minutes.
    EXPECT_EQ(rec->Scheduled()[0].repeatMs, -1);
    const auto& test = rec->Scheduled()[1];
    EXPECT_EQ(test.id, 100);
    EXPECT_EQ(test.notification.title, "local 测试");
    EXPECT_EQ(test.repeatMs, 600000);
    EXPECT_EQ(test.notification.vibrate, (std::vector<int64_t>{200, 100, 100, 200, 200, 100}));

    // Switching 100 on adds no further entry, as the unchanged count shows.
    push->SetLocalPush(100, true);
    EXPECT_EQ(rec->Scheduled().size(), 2u);
    push->SetLocalPush(2, false);
    EXPECT_FALSE(push->physical_full);
    push->SetLocalPush(100, false);
    // Both entries are gone by now, push 7 as well as 100.
    EXPECT_TRUE(rec->Scheduled().empty());
}

TEST_F(ServiceTest, DebugShapesOnlyWithTheSwitch) {
    DebugManager* dbg = DebugManager::GetInstace();
    const std::vector<eng::Vector3> three{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    dbg->ShowPostionList(three);
    dbg->ShowSphere(0, 0, 0, 1);
    EXPECT_TRUE(dbg->Markers().empty());
    EXPECT_EQ(eng::GameObject::Find("Sphere"), nullptr);

    dbg->isDebug = true;
    // Showing the same three points twice leaves three markers, not six.
    dbg->ShowPostionList(three);
    dbg->ShowPostionList(three);
    EXPECT_EQ(dbg->Markers().size(), 3u);
    // No marker stands at this position, so nothing is removed; the next call matches one exactly.
    dbg->clearPostion(9, 9, 9);
    EXPECT_EQ(dbg->Markers().size(), 3u);
    dbg->clearPostion(2, 0, 0);
    EXPECT_EQ(dbg->Markers().size(), 2u);
    dbg->ShowSkillRangeRect({0, 0, 0}, {0, 45, 0}, 20, 10);
    eng::GameObject* plane = eng::GameObject::Find("Plane");
    ASSERT_NE(plane, nullptr);
    // The sizes 20 and 10 end up as z and x scale, each divided by ten, while y stays 1.
    EXPECT_EQ(plane->transform()->localScale, eng::Vector3(1.0f, 1.0f, 2.0f));
    // Clearing has to work with the switch off, or markers drawn earlier could not be removed.
    dbg->isDebug = false;
    dbg->clearPostionList();
    EXPECT_TRUE(dbg->Markers().empty());
}

}  // namespace

namespace {

// Unnamed namespaces within one source file are the same namespace, so this is the ServiceTest
// fixture from above.
TEST_F(ServiceTest, ServerClockRunsPastTheOld32BitUptimeWrap) {
    // 30 days of uptime: a 32-bit millisecond counter would have wrapped.
    eng::Device::SetUptimeAtStart(30LL * 24 * 3600 * 1000);
    auto& clock = ServerTimeManager::Instance();
    clock.SetServerTime(5000, 0);
    EXPECT_EQ(clock.GetCurrentServerTime(), 5000);
    // One more day of uptime, with SetServerTime not called again, has to move the server clock by
    // 86,400 seconds.
    eng::Device::SetUptimeAtStart(31LL * 24 * 3600 * 1000);
    EXPECT_EQ(clock.GetCurrentServerTime(), 5000 + 86400);
}

}  // namespace
