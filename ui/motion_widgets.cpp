/*
 * Drives small visual effects on game objects, mostly by changing active flags, positions, angles
 * or sprite names a little each frame. Start, Awake or OnEnable records the starting state and
 * Update advances it by the frame time, while delayed showing goes through the timer service and
 * the currency burst runs as a coroutine. Objects named by path are looked up through ObjectLink
 * when needed. Two components register themselves in static references, so their Instance methods
 * return null until that has happened.
 */
#include "ui/motion_widgets.h"

#include <algorithm>
#include <cmath>

#include "core/battle_funcion.h"
#include "core/timer_manager.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui/root.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "ui/render_state.h"
#include "ui/screen.h"

using eng::GameObject;
using eng::Vector2;
using eng::Vector3;

namespace {
float Dt() {
    return static_cast<float>(eng::Time::deltaTime());
}
float Clock() {
    return static_cast<float>(eng::Time::time());
}
float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

eng::Ref<UICurrencyCollect>& CurrencyInstance() {
    static eng::Ref<UICurrencyCollect> r;
    return r;
}
eng::Ref<BattleGoldFlyManager>& GoldFlyInstance() {
    static eng::Ref<BattleGoldFlyManager> r;
    return r;
}
}  // namespace

// The cached object wins. Failing that, a link set by code gives null, and a path link is searched
// below the owner. A failed search is not remembered, so an object that appears later is still
// found by a later call.
GameObject* ObjectLink::Get(const eng::Component* owner) const {
    if (GameObject* g = cache_.get()) return g;
    if (direct_ || path_.empty() || !owner || !owner->gameObject()) return nullptr;
    GameObject* go = eng::ui::FindRelative(owner->gameObject(), path_);
    if (go) cache_ = eng::Ref<GameObject>(go);
    return go;
}

Vector2 RandomInsideUnitCircle() {
    // Rejection sampling on a 2001 x 2001 grid of the square.
    for (;;) {
        float x = static_cast<float>(BattleFuncion::GetRandom(-1000, 1000)) / 1000.f;
        float y = static_cast<float>(BattleFuncion::GetRandom(-1000, 1000)) / 1000.f;
        // Points outside the circle are redrawn, which keeps the density even: (0.8, 0.7) gives
        // 1.13 and is rejected, (0.6, 0.7) gives 0.85 and is kept.
        if (x * x + y * y <= 1.f) return {x, y};
    }
}

// --- delays and following --------------------------------------------------------------------

namespace {
// Runs `f` once after `seconds` of game time through the timer service, which
// keeps running while the component's object is hidden.
void After(float seconds, eng::Action f) {
    TimerManager::Instance().Schedule(seconds, TimerTickCallback([f](Timer* t) {
                                          // The tick disposes its own timer before calling f,
                                          // which is what limits it to one run.
                                          TimerManager::Instance().Dispose(t);
                                          f();
                                      }),
                                      true);
}
}  // namespace

void DelayShowhost::Show() {
    if (GameObject* go = obj.Get(this)) go->SetActive(true);
}

void DelayShowhost::OnEnable() {
    if (GameObject* go = obj.Get(this)) go->SetActive(false);
    // The timer can outlast this component, so the callback holds a reference and checks it
    // instead of keeping a bare pointer.
    eng::Ref<DelayShowhost> self(this);
    After(WaitTime, [self] {
        if (auto* s = self.get()) s->Show();
    });
}

void ShowWaitTime::Show() {
    gameObject()->SetActive(true);
}

// Hiding its own object also stops its updates, so the wait has to run in the timer service. This
// belongs in Start and not OnEnable, because Show enables the object again and would otherwise
// hide it at once.
void ShowWaitTime::Start() {
    gameObject()->SetActive(false);
    eng::Ref<ShowWaitTime> self(this);
    After(WaitTime, [self] {
        if (auto* s = self.get()) s->Show();
    });
}

void HideWaitTime::Hide() {
    gameObject()->SetActive(false);
}

