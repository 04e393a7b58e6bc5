/*
 * Parses a test script into commands and plays them against the running app. FromText checks words
 * and number ranges up front, so a malformed line stops the script before a command has run. At
 * each frame start OnFrameStart first works off the queue of steps, one a frame; when the queue is
 * empty it executes commands until one of them queues steps again. Commands that only look or
 * write a file act at once and take no frame. A failure goes through Fail, which drops what is
 * left and asks the application to quit with the exit code.
 */
#include "engine/runtime/script.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "engine/application.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/runtime/app.h"
#include "engine/runtime/driver.h"
#include "engine/runtime/extensions.h"
#include "engine/runtime/options.h"
#include "engine/scene_dump.h"
#include "engine/time.h"

namespace eng {
namespace {
// The same number of moves as the default of Harness::DragAt, so both kinds of drag take equally
// many frames.
constexpr int kDragSteps = 8;

std::string TrimLeft(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b);
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits off the first word; returns the word and leaves the rest (trimmed
// on the left only, so a TEXT keeps its inner and trailing blanks).
std::string TakeWord(std::string& rest) {
    size_t b = rest.find_first_not_of(" \t");
    if (b == std::string::npos) {
        rest.clear();
        return {};
    }
    size_t e = rest.find_first_of(" \t", b);
    std::string w = rest.substr(b, e == std::string::npos ? std::string::npos : e - b);
    // Only the one blank that ends the word is dropped: "A  hi" gives the word "A" and leaves "
    // hi", so further blanks before a TEXT belong to it.
    rest = e == std::string::npos ? std::string() : rest.substr(e + 1);
    return w;
}

// The whole word must be a number: "0.5" passes, while "2s" stops at the s and is refused, as are
// negative and infinite values.
bool ParseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out) && out >= 0;
}
// from_chars takes no plus sign and reports overflow, so "+5" and a number too large for int64_t
// are refused.
bool ParseCount(const std::string& s, int64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 0;
}

// Argument shapes: how many words, and whether the rest of the line follows.
struct Shape {
    int words;  // words after the verb
    bool rest;  // the rest of the line is one more argument (may be empty)
    const char* usage;
};
// A verb in this table needs its branch in Execute as well. FromText looks here before it asks for
// the game's commands, so a registered command with one of these names is not reached.
const std::map<std::string, Shape>& Shapes() {
    static const std::map<std::string, Shape> m = {
        {"wait", {1, false, "wait SECONDS"}},
        {"frames", {1, false, "frames N"}},
        {"tap", {1, false, "tap PATH"}},
        {"press", {1, false, "press PATH"}},
        {"release", {1, false, "release PATH"}},
        {"hold", {2, false, "hold PATH SECONDS"}},
        {"drag", {2, false, "drag PATH TO_PATH"}},
        {"type", {1, true, "type PATH TEXT"}},
        {"key", {1, false, "key back"}},
        {"dump", {0, true, "dump FILE"}},
        {"screenshot", {0, true, "screenshot FILE"}},
        {"expect", {1, true, "expect PATH TEXT"}},
        {"expect-active", {1, false, "expect-active PATH"}},
        {"expect-gone", {1, false, "expect-gone PATH"}},
        {"wait-until", {2, false, "wait-until PATH SECONDS"}},
        {"quit", {0, false, "quit"}},
    };
    return m;
}

// Gives for example "script:3: missing argument (tap PATH): tap", where 3 is the line in the file,
// counting blank and comment lines.
std::string Where(const std::string& name, const ScriptRunner::Command& c, const std::string& why) {
    return name + ":" + std::to_string(c.line) + ": " + why + ": " + c.text;
}
}  // namespace

std::unique_ptr<ScriptRunner> ScriptRunner::FromFile(const std::string& path, std::string* error) {
    // A folder opens as a stream that reads nothing: an empty script.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        if (error) *error = "the script " + path + " is a folder, not a file";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the script " + path;
        return nullptr;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "cannot read the script " + path;
        return nullptr;
    }
    return FromText(buf.str(), path, error);
}

