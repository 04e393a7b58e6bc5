// Calling a component's method by name after a delay, and the device uptime.
#include "engine/invoke.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/support/expect_log.h"

using namespace eng;

namespace {

// The invoked methods take no arguments and so cannot be handed a test's local list. They write
// here, and the fixture clears it before each test.
std::vector<std::string> journal;

class Probe : public Component {
    QORV_COMPONENT(Probe)
  public:
    void Hide() { journal.push_back(name() + " Hide @" + std::to_string(Time::frameCount())); }
    void Ping() { journal.push_back(name() + " Ping"); }
    void Boom() { throw std::runtime_error("boom"); }
};
// Ping is not virtual and only hides the one in Probe. Which of the two runs by name therefore
// depends on the entry defined for the component's own class.
class LoudProbe : public Probe {
    QORV_COMPONENT(LoudProbe)
  public:
    void Ping() { journal.push_back(name() + " PING"); }
};

class InvokeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineState();
        Time::SetFixedFrameTime(1.0 / 30.0);
        MainThreadDispatcher::SetMainThread();
        journal.clear();
        Invoker::Define<Probe>("Hide", &Probe::Hide);
        Invoker::Define<Probe>("Ping", &Probe::Ping);
        Invoker::Define<Probe>("Boom", &Probe::Boom);
        Invoker::Define<LoudProbe>("Ping", &LoudProbe::Ping);
    }
    void TearDown() override { ResetEngineState(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The drain comes before the frame, so a call that falls due runs while frameCount
            // still shows the last finished frame.
            MainThreadDispatcher::Drain();
            World::Get().Frame();
        }
    }
    static Probe* Make(const std::string& name) { return GameObject::Create(name)->AddComponent<Probe>(); }
};

}  // namespace

TEST_F(InvokeTest, WaitsOnTheClockTheCallerAsksFor) {
    struct Case {
        const char* name;
        InvokeClock clock;
        double timeScale;
        std::string expected;  // "" when it must not run within 60 frames
    };
    // Asked after frame 1; 0.5 s is 15 frames of 1/30 s; the call runs in the
    // drain at the start of the frame after them, like a Delay.
    const Case cases[] = {
        {"game time", InvokeClock::Scaled, 1, "p Hide @16"},
        {"game time at double speed", InvokeClock::Scaled, 2, "p Hide @9"},
        {"frozen game time", InvokeClock::Scaled, 0, ""},
        {"real time ignores the time scale", InvokeClock::Real, 0, "p Hide @16"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The methods are not defined again after this reset, so the rows rely on the definitions
        // from SetUp surviving it.
        ResetEngineState();
        Time::SetFixedFrameTime(1.0 / 30.0);
        journal.clear();
        // At scale 2 each frame brings 2/30 s of game time, so 0.5 s takes 7.5 frames and the call
        // waits for the eighth: asked after frame 1, it runs at 9.
        Time::setTimeScale(k.timeScale);
        auto* p = Make("p");
        Frames(1);
        // True means only that the call was accepted; the frozen row gets it too, although its
        // method does not run.
        EXPECT_TRUE(Invoker::Invoke(p, "Hide", 0.5, k.clock));
        Frames(60);
        EXPECT_EQ(journal,
                  k.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.expected});
    }
}

TEST_F(InvokeTest, OrderCancelDestroyAndInheritance) {
    auto* a = Make("a");
    auto* b = Make("b");
    auto* loud = GameObject::Create("loud")->AddComponent<LoudProbe>();
    Invoker::Invoke(a, "Ping", 0.2);
    Invoker::Invoke(b, "Ping", 0.1);
    Invoker::Invoke(loud, "Ping", 0.1);
    Invoker::Invoke(loud, "Hide", 0.1);  // found on the base class
    Invoker::Invoke(b, "Hide", 0.3);
    Invoker::Invoke(a, "Hide", 0.3);
    // Cancelling by name removes only Hide. The Ping asked for on the same component stays, as the
    // next two checks show.
    Invoker::Cancel(a, "Hide");
    EXPECT_TRUE(Invoker::IsInvoking(a));
    EXPECT_FALSE(Invoker::IsInvoking(a, "Hide"));
    GameObject::Destroy(b->gameObject());
    EXPECT_FALSE(Invoker::IsInvoking(b)) << "a destroyed component's calls are gone";
    Frames(30);
    // A delay of 0.1 s is three frames from frame 0, hence @3. The two calls on loud fall due
    // together and run in the order they were asked for; the Ping on a follows at 0.2 s, after six
    // frames.
    EXPECT_EQ(journal, (std::vector<std::string>{"loud PING", "loud Hide @3", "a Ping"}));
    EXPECT_FALSE(Invoker::IsInvoking(a));
}

TEST_F(InvokeTest, UnknownNamesAndFailingMethods) {
    ExpectLog failed({"Invoke: Probe has no method Vanish", "Invoke of Hide on a null component", "boom"});
    auto* p = Make("p");
    EXPECT_FALSE(Invoker::Invoke(p, "Vanish", 0.1));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Probe has no method Vanish"));
    EXPECT_FALSE(Invoker::Invoke(nullptr, "Hide", 0.1));
    // Both calls are due at once and the throwing one comes first, so the journal shows that its
    // exception does not stop the Ping behind it.
    Invoker::Invoke(p, "Boom", 0);
    Invoker::Invoke(p, "Ping", 0);
    Frames(2);
    EXPECT_TRUE(Log::Contains(LogLevel::Exception, "boom"));
    EXPECT_EQ(journal, std::vector<std::string>{"p Ping"});
}

TEST_F(InvokeTest, UptimeAdvancesWithTheEngineClock) {
    const int64_t start = Device::UptimeMillis();
    Time::setTimeScale(0);
    Frames(30);
    EXPECT_EQ(Device::UptimeMillis() - start, 1000) << "30 fixed frames of 1/30 s, whatever the time scale";
    // This replaces the uptime the device had at the start, not the time passed since: 5 + 1000 =
    // 1005.
    Device::SetUptimeAtStart(5);
    EXPECT_EQ(Device::UptimeMillis(), 1005);
    ResetEngineState();
    Time::SetFixedFrameTime(1.0 / 30.0);
    // No frame has run since the reset, so equality with start shows that the reset undoes both
    // the elapsed time and the changed start value.
    EXPECT_EQ(Device::UptimeMillis(), start);
}