void HideWaitTime::OnEnable() {
    // Stamped at each enabling, so every new showing gets the full WaitTime. Update can do the
    // counting here because the object is visible while it waits.
    enableTime = Clock();
}

void HideWaitTime::Update() {
    if (Clock() - enableTime > WaitTime) Hide();
}

void FollowTarget::Update() {
    // Copies the world position, so the two objects may have different parents. With no target the
    // object stays where it is.
    if (GameObject* t = Target.Get(this)) transform()->SetPosition(t->transform()->position());
}

// --- coin ------------------------------------------------------------------------------------------

void GlodFlyHost::Start() {
    // The first stop is a random point at most 60 local units from the spawn position, with z
    // kept. End2pos is not set here; the creator supplies it, in the same local space.
    Vector2 r = RandomInsideUnitCircle() * 60.f;
    Vector3 p = transform()->localPosition;
    End1Pos = Vector3(p.x + r.x, p.y + r.y, p.z);
    state = 1;
}

void GlodFlyHost::Update() {
    // The fraction applies to the distance still left, so the coin slows as it nears the goal.
    // With speed 10 and a 0.02 s frame f is 0.2, and 60 units shrink to 48, then 38.4. It would
    // hardly ever land exactly, hence the arrival radius of 5.
    float f = Clamp01(Dt() * speed);
    Vector3& p = transform()->localPosition;
    if (state == 1) {
        p = Vector3::Lerp(p, End1Pos, f);
        if (Vector3::Distance(p, End1Pos) < 5) state = 2;
    } else if (state == 2) {
        stateTime -= Dt();
        if (stateTime < 0) state = 3;
    } else if (state == 3) {
        p = Vector3::Lerp(p, End2pos, f);
        if (Vector3::Distance(p, End2pos) < 5) {
            // No branch handles state 10, so a further Update before the object is gone cannot
            // report the arrival twice. FlyBack runs before Destroy and so receives a coin that
            // still exists.
            state = 10;
            if (FlyBack) FlyBack(this);
            GameObject::Destroy(gameObject());
        }
    }
}

// --- blink -------------------------------------------------------------------------------------------

void UIBlinkHost::Awake() {
    // An empty list or a single unresolved link destroys the whole object, so objList must be
    // filled before Awake. Otherwise every entry starts hidden.
    bool missing = objList.empty();
    for (auto& link : objList)
        if (!link.Get(this)) missing = true;
    if (missing) {
        GameObject::Destroy(gameObject());
        return;
    }
    for (auto& link : objList) link.Get(this)->SetActive(false);
}

void UIBlinkHost::Update() {
    if (objList.empty()) return;
    lTime -= Dt();
    if (lTime > 0) return;
    lTime = changeTime;
    int n = static_cast<int>(objList.size());
    if (index < 0 || index >= n) index = 0;
    if (GameObject* go = objList[static_cast<size_t>(index)].Get(this)) go->SetActive(false);
    // Advances before showing, so with the default index 0 three objects appear in the order 1, 2,
    // 0. With one entry the index stays 0 and the object is switched off and straight on again.
    index = (index + 1) % n;
    if (GameObject* go = objList[static_cast<size_t>(index)].Get(this)) go->SetActive(true);
}

// --- shake -------------------------------------------------------------------------------------------

void UIShakeHost::Awake() {
    ShakeTime = 0;
}

void UIShakeHost::Shake(float seconds) {
    ShakeTime = seconds;
    maxtime = seconds;
    SetEnabled(true);
}

void UIShakeHost::Update() {
    ShakeTime -= Dt();
    if (ShakeTime > 0 && maxtime > 0) {
        float a = static_cast<float>(BattleFuncion::GetRandom(-shakex, shakex));
        float b = static_cast<float>(BattleFuncion::GetRandom(-shakey, shakey));
        // The random offset fades linearly with the time left: with maxtime 1 and 0.5 s to go, a
        // draw of 3 moves the object 1.5. Offsets are taken from the local origin, so the shaken
        // object should rest at zero; put it under a parent to place it elsewhere.
        transform()->localPosition = Vector3(ShakeTime * a / maxtime, ShakeTime * b / maxtime, 0);
        return;
    }
    // Reached when the time is up, and also on the first Update if no shake was requested. The
    // component then sleeps until Shake enables it again.
    transform()->localPosition = Vector3::zero();
    SetEnabled(false);
}

