#pragma once
// The game's title screen as the headless tests that start the whole game
// wait for it.
#include <string>

#include "engine/runtime/harness.h"

namespace titlescreen {

inline const std::string kUI = "UIRoot_uipkg/Camera/UIParent/";
inline const std::string kLogin = kUI + "LoginUI";

// True once the title shows, the loading screen is gone and the title's
// buttons are up (within 300 frames).
inline bool ReachTitle(eng::Harness& h) {
    return h.RunUntil(
        [&] {
            return h.IsActive(kLogin) && h.IsGone(kUI + "LoadingUI") && h.IsActive(kLogin + "/TL/jb/add");
        },
        300);
}

}  // namespace titlescreen
