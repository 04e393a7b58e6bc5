/*
 * Exercises ObjectPool and QuickList through their public calls. A pool test initializes a local
 * pool with a factory and limits, rents objects, and gives them back by the key the pool reports
 * for them. Items report construction, reset and disposal to a Tracker owned by the fixture, which
 * lets a test tell which object was destroyed and in what order. The list tests need no fixture
 * and follow capacity and element order through growth, removal and trimming.
 */
#include "core/object_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/quick_list.h"
#include "engine/log.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"

namespace {

// Records what the pool does to its objects.
struct Tracker {
    int made = 0;
    int resets = 0;
    std::vector<int> disposed;  // ids in disposal order
};

struct Item : IPooledObjSupporter {
    // Pre-increment numbers the items from 1 in making order, so the item at index i of a list of
    // first rents has id i + 1. The shrink test relies on this to translate between positions and
    // ids.
    explicit Item(Tracker* t) : tracker(t), id(++t->made) {}
    void Reset() override { ++tracker->resets; }
    void Dispose() override { tracker->disposed.push_back(id); }
    Tracker* tracker;
    int id;
};

struct PlainItem {
    int value = 7;
};

class ObjectPoolTest : public FreshProcessTest {
  protected:
    // The factory captures the fixture and hands each item a raw pointer to its tracker. Pools are
    // locals of the test bodies, so the tracker still exists while a pool is torn down.
    ObjectPool<Item>::Maker Maker() {
        return [this] { return std::make_unique<Item>(&tracker); };
    }
    Tracker tracker;
};

// Out-of-range bounds are adjusted rather than refused: -3 and -3 still initialize and become 1
// and 2. In each row the shrink point ends up below the minimum.
TEST_F(ObjectPoolTest, InitializeClampsBoundsAndComputesShrinkPoint) {
    struct Case {
        int32_t min, max;
        int32_t wantMin, wantMax, wantShrinkPoint;
    } cases[] = {
        {0, 1, 1, 2, 0},         // no shrink ever allowed
        {20, 512, 20, 512, 19},  // the timer pool
        {5, 10, 5, 10, 2},
        {-3, -3, 1, 2, 0},
    };
    for (const auto& c : cases) {
        ObjectPool<Item> pool;
        EXPECT_TRUE(pool.Initialize(Maker(), c.min, c.max));
        EXPECT_EQ(pool.MinObjCount(), c.wantMin) << c.min << "," << c.max;
        EXPECT_EQ(pool.MaxObjCount(), c.wantMax) << c.min << "," << c.max;
        EXPECT_EQ(pool.ShrinkPoint(), c.wantShrinkPoint) << c.min << "," << c.max;
        EXPECT_EQ(pool.CurObjCount(), 0) << "Initialize makes no object";
    }
}

TEST_F(ObjectPoolTest, GrowsOneObjectPerRentAndHandsOutIdleInMakingOrder) {
    ObjectPool<Item> pool;
    pool.Initialize(Maker(), 2, 10);
    Item* a = pool.RentObject();
    Item* b = pool.RentObject();
    Item* c = pool.RentObject();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(pool.CurObjCount(), 3);
    EXPECT_EQ(pool.IdleObjCount(), 0);
    // c goes back before a, so a pool that ordered its idle objects by return time would hand out
    // c first.
    pool.GiveBackObject(pool.KeyOf(c));
    pool.GiveBackObject(pool.KeyOf(a));
    EXPECT_EQ(tracker.resets, 2);
    // The first idle in making order, not the last given back.
    EXPECT_EQ(pool.RentObject(), a);
    EXPECT_EQ(pool.RentObject(), c);
    // Both rents were met from idle objects; a fourth item would have raised the count.
    EXPECT_EQ(pool.CurObjCount(), 3);
}

TEST_F(ObjectPoolTest, TimerPoolShrinksToMinimumWhenMostlyIdleAndNeverDestroysRented) {
    ObjectPool<Item> pool;
    pool.Initialize(Maker(), 20, 512);
    std::vector<Item*> rented;
    // Renting 300 without a return puts the pool far above its minimum of 20, so a later shrink
    // has something to destroy.
    for (int i = 0; i < 300; ++i) rented.push_back(pool.RentObject());
    ASSERT_EQ(pool.CurObjCount(), 300);

    int shrinks = 0;
    pool.AddPoolShrinked([&] { ++shrinks; });
    // Give back from the front: 282 give-backs leave 18 rented.
    for (int i = 0; i < 281; ++i) pool.GiveBackObject(pool.KeyOf(rented[static_cast<size_t>(i)]));
    EXPECT_EQ(pool.CurObjCount(), 300) << "19 rented is not below the shrink point";
    EXPECT_EQ(shrinks, 0);

    // This return drops the rented count from 19 to 18, below the shrink point of 19. The pool
    // goes from 300 to its minimum of 20 by destroying 280 idle objects, which leaves the 18
    // rented ones and 2 idle.
    pool.GiveBackObject(pool.KeyOf(rented[281]));
    EXPECT_EQ(pool.CurObjCount(), 20);
    EXPECT_EQ(pool.IdleObjCount(), 2);
    EXPECT_EQ(shrinks, 1);
    // Destroyed front to back among the idle ones; the last two given back stay.
    ASSERT_EQ(tracker.disposed.size(), 280u);
    EXPECT_EQ(tracker.disposed.front(), 1);
    // Ids 1 to 280 are gone. Ids 281 and 282, at indexes 280 and 281, are the two idle survivors.
    EXPECT_EQ(tracker.disposed.back(), 280);
    std::set<int> gone(tracker.disposed.begin(), tracker.disposed.end());
    for (size_t i = 282; i < rented.size(); ++i) {
        // The index is turned into an id by adding 1. A nonzero key then confirms that the pool
        // still knows the object.
        EXPECT_FALSE(gone.count(static_cast<int>(i) + 1)) << "rented object destroyed";
        EXPECT_NE(pool.KeyOf(rented[i]), 0);
    }

    // Later give-backs find 20 objects and shrink no more.
    for (size_t i = 282; i < rented.size(); ++i) pool.GiveBackObject(pool.KeyOf(rented[i]));
    EXPECT_EQ(pool.CurObjCount(), 20);
    EXPECT_EQ(pool.IdleObjCount(), 20);
    EXPECT_EQ(shrinks, 1);
}

TEST_F(ObjectPoolTest, FullPoolAnswersRentWithNothingAndLogsNothing) {
    ObjectPool<Item> pool;
    pool.Initialize(Maker(), 1, 3);
    for (int i = 0; i < 3; ++i) ASSERT_NE(pool.RentObject(), nullptr);
    // Emptying the log here ties the check below to the refused fourth rent alone.
    eng::Log::Clear();
    EXPECT_EQ(pool.RentObject(), nullptr);
    EXPECT_TRUE(eng::Log::Captured().empty());
    EXPECT_EQ(pool.CurObjCount(), 3);
}

TEST_F(ObjectPoolTest, FailedConstructionCapsThePoolAtItsSize) {
    ExpectLog full("used out!!!!! no memory");
    ObjectPool<Item> pool;
    int calls = 0;
    pool.Initialize(
        [&]() -> std::unique_ptr<Item> {
            // The text starts with a space because the pool appends it directly to its own "used
            // out!!!!!" message.
            if (++calls > 2) throw std::runtime_error(" no memory");
            return std::make_unique<Item>(&tracker);
        },
        5, 10);
    int useOut = 0;
    pool.AddMemoryUseOut([&] { ++useOut; });
    ASSERT_NE(pool.RentObject(), nullptr);
    ASSERT_NE(pool.RentObject(), nullptr);
    EXPECT_EQ(pool.RentObject(), nullptr);
    EXPECT_EQ(useOut, 1);
    // Two objects exist when the third construction throws, so both limits drop to 2: the maximum
    // from 10 and the minimum from 5.
    EXPECT_EQ(pool.MaxObjCount(), 2);
    EXPECT_EQ(pool.MinObjCount(), 2);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "used out!!!!! no memory"));
    EXPECT_TRUE(eng::Log::Contains("ObjectPool "));
    // Capped: a further rent does not even try.
    EXPECT_EQ(pool.RentObject(), nullptr);
    // Two successful constructions and the one that threw. The fourth rent stopped at the new
    // maximum without calling the factory.
    EXPECT_EQ(calls, 3);
}

