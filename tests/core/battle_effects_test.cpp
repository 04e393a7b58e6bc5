// Named effects with reuse and timed hiding, and the ground-plane hit tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/battle_funcion.h"
#include "core/resource_manager.h"
#include "core/timer_manager.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/support/expect_log.h"
#include "tests/support/loader.h"
#include "tests/support/reset.h"

namespace {

using eng::GameObject;
using eng::Vector3;

// The fixture drives effects through three steps per frame: world, load deliveries, timers. A
// frame lasts 0.25 s, so a display time of 1.0 s spans four ticks and ends on the fifth, since
// hiding needs the time to be exceeded.
class EffectTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        eng::Time::SetFixedFrameTime(0.25);
        TimerManager::Instance().Init();
        // The template stays outside the tests' own objects and is kept alive by tmpl. Its child
        // "Spark" shows whether instances copy the whole tree.
        tmpl = GameObject::CreateDetached("template");
        GameObject::Create("Spark", tmpl.get());
        AssetManager::SetResourceLoader(
            LoaderOf([this](const std::string& path) -> std::shared_ptr<eng::Object> {
                if (path == "BuildResData/ResEffect/EffectPKG/hit_effectpkg") return tmpl;
                // This resource loads successfully but is no GameObject, so the failure appears
                // when the effect is to be instantiated and not during the load.
                if (path == "BuildResData/ResEffect/EffectPKG/text_effectpkg")
                    return std::make_shared<eng::TextAsset>("text", std::vector<uint8_t>{});
                return nullptr;
            }));
        parent = GameObject::Create("Row");
    }
    // Timers come last, so an effect shown by a delivery already gets its first tick in the same
    // frame.
    void Frame() {
        eng::World::Get().Frame();
        AssetManager::Instance().Update();
        TimerManager::Instance().OnUpdate();
    }
    void RunSeconds(double s) {
        // Adding 0.5 before the cast rounds to the nearest frame count: 0.75 s gives 3.5, cut to 3
        // frames. Without it a quotient slightly below a whole number would lose a frame.
        for (int i = 0; i < static_cast<int>(s / 0.25 + 0.5); ++i) Frame();
    }
    // Loads the effect so that shows are immediate.
    void Preload() {
        // Shows wait for a resource that is not loaded yet; one frame is enough to deliver it.
        ResourceManager::Instance().CreateResource("hit_effectpkg");
        Frame();
    }
    static std::vector<GameObject*> Live() {
        std::vector<GameObject*> out;
        // Destroyed instances can linger in the list as empty references until a search removes
        // them, so they are filtered out here and the raw list size may be larger.
        for (auto& r : BattleFuncion::EffectObjList())
            if (r) out.push_back(r.get());
        return out;
    }
    static bool Cached(GameObject* go) {
        // A hidden instance counts as reusable when it is both inactive and moved back under
        // EffectParent; being inactive alone does not satisfy this check.
        return !go->activeSelf() && go->transform()->parent() == BattleFuncion::EffectParent();
    }

    std::shared_ptr<GameObject> tmpl;
    GameObject* parent = nullptr;
};

TEST_F(EffectTest, AFirstShowWaitsForTheLoadThenHidesAfterItsTime) {
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(1, 2, 3), 1.0f);
    // Nothing is created before the delivery, so the display time cannot run out while the
    // resource is loading.
    EXPECT_TRUE(Live().empty());
    Frame();  // delivered: shown now, its timer starts now
    ASSERT_EQ(Live().size(), 1u);
    GameObject* fx = Live()[0];
    EXPECT_EQ(fx->name(), "hit_effectpkg");
    EXPECT_EQ(fx->transform()->parent(), parent->transform());
    EXPECT_EQ(fx->transform()->localPosition, Vector3(1, 2, 3));
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_TRUE(fx->transform()->Find("Spark"));
    // Shown inside the delivery, ticked by the timer step of the same frame:
    // 0.25 s now, 1.0 s three frames later, over 1 s in the fourth.
    RunSeconds(0.75);
    EXPECT_TRUE(fx->activeSelf());
    Frame();
    EXPECT_TRUE(Cached(fx));
    EXPECT_EQ(BattleFuncion::EffectParent()->gameObject()->name(), "EffectParent");
}

TEST_F(EffectTest, HiddenInstancesAreReusedVisibleOnesAreNot) {
    Preload();
    // The resource is already there, so the instance exists when the call returns.
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(), 1.0f);
    ASSERT_EQ(Live().size(), 1u);
    GameObject* first = Live()[0];
    // Two seconds are eight frames, well past the one-second display time.
    RunSeconds(2);
    ASSERT_TRUE(Cached(first));
    // A changed scale stands for whatever the last use left behind; a reuse must put it back to
    // one.
    first->transform()->localScale = Vector3(3, 3, 3);
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(5, 0, 0), 1.0f);
    // The same pointer and an unchanged list length prove that no second instance was made.
    EXPECT_EQ(Live(), std::vector<GameObject*>{first});
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->transform()->localScale, Vector3::one());
    EXPECT_EQ(first->transform()->localPosition, Vector3(5, 0, 0));

    // Overlapping shows make a second instance; both are cached afterwards.
    Frame();
    // The first instance is still visible and so cannot be taken.
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(), 1.0f);
    ASSERT_EQ(Live().size(), 2u);
    RunSeconds(2);
    EXPECT_TRUE(Cached(Live()[0]));
    EXPECT_TRUE(Cached(Live()[1]));
}

