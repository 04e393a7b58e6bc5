/*
 * Spawns short-lived child labels and animates them by age until they are destroyed. Adding a text
 * creates the label and records its birth time; the update derives scale, height and alpha from
 * that time afresh, then drops finished entries. Disabling the component destroys the remaining
 * labels.
 */
#include "engine/ui/head_text.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"
#include "engine/ui/label.h"

namespace eng::ui {

UIHeadText::UIHeadText()
    : palette{
          {0.30f, 1.00f, 0.35f, 1},  // 0 healing
          {1.00f, 0.27f, 0.22f, 1},  // 1 damage
          {1.00f, 0.60f, 0.10f, 1},  // 2 rage lost
          {0.80f, 0.80f, 0.80f, 1},  // 3 miss
          {0.78f, 0.40f, 1.00f, 1},  // 4 debuff
          {0.35f, 0.90f, 1.00f, 1},  // 5 buff
          {1.00f, 0.84f, 0.20f, 1},  // 6 gold
          {1.00f, 1.00f, 1.00f, 1},  // 7 immune
          {0.40f, 0.62f, 1.00f, 1},  // 8 magic
          {0.95f, 0.20f, 0.55f, 1},  // 9 curse
      } {}

// The entries are left out because they refer to labels owned by the original's object.
UIHeadText::UIHeadText(const UIHeadText& o)
    : Component(o),
      fontSize(o.fontSize),
      depth(o.depth),
      riseDistance(o.riseDistance),
      riseTime(o.riseTime),
      fadeTime(o.fadeTime),
      criticalScale(o.criticalScale),
      palette(o.palette) {}

void UIHeadText::Add(const std::string& text, int colorKind, float stayTime, bool critical) {
    Color c = Color::white();
    // A kind outside the palette falls back to white.
    if (colorKind >= 0 && static_cast<size_t>(colorKind) < palette.size())
        c = palette[static_cast<size_t>(colorKind)];
    Add(text, c, stayTime, critical);
}

void UIHeadText::Add(const std::string& text, Color color, float stayTime, bool critical) {
    GameObject* go = gameObject();
    // A text added while the object is inactive is dropped, not queued.
    if (!go || !go->activeInHierarchy()) return;
    GameObject* t = GameObject::Create("HudText", go);
    t->layer = go->layer;
    auto* l = t->AddComponent<UILabel>();
    l->overflow = UILabel::Overflow::ResizeFreely;
    l->fontSize = fontSize;
    l->color = color;
    // Later texts get a higher depth than those already alive when they are added.
    l->depth = depth + static_cast<int>(entries_.size());
    l->effectStyle = UILabel::Effect::Outline;
    l->effectColor = {0, 0, 0, 0.8f};
    l->SetText(text);
    float s = critical ? criticalScale : 1.f;
    // Half size matches the start of the pop in Update, so the first step does not jump.
    t->transform()->localScale = {s * 0.5f, s * 0.5f, 1};
    entries_.push_back({Ref<GameObject>(t), Time::time(), std::max(0.f, stayTime), critical});
}

void UIHeadText::Update() {
    double now = Time::time();
    for (auto& e : entries_) {
        GameObject* t = e.go.get();
        if (!t) continue;
        float age = static_cast<float>(now - e.born);
        // With a rise of 1 s, a stay of 2 s and a fade of 0.5 s, fading starts at 3 s and the
        // label goes at 3.5 s.
        float life = riseTime + e.stay + fadeTime;
        if (age >= life) {
            GameObject::Destroy(t);
            // Emptying the reference marks the entry for the erase after the loop; erasing here
            // would invalidate the iteration.
            e.go.reset();
            continue;
        }
        // Pop in over the first 0.15 s, rise with an ease-out, fade at the end.
        float pop = std::min(1.f, age / 0.15f);
        float s = (e.critical ? criticalScale : 1.f) * (0.5f + 0.5f * pop);
        t->transform()->localScale = {s, s, 1};
        float r = riseTime > 0 ? std::min(1.f, age / riseTime) : 1.f;
        // Halfway through the rise r is 0.5 and eased is 0.75, so a distance of 80 is already at
        // 60.
        float eased = 1 - (1 - r) * (1 - r);
        t->transform()->localPosition = {0, riseDistance * eased, 0};
        float fadeStart = riseTime + e.stay;
        // The lower bound avoids dividing by zero when fadeTime is 0.
        float a = age <= fadeStart ? 1.f : 1 - (age - fadeStart) / std::max(0.001f, fadeTime);
        if (auto* l = t->GetComponent<UILabel>()) l->color.a = std::clamp(a, 0.f, 1.f);
    }
    std::erase_if(entries_, [](const Entry& e) { return !e.go; });
}

void UIHeadText::OnDisable() {
    for (auto& e : entries_)
        if (GameObject* t = e.go.get()) GameObject::Destroy(t);
    entries_.clear();
}

}  // namespace eng::ui
