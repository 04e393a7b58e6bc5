#pragma once
// Components that show, hide, move, shake, blink, animate or fit objects:
// delayed showing and timed hiding, following, coin flights, blinking lists,
// shakes, button offsets, the currency-collect burst, random facing, sprite
// sequences, background fitting, the pad-scale marker, a ring line, the owner
// marker of unit models and the (empty) pick-up manager.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/widget.h"

namespace eng::ui {
class UISprite;
}
namespace eng {
class LineRenderer;
}

// An object found by a path relative to the component's object (so that
// copies of a template point into their own tree), or set directly by code.
class ObjectLink {
  public:
    ObjectLink() = default;
    explicit ObjectLink(std::string path) : path_(std::move(path)) {}
    ObjectLink(const ObjectLink& o) : path_(o.path_) {}
    ObjectLink& operator=(const ObjectLink& o) {
        path_ = o.path_;
        cache_.reset();
        return *this;
    }
    void Set(eng::GameObject* go) {
        path_.clear();
        cache_ = eng::Ref<eng::GameObject>(go);
        direct_ = go != nullptr;
    }
    const std::string& path() const { return path_; }
    eng::GameObject* Get(const eng::Component* owner) const;

  private:
    std::string path_;
    bool direct_ = false;
    mutable eng::Ref<eng::GameObject> cache_;
};

// A random point of the unit disc, from the game's seeded source.
eng::Vector2 RandomInsideUnitCircle();

class DelayShowhost : public eng::Component {
    QORV_COMPONENT(DelayShowhost)
  public:
    DelayShowhost() = default;
    DelayShowhost(const DelayShowhost&) = default;
    float WaitTime = 1;
    ObjectLink obj;
    void Show();
    void OnEnable() override;
};

class ShowWaitTime : public eng::Component {
    QORV_COMPONENT(ShowWaitTime)
  public:
    ShowWaitTime() = default;
    ShowWaitTime(const ShowWaitTime&) = default;
    float WaitTime = 1;
    void Show();
    void Start() override;
};

class HideWaitTime : public eng::Component {
    QORV_COMPONENT(HideWaitTime)
  public:
    HideWaitTime() = default;
    HideWaitTime(const HideWaitTime&) = default;
    float WaitTime = 3;
    float enableTime = 0;
    void Hide();
    void OnEnable() override;
    void Update() override;
};

class FollowTarget : public eng::Component {
    QORV_COMPONENT(FollowTarget)
  public:
    FollowTarget() = default;
    FollowTarget(const FollowTarget&) = default;
    ObjectLink Target;
    void Update() override;
};

class GlodFlyHost;
using GoldFlyBack = eng::Callback<void(GlodFlyHost*)>;

// A coin that bursts out a little, waits, then flies to its end point.
class GlodFlyHost : public eng::Component {
    QORV_COMPONENT(GlodFlyHost)
  public:
    GlodFlyHost() = default;
    GlodFlyHost(const GlodFlyHost&) = default;
    int num = 1;
    GoldFlyBack FlyBack;
    eng::Vector3 End1Pos, End2pos;
    int state = 1;
    float speed = 10;
    float stateTime = 1;
    void Start() override;
    void Update() override;
};

class UIBlinkHost : public eng::Component {
    QORV_COMPONENT(UIBlinkHost)
  public:
    UIBlinkHost() = default;
    UIBlinkHost(const UIBlinkHost&) = default;
    std::vector<ObjectLink> objList;
    float changeTime = 0.2f;
    float lTime = 0;
    int index = 0;
    void Awake() override;
    void Update() override;
};

class UIShakeHost : public eng::Component {
    QORV_COMPONENT(UIShakeHost)
  public:
    UIShakeHost() = default;
    UIShakeHost(const UIShakeHost&) = default;
    float ShakeTime = 0;
    int shakex = 3, shakey = 3;
    float maxtime = 1;
    void Shake(float seconds);
    void Awake() override;
    void Update() override;
};

// Moves a button's target to set positions while hovered or pressed.
class UIButtonPosition : public eng::Component, public eng::ui::UIEventHandler {
    QORV_COMPONENT(UIButtonPosition)
  public:
    UIButtonPosition() = default;
    UIButtonPosition(const UIButtonPosition&) = default;
    ObjectLink tweenTarget;
    eng::Vector3 hover{0, 38, 0};
    eng::Vector3 pressed{0, 38, 0};
    float duration = 0.1f;
    eng::Vector3 mScale;
    bool mStarted = false;
    bool bhover = true;

    void OnHover(bool over) override;
    void OnPress(bool isPressed) override;
    void OnSelect(bool selected) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void SetUp();
    void TweenTo(eng::Vector3 pos);
    eng::GameObject* Target() const;
};

// The burst of coins that fly to a counter when currency is collected.
class UICurrencyCollect : public eng::Component {
    QORV_COMPONENT(UICurrencyCollect)
  public:
    UICurrencyCollect() = default;
    UICurrencyCollect(const UICurrencyCollect&) = default;

