#pragma once
// The registry from panel name to panel logic. It is built once, on the first
// lookup, by fetching every registered logic's Instance in table order, and
// never changes afterwards (a test reset forgets it with the singletons).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_logic_type.h"

class UILogicBase;

class UILogicManager {
  public:
    static const std::string& GetUIName(EUILogicType type);
    // The registered logic, or null (logged as an error).
    static UILogicBase* GetUILogic(std::string_view name);
    static UILogicBase* GetUILogic(EUILogicType type);

    // The registered names in table order (builds the registry).
    static std::vector<std::string> RegisteredNames();
    // Whether the registry has been built in this process (since the last reset).
    static bool IsBuilt();

  private:
    static void Build();
    static std::map<std::string, UILogicBase*, std::less<>>& m_uiLogic();
};
