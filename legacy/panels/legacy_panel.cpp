/*
 * Small helpers that the panels share: reading numbers from object names, changing labels and
 * visibility by path, one-time timers, message pops with sounds, and loading figures. The path
 * helpers do nothing when the object is missing, so callers need not check a path first. Loading
 * finishes in a callback, by which time the intended parent may be gone.
 */
#include "legacy/panels/legacy_panel.h"

#include <charconv>

#include "core/audio_tools.h"
#include "core/resource_manager.h"
#include "core/timer_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_assets.h"
#include "ui/ui_find.h"

namespace legacy {

// The whole name must be a decimal number that fits. "12" gives 12, while "12a", an empty name or
// an overflowing number gives -1, the same as a null object.
int32_t NameIndex(const eng::GameObject* go) {
    if (!go) return -1;
    const std::string& n = go->name();
    int32_t v = -1;
    auto r = std::from_chars(n.data(), n.data() + n.size(), v);
    if (r.ec != std::errc() || r.ptr != n.data() + n.size()) return -1;
    return v;
}

// For buttons that sit inside a numbered row: the number is read from the row. A missing object or
// parent gives -1.
int32_t ParentIndex(const eng::GameObject* go) {
    return go ? NameIndex(go->parent()) : -1;
}

void SetLabel(eng::Transform* from, std::string_view path, const std::string& text) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(from, path)) l->SetText(text);
}

std::string LabelText(eng::Transform* from, std::string_view path) {
    auto* l = uifind::Get<eng::ui::UILabel>(from, path);
    return l ? l->text() : std::string();
}

void SetActive(eng::Transform* from, std::string_view path, bool on) {
    uifind::SetActive(uifind::Child(from, path), on);
}

// The timer is disposed of on its first tick, so the action runs once. An empty action is skipped.
void OneShot(float seconds, eng::Action action) {
    TimerTickCallback cb([action](Timer* t) {
        TimerManager::Instance().Dispose(t);
        if (action) action();
    });
    TimerManager::Instance().Schedule(seconds, cb, true);
}

void ClickSound() {
    AudioTools::PlaySound(kClickSound);
}

void PopRefusal(const std::string& text) {
    PopWordUI::Instance().Pop(text, 1, 0, 0, 1);
    AudioTools::PlaySound(kErrorSound);
}

void PopGain(const std::string& text) {
    PopWordUI::Instance().Pop(text, 0, 1, 0, 1);
}

// Rewinds the tween before playing, so it runs in full even if it has played before.
void PlayScale(eng::Transform* from, std::string_view path) {
    auto* go = uifind::Child(from, path);
    if (!go) return;
    if (auto* tw = go->GetComponent<eng::ui::TweenScale>()) {
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}

}  // namespace legacy

namespace legacy {
// Loads a resource by name and puts it under parent, then hands the new object to placed. If the
// parent is destroyed before loading ends, or the resource is neither a template nor a picture,
// nothing is created and placed is not called.
void LoadModel(const std::string& name, eng::GameObject* parent,
               std::function<void(eng::GameObject*)> placed) {
    if (name.empty()) return;
    eng::Ref<eng::GameObject> anchor(parent);
    ResourceManager::Instance().CreateResource(name, [anchor, name, placed](int32_t, const std::any&) {
        auto* p = anchor.get();
        if (!p) return;
        const auto res = ResourceManager::Instance().GetResource(name);
        auto tmpl = uiassets::AsTemplate(res);
        if (!tmpl) {
            // A figure named by its picture (a hero's portrait): a unit-sized
            // picture standing on its feet, scaled by the caller as a model is.
            auto pic = uiassets::AsTexture(res);
            if (!pic) return;
            auto* go = eng::GameObject::Create(name, p);
            auto* tex = go->AddComponent<eng::ui::UITexture>();
            tex->SetMainTexture(pic);
            tex->SetDimensions(1, 1);
            tex->pivot = eng::ui::Pivot::Bottom;
            tex->depth = 5;
            go->SetActive(true);
            if (placed) placed(go);
            return;
        }
        auto* go = eng::GameObject::Instantiate(*tmpl, p);
        go->SetActive(true);
        if (placed) placed(go);
    });
}
// Gives a picture figure a square size and sets its pivot at the bottom or the centre. Figures
// made from a template without a picture component on their root are left alone, so callers need
// not tell the two kinds apart.
void FitPictureFigure(eng::GameObject* figure, int32_t size, bool standing) {
    auto* pic = figure ? figure->GetComponent<eng::ui::UITexture>() : nullptr;
    if (!pic) return;
    pic->SetDimensions(size, size);
    pic->pivot = standing ? eng::ui::Pivot::Bottom : eng::ui::Pivot::Center;
}

}  // namespace legacy
