/*
 * Fills the engine's UI hook table with functions that work on FakeWidget components, so that a
 * test can read back where each pointer event went. The hitTest and dispatchPointer hooks share
 * one search, which walks the object tree afresh from the world's roots on each call. The recorded
 * events sit in one static list for the whole process, which is why both Install and Uninstall
 * empty it.
 */
#include "tests/engine/fake_ui.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/time.h"
#include "engine/world.h"

namespace fake {
namespace {
void Collect(eng::GameObject* g, std::vector<FakeWidget*>& out) {
    // An inactive object ends the walk here, so its children are skipped too; a disabled widget
    // leaves out only itself.
    if (!g->activeSelf()) return;
    if (auto* w = g->GetComponent<FakeWidget>(); w && w->isActiveAndEnabled()) out.push_back(w);
    for (auto& ch : g->children()) Collect(ch.get(), out);
}
eng::GameObject* HitTest(eng::Vector2 p) {
    std::vector<FakeWidget*> all;
    for (auto& r : eng::World::Get().roots()) Collect(r.get(), all);
    FakeWidget* best = nullptr;
    // With >= the later widget in tree order wins a tie: of two at depth 0, the second is hit.
    for (auto* w : all)
        if (w->hittable && w->rect.Contains(p) && (!best || w->depth >= best->depth)) best = w;
    return best ? best->gameObject() : nullptr;
}
}  // namespace

std::vector<Received>& Events() {
    static std::vector<Received> e;
    return e;
}

void Install() {
    Events().clear();
    auto& h = eng::GetUiHooks();
    // Starting from an empty table keeps hooks set earlier from staying behind beside the ones
    // below.
    h = eng::UiHooks{};
    h.hitTest = HitTest;
    h.dispatchPointer = [](const eng::PointerEvent& e) {
        auto* hit = HitTest(e.screen);
        Events().push_back({e.phase, e.screen, hit ? hit->Path() : "", eng::Time::frameCount()});
    };
    h.screenCenterOf = [](eng::GameObject* go) -> std::optional<eng::Vector2> {
        auto* w = go->GetComponent<FakeWidget>();
        if (!w) return std::nullopt;
        return eng::Vector2{w->rect.x + w->rect.width / 2, w->rect.y + w->rect.height / 2};
    };
    h.labelText = [](const eng::GameObject* go) -> std::optional<std::string> {
        auto* w = go->GetComponent<FakeWidget>();
        if (!w || !w->hasLabel) return std::nullopt;
        return w->label;
    };
    h.typeText = [](eng::GameObject* go, const std::string& text) {
        auto* w = go->GetComponent<FakeWidget>();
        if (!w || !w->acceptsText) return false;
        w->typed += text;
        return true;
    };
    h.dumpWidgets = [](const eng::GameObject* go, nlohmann::json& j) {
        auto* w = go->GetComponent<FakeWidget>();
        if (w && w->hasLabel) j["label"] = {{"text", w->label}, {"color", "FFFFFFFF"}};
    };
}

void Uninstall() {
    eng::GetUiHooks() = eng::UiHooks{};
    Events().clear();
}

FakeWidget* AddWidget(eng::GameObject* go, eng::Rect rect, int depth) {
    auto* w = go->AddComponent<FakeWidget>();
    w->rect = rect;
    w->depth = depth;
    return w;
}

}  // namespace fake
