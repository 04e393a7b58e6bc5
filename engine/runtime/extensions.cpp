/*
 * Holds the runtime's pluggable options, commands, default script and exit work in one
 * process-wide record that later lookups read.
 */
#include "engine/runtime/extensions.h"

#include <utility>

namespace eng {
namespace {
struct Extensions {
    std::vector<ExtraOption> options;
    std::vector<ExtraCommand> commands;
    std::function<std::optional<std::string>()> defaultScript;
    std::vector<std::function<std::string()>> exitWork;
};
// Built on first use, so static initializers elsewhere can register in any order.
Extensions& Ext() {
    static Extensions e;
    return e;
}
}  // namespace

// A repeated name replaces the earlier entry in place, keeping its position.
void AddExtraOption(ExtraOption option) {
    for (auto& o : Ext().options)
        if (o.name == option.name) {
            o = std::move(option);
            return;
        }
    Ext().options.push_back(std::move(option));
}
const std::vector<ExtraOption>& ExtraOptions() {
    return Ext().options;
}

void AddExtraCommand(ExtraCommand command) {
    for (auto& c : Ext().commands)
        if (c.verb == command.verb) {
            c = std::move(command);
            return;
        }
    Ext().commands.push_back(std::move(command));
}
// The pointer goes into the vector: adding a command or clearing the extensions can invalidate it.
const ExtraCommand* FindExtraCommand(const std::string& verb) {
    for (const auto& c : Ext().commands)
        if (c.verb == verb) return &c;
    return nullptr;
}

void SetDefaultScript(std::function<std::optional<std::string>()> source) {
    Ext().defaultScript = std::move(source);
}
// Calls the source afresh each time, and RunHasAnEnd and App::Start both ask, so it must tolerate
// repeated calls.
std::optional<std::string> DefaultScript() {
    if (!Ext().defaultScript) return std::nullopt;
    return Ext().defaultScript();
}

void AddExitWork(std::function<std::string()> work) {
    Ext().exitWork.push_back(std::move(work));
}
// Runs in the order added; an error does not stop later work, and an empty string means success.
std::vector<std::string> RunExitWork() {
    std::vector<std::string> errors;
    for (const auto& w : Ext().exitWork)
        if (w)
            if (auto e = w(); !e.empty()) errors.push_back(std::move(e));
    return errors;
}

void ClearRuntimeExtensions() {
    Ext() = Extensions{};
}

}  // namespace eng
