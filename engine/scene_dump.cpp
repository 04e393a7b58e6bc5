#include "engine/scene_dump.h"

#include <fstream>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/dispatch.h"
#include "engine/event_log.h"
#include "engine/hooks.h"
#include "engine/http.h"
#include "engine/input.h"
#include "engine/invoke.h"
#include "engine/io_pool.h"
#include "engine/java_bridge.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/seam.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {

nlohmann::ordered_json DumpObject(const GameObject& go) {
    nlohmann::ordered_json j;
    j["name"] = go.name();
    j["active"] = go.activeSelf();
    j["activeInHierarchy"] = go.activeInHierarchy();
    auto comps = nlohmann::ordered_json::array();
    for (auto& c : go.components())
        if (!c->IsDestroyed()) comps.push_back(c->TypeName());
    j["components"] = comps;
    auto& hooks = GetUiHooks();
    if (hooks.dumpWidgets) {
        nlohmann::json extra = nlohmann::json::object();
        hooks.dumpWidgets(&go, extra);
        for (auto& [k, v] : extra.items())
            if (!j.contains(k)) j[k] = v;
    }
    auto kids = nlohmann::ordered_json::array();
    for (auto& ch : go.children())
        if (!ch->IsDestroyed()) kids.push_back(DumpObject(*ch));
    j["children"] = kids;
    return j;
}

nlohmann::ordered_json DumpScene() {
    auto out = nlohmann::ordered_json::array();
    for (auto& r : World::Get().roots())
        if (!r->IsDestroyed()) out.push_back(DumpObject(*r));
    return out;
}

bool WriteSceneDump(const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    if (out) out << DumpScene().dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) {
        Log::Error("scene dump could not be written to " + path);
        return false;
    }
    return true;
}

namespace {
std::vector<std::function<void()>>& ResetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

void AddEngineResetHook(std::function<void()> hook) {
    ResetHooks().push_back(std::move(hook));
}

void StopSceneAndWorkers() {
    // The scene first: destroy hooks may still talk to the services.
    World::Get().Reset();
    // Then the workers, cancelled and joined, so that no job touches what is
    // torn down after (what they had not handed back is dropped).
    IoPool::Shutdown();
}

void ResetEngineState() {
    StopSceneAndWorkers();
    // Every seam back to its default (the HTTP client, the Java bridge, the
    // game's seams), then the bridge's class statics.
    SeamRegistry::ResetAll();
    java::Reset();
    for (auto& h : ResetHooks()) h();
    MainThreadDispatcher::Reset();
    Invoker::Reset();
    Device::Reset();
    Time::Reset();
    Input::Reset();
    Screen::Reset();
    PlayerPrefs::Reset();
    Application::Reset();
    HostActivity::Reset();
    Random::Reset();
    Resources::Reset();
    AudioBackend::Reset();
    RenderSettings::Reset();
    LayerMask::Reset();
    EventLog::Reset();
    Log::Reset();
}

}  // namespace eng
