#include "engine/ui/toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scene_walk.h"

namespace eng::ui {

namespace {

std::optional<Vector2> ScreenCenterOf(GameObject* go) {
    if (!go || go->IsDestroyed()) return std::nullopt;
    // The hit area's centre is where a tap lands; else the widget's.
    if (auto* c = go->GetComponent<BoxCollider>()) {
        Rect r = c->worldRect();
        return UIRoot::UiToScreen({r.x + r.width / 2, r.y + r.height / 2});
    }
    if (auto* w = WidgetOf(go)) return UIRoot::UiToScreen(w->worldCenter());
    return std::nullopt;
}

bool TypeText(GameObject* go, const std::string& text) {
    if (!go) return false;
    UIInput* in = go->GetComponent<UIInput>();
    if (!in) in = go->GetComponentInChildren<UIInput>(false);
    if (!in) return false;
    in->SetSelected(true);
    in->Insert(text);
    return true;
}

// "RRGGBBAA", the dump's colour form.
std::string ColorHex(const Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char buf[9];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

void DumpWidgets(const GameObject* go, nlohmann::json& j) {
    if (!go) return;
    if (auto* l = go->GetComponent<UILabel>())
        j["label"] = {{"text", l->text()}, {"color", ColorHex(l->color)}};
    if (auto* s = go->GetComponent<UISprite>())
        j["sprite"] = {{"atlas", s->atlas}, {"name", s->spriteName()}};
    if (auto* t = go->GetComponent<UITexture>()) j["texture"] = t->mainTextureName();
    if (auto* w = WidgetOf(go)) {
        j["size"] = {w->width(), w->height()};
        j["depth"] = w->depth;
        j["alpha"] = w->finalAlpha();
    }
    if (auto* b = go->GetComponent<UIButton>())
        j["button"] = {{"enabled", b->isEnabled()}, {"dataId", b->dataId}};
    if (auto* s = go->GetComponent<UISlider>()) j["slider"] = s->value();
    if (auto* in = go->GetComponent<UIInput>()) j["input"] = in->value();
}

void FrameStep() {
    // Grids asked to re-lay (also those whose component pass did not run),
    // in tree order; most frames none is.
    bool asked = false;
    for (UIGrid* g : UIGrid::All())
        if (g->repositionNow && !g->IsDestroyed() && g->gameObject() &&
            g->gameObject()->activeInHierarchy()) {
            asked = true;
            break;
        }
    if (!asked) return;
    detail::SceneIndex::Current().ForEach([](GameObject* go) {
        for (auto& c : go->components())
            if (auto* g = c->As<UIGrid>(); g && !g->IsDestroyed() && g->repositionNow) g->Reposition();
    });
}

std::optional<std::string> LabelText(const GameObject* go) {
    if (!go) return std::nullopt;
    if (auto* l = go->GetComponent<UILabel>()) return l->printedText();
    return std::nullopt;
}

}  // namespace

void InstallToolkit() {
    (void)IsComponentTypeRegistered("UIWidget");  // registers the toolkit's types once
    UiHooks& h = GetUiHooks();
    h.dispatchPointer = [](const PointerEvent& e) {
        // The engine's canvas lies above the widgets: what it takes, they do not see.
        if (DispatchCanvasPointer(static_cast<int>(e.phase), UIRoot::ScreenToUi(e.screen)) &&
            e.phase != PointerPhase::Move)
            return;
        UICamera::Dispatch(e);
    };
    h.hitTest = [](Vector2 s) { return UICamera::HitTest(s); };
    h.screenCenterOf = ScreenCenterOf;
    h.typeText = TypeText;
    h.dumpWidgets = DumpWidgets;
    h.frameStep = FrameStep;
    h.labelText = LabelText;
    // Layout resources: a bad layout throws, and the resource loader logs the
    // message (file and field) with the resource's name.
    Resources::SetLayoutLoader(
        [](const nlohmann::json& j, const std::string& file) { return LoadLayout(j, file); });
}

void ResetToolkit() {
    UICamera::Reset();
    UIAtlas::Clear();
    UIButton::SetClickSoundHook(nullptr);
    if (UIInput* in = UIInput::selection()) in->SetSelected(false);
}

}  // namespace eng::ui
