// The older scene unit: its path move, two-stage loading, head texts, blood
// bar, clips and release; and one animated head text.
#include "legacy/mapbattle/scene_unit.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "core/resource_manager.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/ui/head_text.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "tests/mapbattle/unit_env.h"
#include "tests/support/expect_log.h"
#include "ui/motion_widgets.h"

namespace map_test {
namespace {

using eng::GameObject;
using eng::Vector3;

// Drives a single Unit by hand through its moves, loads, head texts, bars, clips and release.
// Engine frames come from the fixture's Frames and Seconds; the unit's own state machine advances
// only when a test calls UpdateUnitState, which Step does right after a frame. Walker builds the
// smallest unit that can move. Tests that need a head point, a blood bar or clips hang those on
// the unit's public fields themselves.
class SceneUnit : public UnitTest {
  protected:
    // A unit with a root and a model, 1 unit a frame.
    std::unique_ptr<Unit> Walker(int type = 0) {
        // StartMove needs a model as well as a root, so both are set here. The root carries the
        // position, and the model is its child and goes down with it on release.
        auto u = std::make_unique<Unit>(5, type);
        GameObject* root = GameObject::Create("unit5");
        u->SetRootTrans(root);
        u->SetModelTrans(GameObject::Create("model", root));
        u->MoveSpeed = 32;
        return u;
    }
    // A speed of 32 times a step of 1/32 s gives exactly 1 unit, which lets the tests compare
    // positions without a tolerance.
    void Step(Unit& u) {
        Frames(1);
        u.UpdateUnitState(1.0f / 32);
    }
};

// The point is 0.5 away and a step covers 1, so the first step must stop on the point instead of
// passing it. That step still counts as moving; only the next one finds the path used up, turns
// the unit to Idle and runs the end action once.
TEST_F(SceneUnit, APathMoveEndsOnItsLastPointThenGoesIdle) {
    auto u = Walker();
    int ended = 0;
    u->StartMove(std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{0.5f, 0, 0}}),
                 [&] { ++ended; });
    EXPECT_EQ(u->getLifeState(), ELifeState::Move);
    Step(*u);
    EXPECT_EQ(u->Position(), Vector3(0.5f, 0, 0));
    EXPECT_EQ(u->getLifeState(), ELifeState::Move);
    EXPECT_EQ(ended, 0);
    Step(*u);
    EXPECT_EQ(u->getLifeState(), ELifeState::Idle);
    // The remembered state reads Idle too by now, not Move.
    EXPECT_EQ(u->m_eunitStateLast, ELifeState::Idle);
    EXPECT_EQ(ended, 1);
}

TEST_F(SceneUnit, WalkingFacesTheWay) {
    auto u = Walker();
    u->StartMove(std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{-5, 0, 0}}), nullptr);
    Step(*u);
    // For unit type 0 a negative x scale means facing left; the unit turns in the same step that
    // takes it from 0 to -1.
    EXPECT_EQ(u->Scale(), Vector3(-1, 1, 1));
    EXPECT_EQ(u->Position(), Vector3(-1, 0, 0));
    // A new move ends the old one with its end action first.
    int oldEnded = 0;
    u->StartMove(std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{-4, 0, 0}}),
                 [&] { ++oldEnded; });
    u->StartMove(std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{3, 0, 0}}), nullptr);
    // No step ran between the two StartMove calls, so the end action was run by the second call
    // itself, although the point at -4 was not reached.
    EXPECT_EQ(oldEnded, 1);
    Step(*u);
    EXPECT_EQ(u->Scale(), Vector3(1, 1, 1));
    // Unit type 1 mirrors the other way.
    auto v = Walker(1);
    v->SetLeft();
    EXPECT_EQ(v->Scale(), Vector3(1, 1, 1));
    v->SetPosition(Vector3(-10, 0, 0));
    v->FaceToUnit(*u);  // u is to the right
    EXPECT_EQ(v->Scale(), Vector3(-1, 1, 1));
    // Nothing moves without a model or with an empty list.
    Unit bare(6, 0);
    bare.StartMove(std::make_shared<std::vector<Vector3>>(), nullptr);
    EXPECT_EQ(bare.getLifeState(), ELifeState::None);
}

