#pragma once
// The real game, headless, booted to the title screen, for the legacy panels:
// opening by name as the game does, a seam that binds a panel whose logic the
// registry does not hold, recorders for the battle start and the ad front,
// and screenshots.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/harness.h"
#include "ui/ui_logic_type.h"

class UILogicBase;
class UIHostBase;

namespace legacytest {

inline const std::string kNormal = "UIRoot_uipkg/Camera/UIParent";
inline const std::string kTips = "UIRoot_uipkg/Camera/UITips";

// True when the sprite at `path` names a thing whose generated picture exists
// (a sprite named after no picture draws as an empty frame).
bool SpriteShowsAPicture(eng::Harness& h, const std::string& path);

class LegacyTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    eng::Harness& h() { return *harness_; }
    // Opens the panel through the panel manager and waits until it is there.
    void OpenPanel(EUILogicType type);
    // Builds the panel's bundle on the normal layer, attaches a host and binds
    // `logic` to it directly (the registry does not hold it).
    UIHostBase* BindDirect(UILogicBase& logic, EUILogicType type);
    // The same for a panel known only by its bundle name.
    UIHostBase* BindDirect(UILogicBase& logic, const std::string& name);
    std::string P(const std::string& panel, const std::string& child = "") const {
        return kNormal + "/" + panel + (child.empty() ? "" : "/" + child);
    }
    std::string Label(const std::string& path);
    void TapAndWait(const std::string& path, double seconds = 0.35);
    // A tap near the screen's left edge: the dimmed backdrop of a dialog, off its frame.
    void TapBackdrop(double seconds = 0.5);
    std::vector<std::string> Toasts();
    // A headless screenshot into QORV_SCREENSHOT_DIR (or the data folder).
    void Shot(const std::string& name);

    std::vector<int32_t> battles;         // map ids started
    std::vector<std::string> adScenes;    // videos asked for
    std::function<void()> pendingReward;  // the last video's reward
    std::vector<std::string> tracked;     // "event:key=value"

  private:
    std::unique_ptr<eng::Harness> harness_;
};

}  // namespace legacytest