TEST_F(ObjectPoolTest, UnknownKeysAndRepeatedGiveBacks) {
    ExpectLog unknown("Found Object not in pool");
    ObjectPool<Item> pool;
    pool.Initialize(Maker(), 1, 4);
    Item* a = pool.RentObject();
    int32_t key = pool.KeyOf(a);
    // The pool holds a single object, so an offset key matches nothing. Neither the idle count nor
    // the reset count may move.
    pool.GiveBackObject(key + 1000);  // unknown: nothing
    EXPECT_EQ(pool.IdleObjCount(), 0);
    EXPECT_EQ(tracker.resets, 0);
    pool.GiveBackObject(key);
    pool.GiveBackObject(key);  // again: idle again, reset again
    EXPECT_EQ(tracker.resets, 2);
    EXPECT_TRUE(pool.CheckObjectStatus(key));
    EXPECT_FALSE(pool.CheckObjectStatus(key + 1000));
    EXPECT_TRUE(pool.isInPool(key));

    // The unknown give-back above may log a similar message, so the log is emptied to make sure
    // the match comes from isIdle.
    eng::Log::Clear();
    EXPECT_FALSE(pool.isIdle(key + 1000));
    EXPECT_TRUE(eng::Log::Contains(
        eng::LogLevel::Error,
        "Found Object not in pool when you want to check this object is idle in pool >_<"));
    EXPECT_TRUE(pool.isIdle(key));
}