// Both stages must call back exactly once, when the last name is accounted for, and hand the
// caller's payload through unchanged. A name that is refused or not found still counts; otherwise
// the unit would wait for it without end.
TEST_F(SceneUnit, TwoStageLoadsCountEveryName) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        bool atOnce;      // called back inside the load call
        bool afterFrame;  // called back after the next delivery
    };
    const std::vector<Case> cases = {
        {"empty list", {}, true, true},
        {"two resources", {"shouji1_effectpkg", "HealOne_effectpkg"}, false, true},
        {"a refused name counts as arrived", {"shouji1_effectpkg", "no_kind_at_all"}, false, true},
        {"only refused or missing names", {"no_kind_at_all", "missing_effectpkg"}, true, true},
    };
    // The resource manager logs the name it refuses and the one it cannot find.
    ExpectLog refused("资源加载出错  name=no_kind_at_all"),
        missing("BuildResData/ResEffect/EffectPKG/missing_effectpkg: Load resource error!!!");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stage 0 is the base load and stage 1 the instance load. Both lists get the same names,
        // so one table serves both, and a new Unit for each stage keeps its counts apart.
        for (int stage = 0; stage < 2; ++stage) {
            Unit u(1, 0);
            u.m_BaseResourceList = c.names;
            u.m_InstanceResourceList = c.names;
            int calls = 0;
            std::any got;
            auto cb = [&](const std::any& p) {
                ++calls;
                got = p;
            };
            if (stage == 0)
                u.LoadBaseResources(cb, std::string("base"));
            else
                u.LoadInstanceResrouces(cb, std::string("base"));
            // The count is taken before and after the frame. For a list that finishes at once it
            // must read 1 both times, so a second call at the next delivery would show up here.
            EXPECT_EQ(calls, c.atOnce ? 1 : 0);
            Frames(1);
            EXPECT_EQ(calls, c.afterFrame ? 1 : 0);
            if (calls) {
                EXPECT_EQ(std::any_cast<std::string>(got), "base");
            }
        }
    }
    EXPECT_TRUE(refused.Seen());
    EXPECT_TRUE(missing.Seen());
}

