#pragma once
// Helpers of the in-battle panels. Delayed closes only run while the panel
// object bound when they were asked for still exists, so a panel closed and
// opened again in between is left alone.
#include "engine/ui/tween.h"
#include "legacy/panels/legacy_panel.h"
#include "ui/ui_logic_base.h"

namespace legacy {
inline void CloseLater(UILogicBase& logic, float seconds) {
    eng::Ref<eng::GameObject> bound = logic.rootObject;
    OneShot(seconds, eng::Action([&logic, bound] {
                if (bound.get() && bound == logic.rootObject) logic.CloseUI();
            }));
}

// The pause panels slow the game to (nearly) a stop as they bind; their
// fade-in then runs on real time, or they would stay invisible.
inline void FadeOnRealTime(UILogicBase& logic) {
    if (eng::GameObject* root = logic.rootObject.get())
        root->GetOrAddComponent<eng::ui::TweenAlpha>()->ignoreTimeScale = true;
}
}  // namespace legacy
