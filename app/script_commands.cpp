#include "app/script_commands.h"

#include <optional>
#include <string>

#include "engine/runtime/extensions.h"
#include "platform/video_ads.h"
#include "ui/panel_manager.h"
#include "ui/ui_logic_type.h"

namespace {
std::optional<EUILogicType> PanelByName(const std::string& name) {
    for (int32_t v = 0; v < static_cast<int32_t>(EUILogicType::Max); ++v)
        if (EUILogicTypeName(static_cast<EUILogicType>(v)) == name) return static_cast<EUILogicType>(v);
    return std::nullopt;
}
}  // namespace

void RegisterGameScriptCommands() {
    eng::ExtraCommand open;
    open.verb = "open";
    open.usage = "open NAME";
    open.words = 1;
    open.check = [](const std::vector<std::string>& args) -> std::string {
        return PanelByName(args[0]) ? "" : "no panel named \"" + args[0] + "\"";
    };
    open.run = [](const std::vector<std::string>& args) {
        if (auto type = PanelByName(args[0])) PanelManager::Instance().CreatePanel(*type);
    };
    eng::AddExtraCommand(std::move(open));

    eng::ExtraCommand adState;
    adState.verb = "ad-state";
    adState.usage = "ad-state ready|not-ready|fail";
    adState.words = 1;
    adState.check = [](const std::vector<std::string>& a) -> std::string {
        return a[0] == "ready" || a[0] == "not-ready" || a[0] == "fail" ? ""
                                                                        : "unknown ad state \"" + a[0] + "\"";
    };
    adState.run = [](const std::vector<std::string>& a) { platform::VideoAdSdk::SetState(a[0]); };
    eng::AddExtraCommand(std::move(adState));
}