std::unique_ptr<ScriptRunner> ScriptRunner::FromText(const std::string& text, const std::string& name,
                                                     std::string* error) {
    // The first bad line ends the parse with null and a message, so a runner exists only when the
    // whole text was accepted.
    std::unique_ptr<ScriptRunner> r(new ScriptRunner());
    r->name_ = name;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    std::istringstream in(text.starts_with(kBom) ? text.substr(kBom.size()) : text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = Trim(raw);
        // A # starts a comment only as the first character that is not blank; later in a line it
        // is part of the arguments.
        if (line.empty() || line[0] == '#') continue;
        Command c;
        c.line = number;
        // The trimmed line serves the messages only; the arguments are taken from the raw line
        // below.
        c.text = line;
        // Split the line as written, so that a TEXT keeps its trailing blanks.
        std::string rest = TrimLeft(raw);
        c.verb = TakeWord(rest);
        auto bad = [&](const std::string& why) {
            if (error) *error = Where(name, c, why);
            return nullptr;
        };
        auto shape = Shapes().find(c.verb);
        if (shape == Shapes().end()) {
            // Commands the game adds (extensions.h).
            const ExtraCommand* extra = FindExtraCommand(c.verb);
            if (!extra) return bad("unknown command \"" + c.verb + "\"");
            for (int i = 0; i < extra->words; ++i) {
                std::string w = TakeWord(rest);
                if (w.empty()) return bad("missing argument (" + extra->usage + ")");
                c.args.push_back(w);
            }
            // A game command has no free text at its end, so anything but blanks after its last
            // word is an error.
            if (!Trim(rest).empty()) return bad("too many arguments (" + extra->usage + ")");
            // Runs after the words were counted, so the check can rely on getting exactly `words`
            // arguments, none of them empty.
            if (extra->check)
                if (std::string why = extra->check(c.args); !why.empty())
                    return bad(why + " (" + extra->usage + ")");
            r->commands_.push_back(std::move(c));
            continue;
        }
        for (int i = 0; i < shape->second.words; ++i) {
            std::string w = TakeWord(rest);
            if (w.empty()) return bad("missing argument (" + std::string(shape->second.usage) + ")");
            c.args.push_back(w);
        }
        if (shape->second.rest) {
            // May be empty for a TEXT: "expect PATH" with nothing after it asks for an empty
            // label.
            c.rest = rest;
            // A FILE is trimmed; a TEXT keeps its blanks but not the line end.
            if (c.verb == "dump" || c.verb == "screenshot") {
                c.rest = Trim(rest);
                if (c.rest.empty()) return bad("missing argument (" + std::string(shape->second.usage) + ")");
            }
        } else if (!Trim(rest).empty()) {
            return bad("too many arguments (" + std::string(shape->second.usage) + ")");
        }
        // `wait` has its seconds in the first argument, `hold` in the second, after the path. The
        // parse stores them in c.seconds, which Execute reads.
        if ((c.verb == "wait" || c.verb == "hold") &&
            (!ParseSeconds(c.args[c.verb == "wait" ? 0 : 1], c.seconds) || c.seconds > kMaxWaitSeconds))
            return bad("SECONDS must be a number from 0 to " +
                       std::to_string(static_cast<int64_t>(kMaxWaitSeconds)));
        if (c.verb == "frames" && (!ParseCount(c.args[0], c.count) || c.count > kMaxFrames))
            return bad("N must be a whole number from 0 to " + std::to_string(kMaxFrames));
        if (c.verb == "wait-until" && (!ParseSeconds(c.args[1], c.seconds) || c.seconds > kMaxWaitSeconds))
            return bad("SECONDS must be a number from 0 to " +
                       std::to_string(static_cast<int64_t>(kMaxWaitSeconds)));
        if (c.verb == "key" && c.args[0] != "back")
            return bad("unknown key \"" + c.args[0] + "\" (key back)");
        r->commands_.push_back(std::move(c));
    }
    return r;
}

// Sets both flags: stopped_ keeps OnFrameStart from doing anything more, and finished_ ends the
// loop of a caller such as Harness::RunScript. Clearing the steps also drops the one that is
// failing, so a step that calls this must return false afterwards.
void ScriptRunner::Fail(int code, const Command& c, const std::string& why) {
    stopped_ = true;
    finished_ = true;
    failureCode_ = code;
    failure_ = Where(name_, c, why);
    steps_.clear();
    Log::Error(failure_);
    Application::Quit(code);
}

void ScriptRunner::OnFrameStart(App& app) {
    if (stopped_) return;
    // The first step of a command runs at the same frame start that executed it. For "tap A"
    // followed by "expect B x", the press comes at frame start 1, the release at 2 and the check
    // at 3, when the frame after the release has not run yet.
    if (steps_.empty()) {
        while (next_ < commands_.size() && steps_.empty() && !stopped_) Execute(app, commands_[next_++]);
        if (stopped_) return;
    }
    if (!steps_.empty()) {
        // One step a frame; a step that is not done yet stays first. The
        // step runs from a copy: a failing step clears the queue.
        auto step = steps_.front();
        // The queue is tested again because the step itself may have emptied it.
        if (step() && !steps_.empty()) steps_.pop_front();
        return;
    }
    // Reached only when neither commands nor steps are left, so the frame of the last step has run
    // by now. With a window the app stays open after its script.
    if (!finished_) {
        finished_ = true;
        if (app.headless() && quitAtEnd_) Application::Quit(kExitOk);
    }
}

