/*
 * Keeps one process-wide map from name to logic, filled by Build from the installed table. Lookups
 * build on demand, and the enum overloads turn the type into its name first. SetTable must
 * therefore run before the first GetUILogic or RegisteredNames, because a build on an empty table
 * still counts as built until a reset.
 */
#include "ui/ui_logic_manager.h"

#include <utility>

#include "core/singleton.h"
#include "engine/log.h"
#include "ui/ui_logic_base.h"

namespace {

// Set by the application start; kept across test resets (it names code, not state).
std::span<const UILogicManager::Entry> g_table;

bool g_built = false;
std::vector<std::string> g_order;

}  // namespace

std::map<std::string, UILogicBase*, std::less<>>& UILogicManager::m_uiLogic() {
    static std::map<std::string, UILogicBase*, std::less<>> map;
    return map;
}

void UILogicManager::Build() {
    if (g_built) return;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // The logics die with the singletons on a reset; the registry must follow.
        SingletonRegistry::AddResetHook([] {
            m_uiLogic().clear();
            g_order.clear();
            g_built = false;
        });
    }
    // Set before the loop so that an instance function that looks up a panel returns at the guard
    // instead of recursing; it sees just the entries added so far.
    g_built = true;
    if (g_table.empty()) eng::Log::Error("UILogicManager: no panel table is installed");
    for (const Entry& e : g_table) {
        // For a repeated name the map keeps the first logic, while g_order lists both.
        m_uiLogic().emplace(e.name, &e.instance());
        g_order.emplace_back(e.name);
    }
}

void UILogicManager::SetTable(std::span<const Entry> table) {
    g_table = table;
}

bool UILogicManager::IsBuilt() {
    return g_built;
}

const std::string& UILogicManager::GetUIName(EUILogicType type) {
    return EUILogicTypeName(type);
}

UILogicBase* UILogicManager::GetUILogic(std::string_view name) {
    Build();
    if (name.empty()) {
        eng::Log::Error("UILogicManager GetUILogic name =null");
        return nullptr;
    }
    auto it = m_uiLogic().find(name);
    if (it == m_uiLogic().end()) {
        eng::Log::Error("UILogicManager GetUILogic notfind" + std::string(name));
        return nullptr;
    }
    return it->second;
}

UILogicBase* UILogicManager::GetUILogic(EUILogicType type) {
    return GetUILogic(GetUIName(type));
}

UILogicBase* UILogicManager::Find(EUILogicType type) {
    // Returning before Build leaves the registry unbuilt, so a table installed later still takes
    // effect.
    if (g_table.empty()) return nullptr;
    Build();
    auto it = m_uiLogic().find(GetUIName(type));
    return it == m_uiLogic().end() ? nullptr : it->second;
}

std::vector<std::string> UILogicManager::RegisteredNames() {
    Build();
    return g_order;
}