// --- button offset -----------------------------------------------------------------------------------

GameObject* UIButtonPosition::Target() const {
    GameObject* t = tweenTarget.Get(this);
    return t ? t : gameObject();
}

// Every event handler calls this first, since an event may arrive before Start. The rest position
// is recorded only once, because a later reading could catch the target in the middle of a move.
// Hover takes the pressed position on each call.
void UIButtonPosition::SetUp() {
    hover = pressed;
    if (mStarted) return;
    mStarted = true;
    if (!tweenTarget.Get(this)) tweenTarget.Set(gameObject());
    mScale = Target()->transform()->localPosition;
}

void UIButtonPosition::TweenTo(Vector3 pos) {
    // The position is used as the end point as it stands; it is not added to the rest position in
    // mScale.
    auto* t = eng::ui::TweenPosition::Begin(Target(), duration, pos);
    t->method = eng::ui::UITweener::Method::Linear;
}

void UIButtonPosition::Start() {
    SetUp();
}

void UIButtonPosition::OnHover(bool over) {
    SetUp();
    if (!enabled() || !bhover) return;
    TweenTo(over ? hover : mScale);
}

void UIButtonPosition::OnPress(bool isPressed) {
    SetUp();
    if (!enabled()) return;
    if (isPressed)
        TweenTo(pressed);
    else if (!bhover)
        TweenTo(mScale);
}

void UIButtonPosition::OnSelect(bool selected) {
    SetUp();
    // No game controller drives this toolkit, so only a deselection counts.
    if (bhover && enabled() && !selected) OnHover(false);
}

void UIButtonPosition::OnEnable() {
    if (!mStarted) return;
    // The pointer may have moved on or off while the component was disabled, so the position is
    // brought in line with the current hover. Before SetUp there is no recorded rest position to
    // return to.
    OnHover(eng::ui::UICamera::hoveredObject() == gameObject());
}

void UIButtonPosition::OnDisable() {
    if (!mStarted) return;
    GameObject* t = Target();
    if (auto* tp = t->GetComponent<eng::ui::TweenPosition>()) {
        // Puts the target back at rest before stopping the tween, so that it is not left partway.
        // If no tween component exists, there is nothing to undo.
        tp->SetValue(mScale);
        tp->Stop();
    }
}

// --- currency collect ----------------------------------------------------------------------------------

UICurrencyCollect* UICurrencyCollect::Instance() {
    return CurrencyInstance().get();
}

void UICurrencyCollect::Start() {
    // The component that started last is the one Instance returns.
    CurrencyInstance() = eng::Ref<UICurrencyCollect>(this);
    _startPos = transform()->position();
    if (GameObject* coin = coinTemplate.Get(this)) coin->SetActive(false);
}

void UICurrencyCollect::CreateParent() {
    // All coins of a burst hang under this one holder, so destroying it clears them together.
    GameObject* holder = GameObject::Create("parentOfCurrency", gameObject());
    holder->transform()->SetPosition(_startPos);
    holder->transform()->localScale = Vector3::one();
    parentOfCurrency = eng::Ref<GameObject>(holder);
}

GameObject* UICurrencyCollect::CreateCurrencyObj() {
    GameObject* coin = coinTemplate.Get(this);
    GameObject* holder = parentOfCurrency.get();
    if (!coin || !holder) return nullptr;
    GameObject* c = GameObject::Instantiate(*coin, holder);
    c->SetActive(true);
    c->transform()->localPosition = Vector3::zero();
    c->transform()->localScale = Vector3::one();
    return c;
}

