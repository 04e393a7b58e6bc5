// Unit skills, projectiles, the effect pool, arcs and map buffs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"
#include "legacy/mapbattle/bullet_manager.h"
#include "legacy/mapbattle/map_buff.h"
#include "legacy/mapbattle/unit_skill.h"
#include "tests/mapbattle/unit_env.h"
#include "tests/support/expect_log.h"

namespace map_test {
namespace {

using eng::GameObject;
using eng::Vector3;

class Skills : public UnitTest {};

TEST_F(Skills, EffectEntriesReachTheQueriedTargets) {
    // The lists of a row run in parallel: entry 0 is type 2 with value 150, entry 1 type 1 with
    // 80, entry 2 type 9 with 1. SkillEffect takes the index of an entry, not a type.
    LoadSkills({{5, {2, 1, 9}, {150, 80, 1}}});
    auto caster = Hero(2);  // attack 40
    auto target = Hero(1);
    // Hero 1 has a maximum of 100. Starting at 20 leaves room for the 60 points of healing, so the
    // check on 80 is not hidden by the cap.
    target->SetHP(20);
    SkillBase skill(5, caster.get());

    skill.SkillEffect(0);  // no list: nobody
    EXPECT_EQ(target->HP(), 20);

    run->targets = std::vector<BUnitbase*>{target.get()};
    skill.SkillEffect(0);
    EXPECT_EQ(target->HP(), 80);  // 150 % of 40
    // An effect queries with the all flag set, whereas the AI's search for a first target passes
    // false.
    EXPECT_TRUE(run->askedAll.back());
    // The damage entry deals the empty damage: nothing changes.
    skill.SkillEffect(1);
    EXPECT_EQ(target->HP(), 80);
    // More than one effect has reached the target by now, yet the list names it once.
    EXPECT_EQ(skill.DamageTargetList, (std::vector<BUnitbase*>{target.get()}));
    skill.SkillEffect(2);
    // The expectation has to exist before the call that logs. One call past the end writes the
    // message twice, hence the count of 2.
    ExpectLog pastTheLists("table list index 7 out of range in SkillConfig.");
    skill.SkillEffect(7);  // past the design's lists: nothing, logged by the table
    EXPECT_EQ(pastTheLists.Count(), 2);
    EXPECT_EQ(target->HP(), 80);
}

TEST_F(Skills, ManagerAddsKnownSkillsOnly) {
    // 211 gets a row of its own so that its refusal below cannot be put down to a missing row.
    LoadSkills({{5, {1}, {1}}, {211, {1}, {1}}});
    SkillManager m(nullptr);
    // Emptying the capture first makes the empty check below speak for the two AddSKill calls
    // alone: ids 0 and 211 are refused without a log line, while the unknown 99 is an error.
    eng::Log::Clear();
    m.AddSKill(0);
    m.AddSKill(211);
    EXPECT_TRUE(m.SkillList.empty());
    EXPECT_TRUE(eng::Log::Captured().empty());
    ExpectLog unknown("addskil config null id=99"), noSkill("getnormallskill null playerid=0");
    m.AddSKill(99);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "addskil config null id=99"));
    m.AddSKill(5);
    ASSERT_EQ(m.SkillList.size(), 1u);
    // Without an id the manager returns its first skill, which here is the only one, so both calls
    // must give the same pointer.
    EXPECT_EQ(m.GetSkill(), m.GetSkill(5));
    EXPECT_EQ(m.GetSkill(6), nullptr);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "getnormallskill null playerid=0"));
}

TEST_F(Skills, AnglesOfDirections) {
    struct Case {
        Vector3 from, to;
        float degrees;
    };
    // The angle is that of from minus to, in degrees between -180 and 180. From (0, 0) to (1, 1)
    // the difference is (-1, -1), which gives -135; swapping the points gives 45. The skill and
    // the bullet each have their own copy of the function, so both run over the same table.
    const std::vector<Case> cases = {
        {{0, 0}, {1, 1}, -135}, {{1, 1}, {0, 0}, 45}, {{0, 0}, {1, 0}, 180},
        {{1, 0}, {0, 0}, 0},    {{3, 3}, {3, 3}, 0},  // equal points have no direction
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SkillBase::angle_360(c.from, c.to), c.degrees, 1e-4);
        EXPECT_NEAR(Bullet::angle_360(c.from, c.to), c.degrees, 1e-4);
    }
}