TEST_F(EffectTest, AnEffectShownWithoutTimeStaysAndIsNeverReused) {
    Preload();
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(), 0);
    // A time of 0 starts no hiding: the effect is still active after forty frames. As visible
    // instances are not reused, repeated shows of this kind add an instance each.
    RunSeconds(10);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_TRUE(Live()[0]->activeSelf());
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(), 0);
    EXPECT_EQ(Live().size(), 2u);
}

TEST_F(EffectTest, DestroyedEntriesAreDroppedByTheNextSearch) {
    Preload();
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(), 0.5f);
    // The first effect is still visible, so this call adds a second one. After four frames both
    // are hidden and available.
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(), 0.5f);
    RunSeconds(1);
    auto all = Live();
    ASSERT_EQ(all.size(), 2u);
    GameObject::Destroy(all[0]);
    // The search meets the destroyed entry first, removes it and goes on to the next one, which is
    // why the list shrinks to one.
    EXPECT_EQ(BattleFuncion::GetEffectObj("hit_effectpkg"), all[1]);
    EXPECT_EQ(BattleFuncion::EffectObjList().size(), 1u);

    // A scene change takes "EffectParent" and its hidden instances with it.
    GameObject::Destroy(BattleFuncion::EffectParent()->gameObject());
    // Hidden instances are children of EffectParent and die with it. The search finds no usable
    // entry and leaves an empty list.
    EXPECT_EQ(BattleFuncion::GetEffectObj("hit_effectpkg"), nullptr);
    EXPECT_TRUE(BattleFuncion::EffectObjList().empty());
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(), 0.5f);
    RunSeconds(1);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_TRUE(Cached(Live()[0]));  // under a new "EffectParent"
}

TEST_F(EffectTest, TheWorldFormDetachesAndMarksSpecialEffects) {
    Preload();
    // Leaves one hidden instance with the default layer for the world form to pick up.
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(), 0.5f);
    RunSeconds(1);
    GameObject* fx = Live()[0];
    BattleFuncion::ShowEffect("hit_effectpkg", Vector3(7, 8, 9), true, 0.5f);
    EXPECT_EQ(Live(), std::vector<GameObject*>{fx});
    // The world form takes no parent, so the reused instance has to leave EffectParent; otherwise
    // it would stay below the cache object.
    EXPECT_EQ(fx->transform()->parent(), nullptr);
    EXPECT_EQ(fx->transform()->position(), Vector3(7, 8, 9));
    EXPECT_EQ(fx->layer, 0);  // a reused instance keeps its layer

    // No frame has passed, so the first instance is still visible and a new one must be made. The
    // layer is set at that moment, for the children too.
    BattleFuncion::ShowEffect("hit_effectpkg", Vector3(), true, 0.5f);
    ASSERT_EQ(Live().size(), 2u);
    GameObject* fresh = Live()[1];
    EXPECT_NE(fresh->layer, 0);
    EXPECT_EQ(fresh->transform()->Find("Spark")->gameObject()->layer, fresh->layer);
}

TEST_F(EffectTest, AResourceThatIsNoObjectTemplateIsLogged) {
    ExpectLog notATemplate("ShowAddackedEffect  null  effectname=text_effectpkg");
    BattleFuncion::ShowEffect("text_effectpkg", parent->transform(), Vector3(), 1);
    Frame();
    EXPECT_TRUE(Live().empty());
    EXPECT_TRUE(
        eng::Log::Contains(eng::LogLevel::Error, "ShowAddackedEffect  null  effectname=text_effectpkg"));
    // An empty name or a null parent gives no instance, not even after a frame for deliveries.
    BattleFuncion::ShowEffect("", parent->transform(), Vector3(), 1);
    BattleFuncion::ShowEffect("hit_effectpkg", nullptr, Vector3(), 1);
    Frame();
    EXPECT_TRUE(Live().empty());
}

TEST_F(EffectTest, KeyedEffectsAreMadeDestroyedAndRemoved) {
    ExpectLog notATemplate("CreateEffectObj  null  effectname=text_effectpkg");
    // The fourth argument becomes the instance's name and the key for DestroyEffect; the last one
    // decides whether it starts active.
    BattleFuncion::CreateEffectObj("hit_effectpkg", Vector3(1, 0, 0), Vector3(), "boss_mark", false);
    BattleFuncion::CreateEffectObj("text_effectpkg", Vector3(), Vector3(), "bad", true);
    Frame();
    // Both loads are delivered in the same frame. The one that is no template leaves no entry
    // under its key.
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0]->name(), "boss_mark");
    EXPECT_FALSE(Live()[0]->activeSelf());
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "CreateEffectObj  null  effectname=text_effectpkg"));
    BattleFuncion::DestroyEffect("boss_mark");
    EXPECT_TRUE(Live().empty());

    Preload();
    // With time 0 no timer can hide this effect, so its disappearance below is the work of
    // RemoveAllEffect, which takes visible effects as well.
    BattleFuncion::ShowEffect("hit_effectpkg", parent->transform(), Vector3(), 0);
    BattleFuncion::RemoveAllEffect();
    EXPECT_TRUE(BattleFuncion::EffectObjList().empty());
    EXPECT_EQ(parent->transform()->childCount(), 0);
}