// The resource arrives in the first frame, but the callback is held back by the unit's index. With
// frames of 1/32 s, about 0.28 s have passed at the first check, short of 0.3 s, and about 0.38 s
// at the second. The extra second shows that the delayed call does not repeat.
TEST_F(SceneUnit, LaterMonstersFinishTheirSecondStageLater) {
    Unit u(1, 0);
    u.MonsterIndex = 2;  // 0.3 s
    u.m_InstanceResourceList = {"shouji1_effectpkg"};
    int calls = 0;
    u.LoadInstanceResrouces([&](const std::any&) { ++calls; }, {});
    Frames(1);
    Seconds(0.25);
    EXPECT_EQ(calls, 0);
    Seconds(0.1);
    EXPECT_EQ(calls, 1);
    Seconds(1);
    EXPECT_EQ(calls, 1);

    // A unit gone before its resources arrive is not called.
    auto gone = std::make_unique<Unit>(2, 0);
    gone->m_BaseResourceList = {"HealOne_effectpkg"};
    gone->LoadBaseResources([&](const std::any&) { ++calls; }, {});
    // The unit is destroyed while its load is still pending. The callback shares the counter
    // above, so a late call would raise it to 2.
    gone.reset();
    Frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SceneUnit, HeadTextsNeedTheirAnchor) {
    auto u = Walker();
    u->AddHeadTextInfo(EHeroHeadTextLevel::Miss, 0, false, 1);
    EXPECT_FALSE(u->m_HudTextComponent);  // no anchor: nothing

    GameObject* head = GameObject::Create("point_tou", u->RootTrans());
    // The head point is entered both in the bind point table and in m_HeadText, as a loaded unit
    // would have it.
    u->m_BindPoint["point_tou"] = head;
    u->m_HeadText = head;
    struct Case {
        EHeroHeadTextLevel level;
        int value;
        bool big;
        std::string text;
        int colour;
    };
    // The level and the sign of the value choose text and colour: a miss has a fixed word, a gain
    // takes colour 0, a loss colour 1 and a big loss colour 2. Gold with 0 still makes a label,
    // but an empty one.
    const std::vector<Case> cases = {
        {EHeroHeadTextLevel::Miss, 0, false, "闪避", 3}, {EHeroHeadTextLevel::HP, 12, false, "12", 0},
        {EHeroHeadTextLevel::HP, -5, false, "-5", 1},    {EHeroHeadTextLevel::HP, -5, true, "-5", 2},
        {EHeroHeadTextLevel::Gold, 0, false, "", 0},
    };
    for (const auto& c : cases) u->AddHeadTextInfo(c.level, c.value, c.big, 0);
    ASSERT_TRUE(u->m_HudTextComponent);
    auto& texts = u->m_HudTextComponent->gameObject()->children();
    // Texts are added in call order, one child for each call, so the index matches the table. The
    // earlier Miss without an anchor was dropped and not kept for later, or there would be six.
    ASSERT_EQ(texts.size(), cases.size());
    const auto& palette = u->m_HudTextComponent->palette;
    for (size_t i = 0; i < cases.size(); ++i) {
        auto* l = texts[i]->GetComponent<eng::ui::UILabel>();
        EXPECT_EQ(l->text(), cases[i].text) << i;
        EXPECT_EQ(l->color, palette[cases[i].colour]) << i;
    }
    // The holder follows the head point.
    EXPECT_EQ(u->m_HudTextHolder->name(), "5_blood");
    u->SetPosition(Vector3(3, 4, 0));
    // The holder takes over the head point's position during a frame, not inside SetPosition.
    Frames(1);
    EXPECT_EQ(u->m_HudTextHolder->transform()->position(), head->transform()->position());
}

TEST_F(SceneUnit, BloodBarLooksAndLabels) {
    auto u = Walker();
    GameObject* bar = GameObject::Create("BloodBar", u->RootTrans());
    auto* fill = GameObject::Create("fill", bar)->AddComponent<eng::ui::UISprite>();
    auto* bg = GameObject::Create("bg", bar)->AddComponent<eng::ui::UISprite>();
    fill->SetDimensions(50, 5);
    u->m_BloodBarObj = bar;
    u->m_BloodBar = fill;
    u->m_BloodBarBG = bg;
    struct Case {
        EBloodBarType type;
        std::string sprite;
        int w, h, bgW, bgH;
    };
    // The rows run in order on one unit and sizes carry over, so they cannot be reordered.
    // EnemyBoss changes the sprite only: the first row keeps the 50 x 5 set above, the fourth
    // keeps the 108 x 8 left by Friend. The background sizes in the first row are read here,
    // before any call changes them.
    const std::vector<Case> cases = {
        {EBloodBarType::EnemyBoss, "jindutiao_zhandou_08", 50, 5, bg->width(), bg->height()},
        {EBloodBarType::Enemy, "jindutiao_zhandou_08", 78, 8, 80, 10},
        {EBloodBarType::Friend, "jindutiao_zhandou_09", 108, 8, 110, 10},
        {EBloodBarType::EnemyBoss, "jindutiao_zhandou_08", 108, 8, 110, 10},  // keeps the earlier size
        {EBloodBarType::ControlHero, "jindutiao_zhandou_07", 108, 8, 110, 10},
    };
    for (const auto& c : cases) {
        u->SetBloodBarColor(c.type);
        EXPECT_EQ(fill->spriteName(), c.sprite);
        EXPECT_EQ(fill->width(), c.w);
        EXPECT_EQ(fill->height(), c.h);
        EXPECT_EQ(bg->width(), c.bgW);
        EXPECT_EQ(bg->height(), c.bgH);
    }
    u->SetBloodBar(0.25f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);

    EXPECT_EQ(u->GetName(), "");
    auto* name = GameObject::Create("Name", u->RootTrans())->AddComponent<eng::ui::UILabel>();
    name->gameObject()->AddComponent<FaceCamera>();
    u->m_NameLab = name;
    u->SetName("骑士");
    EXPECT_EQ(u->GetName(), "骑士");
    u->SetHeadInfoPosition(1.0f);
    u->SetHeadInfoPosition(2.0f);
    // After two calls lastheight holds the earlier height, 1.0, while label and bar stand 0.05 and
    // 0.22 above the new one, 2.0.
    EXPECT_FLOAT_EQ(u->lastheight, 1.0f);
    EXPECT_FLOAT_EQ(name->transform()->localPosition.y, 2.05f);
    EXPECT_FLOAT_EQ(bar->transform()->localPosition.y, 2.22f);
    // The label is tilted first so that the reset to zero rotation can be seen when the camera
    // facing is switched off.
    name->transform()->localEulerAngles = Vector3(0, 0, 30);
    u->SetNameTitleLookCam(false);
    EXPECT_FALSE(name->gameObject()->GetComponent<FaceCamera>()->enabled());
    EXPECT_EQ(name->transform()->localEulerAngles, Vector3());
}

