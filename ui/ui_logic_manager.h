#pragma once
// The registry from panel name to panel logic. It is built once, on the first
// lookup, by fetching every logic's Instance in the order of the installed
// table, and never changes afterwards (a test reset forgets it with the
// singletons). The registry knows no screen: the application start installs
// the table that names them.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_logic_type.h"

class UILogicBase;

class UILogicManager {
  public:
    struct Entry {
        const char* name;
        UILogicBase& (*instance)();
    };
    // The table is kept across resets; the caller's storage must outlive it.
    static void SetTable(std::span<const Entry> table);

    static const std::string& GetUIName(EUILogicType type);
    // The registered logic, or null (logged as an error).
    static UILogicBase* GetUILogic(std::string_view name);
    static UILogicBase* GetUILogic(EUILogicType type);
    // The registered logic, or null without a word: for code that also runs
    // where no panel table is installed (a run without its screens).
    static UILogicBase* Find(EUILogicType type);

    // The registered names in table order (builds the registry).
    static std::vector<std::string> RegisteredNames();
    // Whether the registry has been built in this process (since the last reset).
    static bool IsBuilt();

  private:
    static void Build();
    static std::map<std::string, UILogicBase*, std::less<>>& m_uiLogic();
};
