/*
 * Advances a normalised position, factor_, by frame time and turns it into a property value on the
 * tween's own object. Each Update spends any remaining delay, moves factor_ in the direction of
 * forward_, applies the style's end rule and calls Sample. Sample clamps and eases the factor,
 * then passes it to the subclass's OnUpdate, which blends from and to and writes through SetValue.
 * Reaching an end in style Once disables the component before the finish callbacks run; Loop and
 * PingPong run until disabled and do not call them.
 */
#include "engine/ui/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/time.h"

namespace eng::ui {

namespace {
constexpr float kPi = 3.14159265358979f;
// Summed frame steps can stop just short of 1; without the tolerance such a tween would need one
// more frame to finish.
constexpr double kEnd = 1e-6;  // factor tolerance at either end

// Four parabolas joined end to end, touching 1 at the joins and dipping to 0.75, 0.9375 and
// 0.984375 between them. For 0.5 the second arc gives v = -0.045454 and a result of about 0.7656.
float BounceLogic(float val) {
    if (val < 0.363636f) return 7.5685f * val * val;
    if (val < 0.727272f) {
        float v = val - 0.545454f;
        return 7.5625f * v * v + 0.75f;
    }
    if (val < 0.909090f) {
        float v = val - 0.818181f;
        return 7.5625f * v * v + 0.9375f;
    }
    float v = val - 0.9545454f;
    return 7.5625f * v * v + 0.984375f;
}
}  // namespace

// onFinished is left out on purpose. The copy keeps the position and direction but counts its full
// delay again, since begun_ starts false.
UITweener::UITweener(const UITweener& o)
    : Component(o),
      duration(o.duration),
      delay(o.delay),
      method(o.method),
      style(o.style),
      tweenGroup(o.tweenGroup),
      ignoreTimeScale(o.ignoreTimeScale),
      animationCurve(o.animationCurve),
      factor_(o.factor_),
      delayLeft_(o.delayLeft_),
      forward_(o.forward_),
      begun_(false) {}

// An empty callback just clears the list.
void UITweener::SetOnFinished(Callback<void()> cb) {
    onFinished.clear();
    if (cb) onFinished.push_back({std::move(cb), false});
}

void UITweener::AddOnFinished(Callback<void()> cb, bool oneShot) {
    if (cb) onFinished.push_back({std::move(cb), oneShot});
}

// Drops every equal entry, duplicates included. Called from a finish callback, it does not stop
// the current round, which runs over a copy.
void UITweener::RemoveOnFinished(const Callback<void()>& cb) {
    std::erase_if(onFinished, [&](const Finished& f) { return f.callback == cb; });
}

// Signed change of the factor per second: 4 for a duration of 0.25, -4 in reverse. Keep it in step
// with the rate in Update.
float UITweener::amountPerDelta() const {
    float a = duration > 0 ? 1.0f / duration : 1000.0f;
    return forward_ ? a : -a;
}

// factor_ is kept, so turning round halfway runs back from there. A tween already enabled only
// changes direction and does not wait for its delay again.
void UITweener::Play(bool fwd) {
    forward_ = fwd;
    if (!enabled()) {
        begun_ = false;
        SetEnabled(true);
    }
}

void UITweener::ResetToBeginning() {
    begun_ = false;
    // The start depends on the direction: 0 forward, 1 in reverse. Sampling here shows the
    // starting value at once, even while the tween is disabled.
    factor_ = forward_ ? 0 : 1;
    Sample(static_cast<float>(factor_), false);
}

void UITweener::Sample(float factor, bool isFinished) {
    OnUpdate(Ease(std::clamp(factor, 0.f, 1.f)), isFinished);
}

float UITweener::Ease(float f) const {
    float v = f;
    switch (method) {
        case Method::Linear:
            break;
        case Method::EaseIn:
            v = 1 - std::sin(0.5f * kPi * (1 - f));
            break;
        case Method::EaseOut:
            v = std::sin(0.5f * kPi * f);
            break;
        case Method::EaseInOut:
            v = f - std::sin(2 * kPi * f) / (2 * kPi);
            break;
        case Method::BounceIn:
            // BounceOut mirrored in both time and value, so the bounces come at the start.
            v = 1 - BounceLogic(1 - f);
            break;
        case Method::BounceOut:
            v = BounceLogic(f);
            break;
    }
    const auto& c = animationCurve;
    // Fewer than two keys make no segment, so the method's result is used as it is.
    if (c.size() < 2) return v;
    if (v <= c.front().first) return c.front().second;
    // Keys must be sorted by time, as the first segment ending at or after v is taken. With keys
    // (0,0), (0.5,1), (1,0) and v = 0.75, t is 0.5 and the result 0.5. Outside the keys the first
    // or last value holds.
    for (size_t i = 1; i < c.size(); ++i) {
        if (v <= c[i].first) {
            float span = c[i].first - c[i - 1].first;
            float t = span > 0 ? (v - c[i - 1].first) / span : 1;
            return c[i - 1].second + (c[i].second - c[i - 1].second) * t;
        }
    }
    return c.back().second;
}

void UITweener::OnEnable() {
    begun_ = false;
}

void UITweener::Update() {
    if (!begun_) {
        begun_ = true;
        // Read on the first Update rather than on enabling, so a delay set in between still
        // counts.
        delayLeft_ = delay;
    }
    double d = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (delayLeft_ > 0) {
        // Time left over when the delay ends moves the tween in the same frame: with a delay of
        // 0.05 and a frame of 0.08, 0.03 seconds go to the motion.
        double take = std::min(d, delayLeft_);
        delayLeft_ -= take;
        d -= take;
        if (delayLeft_ > 0) return;
    }
    double rate = duration > 0 ? 1.0 / duration : 1000.0;
    factor_ += (forward_ ? rate : -rate) * d;

    bool finished = false;
    if (style == Style::Once) {
        if (factor_ >= 1 - kEnd || factor_ <= kEnd) {
            // Only the end being played towards finishes the tween; otherwise a forward tween
            // still near 0 would stop at its start.
            if (forward_ && factor_ >= 1 - kEnd) {
                factor_ = 1;
                finished = true;
            } else if (!forward_ && factor_ <= kEnd) {
                factor_ = 0;
                finished = true;
            }
        }
    } else if (style == Style::Loop) {
        // Subtracting the floor removes whole laps and works both ways: 2.25 becomes 0.25, and
        // -0.25 becomes 0.75.
        if (factor_ > 1) factor_ -= std::floor(factor_);
        if (factor_ < 0) factor_ -= std::floor(factor_);
    } else {  // ping-pong turns at either end
        if (factor_ > 1) {
            // The overshoot is reflected back: 1.25 becomes 0.75, now playing in reverse.
            factor_ = 2 - factor_;
            forward_ = false;
        } else if (factor_ < 0) {
            factor_ = -factor_;
            forward_ = true;
        }
    }
    if (!finished) {
        Sample(static_cast<float>(factor_), false);
        return;
    }
    Sample(static_cast<float>(factor_), true);
    // Disabled before the callbacks, so that a Play inside one enables the tween again instead of
    // being undone here.
    SetEnabled(false);
    // One-shot callbacks leave before they run; any callback may restart the tween.
    auto list = onFinished;
    std::erase_if(onFinished, [](const Finished& f) { return f.oneShot; });
    for (auto& f : list) {
        // A throwing callback is logged and the ones after it still run.
        try {
            if (f.callback) f.callback();
        } catch (...) {
            Log::CurrentException();
        }
    }
}

// --- alpha ------------------------------------------------------------------------

namespace {
// The widget wins when an object has both. Reading passes add = false, so asking for a value does
// not change the tree.
UIRect* RectOf(GameObject* go, bool add) {
    if (!go) return nullptr;
    if (auto* w = go->GetComponent<UIWidget>()) return w;
    if (auto* p = go->GetComponent<UIPanel>()) return p;
    if (!add) return nullptr;
    // An empty widget: draws nothing, but its alpha reaches the children.
    auto* w = go->AddComponent<UIWidget>();
    w->SetDimensions(0, 0);
    return w;
}
}  // namespace

float TweenAlpha::value() const {
    auto* r = RectOf(gameObject(), false);
    return r ? r->alpha() : 1;
}
void TweenAlpha::SetValue(float v) {
    if (auto* r = RectOf(gameObject(), true)) r->SetAlpha(v);
}
void TweenAlpha::OnUpdate(float e, bool) {
    SetValue(from + (to - from) * e);
}

// --- position, scale, rotation ------------------------------------------------------

Vector3 TweenPosition::value() const {
    if (!transform()) return {};
    // worldSpace picks the space for reading and writing alike. BeginTween reads from through
    // here, so a later change of the flag leaves from in the old space.
    return worldSpace ? transform()->position() : transform()->localPosition;
}
void TweenPosition::SetValue(Vector3 v) {
    if (!transform()) return;
    if (worldSpace)
        transform()->SetPosition(v);
    else
        transform()->localPosition = v;
}
void TweenPosition::OnUpdate(float e, bool) {
    SetValue(Vector3::Lerp(from, to, e));
}

Vector3 TweenScale::value() const {
    return transform() ? transform()->localScale : Vector3::one();
}
void TweenScale::SetValue(Vector3 v) {
    if (transform()) transform()->localScale = v;
}
void TweenScale::OnUpdate(float e, bool) {
    SetValue(Vector3::Lerp(from, to, e));
}

Vector3 TweenRotation::value() const {
    return transform() ? transform()->localEulerAngles : Vector3{};
}
void TweenRotation::SetValue(Vector3 v) {
    if (transform()) transform()->localEulerAngles = v;
}
void TweenRotation::OnUpdate(float e, bool) {
    // Angles are blended as plain numbers, not along the shorter arc: 350 to 10 passes through
    // 180.
    SetValue(Vector3::Lerp(from, to, e));
}

// --- colour and size ---------------------------------------------------------------

Color TweenColor::value() const {
    auto* w = WidgetOf(gameObject());
    return w ? w->color : Color::white();
}
void TweenColor::SetValue(Color c) {
    // Writes the widget's alpha too, as that is color.a; a TweenAlpha on the same widget would
    // compete for it.
    if (auto* w = WidgetOf(gameObject())) w->color = c;
}
void TweenColor::OnUpdate(float e, bool) {
    SetValue(Color::Lerp(from, to, e));
}

int TweenWidth::value() const {
    auto* w = WidgetOf(gameObject());
    return w ? w->width() : 0;
}
void TweenWidth::SetValue(int v) {
    if (auto* w = WidgetOf(gameObject())) w->SetWidth(v);
}
void TweenWidth::OnUpdate(float e, bool) {
    // Rounded to the nearest whole unit, halves away from zero: 100 to 105 at 0.5 gives 103. At e
    // = 1 the result is exactly to.
    SetValue(static_cast<int>(std::lround(static_cast<float>(from) * (1 - e) + static_cast<float>(to) * e)));
}

int TweenHeight::value() const {
    auto* w = WidgetOf(gameObject());
    return w ? w->height() : 0;
}
void TweenHeight::SetValue(int v) {
    if (auto* w = WidgetOf(gameObject())) w->SetHeight(v);
}
void TweenHeight::OnUpdate(float e, bool) {
    SetValue(static_cast<int>(std::lround(static_cast<float>(from) * (1 - e) + static_cast<float>(to) * e)));
}

}  // namespace eng::ui
