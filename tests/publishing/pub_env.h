#pragma once
// The game, headless, with the platform stand-ins set up from a platform.json
// written before the start; helpers to read what the trackers wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "engine/application.h"
#include "engine/runtime/harness.h"
#include "platform/trackers.h"
#include "tests/support/expect_log.h"
#include "tests/support/title_screen.h"

namespace pubtest {

using titlescreen::kLogin;
using titlescreen::kUI;
using titlescreen::ReachTitle;

// Boots the game with `platformJson` as the platform folder's settings
// ("" for none).
inline eng::HarnessOptions GameWith(const std::string& platformJson) {
    eng::HarnessOptions o;
    o.screenWidth = 750;
    o.screenHeight = 1334;
    o.start = [platformJson] {
        if (!platformJson.empty()) {
            std::ofstream(eng::Application::platformDataPath() + "/platform.json") << platformJson;
        }
        GameBoot();
    };
    return o;
}

// "tracker op name" of each journal line, in order; `filter` keeps lines
// whose name is it (all when empty).
inline std::vector<std::string> Journal(const std::string& filter = "") {
    std::vector<std::string> out;
    for (auto& e : platform::TrackerJournal::Entries()) {
        std::string name = e["name"];
        if (!filter.empty() && name != filter) continue;
        out.push_back(e["tracker"].get<std::string>() + " " + e["op"].get<std::string>() + " " + name);
    }
    return out;
}
inline nlohmann::ordered_json PropsOf(const std::string& tracker, const std::string& name) {
    for (auto& e : platform::TrackerJournal::Entries())
        if (e["tracker"] == tracker && e["name"] == name) return e["props"];
    return nullptr;
}

// The index of the first log line containing `text`, or -1.
inline int LogIndex(eng::Harness& h, const std::string& text) {
    auto lines = h.LogLines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

}  // namespace pubtest