// isPlaying and IsPlaying are two methods that differ in the doubtful cases: without a component,
// or with an empty name after a stop, the first answers true and the second false. Callers cannot
// swap one for the other.
TEST_F(SceneUnit, ClipsByName) {
    auto u = Walker();
    // On an object of its own, so that it outlives the unit's release.
    auto* anim = GameObject::Create("clips")->AddComponent<eng::Animation>();
    anim->AddClip(std::make_shared<eng::AnimationClip>("idle", 1.0f), "idle");
    anim->AddClip(std::make_shared<eng::AnimationClip>("attack", 0.5f), "attack");
    EXPECT_TRUE(u->isPlaying("attack"));  // no component yet: reads as playing
    EXPECT_FALSE(u->IsPlaying("attack"));
    u->m_Animation = anim;

    u->PlayAnimation("attack");
    EXPECT_TRUE(u->IsPlaying("attack"));
    EXPECT_FLOAT_EQ(anim->lastFadeLength(), 0.4f);
    u->PlayAnim(std::vector<std::string>{"idle", "attack", "idle"});
    EXPECT_TRUE(u->IsPlaying("idle"));
    EXPECT_FLOAT_EQ(anim->lastFadeLength(), 0.1f);
    // The first name is taken off the list as it starts; the rest wait in m_PlaytAnimLst.
    EXPECT_EQ(u->m_PlaytAnimLst, (std::vector<std::string>{"attack", "idle"}));
    u->PlayAnim("attack", 3.0f, true);
    // A time of 3.0 is asked for on a clip of 0.5 s, and the current time reads the clip's length,
    // not 3.0.
    EXPECT_FLOAT_EQ(u->GetAnimCurrTime("attack"), 0.5f);
    EXPECT_FLOAT_EQ(u->GetAnimTime("attack"), 0.5f);
    EXPECT_FLOAT_EQ(u->GetAnimTime("run"), 0);
    EXPECT_TRUE(u->IsPlaying("run"));  // an unknown clip: whether any plays
    u->StopAnim("");
    EXPECT_FALSE(u->IsPlaying(""));
    EXPECT_TRUE(u->isPlaying(""));

    u->ReleaseResource(true);
    u->PlayAnimation("idle");  // released: nothing
    EXPECT_FALSE(anim->IsPlaying("idle"));
}

