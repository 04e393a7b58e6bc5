// qorv-uiview: shows panel-bundle layouts under the UI root, in the window or
// headless, with the engine's options (--headless, --screenshot, --script...).
//
//   qorv-uiview UISample_uipkg [engine options]
//
// Each layout is a bundle name under BuildResData/ResUI/UIPKG/ (or a path to a
// .layout.json file) and is placed under "UIRoot_uipkg/Camera/UIParent". A tap
// on anything with a collider logs "click PATH" so taps can be checked. A
// layout that cannot be loaded ends the run with exit code 1.
#include <iostream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime/app.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/toolkit.h"

namespace {

std::shared_ptr<eng::GameObject> LoadBundle(const std::string& name) {
    if (name.size() > 12 && name.ends_with(".layout.json")) {
        try {
            return eng::ui::LoadLayoutFile(name);
        } catch (const std::exception& e) {
            eng::Log::Error(e.what());
            return nullptr;
        }
    }
    return eng::Resources::Load<eng::GameObject>("BuildResData/ResUI/UIPKG/" + name);
}

void LogClicks(eng::GameObject* go) {
    if (go->GetComponent<eng::ui::BoxCollider>())
        eng::ui::UIEventListener::Get(go)->onClick = [](eng::GameObject* g) {
            eng::Log::Info("click " + g->Path());
        };
    for (auto& ch : go->children()) LogClicks(ch.get());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> layouts;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!a.starts_with("--") && (a.ends_with("_uipkg") || a.ends_with(".layout.json")))
            layouts.push_back(a);
        else
            rest.push_back(argv[i]);
    }
    if (layouts.empty()) {
        std::cerr << "usage: qorv-uiview BUNDLE_uipkg|FILE.layout.json... [engine options]\n";
        return 2;
    }
    eng::SetGameStart([layouts] {
        auto rootTmpl = LoadBundle("UIRoot_uipkg");
        if (!rootTmpl) {
            eng::Application::FatalError("qorv-uiview: the layout UIRoot_uipkg could not be loaded");
            return;
        }
        eng::GameObject* root = eng::GameObject::Instantiate(*rootTmpl);
        root->SetName("UIRoot_uipkg");
        eng::GameObject* parent = root->transform()->Find("Camera/UIParent")->gameObject();
        for (auto& name : layouts) {
            auto tmpl = LoadBundle(name);
            if (!tmpl) {
                eng::Application::FatalError("qorv-uiview: the layout " + name + " could not be loaded");
                return;
            }
            eng::GameObject* go = eng::GameObject::Instantiate(*tmpl, parent);
            LogClicks(go);
        }
    });
    return eng::RunMain(static_cast<int>(rest.size()), rest.data());
}