void UICurrencyCollect::BoombToCollectCurrency(int count, Vector3 start, Vector3 to) {
    // A request during a running burst is dropped. With the default limits a count of 1 shows 3
    // coins, 7 shows 7 and 50 shows 10. The holder must exist before Animate starts, because the
    // coins are created under it.
    if (ani) return;
    _startPos = start;
    transform()->SetPosition(start);
    CreateParent();
    int n = count < minIcon ? minIcon : std::min(count, maxIcon);
    ani = true;
    StartCoroutine(Animate(n, to));
}

// Both parameters are taken by value because the coroutine goes on after its caller has returned.
// Coins are held as references and checked at each step, since they can vanish between frames.
eng::Routine UICurrencyCollect::Animate(int count, Vector3 to) {
    std::vector<eng::Ref<GameObject>> coins;
    for (int i = 0; i < count; ++i)
        if (GameObject* c = CreateCurrencyObj()) coins.emplace_back(c);
    // Burst: each coin closes in on a point of the disc around it.
    std::vector<Vector3> targets;
    for (auto& c : coins) {
        Vector3 p = c->transform()->position();
        Vector2 r = RandomInsideUnitCircle() * range;
        targets.emplace_back(p.x + r.x, p.y + r.y, p.z);
    }
    float t = 0;
    while (t < timeToBoom) {
        co_await eng::NextFrame{};
        t += Dt();
        float k = timeToBoom > 0 ? Clamp01(t / timeToBoom) : 1.f;
        // Each step starts from the coin's current position while k grows, so the burst is quicker
        // than a linear move. With k at 1/3, 2/3 and 1, the distance left is 2/3, 2/9 and 0 of the
        // original.
        for (size_t i = 0; i < coins.size(); ++i)
            if (GameObject* c = coins[i].get())
                c->transform()->SetPosition(Vector3::Lerp(c->transform()->position(), targets[i], k));
    }
    co_await eng::WaitForSeconds{timeToStop};
    // Fly: straight from where each coin came to rest to the target.
    std::vector<Vector3> from;
    // A lost coin still gets an entry, which keeps the indexes of from and coins matched.
    for (auto& c : coins) from.push_back(c ? c->transform()->position() : to);
    t = 0;
    while (t < timeToCollect) {
        co_await eng::NextFrame{};
        t += Dt();
        float k = timeToCollect > 0 ? Clamp01(t / timeToCollect) : 1.f;
        for (size_t i = 0; i < coins.size(); ++i)
            if (GameObject* c = coins[i].get()) c->transform()->SetPosition(Vector3::Lerp(from[i], to, k));
    }
    if (GameObject* holder = parentOfCurrency.get()) GameObject::Destroy(holder);
    parentOfCurrency.reset();
    ani = false;
}

void UICurrencyCollect::StopAni() {
    if (!ani) return;
    // Stopping the coroutine skips the cleanup at the end of Animate, so the same steps are
    // repeated here.
    StopAllCoroutines();
    ani = false;
    if (GameObject* holder = parentOfCurrency.get()) GameObject::Destroy(holder);
    parentOfCurrency.reset();
}

// --- random facing --------------------------------------------------------------------------------------

void RandomFaceHost::Update() {
    ctime -= Dt();
    if (ctime > 0) return;
    ctime = 2;
    auto& e = transform()->localEulerAngles;
    // About every two seconds the object either makes a half turn around y or has its whole
    // rotation cleared. Wrapping keeps the angle small: 0 becomes 180, and another half turn gives
    // 360, stored as 0.
    if (BattleFuncion::GetRandomPCT() >= 50)
        e.y = std::fmod(e.y + 180.f, 360.f);
    else
        e = Vector3::zero();
}

// --- sprite sequence ---------------------------------------------------------------------------------------

void NormallSpriteAni::Awake() {
    auto* s = GetComponent<eng::ui::UISprite>();
    ModelSprite = eng::Ref<eng::ui::UISprite>(s);
    if (s) {
        const std::string& name = s->spriteName();
        // The frame prefix comes from the sprite's current name, up to the first underscore:
        // "run_3" gives "run_". Without an underscore only the first character is kept, so "k12"
        // gives "k", and the frame time is replaced by 0.5 s. An empty name gives an empty prefix.
        auto p = name.find('_');
        if (p != std::string::npos) {
            Model = name.substr(0, p) + "_";
        } else {
            Model = name.substr(0, name.empty() ? 0 : 1);
            SpriteAniTime = 0.5f;
        }
    }
    if (eng::Transform* sh = transform()->Find("shadow"))
        ShadowSprite = eng::Ref<eng::ui::UISprite>(sh->gameObject()->GetComponent<eng::ui::UISprite>());
}