TEST_F(ObjectPoolTest, StatusTextAndDispose) {
    ObjectPool<Item> pool;
    pool.Initialize(Maker(), 1, 8);
    Item* a = pool.RentObject();
    pool.RentObject();
    pool.RentObject();
    pool.GiveBackObject(pool.KeyOf(a));
    // The text contains the full type name, so renaming Item or moving it out of the anonymous
    // namespace changes the expected string.
    EXPECT_EQ(pool.PrintPoolStatus(), "Object Type:(anonymous namespace)::Item -> (Current:3/Idle:1/Max:8)");
    pool.Dispose();
    // Dispose takes rented objects too: 2 and 3 were never given back. Their pointers are dead
    // from here on.
    EXPECT_EQ(tracker.disposed, (std::vector<int>{3, 2, 1})) << "last key first";
    EXPECT_EQ(pool.CurObjCount(), 0);
    EXPECT_EQ(pool.IdleObjCount(), 0);
}

TEST_F(ObjectPoolTest, ObjectsWithoutResetAreJustMarkedIdle) {
    ObjectPool<PlainItem> pool;
    // With a null factory the pool builds the object by default construction, which is where the 7
    // comes from.
    pool.Initialize(nullptr, 1, 2);
    PlainItem* p = pool.RentObject();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value, 7);
    p->value = 9;
    pool.GiveBackObject(pool.KeyOf(p));
    // The maximum of 2 leaves room for a new object, which would hold 7. Reading 9 shows that the
    // idle one was reused with its state untouched.
    EXPECT_EQ(pool.RentObject()->value, 9);
}

