#pragma once
// Animation stand-ins: an animator with named states and triggers, and the
// older clip player (clips by name, cross-fade, time and speed). Nothing is
// drawn; states advance on scaled game time so that a game can read them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

// A state machine of named states. A trigger is kept until the controller
// consumes it; `onTrigger` stands in for the transitions the content defines.
class Animator : public Component {
    QORV_COMPONENT(Animator)
  public:
    Animator() = default;
    Animator(const Animator&) = default;

    void Play(const std::string& state) { state_ = state; }
    const std::string& currentState() const { return state_; }
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool HasTrigger(const std::string& name) const;
    // Every trigger set so far, in order (for inspection).
    const std::vector<std::string>& triggerLog() const { return log_; }

    std::function<void(Animator&, const std::string&)> onTrigger;
    // Entering the default state when the animator starts (content raises
    // its clip's first events here).
    std::function<void(Animator&)> onEnter;

    void Start() override {
        if (onEnter) onEnter(*this);
    }

  private:
    std::string state_;
    std::vector<std::string> pending_, log_;
};

class AnimationClip : public Object {
  public:
    AnimationClip(std::string name, float length) : name_(std::move(name)), length_(length) {}
    const std::string& name() const { return name_; }
    float length() const { return length_; }

  private:
    std::string name_;
    float length_;
};

struct AnimationState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float time = 0;
    float speed = 1;
    float weight = 0;
    int layer = 0;
    bool enabled = false;
    float length() const { return clip ? clip->length() : 0; }
};

// Clips by name. CrossFade starts a clip from its current time and fades the
// others out over the given time (weights only).
class Animation : public Component {
    QORV_COMPONENT(Animation)
  public:
    Animation() = default;
    Animation(const Animation&) = default;

    void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
    std::shared_ptr<AnimationClip> GetClip(const std::string& name) const;
    AnimationState* State(const std::string& name);
    const std::vector<AnimationState>& states() const { return states_; }
    int GetClipCount() const { return static_cast<int>(states_.size()); }

    bool Play(const std::string& name);
    void CrossFade(const std::string& name, float fadeLength);
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;
    // The seconds of the last cross-fade asked for (for inspection).
    float lastFadeLength() const { return lastFade_; }

    void Update() override;

  private:
    std::vector<AnimationState> states_;
    float lastFade_ = 0;
};

}  // namespace eng