void NormallSpriteAni::OnEnable() {
    if (bEffAuto) Init(SpriteAniMin, SpriteAniMax);
}

// Restarts the sequence and shows its first frame at once instead of after one interval. It also
// releases a sequence that had stopped on its last frame.
void NormallSpriteAni::Init(int first, int last) {
    SpriteAniIndex = first;
    SpriteAniMin = first;
    SpriteAniMax = last;
    currentAniTime = 0;
    stopped_ = false;
    ShowFrame();
}

void NormallSpriteAni::ShowFrame() {
    std::string name = Model + std::to_string(SpriteAniIndex);
    if (auto* sh = ShadowSprite.get()) sh->SetSpriteName(name);
    if (auto* m = ModelSprite.get()) m->SetSpriteName(name);
}

void NormallSpriteAni::Update() {
    // Drifting comes before the stopped_ check, so a finished sequence keeps moving. Past x = 500
    // the object jumps back to -700 and z becomes 0.
    if (bmove) {
        auto& p = transform()->localPosition;
        p.x += movespeed * Dt();
        if (p.x > 500) p = Vector3(-700, p.y, 0);
    }
    if (stopped_) return;
    currentAniTime += Dt();
    if (currentAniTime < SpriteAniTime) return;
    // Subtracting the interval carries the remainder over and keeps the average pace. At most one
    // frame is advanced per Update, so after a long pause the sequence catches up over the
    // following updates.
    currentAniTime -= SpriteAniTime;
    ++SpriteAniIndex;
    if (SpriteAniIndex <= SpriteAniMax) {
        ShowFrame();
        return;
    }
    // Past the last frame, 0 or less starts over, 1 hides the object, 2 calls looptype2Back, 3
    // blanks the main sprite but not the shadow, and anything higher holds the last frame.
    if (looptype <= 0) {
        SpriteAniIndex = SpriteAniMin;
        ShowFrame();
    } else if (looptype == 1) {
        gameObject()->SetActive(false);
    } else if (looptype == 2) {
        if (looptype2Back) looptype2Back();
    } else if (looptype == 3) {
        if (auto* m = ModelSprite.get()) m->SetSpriteName("");
    } else {
        stopped_ = true;
    }
}

// --- background fit
// -------------------------------------------------------------------------------------------

void UIFixSceneSprite::Start() {
    // SetBackgroundSize works from these two fields, so they must be filled first.
    device_width = uiscreen::ScreenWidth();
    device_height = uiscreen::ScreenHeight();
    SetBackgroundSize();
    SetEnabled(false);
}

void UIFixSceneSprite::SetBackgroundSize() {
    eng::ui::UIBasicSprite* w = GetComponent<eng::ui::UISprite>();
    if (!w) w = GetComponent<eng::ui::UITexture>();
    if (!w) return;
    // Rounds up so that a fractional size never leaves a gap at the screen edge.
    auto up = [](float v) { return static_cast<int>(std::ceil(v)); };
    switch (m_scalcType) {
        // Scales to the screen height and keeps the proportions: a 1000 x 500 image on a screen
        // 750 high gets k = 1.5 and becomes 1500 x 750. The width may then be larger or smaller
        // than the screen.
        case ScalcType::等比例放大按照高度: {
            w->MakePixelPerfect();
            float h = static_cast<float>(w->height());
            if (h > 0) {
                float k = device_height / h;
                w->SetDimensions(up(static_cast<float>(w->width()) * k), up(h * k));
            }
            w->CreatePanel();
            break;
        }
        case ScalcType::等比例放大按照宽度: {
            w->MakePixelPerfect();
            float iw = static_cast<float>(w->width()), ih = static_cast<float>(w->height());
            // Enlarges only when the screen is proportionally wider than the image. A 1000 x 500
            // image on a 1200 x 500 screen (2.4 against 2) becomes 1200 x 600; on a narrower
            // screen it keeps its pixel-perfect size.
            if (iw > 0 && ih > 0 && device_height > 0 && device_width / device_height > iw / ih) {
                float k = device_width / iw;
                w->SetDimensions(up(iw * k), up(ih * k));
            }
            w->CreatePanel();
            break;
        }
        case ScalcType::只高度拉伸:
            w->type = eng::ui::UIBasicSprite::Type::Sliced;
            w->SetHeight(up(device_height));
            break;
        case ScalcType::全屏拉伸:
            w->type = eng::ui::UIBasicSprite::Type::Sliced;
            w->SetDimensions(up(device_width + 2), up(device_height + 2));
            break;
        case ScalcType::只宽度拉伸:
            w->type = eng::ui::UIBasicSprite::Type::Sliced;
            w->SetWidth(up(device_width));
            break;
    }
}