TEST_F(ObjectPoolTest, WithoutPoolingEveryRentMakesAndEveryGiveBackDestroys) {
    // The flag is static and so shared by the pools of the whole process. It has to be put back
    // before other tests rely on pooling.
    ObjectPoolSettings::notUsePool = true;
    ObjectPool<Item> pool;
    pool.Initialize(Maker(), 1, 2);
    Item* a = pool.RentObject();
    Item* b = pool.RentObject();
    Item* c = pool.RentObject();  // no maximum either
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(pool.CurObjCount(), 3);
    // b was made second, so id 2 is disposed at once instead of becoming idle.
    pool.GiveBackObject(pool.KeyOf(b));
    EXPECT_EQ(pool.CurObjCount(), 2);
    EXPECT_EQ(tracker.disposed, (std::vector<int>{2}));
    ObjectPoolSettings::notUsePool = false;
}

TEST(QuickListTest, GrowsFromEightToThirtyTwoThenDoubles) {
    QuickList<int> list;
    EXPECT_EQ(list.Capacity(), 8);
    struct Step {
        // Steps build on each other because n keeps counting. The ninth element makes 8 grow to
        // 32, as plain doubling would give just 16; after that 33 leads to 64 and 65 to 128.
        int adds;  // total elements after this step
        int capacity;
    } steps[] = {{8, 8}, {9, 32}, {32, 32}, {33, 64}, {65, 128}};
    int n = 0;
    for (const auto& s : steps) {
        while (n < s.adds) list.Add(n++);
        EXPECT_EQ(list.Capacity(), s.capacity) << "after " << s.adds << " adds";
        EXPECT_EQ(list.Count(), s.adds);
    }
    // Reading everything back shows that the elements survived three moves to larger storage in
    // order.
    for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(list[i], i);

    QuickList<int> small(2);
    small.Add(1);
    small.Add(2);
    small.Add(3);
    EXPECT_EQ(small.Capacity(), 32) << "at least 32";
    QuickList<int> none(0);
    none.Add(5);
    EXPECT_EQ(none.Capacity(), 32);
}

TEST(QuickListTest, RemoveTakesTheFirstEqualAndKeepsOrder) {
    QuickList<int> list;
    for (int v : {4, 7, 5, 7, 9}) list.Add(v);
    // Index 1 goes and the rest move down one place, turning 4,7,5,7,9 into 4,5,7,9.
    list.Remove(7);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0], 4);
    EXPECT_EQ(list[1], 5);
    EXPECT_EQ(list[2], 7);
    EXPECT_EQ(list[3], 9);
    list.Remove(42);
    EXPECT_EQ(list.Count(), 4);
    list.RemoveAt(0);
    // Indexes past the end or below zero are ignored by RemoveAt, whereas reading one through
    // operator[] throws.
    list.RemoveAt(10);
    list.RemoveAt(-1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], 5);
    // Index 3 lies within the capacity but equals the count, so the bound tested is the number of
    // elements.
    EXPECT_THROW(list[3], std::out_of_range);
}

TEST(QuickListTest, TrimToArrayClearAndRelease) {
    QuickList<int> list;
    // ToArray first trims the storage to the element count, so on an empty list the initial
    // capacity of 8 falls to 0.
    EXPECT_EQ(list.ToArray().data(), nullptr) << "empty list gives no storage";
    EXPECT_EQ(list.Capacity(), 0);

    for (int v : {1, 2, 3}) list.Add(v);
    auto arr = list.ToArray();
    EXPECT_EQ(list.Capacity(), 3);
    ASSERT_EQ(arr.size(), 3u);
    arr[0] = 10;  // the storage itself, not a copy
    EXPECT_EQ(list[0], 10);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 3) << "Clear keeps the storage";
    list.Add(4);
    // Unlike Clear, Release gives up the storage that arr refers to, so arr is not read after
    // this.
    list.Release();
    EXPECT_EQ(list.Capacity(), 0);
    list.Remove(4);  // no storage: nothing
    list.Add(5);
    EXPECT_EQ(list.Capacity(), 32);
}

}  // namespace
