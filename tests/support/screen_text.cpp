/*
 * Searches the harness's scene tree depth first for an active label that contains the text, and
 * stops at the first hit. Children of an inactive node are still visited, each judged by its own
 * activeInHierarchy.
 */
#include "tests/support/screen_text.h"

#include <functional>

#include "engine/runtime/harness.h"

bool ScreenShows(const eng::Harness& h, const std::string& text) {
    std::function<bool(const nlohmann::ordered_json&)> walk = [&](const nlohmann::ordered_json& n) {
        if (!n.is_object()) return false;
        if (n.contains("label") && n.value("activeInHierarchy", false) &&
            n["label"].value("text", std::string()).find(text) != std::string::npos)
            return true;
        if (!n.contains("children")) return false;
        for (auto& c : n["children"])
            if (walk(c)) return true;
        return false;
    };
    for (auto& root : h.Tree())
        if (walk(root)) return true;
    return false;
}
