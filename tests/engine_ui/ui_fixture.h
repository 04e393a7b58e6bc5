#pragma once
// A fresh engine with the UI toolkit installed, and small builders for
// widget trees made in code.
#include <gtest/gtest.h>

#include <string>

#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui/toolkit.h"
#include "engine/world.h"
#include "tests/support/reset.h"

namespace uitest {

using namespace eng;
using namespace eng::ui;

class UiTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        ResetToolkit();
        InstallToolkit();
        Screen::SetScreenSize(750, 1334);  // one pixel per design unit
    }
    void TearDown() override {
        ResetToolkit();
        FreshProcessTest::TearDown();
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) World::Get().Frame();
    }

    // A panel object at the scene root.
    static GameObject* Panel(const std::string& name, int depth) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<UIPanel>()->depth = depth;
        return go;
    }
    // A sprite with a collider, centred at `pos`.
    static GameObject* Box(const std::string& name, GameObject* parent, Vector2 pos, int w, int h,
                           int depth = 0) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->localPosition = {pos.x, pos.y, 0};
        auto* s = go->AddComponent<UISprite>();
        s->SetSpriteName(name);
        s->SetDimensions(w, h);
        s->depth = depth;
        go->AddComponent<BoxCollider>();
        return go;
    }

    static void Pointer(PointerPhase phase, Vector2 ui) {
        UICamera::Dispatch({phase, UIRoot::UiToScreen(ui), 0});
    }
    static void Tap(Vector2 ui) {
        Pointer(PointerPhase::Press, ui);
        Pointer(PointerPhase::Release, ui);
    }
};

// Counts the listener's clicks on an object.
inline int* CountClicks(GameObject* go) {
    auto counter = std::make_shared<int>(0);
    int* raw = counter.get();
    UIEventListener::Get(go)->onClick = [counter](GameObject*) { ++*counter; };
    return raw;
}

}  // namespace uitest
