/*
 * Keeps the triggers of an Animator and advances the clip states of an Animation. A trigger waits
 * in a pending list until it is reset, or goes straight to the onTrigger handler when one is set.
 * Play and CrossFade choose the enabled state, and Update then moves it forward by scaled frame
 * time until its clip ends.
 */
#include "engine/animation.h"

#include <algorithm>

#include "engine/time.h"

namespace eng {

void Animator::SetTrigger(const std::string& name) {
    log_.push_back(name);
    // Repeated triggers are logged each time but wait as a single entry.
    if (!HasTrigger(name)) pending_.push_back(name);
    if (onTrigger) {
        // Consumed before the handler runs, so HasTrigger is already false for this name inside
        // it.
        ResetTrigger(name);
        onTrigger(*this, name);
    }
}

void Animator::ResetTrigger(const std::string& name) {
    pending_.erase(std::remove(pending_.begin(), pending_.end(), name), pending_.end());
}

bool Animator::HasTrigger(const std::string& name) const {
    return std::find(pending_.begin(), pending_.end(), name) != pending_.end();
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name) {
    if (!clip) return;
    if (AnimationState* s = State(name)) {
        // Replacing a clip keeps the state's time, speed, weight and enabled flag.
        s->clip = std::move(clip);
        return;
    }
    states_.push_back(AnimationState{name, std::move(clip)});
}

std::shared_ptr<AnimationClip> Animation::GetClip(const std::string& name) const {
    for (const auto& s : states_)
        if (s.name == name) return s.clip;
    return nullptr;
}

// The pointer leads into the states_ vector; adding a clip under a new name can move the elements
// and leave it dangling.
AnimationState* Animation::State(const std::string& name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animation::Play(const std::string& name) {
    AnimationState* target = State(name);
    if (!target) return false;
    for (auto& s : states_) {
        s.enabled = &s == target;
        s.weight = &s == target ? 1.0f : 0.0f;
    }
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength) {
    AnimationState* target = State(name);
    if (!target) return;
    // The length is just recorded; the other states are disabled at once and keep their weights.
    lastFade_ = fadeLength;
    for (auto& s : states_)
        if (&s != target) s.enabled = false;
    target->enabled = true;
    target->weight = 1;
}

void Animation::Stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.time = 0;
    }
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = State(name)) {
        s->enabled = false;
        s->time = 0;
    }
}

bool Animation::IsPlaying(const std::string& name) const {
    for (const auto& s : states_)
        if (s.name == name) return s.enabled;
    return false;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

void Animation::Update() {
    const float dt = static_cast<float>(Time::deltaTime());
    for (auto& s : states_) {
        if (!s.enabled) continue;
        s.time += dt * s.speed;
        // With a length of 1, a time of 0.95 plus a step of 0.1 is held at 1 and the state ends. A
        // state without a clip has length 0 and ends on its first step at normal speed.
        if (s.time >= s.length()) {
            s.time = s.length();
            s.enabled = false;
        }
    }
}

}  // namespace eng
