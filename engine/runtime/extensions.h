#pragma once
// What the game adds to the engine's runtime without the engine knowing it:
// command-line options beyond the engine's own, script commands beyond the
// built-in ones, a script to play when none is given, and work at exit.
// Registered before RunMain (or before a Harness is made); a test that
// registers clears them again with ClearRuntimeExtensions.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct ExtraOption {
    std::string name;  // "--autoplay"
    bool takesValue = false;
    std::string usage;  // one line of the usage text, e.g. "--hero ID   the hero to play"
    // Takes the value ("" for a flag); returns "" or why the value is refused.
    std::function<std::string(const std::string& value)> set;
};

// One step of a running script command, called once a frame at frame starts
// until it is done.
struct ExtraStep {
    bool done = false;
    int failCode = 0;  // stops the script with this exit code and `why`
    std::string why;
};

// A command the built-in ones do not shadow: `words` arguments, checked when
// the script is parsed. Either it runs over frames (`start`) or it is done at
// the frame start it is due and takes no frame (`run`).
struct ExtraCommand {
    std::string verb;
    int words = 0;      // arguments after the verb
    std::string usage;  // "autoplay-run"
    // Makes the per-frame step for one execution of the command.
    std::function<std::function<ExtraStep()>(const std::vector<std::string>& args)> start;
    // At parse time: "" or why the arguments are refused.
    std::function<std::string(const std::vector<std::string>& args)> check;
    // A command that takes no frame (used when there is no `start`).
    std::function<void(const std::vector<std::string>& args)> run;
};

void AddExtraOption(ExtraOption option);
const std::vector<ExtraOption>& ExtraOptions();
// Registers (or replaces) the command of that verb.
void AddExtraCommand(ExtraCommand command);
const ExtraCommand* FindExtraCommand(const std::string& verb);

// The text of a script to play when no --script is given (none: nothing).
void SetDefaultScript(std::function<std::optional<std::string>()> source);
std::optional<std::string> DefaultScript();

// Runs at exit, after the quit notices and before the scene dump; returns ""
// or an error that makes a successful exit fail with code 1.
void AddExitWork(std::function<std::string()> work);
// Runs every exit work; returns the errors (empty when all went well).
std::vector<std::string> RunExitWork();

void ClearRuntimeExtensions();

}  // namespace eng