TEST_F(SceneUnit, AnimationFromAResourceThatIsNotThereIsAskedForOnce) {
    Unit u(3, 0);
    // The captured log is emptied first, so the count below sees only messages from this test.
    eng::Log::Clear();
    ExpectLog notLoaded(" ResourceManager.Instance.GetResource  null shouji1_effectpkg"),
        noAnimation("anipkg  error  name=shouji1_effectpkg");
    u.InitAnimation("shouji1_effectpkg", "attack");  // arrives without a clip holder
    Frames(3);
    EXPECT_TRUE(u.animObj);
    int errors = 0;
    for (const auto& e : eng::Log::Captured()) errors += e.message.find("anipkg") != std::string::npos;
    // Three frames pass with the resource in place but no animation in it. One message means the
    // failure is reported once and not again in each frame.
    EXPECT_EQ(errors, 1);
}

TEST_F(SceneUnit, ReleaseTakesEverythingDown) {
    auto u = Walker();
    GameObject* head = GameObject::Create("point_tou", u->RootTrans());
    u->m_BindPoint["point_tou"] = head;
    u->m_HeadText = head;
    u->AddHeadText(0, "hi");
    ASSERT_TRUE(u->m_HudTextHolder);
    // Loaded beforehand, so that the release has a resource really held under this name. The name
    // in m_InstanceResourceList was not loaded, and its list must be emptied all the same.
    Preload("HealOne_effectpkg");
    u->otherResourceList = {"HealOne_effectpkg"};
    u->m_InstanceResourceList = {"a_effectpkg"};
    // The Refs read as false once their objects are destroyed, so they can be tested after the
    // release where plain pointers would dangle.
    eng::Ref<GameObject> root = u->RootTrans(), holder = u->m_HudTextHolder;
    u->setLifeState(ELifeState::Idle);
    u->ReleaseResource(false);
    EXPECT_EQ(u->getLifeState(), ELifeState::None);
    EXPECT_TRUE(u->isReleaseResource);
    EXPECT_FALSE(root);
    EXPECT_FALSE(holder);
    EXPECT_TRUE(u->m_InstanceResourceList.empty());
    EXPECT_TRUE(u->otherResourceList.empty());
    EXPECT_EQ(u->getBindPoint("point_tou"), nullptr);
    // Without a root the position reads as zero instead of reaching into a destroyed object.
    EXPECT_EQ(u->Position(), Vector3());
}

// The search skips a child named like the object it starts from, yet still looks below it: hand is
// found under the inner body, while asking for body finds neither of the two descendants with that
// name.
TEST_F(SceneUnit, ModelsCarryTheirOwnerAndChildrenAreFoundByName) {
    Unit u(42, 0);
    GameObject* root = GameObject::Create("body");
    GameObject* a = GameObject::Create("body", root);  // named like the start: skipped
    GameObject* hand = GameObject::Create("hand", a);
    GameObject::Create("body", hand);
    u.SetModelTrans(root);
    EXPECT_EQ(root->GetComponent<UnitHost>()->OwnerUID, 42);
    EXPECT_EQ(Unit::findChildTransform(root->transform(), "hand"), hand->transform());
    EXPECT_EQ(Unit::findChildTransform(root->transform(), "body"), nullptr);
    EXPECT_EQ(Unit::findChildTransform(nullptr, "hand"), nullptr);
}

TEST_F(SceneUnit, OneHeadTextGrowsFadesAndGoes) {
    GameObject* go = GameObject::Create("text");
    go->AddComponent<eng::ui::UILabel>()->SetText("-12");
    auto* t = go->AddComponent<UnitHeadText>();
    t->m_fScale = 1.8f;
    eng::Ref<GameObject> ref(go);
    Frames(1);
    EXPECT_EQ(go->transform()->localScale, Vector3(1, 1, 1));  // nothing starts it
    t->Grow();
    Seconds(0.2);
    EXPECT_NEAR(go->transform()->localScale.x, 1.8f, 1e-3);
    Seconds(0.7);  // shrinking and fading until 0.82 s
    ASSERT_TRUE(ref);
    // 0.9 s after Grow the shrinking is over and the scale rests at 0.3, but the object still
    // exists; it is gone by 1.2 s.
    EXPECT_NEAR(go->transform()->localScale.x, 0.3f, 1e-3);
    Seconds(0.3);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace map_test