TEST_F(Skills, EliteCastEndsByItself) {
    LoadSkills({{5, {1}, {1}}});
    auto h = Hero(1);
    EnemyElite_skill elite(5, h.get());
    // Nothing adds an elite skill to a unit: it is cast by hand.
    h->AIState = EAIState_AI_playskill;
    // Update reaches the skill through currentSkill and the playskill state. Both are set here
    // because no manager or target search does it for this skill.
    h->currentSkill = &elite;
    elite.OnPlay();
    EXPECT_FLOAT_EQ(elite.MaxTime, 0.9f);
    // 13 frames of 1/32 s are 0.40625 s, the first count past 0.4 s.
    for (int i = 0; i < 13; ++i) {
        Frames(1);
        h->Update();
    }
    EXPECT_EQ(elite.currentIndex, 1);  // past 0.4 s
    EXPECT_EQ(h->AIState, EAIState_AI_playskill);
    // 16 more frames make 29, or 0.90625 s, just over MaxTime. The skill then stops itself and
    // hands the unit back to idle.
    for (int i = 0; i < 16; ++i) {
        Frames(1);
        h->Update();
    }
    EXPECT_FALSE(elite.bPlay);
    EXPECT_EQ(h->AIState, EAIState_idle);
}

TEST_F(Skills, TheSkillEffectShowsAtTheThirdFrame) {
    LoadSkills({{5, {1}, {1}}});
    // The hero row is shared by its units, so the effect name is written before the hero and its
    // skill are created.
    DataManager::Instance().GetHeroData(1)->SetSkill_eff("tx_01_12_effectpkg");
    auto h = Hero(1);
    SkillBase skill(5, h.get());
    skill.OnPlay();
    EXPECT_FALSE(skill.bplayeff);
    Frames(1);  // the effect arrives
    ASSERT_TRUE(skill.EffectObj);
    EXPECT_FALSE(skill.EffectObj->activeSelf());
    EXPECT_EQ(skill.EffectObj->transform()->localPosition, Vector3(20, 40, 0));
    // The frame is counted from SpriteAniMin: with 4 as the first, index 5 is the second frame and
    // still hides the effect, and index 6 is the third and shows it.
    h->SpriteAniMin = 4;
    h->SpriteAniIndex = 5;
    skill.Update();
    EXPECT_FALSE(skill.EffectObj->activeSelf());
    h->SpriteAniIndex = 6;
    skill.Update();
    EXPECT_TRUE(skill.EffectObj->activeSelf());
    EXPECT_TRUE(skill.bplaysound);
    // Rounded to whole frames this is 35/32 s, about 1.09 s. The skill gets no Update meanwhile,
    // so the effect is hidden by what Frames drives, not by the cast.
    Seconds(1.1);
    EXPECT_FALSE(skill.EffectObj->activeSelf());
    EXPECT_FALSE(skill.bEnd());  // the base cast never ends by itself
}

class Projectiles : public UnitTest {
  protected:
    // The base set-up comes first because Preload needs its managers and clock. With the resource
    // already loaded, a projectile created by a test is there after one frame.
    void SetUp() override {
        UnitTest::SetUp();
        Preload("shouji1_effectpkg");
        BulletManager::Instance().Init();
    }
};

TEST_F(Projectiles, FriendlyBulletStepIsCapped) {
    auto shooter = Hero(1);
    auto target = Hero(2);
    shooter->SetPosition(Vector3(0, 0, 0));
    target->SetPosition(Vector3(1000, 0, 0));
    BulletManager::Instance().CreateBullet("shouji1_effectpkg", shooter.get(), target.get());
    // Set before Frames so that the next frame already has the long step. At the usual 1/32 s a
    // bullet moves 12.5, too little to reach the cap.
    eng::Time::SetFixedFrameTime(0.1);  // 10 frames a second
    Frames(1);
    auto& list = BulletManager::Instance().BulletList;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0]->Speed, 400);
    BulletManager::Instance().Update();
    // Uncapped, the step would be 400 * 0.1 = 40. The expected 13.32 is 400 * 0.0333, so the time
    // of one step is limited to 0.0333 s.
    EXPECT_NEAR(list[0]->transform->transform()->localPosition.x, 13.32f, 1e-4);
}