// Paths are resolved now, in the scene as it stands at this frame start, not when the script is
// parsed. A queued pointer step keeps the point found here even if the object moves before the
// step runs.
void ScriptRunner::Execute(App& app, const Command& c) {
    const std::string& v = c.verb;
    // A step that queues one pointer event for this frame start.
    App* a = &app;
    // The steps keep a plain pointer to the app, so the app has to outlive the queue.
    auto pointer = [a](PointerPhase ph, Vector2 p) {
        return [a, ph, p] {
            a->QueuePointer(PointerEvent{ph, p, 0});
            return true;
        };
    };
    auto key = [a](bool down) {
        return [a, down] {
            a->QueueKey(KeyCode::Escape, down);
            return true;
        };
    };
    // n frames of nothing: one step that counts them down.
    auto idle = [this](int64_t n) {
        // "frames 0" and "wait 0" queue nothing, and the next command follows at the same frame
        // start.
        if (n <= 0) return;
        // OnFrameStart runs a copy of the step, so a counter held by value would be counted down
        // in the copy and start afresh each frame. The shared one lives on: with n = 2 it goes to
        // 1, then to 0, and the step is done after two frames.
        auto left = std::make_shared<int64_t>(n);
        steps_.push_back([left] { return --*left <= 0; });
    };
    // On the real clock (a window without --fixed-dt) waits are measured.
    auto waitReal = [this](double seconds) {
        // -1 means not started: the wait is measured from the step's first run, not from when it
        // was queued, which for `hold` is after the press.
        auto until = std::make_shared<double>(-1);
        steps_.push_back([until, seconds] {
            double now = Time::realtimeSinceStartup();
            if (*until < 0) *until = now + seconds;
            // The small margin keeps rounding from costing one more frame.
            return now + 1e-9 >= *until;
        });
    };
    // On failure the script has already been stopped through Fail when this returns, so the
    // callers just return.
    auto target = [&](const std::string& path, bool mustHit) -> std::optional<Vector2> {
        auto t = ResolvePointerTarget(path, mustHit);
        if (!t) {
            Fail(kExitBadLine, c, t.error);
            return std::nullopt;
        }
        return t.point;
    };

    if (v == "wait") {
        // A negative count means there is no fixed step to count in, so the wait goes by the real
        // clock.
        int64_t n = FramesFor(c.seconds);
        if (n < 0)
            waitReal(c.seconds);
        else
            idle(n);
    } else if (v == "frames") {
        idle(c.count);
    } else if (v == "tap") {
        auto p = target(c.args[0], true);
        if (!p) return;
        steps_.push_back(pointer(PointerPhase::Press, *p));
        steps_.push_back(pointer(PointerPhase::Release, *p));
    } else if (v == "press") {
        auto p = target(c.args[0], true);
        if (!p) return;
        steps_.push_back(pointer(PointerPhase::Press, *p));
    } else if (v == "release") {
        auto p = target(c.args[0], false);
        if (!p) return;
        steps_.push_back(pointer(PointerPhase::Release, *p));
    } else if (v == "hold") {
        auto p = target(c.args[0], true);
        if (!p) return;
        steps_.push_back(pointer(PointerPhase::Press, *p));
        int64_t n = FramesFor(c.seconds);
        if (n < 0) {
            waitReal(c.seconds);
        } else {
            // The press takes a frame of its own, hence one less. For n = 15 that is the press, 14
            // idle frames and then the release, 15 frames after the press. For n = 0 the release
            // follows one frame after the press, as with `tap`.
            idle(std::max<int64_t>(n, 1) - 1);
        }
        steps_.push_back(pointer(PointerPhase::Release, *p));
    } else if (v == "drag") {
        auto from = target(c.args[0], true);
        if (!from) return;
        // Resolved before the press is queued, so a bad end path stops the script without a
        // pointer left down.
        auto to = target(c.args[1], false);
        if (!to) return;
        steps_.push_back(pointer(PointerPhase::Press, *from));
        // The moves go an eighth of the way each: i = 4 is halfway and i = 8 is the end point.
        // With press and release the drag takes 10 frames.
        for (int i = 1; i <= kDragSteps; ++i) {
            Vector2 p = *from + (*to - *from) * (static_cast<float>(i) / kDragSteps);
            steps_.push_back(pointer(PointerPhase::Move, p));
        }
        steps_.push_back(pointer(PointerPhase::Release, *to));
    } else if (v == "type") {
        // Types through the toolkit's hook at once and queues no step, so a command after it runs
        // before the next frame.
        GameObject* go = GameObject::FindPath(c.args[0], true);
        if (!go || !go->activeInHierarchy())
            return Fail(kExitBadLine, c, go ? c.args[0] + " is not active" : "no object at " + c.args[0]);
        auto& hook = GetUiHooks().typeText;
        if (!hook) return Fail(kExitBadLine, c, "no UI toolkit is installed to type with");
        if (!hook(go, c.rest)) return Fail(kExitBadLine, c, c.args[0] + " has no text input");
    } else if (v == "key") {
        steps_.push_back(key(true));
        steps_.push_back(key(false));
    } else if (v == "dump") {
        // Shows the scene as it is at this frame start, before the coming frame has run.
        if (!WriteSceneDump(c.rest)) Fail(kExitBadLine, c, "cannot write " + c.rest);
    } else if (v == "screenshot") {
        std::string err;
        if (!app.Screenshot(c.rest, &err)) Fail(kExitBadLine, c, err);
    } else if (v == "expect") {
        auto& hook = GetUiHooks().labelText;
        // Exit code 2 here, as the check cannot be made at all. A missing object, a missing label
        // or a different text below is a failed expectation and gives 3.
        if (!hook) return Fail(kExitBadLine, c, "no UI toolkit is installed to read labels with");
        GameObject* go = GameObject::FindPath(c.args[0], true);
        if (!go) return Fail(kExitExpect, c, "expected a label at " + c.args[0] + ", found no object");
        auto text = hook(go);
        if (!text) return Fail(kExitExpect, c, c.args[0] + " has no label");
        // Compared exactly, so trailing blanks in the script line count.
        if (*text != c.rest)
            return Fail(kExitExpect, c, "expected \"" + c.rest + "\", the label reads \"" + *text + "\"");
    } else if (v == "expect-active") {
        GameObject* go = GameObject::FindPath(c.args[0], true);
        if (!go) return Fail(kExitExpect, c, "expected " + c.args[0] + " active, found no object");
        if (!go->activeInHierarchy())
            return Fail(kExitExpect, c, "expected " + c.args[0] + " active, it is inactive");
    } else if (v == "expect-gone") {
        GameObject* go = GameObject::FindPath(c.args[0], true);
        // An object that does not exist passes too; only one active in the hierarchy fails.
        if (go && go->activeInHierarchy())
            return Fail(kExitExpect, c, "expected " + c.args[0] + " gone, it is active");
    } else if (v == "wait-until") {
        // Game time (scaled), checked at each frame start.
        const std::string path = c.args[0];
        const double seconds = c.seconds;
        auto until = std::make_shared<double>(-1);
        steps_.push_back([this, c, path, seconds, until] {
            GameObject* go = GameObject::FindPath(path, true);
            // Looked at before the deadline, so an object that becomes active just as the time
            // runs out still passes. Even a first check that passes uses up one frame, as each
            // step does.
            if (go && go->activeInHierarchy()) return true;
            const double now = Time::time();
            // The time starts at the first check that fails. With now = 2.0 and 1.5 seconds, the
            // first check at 3.5 or later fails the script; with 0 seconds the very first one
            // does.
            if (*until < 0) *until = now + seconds;
            if (now + 1e-7 >= *until) {
                Fail(kExitExpect, c, path + " did not become active within " + c.args[1] + " s of game time");
                return false;
            }
            return false;
        });
    } else if (const ExtraCommand* extra = FindExtraCommand(v); extra && !extra->start) {
        // Queues no step, so the next command runs at the same frame start.
        if (extra->run) extra->run(c.args);
    } else if (extra) {
        // Called once for each execution of the command, so a command used twice gets a step of
        // its own each time. The step is copied along with the queue entry before each run, so
        // what it must remember between frames has to sit behind a pointer.
        auto step = extra->start(c.args);
        steps_.push_back([this, c, step] {
            ExtraStep r = step();
            // A fail code wins over `done`: a step that sets both stops the script.
            if (r.failCode != 0) {
                Fail(r.failCode, c, r.why);
                return false;
            }
            return r.done;
        });
    } else if (v == "quit") {
        // Marking the script finished and skipping the remaining commands keeps OnFrameStart from
        // asking to quit a second time. Unlike reaching the end, this quits with a window too, and
        // whatever SetQuitAtEnd says.
        finished_ = true;
        next_ = commands_.size();
        Application::Quit(kExitOk);
    }
}

}  // namespace eng
