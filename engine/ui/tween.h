#pragma once
// Tweens on scaled game time. A tween plays while its component is enabled:
// enabling it (or PlayForward / PlayReverse) starts it, reaching the end
// disables it (style Once) and runs the finish callbacks.
#include <string>
#include <utility>
#include <vector>

#include "engine/callback.h"
#include "engine/ui/widget.h"

namespace eng::ui {

class UITweener : public Component {
  public:
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };
    enum class Style { Once, Loop, PingPong };

    float duration = 1;
    float delay = 0;
    Method method = Method::Linear;
    Style style = Style::Once;
    int tweenGroup = 0;
    bool ignoreTimeScale = false;
    // Keys (time, value) on 0..1, linear between keys; applied after `method`.
    std::vector<std::pair<float, float>> animationCurve{{0.f, 0.f}, {1.f, 1.f}};

    // Finish callbacks; each stays until removed (one-shot ones remove themselves).
    struct Finished {
        Callback<void()> callback;
        bool oneShot = false;
    };
    std::vector<Finished> onFinished;
    void SetOnFinished(Callback<void()> cb);  // replaces all
    void AddOnFinished(Callback<void()> cb, bool oneShot = false);
    void RemoveOnFinished(const Callback<void()>& cb);

    // Position on 0..1 (before the curve), and the direction of play.
    float tweenFactor() const { return static_cast<float>(factor_); }
    float amountPerDelta() const;
    bool forward() const { return forward_; }

    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    void Toggle() { Play(!forward_); }
    // Back to the start of the current direction (delay included), sampled there.
    void ResetToBeginning();
    // Stops where it is (the component is disabled).
    void Stop() { SetEnabled(false); }
    // Applies the value at `factor` (0..1 before the curve).
    void Sample(float factor, bool isFinished);

    void OnEnable() override;
    void Update() override;

    // The eased value for a linear factor (method then curve).
    float Ease(float factor) const;

  protected:
    UITweener() = default;
    // Settings and state copy; finish callbacks set by code stay with the original.
    UITweener(const UITweener& o);
    virtual void OnUpdate(float eased, bool isFinished) = 0;

  private:
    double factor_ = 0;
    double delayLeft_ = 0;
    bool forward_ = true;
    bool begun_ = false;  // delay consumed since the last reset
};

// Sets up a tween of type T on `go` (added when missing): from the current
// value to `to`, over `duration`, restarted from its beginning.
template <class T, class V>
T* BeginTween(GameObject* go, float duration, V to) {
    T* t = go->GetOrAddComponent<T>();
    t->from = t->value();
    t->to = to;
    t->duration = duration;
    t->delay = 0;
    t->ResetToBeginning();
    t->PlayForward();
    return t;
}

// Alpha of the object's widget or panel (an empty widget is added as an alpha
// group when the object has neither).
class TweenAlpha : public UITweener {
    QORV_COMPONENT(TweenAlpha)
  public:
    TweenAlpha() = default;
    TweenAlpha(const TweenAlpha&) = default;
    float from = 1, to = 1;
    float value() const;
    void SetValue(float v);
    static TweenAlpha* Begin(GameObject* go, float duration, float alpha) {
        return BeginTween<TweenAlpha>(go, duration, alpha);
    }

  protected:
    void OnUpdate(float eased, bool isFinished) override;
};

class TweenPosition : public UITweener {
    QORV_COMPONENT(TweenPosition)
  public:
    TweenPosition() = default;
    TweenPosition(const TweenPosition&) = default;
    Vector3 from, to;
    bool worldSpace = false;
    Vector3 value() const;
    void SetValue(Vector3 v);
    static TweenPosition* Begin(GameObject* go, float duration, Vector3 pos) {
        return BeginTween<TweenPosition>(go, duration, pos);
    }

  protected:
    void OnUpdate(float eased, bool isFinished) override;
};

class TweenScale : public UITweener {
    QORV_COMPONENT(TweenScale)
  public:
    TweenScale() = default;
    TweenScale(const TweenScale&) = default;
    Vector3 from = Vector3::one(), to = Vector3::one();
    Vector3 value() const;
    void SetValue(Vector3 v);
    static TweenScale* Begin(GameObject* go, float duration, Vector3 scale) {
        return BeginTween<TweenScale>(go, duration, scale);
    }

  protected:
    void OnUpdate(float eased, bool isFinished) override;
};

class TweenRotation : public UITweener {
    QORV_COMPONENT(TweenRotation)
  public:
    TweenRotation() = default;
    TweenRotation(const TweenRotation&) = default;
    Vector3 from, to;  // Euler angles in degrees
    Vector3 value() const;
    void SetValue(Vector3 v);

  protected:
    void OnUpdate(float eased, bool isFinished) override;
};

// Colour of the object's widget.
class TweenColor : public UITweener {
    QORV_COMPONENT(TweenColor)
  public:
    TweenColor() = default;
    TweenColor(const TweenColor&) = default;
    Color from = Color::white(), to = Color::white();
    Color value() const;
    void SetValue(Color c);
    static TweenColor* Begin(GameObject* go, float duration, Color c) {
        return BeginTween<TweenColor>(go, duration, c);
    }

  protected:
    void OnUpdate(float eased, bool isFinished) override;
};

class TweenWidth : public UITweener {
    QORV_COMPONENT(TweenWidth)
  public:
    TweenWidth() = default;
    TweenWidth(const TweenWidth&) = default;
    int from = 100, to = 100;
    int value() const;
    void SetValue(int w);
    static TweenWidth* Begin(GameObject* go, float duration, int width) {
        return BeginTween<TweenWidth>(go, duration, width);
    }

  protected:
    void OnUpdate(float eased, bool isFinished) override;
};

class TweenHeight : public UITweener {
    QORV_COMPONENT(TweenHeight)
  public:
    TweenHeight() = default;
    TweenHeight(const TweenHeight&) = default;
    int from = 100, to = 100;
    int value() const;
    void SetValue(int h);

  protected:
    void OnUpdate(float eased, bool isFinished) override;
};

// The tween of type T on `go` with the given tween group (null when none).
template <class T>
T* FindTween(const GameObject* go, int group) {
    for (auto& c : go->components())
        if (!c->IsDestroyed())
            if (auto* t = c->template As<T>(); t && t->tweenGroup == group) return t;
    return nullptr;
}

}  // namespace eng::ui