TEST_F(Projectiles, ABulletEndsOnArrivalAndHurtsOnlyAListedTarget) {
    struct Case {
        const char* name;
        bool listed;
        float targetY;
        int hpAfter;  // target of 101
        bool ended;
    };
    // At 400 units a second a bullet covers 12.5 a frame, so the four updates allow 50 units,
    // enough for the 30 to the target. Damage is the shooter's attack, 101 - 10 = 91, and goes to
    // those the run's query returns, not simply to the unit aimed at.
    const std::vector<Case> cases = {
        {"no list: no damage", false, 0, 101, true},
        {"listed target", true, 0, 91, true},
        {"15 off in y never arrives", true, 15, 101, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shooter = Hero(1);  // attack 10
        auto target = Hero(2);
        shooter->SetPosition(Vector3(0, 0, 0));
        target->SetPosition(Vector3(30, c.targetY, 0));
        // The run outlives a case, so its list is cleared; otherwise it would still point at the
        // target destroyed with the previous case.
        run->targets.reset();
        if (c.listed) run->targets = std::vector<BUnitbase*>{target.get()};
        // Removes what an earlier case left flying, since the check below expects the list to hold
        // this case's bullet or nothing.
        BulletManager::Instance().HideAll();
        BulletManager::Instance().CreateBullet("shouji1_effectpkg", shooter.get(), target.get());
        Frames(1);
        for (int i = 0; i < 4; ++i) {
            Frames(1);
            BulletManager::Instance().Update();
        }
        EXPECT_EQ(target->HP(), c.hpAfter);
        EXPECT_EQ(BulletManager::Instance().BulletList.empty(), c.ended);
    }
}

TEST_F(Projectiles, ABulletWhoseTargetIsGoneEnds) {
    auto shooter = Hero(1);
    auto target = Hero(2);
    run->targets = std::vector<BUnitbase*>{target.get()};
    auto& bm = BulletManager::Instance();
    bm.CreateBullet("shouji1_effectpkg", shooter.get(), target.get());
    Frames(1);
    ASSERT_EQ(bm.BulletList.size(), 1u);
    target.reset();
    // The list holds raw pointers. It must go together with the unit, or the query could hand out
    // a destroyed target.
    run->targets.reset();
    bm.Update();
    EXPECT_TRUE(bm.BulletList.empty());
    // Gone before the projectile arrived: nothing is launched.
    auto other = Hero(2);
    bm.CreateBullet("HealOne_effectpkg", shooter.get(), other.get());  // not pooled yet: it loads
    // The order matters: the target dies while the load is still pending, so the delivery in the
    // next frame finds nobody to fly to.
    other.reset();
    Frames(1);
    EXPECT_TRUE(bm.BulletList.empty());
}

TEST_F(Projectiles, EnemyBulletsFlyBackwardsAndPoolsReuseHiddenObjects) {
    auto shooter = Hero(1);
    // Must be set before CreateBullet, because side decides the sign of the speed and the half
    // turn of the sprite at launch.
    shooter->bEnemy = true;
    auto& bm = BulletManager::Instance();
    bm.CreateBullet("shouji1_effectpkg", shooter.get(), shooter.get());
    bm.CreateBullet("shouji1_effectpkg", shooter.get(), shooter.get());
    Frames(1);
    ASSERT_EQ(bm.ObjList.size(), 2u);
    EXPECT_FLOAT_EQ(bm.BulletList[0]->Speed, -400);
    EXPECT_EQ(bm.BulletList[0]->transform->transform()->localEulerAngles, Vector3(0, 0, 180));
    GameObject* second = bm.ObjList[1].get();
    // Hiding an object is what frees it for the pool. The next CreateBullet takes this one instead
    // of adding a third, and launches within the call, so no frame is needed before the checks.
    second->SetActive(false);
    bm.CreateBullet("shouji1_effectpkg", shooter.get(), shooter.get());
    EXPECT_EQ(bm.ObjList.size(), 2u);
    EXPECT_EQ(bm.BulletList.back()->transform.get(), second);
    bm.ClearBullet("shouji1_effectpkg");
    for (auto& o : bm.ObjList) EXPECT_FALSE(o->activeSelf());
    bm.Clear();
    EXPECT_FALSE(bm.BulletTrans);
}

TEST_F(Projectiles, EffectPoolShowsForAWhile) {
    auto& em = EffectManager::Instance();
    em.Init();
    em.ShowEffect("", Vector3(), 1);
    em.ShowEffect("shouji1_effectpkg", Vector3(5, 6, 0), 0.5f);
    Frames(1);
    ASSERT_EQ(em.ObjList.size(), 1u);
    GameObject* fx = em.ObjList[0].get();
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_EQ(fx->transform()->position(), Vector3(5, 6, 0));
    // 0.6 s becomes 19 frames, 0.594 s, which is past the 0.5 s the effect was asked to stay.
    Seconds(0.6);
    EXPECT_FALSE(fx->activeSelf());
    em.ShowEffect("shouji1_effectpkg", Vector3(7, 0, 0), 0.5f);
    EXPECT_EQ(em.ObjList.size(), 1u);
    EXPECT_TRUE(fx->activeSelf());
    GameObject* handed = nullptr;
    // The only pooled object is shown again, so a request has to load another one. The callback
    // therefore runs on delivery, a frame later.
    em.GetEffectObj("shouji1_effectpkg", [&](GameObject* go) { handed = go; });
    Frames(1);
    ASSERT_NE(handed, nullptr);
    EXPECT_NE(handed, fx);  // the shown one is not free
}

TEST_F(Projectiles, ArcOfAShot) {
    struct Case {
        const char* name;
        Vector3 a, b;
        float time, g;
        Vector3 speed;
    };
    // Flight time is the horizontal distance over 580, and the upward speed is dy / time - g *
    // time / 2. The first shot gives 100 / 1 + 300 / 2 = 250, the second -200 / 0.5 + 800 * 0.5 /
    // 2 = -200. With no horizontal distance the time is 0, and speed and g stay 0 instead of
    // dividing by it.
    const std::vector<Case> cases = {
        {"580 across, 100 up", {0, 0}, {580, 100}, 1, -300, {580, 250}},
        {"a steep shot", {0, 0}, {290, -200}, 0.5f, -800, {580, -200}},
        {"one above the other", {10, 0}, {10, 300}, 0, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* go = GameObject::Create("arrow");
        auto* p = go->AddComponent<ParabolaMono>();
        p->pointA = GameObject::Create("A");
        p->pointB = GameObject::Create("B");
        p->pointA->transform()->localPosition = c.a;
        p->pointB->transform()->localPosition = c.b;
        // Init computes the arc from both points, so they are assigned and placed beforehand; it
        // also moves the arrow to A.
        p->Init();
        EXPECT_FLOAT_EQ(p->time, c.time);
        EXPECT_FLOAT_EQ(p->g, c.g);
        EXPECT_NEAR(p->speed.x, c.speed.x, 1e-3);
        EXPECT_NEAR(p->speed.y, c.speed.y, 1e-3);
        EXPECT_EQ(go->transform()->position(), c.a);
        int hits = 0;
        p->Back = [&](BUnitbase*) { ++hits; };
        p->End();
        // The second End must not report the hit again.
        p->End();
        EXPECT_EQ(hits, 1);
    }
}

class MapBuffs : public UnitTest {};

TEST_F(MapBuffs, OneBuffACellShownOnItsTile) {
    LoadBuffs({{3, "kz_hudun_effectpkg"}, {4, "kz_zuzhou_effectpkg"}});
    auto* units = GameObject::Create("units");
    // The effects are parented to what the run's unit_transform returns, so the container is set
    // before the first buff is added.
    run->container = units;
    auto& mb = MapBuffManager::Instance();
    // A cell code is 100 * row + column: 305 is row 3, column 5. With tiles of 64 its centre lies
    // at x = 32 + 64 * 5 = 352 and y = -(32 + 64 * 3) = -224. The code 1002 is row 10, column 2,
    // hence (160, -672). The second buff on 305 is dropped, which leaves two entries.
    mb.AddBuff(3, 305, nullptr);
    mb.AddBuff(4, 305, nullptr);
    mb.AddBuff(4, 1002, nullptr);
    ASSERT_EQ(mb.buffList.size(), 2u);
    Frames(1);
    GameObject* fx = mb.buffList[0]->objbuff.get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->name(), "mapbuff_305");
    EXPECT_EQ(fx->transform()->parent(), units->transform());
    EXPECT_EQ(fx->transform()->localPosition, Vector3(352, -224, 0));
    EXPECT_EQ(mb.buffList[1]->objbuff->transform()->localPosition, Vector3(160, -672, 0));
    mb.RoundTick();
    mb.RoundTick();
    EXPECT_EQ(mb.buffList[0]->currentRound, 2);
    // Releasing a buff whose effect has arrived drops the object and sets MapPos to 1; the next
    // test releases before arrival and keeps the cell.
    mb.buffList[0]->Release();
    EXPECT_EQ(mb.buffList[0]->MapPos, 1);
    EXPECT_FALSE(mb.buffList[0]->objbuff);
}

TEST_F(MapBuffs, ABuffReleasedBeforeItsEffectKeepsItsCellAndShowsNothing) {
    LoadBuffs({{3, "kz_hudun_effectpkg"}});
    auto& mb = MapBuffManager::Instance();
    mb.AddBuff(3, 305, nullptr);
    mb.buffList[0]->Release();
    EXPECT_EQ(mb.buffList[0]->MapPos, 305);
    Frames(1);
    EXPECT_FALSE(mb.buffList[0]->objbuff);
    // The lookup by name catches an object that a late delivery might create without storing it in
    // the buff.
    EXPECT_EQ(GameObject::Find("mapbuff_305"), nullptr);
    ExpectLog noRow("Mapbuff config null id=9");
    mb.AddBuff(9, 406, nullptr);  // no such row
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "Mapbuff config null id=9"));
    mb.Clean();
    EXPECT_TRUE(mb.buffList.empty());
}

TEST_F(MapBuffs, GlobalAttributesReadZero) {
    auto& g = GlobalAtt::Instance();
    // GAtt has five entries, 0 to 4, so -1 and 5 lie just outside on either side and must read 0
    // as well.
    for (int i : {-1, 0, 4, 5}) EXPECT_EQ(g.GetGlobalAtt(i), 0) << i;
    g.Reset();
    EXPECT_EQ(g.GAtt, (std::array<int32_t, 5>{}));
}

}  // namespace
}  // namespace map_test