// --- ring
// ---------------------------------------------------------------------------------------------------------

void LineRender_Circle::Start() {
    auto* l = GetComponent<eng::LineRenderer>();
    if (!l) l = gameObject()->AddComponent<eng::LineRenderer>();
    line = eng::Ref<eng::LineRenderer>(l);
    // The points are computed from the world position, so the line must not apply the object's
    // transform again.
    l->useWorldSpace = true;
    l->sharedMaterial = std::make_shared<eng::Material>(eng::Shader::Find("Particles/Additive"));
    eng::Color yellow(255 / 255.f, 235 / 255.f, 4 / 255.f, 1);
    l->startColor = yellow;
    l->endColor = yellow;
    l->startWidth = 0.03f;
    l->endWidth = 0.03f;
    l->loop = true;
    l->castShadows = false;
    l->receiveShadows = false;
    l->positions.assign(static_cast<size_t>(std::max(pointNum, 0)), Vector3::zero());
    // Degrees between neighbouring points, 7.2 for the default 50. The loop flag closes the ring,
    // so the first point is not repeated at the end.
    angle = pointNum > 0 ? 360.f / static_cast<float>(pointNum) : 0;
}

void LineRender_Circle::Update() {
    CalculationPoints();
}

void LineRender_Circle::CalculationPoints() {
    Vector3 pos = transform()->position();
    Vector3 d = pos - lastcpoint;
    // Skips the rebuild while the object has moved less than about 0.00001 units. A change of
    // rotation or radius alone therefore shows only after the next move. The empty-list test
    // forces the first build even if the object sits exactly at the initial lastcpoint.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f && !pointList.empty()) return;
    lastcpoint = pos;
    const float deg = 3.14159265358979f / 180.f;
    Vector3 e = transform()->localEulerAngles;
    pointList.clear();
    for (int i = 0; i < pointNum; ++i) {
        // The forward direction turned by the Euler angles (x, y - angle * i, z).
        float ax = e.x * deg, ay = (e.y - angle * static_cast<float>(i)) * deg;
        // With zero angles, four points and radius 2, the offsets are (0, 0, 2), (-2, 0, 0), (0,
        // 0, -2) and (2, 0, 0), a flat ring around the object. An x angle narrows the ring and
        // shifts it along y; the z angle has no effect.
        Vector3 fwd(std::cos(ax) * std::sin(ay), -std::sin(ax), std::cos(ax) * std::cos(ay));
        pointList.push_back(pos + fwd * radius);
    }
    if (auto* l = line.get()) l->positions = pointList;
}

// --- pick-ups
// ------------------------------------------------------------------------------------------------------

BattleGoldFlyManager* BattleGoldFlyManager::Instance() {
    return GoldFlyInstance().get();
}
void BattleGoldFlyManager::Awake() {
    // Registered in Awake, so Instance is null before then, and a later manager replaces an
    // earlier one.
    GoldFlyInstance() = eng::Ref<BattleGoldFlyManager>(this);
}
