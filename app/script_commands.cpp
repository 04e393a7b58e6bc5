#include "app/script_commands.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/data_manager.h"
#include "engine/runtime/extensions.h"
#include "engine/runtime/options.h"
#include "engine/time.h"
#include "legacy/panels/unbound_panels.h"
#include "platform/video_ads.h"
#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_logic_manager.h"
#include "ui/ui_logic_type.h"

namespace {
std::optional<EUILogicType> PanelByName(const std::string& name) {
    for (int32_t v = 0; v < static_cast<int32_t>(EUILogicType::Max); ++v)
        if (EUILogicTypeName(static_cast<EUILogicType>(v)) == name) return static_cast<EUILogicType>(v);
    return std::nullopt;
}

// A panel fills itself from the design tables, so `open` waits for them as
// `wait-until` waits for an object: game time, checked at each frame start.
constexpr double kTableWaitSeconds = 10;

bool TablesLoaded() {
    return DataManager::Instance().LoadCount() >= DataManager::kTableCount;
}
// A registered panel binds itself when it opens; an unregistered legacy panel
// gets its logic bound by hand once its bundle is placed, so that it shows
// the player's data instead of its bare bundle. Either then gets what the
// game fills in by other routes.
// Once the panel's object is on the normal layer: the hand binding, then the
// later fills.
void Placed(const std::string& name, UILogicBase* logic) {
    eng::Transform* layer = PanelManager::Instance().GetParent();
    for (int i = layer ? layer->childCount() - 1 : -1; i >= 0; --i) {
        eng::GameObject* go = layer->GetChild(i)->gameObject();
        if (go->name() != name) continue;
        if (auto* host = go->GetComponent<UIHostBase>(); host && logic) logic->BindPanel(host);
        legacy::FillFromPlayer(name);
        return;
    }
}

void Open(EUILogicType type) {
    const std::string& name = EUILogicTypeName(type);
    const auto registered = UILogicManager::RegisteredNames();
    UILogicBase* logic = std::find(registered.begin(), registered.end(), name) != registered.end()
                             ? nullptr
                             : legacy::UnboundPanelLogic(name);
    legacy::PickShownData(name);
    PanelManager::Instance().CreatePanel(name, eng::Action([name, logic] { Placed(name, logic); }));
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
    open.start = [](const std::vector<std::string>& args) {
        const std::string name = args[0];
        auto until = std::make_shared<double>(-1);
        return std::function<eng::ExtraStep()>([name, until] {
            eng::ExtraStep step;
            if (!TablesLoaded()) {
                const double now = eng::Time::time();
                if (*until < 0) *until = now + kTableWaitSeconds;
                if (now + 1e-7 >= *until) {
                    step.failCode = eng::kExitExpect;
                    step.why = "the design tables were not loaded within 10 s of game time; " + name +
                               " was not opened";
                }
                return step;
            }
            if (auto type = PanelByName(name)) Open(*type);
            step.done = true;
            return step;
        });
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
