#pragma once
// The game, headless, at its title screen: what the meta-screen tests share.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/game_boot.h"
#include "engine/runtime/harness.h"
#include "tests/support/title_screen.h"

namespace metatest {

using titlescreen::kLogin;
using titlescreen::kUI;
using titlescreen::ReachTitle;

inline eng::HarnessOptions GameOptions() {
    eng::HarnessOptions o;
    o.start = GameBoot;
    o.screenWidth = 750;
    o.screenHeight = 1334;
    return o;
}

// Active labels anywhere on screen, tags stripped, in tree order.
inline std::vector<std::string> ShownLabels(eng::Harness& h) {
    std::vector<std::string> out;
    std::function<void(const nlohmann::ordered_json&)> walk = [&](const nlohmann::ordered_json& n) {
        if (!n.is_object() || !n.value("activeInHierarchy", false)) return;
        if (n.contains("label")) {
            const auto& l = n["label"];
            out.push_back(l.is_object() ? l.value("text", std::string()) : l.get<std::string>());
        }
        if (n.contains("children"))
            for (auto& c : n["children"]) walk(c);
    };
    for (auto& root : h.Tree()) walk(root);
    return out;
}

inline bool ScreenShows(eng::Harness& h, const std::string& text) {
    for (auto& s : ShownLabels(h))
        if (s.find(text) != std::string::npos) return true;
    return false;
}

// Opens a hub entry (0 hero, 1 stage, 2 codex, 3 achievements) and waits for its panel.
inline bool OpenHub(eng::Harness& h, int entry, const std::string& panel) {
    if (!h.Tap(kLogin + "/Grid/" + std::to_string(entry))) return false;
    if (!h.RunUntil([&] { return h.IsActive(kUI + panel); }, 120)) return false;
    h.Seconds(1.0);  // the hub's fade lifts
    return true;
}

}  // namespace metatest
