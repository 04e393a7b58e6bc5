#include "core/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/reset.h"

namespace {

std::atomic<int> g_made{0};
std::atomic<int> g_destroyed{0};

// A manager whose constructor is public, so a test can try the forbidden way.
class Probe : public Singleton<Probe> {
  public:
    Probe() {
        ++g_made;
        value = 42;
    }
    ~Probe() override { ++g_destroyed; }
    int value = 0;
};

class Slow : public Singleton<Slow> {
  public:
    Slow() {
        ++g_made;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

// A manager that, like a panel host, tells another one goodbye on its way out.
class Leaver : public Singleton<Leaver> {
  public:
    ~Leaver() override { Probe::Instance().value = -1; }
};

const char* const kMessage =
    "You have tried to create a new singleton class where you should have instanced it. "
    "Replace your \"new class()\" with \"class.Instance\"";

class SingletonTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        g_made = 0;
        g_destroyed = 0;
    }
};

TEST_F(SingletonTest, InstanceMakesOneObjectOnFirstUse) {
    EXPECT_FALSE(Probe::HasInstance());
    Probe& a = Probe::Instance();
    Probe& b = Probe::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.value, 42);
    EXPECT_EQ(g_made, 1);
}

TEST_F(SingletonTest, DirectConstructionThrowsBeforeAndAfterInstance) {
    for (bool instanceFirst : {false, true}) {
        ResetProcessState();
        g_made = 0;
        if (instanceFirst) Probe::Instance();
        try {
            auto p = std::make_unique<Probe>();
            FAIL() << "direct construction passed";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), kMessage);
        }
        // The check itself made the one instance when there was none.
        EXPECT_TRUE(Probe::HasInstance());
        EXPECT_EQ(g_made, 1) << "instanceFirst=" << instanceFirst;
        EXPECT_EQ(Probe::Instance().value, 42);
    }
}

TEST_F(SingletonTest, ResetDeletesManagersAndRunsHooks) {
    // Hooks live for the process, so the counter is a static one.
    static int hookRuns = 0;
    SingletonRegistry::AddResetHook([] { ++hookRuns; });
    hookRuns = 0;
    Probe::Instance().value = 7;
    ResetProcessState();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(hookRuns, 1);
    EXPECT_FALSE(Probe::HasInstance());
    EXPECT_EQ(Probe::Instance().value, 42) << "a fresh object";
    ResetProcessState();
    EXPECT_EQ(hookRuns, 2) << "hooks stay for later resets";
}

TEST_F(SingletonTest, ManagersMadeByAnotherManagersDestructorAreResetToo) {
    Leaver::Instance();
    Probe::Instance();  // newer: deleted first, then made again by ~Leaver
    ResetProcessState();
    EXPECT_FALSE(Leaver::HasInstance());
    EXPECT_FALSE(Probe::HasInstance());
    EXPECT_EQ(Probe::Instance().value, 42);
}

TEST_F(SingletonTest, TwoThreadsReachingInstanceTogetherMakeOneObject) {
    std::vector<Slow*> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &Slow::Instance(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(g_made, 1);
    for (Slow* s : seen) EXPECT_EQ(s, seen[0]);
}

}  // namespace