    static UICurrencyCollect* Instance();

    int maxIcon = 10, minIcon = 3;
    float range = 100;
    float timeToBoom = 0.3f, timeToStop = 0.3f, timeToCollect = 0.5f;
    ObjectLink coinTemplate;
    bool ani = false;
    eng::Ref<eng::GameObject> parentOfCurrency;
    eng::Vector3 _startPos;

    bool isPlaying() const { return ani; }
    eng::Vector3 startPos() const { return _startPos; }
    void SetStartPos(eng::Vector3 p) { _startPos = p; }
    void BoombToCollectCurrency(int count, eng::Vector3 start, eng::Vector3 to);
    void StopAni();

    void CreateParent();
    eng::GameObject* CreateCurrencyObj();
    void Start() override;

  private:
    eng::Routine Animate(int count, eng::Vector3 to);
};

class RandomFaceHost : public eng::Component {
    QORV_COMPONENT(RandomFaceHost)
  public:
    RandomFaceHost() = default;
    RandomFaceHost(const RandomFaceHost&) = default;
    float ctime = 2;
    void Update() override;
};

// Plays a sprite sequence named by a prefix and a frame number.
class NormallSpriteAni : public eng::Component {
    QORV_COMPONENT(NormallSpriteAni)
  public:
    NormallSpriteAni() = default;
    NormallSpriteAni(const NormallSpriteAni&) = default;
    std::string Model;
    int SpriteAniMin = 0, SpriteAniMax = 0;
    float SpriteAniTime = 0.13f;
    float currentAniTime = 0;
    int looptype = 0;
    eng::Action looptype2Back;
    int SpriteAniIndex = 0;
    bool bEffAuto = false;
    eng::Ref<eng::ui::UISprite> ModelSprite, ShadowSprite;
    bool bmove = false;
    float movespeed = 20;

    void Init(int first, int last);
    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void ShowFrame();
    bool stopped_ = false;
};

// Fits a background sprite or texture to the screen once, then switches off.
class UIFixSceneSprite : public eng::Component {
    QORV_COMPONENT(UIFixSceneSprite)
  public:
    enum class ScalcType : int32_t {
        等比例放大按照高度 = 0,
        等比例放大按照宽度 = 1,
        只高度拉伸 = 2,
        全屏拉伸 = 3,
        只宽度拉伸 = 4,
    };
    UIFixSceneSprite() = default;
    UIFixSceneSprite(const UIFixSceneSprite&) = default;
    float device_width = 0, device_height = 0;
    ScalcType m_scalcType = ScalcType::等比例放大按照高度;
    void SetBackgroundSize();
    void Start() override;
};

// Marks a panel to be scaled up on screens of a tablet's proportions.
class UIScaleSizeForPad : public eng::Component {
    QORV_COMPONENT(UIScaleSizeForPad)
  public:
    UIScaleSizeForPad() = default;
    UIScaleSizeForPad(const UIScaleSizeForPad&) = default;
    float PadScaleSize = 1.2f;
};

// A ring of points drawn as a closed line around the object.
class LineRender_Circle : public eng::Component {
    QORV_COMPONENT(LineRender_Circle)
  public:
    LineRender_Circle() = default;
    LineRender_Circle(const LineRender_Circle&) = default;
    eng::Ref<eng::LineRenderer> line;
    int pointNum = 50;
    std::vector<eng::Vector3> pointList;
    eng::Vector3 lastcpoint{1, 1, 1};
    float angle = 0;
    float radius = 2;
    void CalculationPoints();
    void Start() override;
    void Update() override;
};

class UnitHost : public eng::Component {
    QORV_COMPONENT(UnitHost)
  public:
    UnitHost() = default;
    UnitHost(const UnitHost&) = default;
    int32_t OwnerUID = 0;
};

// Flying pick-ups of the battle: kept for the templates; nothing flies.
class BattleGoldFlyManager : public eng::Component {
    QORV_COMPONENT(BattleGoldFlyManager)
  public:
    BattleGoldFlyManager() = default;
    BattleGoldFlyManager(const BattleGoldFlyManager&) = default;
    static BattleGoldFlyManager* Instance();
    ObjectLink goldTemplate, boneTemplate, hpTemplate, mpTemplate, reviveTemplate;
    ObjectLink parent;

    void AddGold(eng::Vector3 start, int count, int shown, GoldFlyBack back) {}
    void AddBone(eng::Vector3 start, int count, int shown, GoldFlyBack back) {}
    void AddHp(eng::Vector3 start, int count, GoldFlyBack back) {}
    void AddMp(eng::Vector3 start, int count, GoldFlyBack back) {}
    void AddRevive(eng::Vector3 start, int count, GoldFlyBack back) {}
    void Awake() override;
};
