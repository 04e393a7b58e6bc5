#pragma once
// Owns the panel objects: opens panels by name on the normal layer
// ("UIRoot_uipkg/Camera/UIParent") or the tip layer ("UIRoot_uipkg/Camera/UITips"),
// fades chosen ones in and out, and closes them by name. It lives as a
// component on the application object "AppMain".
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_logic_type.h"

namespace eng::ui {
class TweenScale;
class TweenPosition;
}  // namespace eng::ui

// How a panel slides in (no caller in the game asks for one).
enum UIMoveType : int32_t {
    UIMoveType_none = 0,
    UIMoveType_left = 1,
    UIMoveType_right = 2,
    UIMoveType_down = 3,
};

class PanelManager : public eng::Component {
    QORV_COMPONENT(PanelManager)
  public:
    static constexpr float kFadeInTime = 0.4f;
    static constexpr float kFadeOutTime = 0.3f;

    PanelManager();
    PanelManager(const PanelManager&) = default;

    // The manager, added to "AppMain" on first use.
    static PanelManager& Instance();
    static bool HasInstance();

    void CreatePanel(EUILogicType type);
    void CreatePanel(const std::string& name, eng::Action callback);
    void CreatePanel(const std::string& name, eng::Action callback, eng::GameObject* lastobj, int effecttype);
    void CreateTipPanel(EUILogicType type, eng::Action callback);
    void CreateTipPanel(const std::string& name, eng::Action callback);
    void ClosePanel(EUILogicType type);
    void ClosePanel(const std::string& name);
    void CloseTipPanel(const std::string& name);
    void ShowPanel(const std::string& name);
    void HidePanel(const std::string& name);
    bool GetPanelState(const std::string& name);
    void ForceCLosePanel(const std::string& name);
    void CloseAllPanel();
    void CloseAllPanelNotLoading();
    void CloseOther(const std::string& path);
    eng::Transform* GetActionParent();
    void CreateCameraRender(const std::string& name, eng::Action callback);

    // The normal layer (looked up and cleared once), or null without a UI root.
    eng::Transform* GetParent();
    // The tip layer (looked up on every call).
    eng::Transform* GetTipParent();

    // Pending loads of normal panels (duplicates allowed).
    std::vector<std::string> openListPanel;
    // Panels that fade in when created and out when closed.
    std::vector<std::string> EffectList;

    eng::Ref<eng::ui::TweenScale> normalUIScaleOpen;
    eng::Ref<eng::ui::TweenScale> normalUIScaleClose;
    eng::Ref<eng::ui::TweenPosition> normalTweenPosition;

    bool InEffectList(const std::string& name) const;

  private:
    void OnPanelLoaded(const std::string& name, eng::Action callback, int effecttype);
    void OnTipPanelLoaded(const std::string& name, eng::Action callback);
    eng::GameObject* NormalChild(const std::string& name);
    void RemoveOpen(const std::string& name);
    void SlideIn(eng::GameObject* go, int effecttype);
    void SlideOut(eng::GameObject* go, int effecttype);
    eng::Routine DestroyLater(std::string name, float seconds);
    static void RunCallback(const eng::Action& callback);

    TransformRef parent;
};