// --- area tests ---------------------------------------------------------------

struct AreaCase {
    // Printed when a case fails, to tell the rows of a table apart.
    const char* what;
    Vector3 point;
    bool inside;
};

TEST(AreaTest, Sector) {
    const AreaCase cases[] = {
        {"inside", {3, 0, 1}, true},
        {"outside by angle", {3, 0, 4}, false},
        {"outside by distance", {6, 0, 0}, false},
        {"behind", {-3, 0, 0}, false},
        {"at the start", {0, 0, 0}, true},
        {"far along z", {0, 0, 100}, false},
    };
    // An angle of 90 is the full opening, 45 degrees to each side of +x. (3, 1) lies at about 18
    // degrees and passes. (3, 4) lies at about 53 degrees and fails on angle. (6, 0) is straight
    // ahead but beyond 5. The start point has no direction and still counts as inside.
    for (const auto& c : cases)
        EXPECT_EQ(BattleFuncion::chenkInSector({0, 0, 0}, {1, 0, 0}, 90, 5, c.point), c.inside) << c.what;
    // Height does not take a point out of range.
    EXPECT_TRUE(BattleFuncion::chenkInSector({0, 0, 0}, {1, 0, 0}, 360, 5, {4, 30, 0}));
}

TEST(AreaTest, RectangleFromAStart) {
    const AreaCase cases[] = {
        {"inside", {0.5f, 0, 5}, true},          {"beside", {1.5f, 0, 5}, false},
        {"before the start", {0, 0, -1}, false}, {"beyond the end", {0, 0, 11}, false},
        {"left half", {-0.9f, 0, 9.9f}, true},
    };
    // The rectangle runs from z = 0 to 10, and its width of 2 is split into 1 on each side of the
    // axis. So x = 0.5 and -0.9 are inside and 1.5 is not.
    for (const auto& c : cases)
        EXPECT_EQ(BattleFuncion::checkInRectange(c.point, {0, 0, 0}, {0, 0, 1}, 10, 2), c.inside) << c.what;
    // The direction enters with its own length.
    EXPECT_TRUE(BattleFuncion::checkInRectange({0, 0, 15}, {0, 0, 0}, {0, 0, 2}, 10, 2));
}

TEST(AreaTest, RectangleAroundACentre) {
    const AreaCase flat[] = {
        {"inside", {11.5f, 0, 20.5f}, true},
        {"outside along x", {13, 0, 20}, false},
        {"inside along z", {10, 0, 20.9f}, true},
        {"outside along z", {10, 0, 21.5f}, false},
    };
    // The point given is the middle, so half of each size goes each way: x from 8 to 12 and z from
    // 19 to 21.
    for (const auto& c : flat)
        EXPECT_EQ(BattleFuncion::checkInRectange_Center(c.point, {10, 0, 20}, {0, 0, 0}, 4, 2), c.inside)
            << c.what;
    // Turned a quarter about y: length runs along z.
    const AreaCase turned[] = {
        {"along z", {10, 0, 21.5f}, true},
        {"along x", {11.5f, 0, 20}, false},
    };
    // After the turn the sizes swap axes: x from 9 to 11 and z from 18 to 22. The offset of 1.5
    // that passed along x before now passes along z instead.
    for (const auto& c : turned)
        EXPECT_EQ(BattleFuncion::checkInRectange_Center(c.point, {10, 0, 20}, {0, 90, 0}, 4, 2), c.inside)
            << c.what;
}

TEST(AreaTest, PolygonAndCircle) {
    std::vector<Vector3> triangle = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
    // The slanted side is x + z = 4, so (1, 1) with sum 2 is inside and (3, 3) with sum 6 is
    // outside.
    EXPECT_TRUE(BattleFuncion::checkPointInRect(triangle, {1, 0, 1}));
    EXPECT_FALSE(BattleFuncion::checkPointInRect(triangle, {3, 0, 3}));
    // A polygon without corners contains nothing and must not be indexed.
    EXPECT_FALSE(BattleFuncion::checkPointInRect({}, {0, 0, 0}));
    // Height is ignored, and the flat distance of 3 and 4 is exactly 5, so the border belongs to
    // the range. The next line is just beyond it at about 5.008.
    EXPECT_TRUE(BattleFuncion::CheckInRange({0, 5, 0}, {3, -5, 4}, 5));
    EXPECT_FALSE(BattleFuncion::CheckInRange({0, 0, 0}, {3, 0, 4.01f}, 5));
}

}  // namespace
