#pragma once
// The script driver: a text file of commands, one a line, played at frame
// starts. Blank lines and lines starting with "#" are skipped. Commands:
//   wait SECONDS        let SECONDS of unscaled time pass (in fixed frames);
//                       SECONDS at most 86400 (one day)
//   frames N            let N frames pass; N at most 10000000
//   tap PATH            press at the next frame start, release one frame later,
//                       at the centre of the object's widget (hit-tested)
//   press PATH | release PATH
//   hold PATH SECONDS   press, keep pressed for SECONDS, release
//   drag PATH TO_PATH   press on PATH, move in 8 frames to TO_PATH, release there
//   type PATH TEXT      type TEXT (rest of the line) into the input widget
//   key back            the back key, down for one frame
//   dump FILE           write the scene dump now
//   screenshot FILE     write a PNG of the last frame now
//   expect PATH TEXT    the label's text, tags stripped, equals TEXT (rest of line)
//   expect-active PATH  the object exists and is active in the hierarchy
//   expect-gone PATH    the object is absent or not active in the hierarchy
//   wait-until PATH SECONDS  let frames pass until the object is active in the
//                       hierarchy; a failed expect when SECONDS of game time
//                       (scaled) pass first
//   quit                end the run (exit 0)
// and the commands the layers above add (engine/runtime/extensions.h), e.g.
// the game's "open NAME", "ad-state ready|not-ready|fail" and "autoplay-run".
// PATH is an object path from the scene roots; FILE is relative to the
// working directory (its folder must exist). TEXT is the rest of the line
// after one blank, its own blanks kept, trailing ones too. A byte-order mark
// at the start of the file is skipped. Commands that move no input take no frame. After the
// last frame of an input command one more frame passes before the next
// command, so its effects can be checked.
//
// A line that cannot run (unknown command, bad arguments, a PATH that is
// missing or not hittable) stops the run with exit code 2; a failed expect
// stops it with 3. Both print "FILE:LINE: why: the line" to stderr. Syntax is
// checked before the first frame. At the end of the script a headless run
// quits with 0; a window stays open for the player.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class App;

class ScriptRunner {
  public:
    // Parses a script; on a syntax error returns null and sets `error`
    // (already naming the line).
    static std::unique_ptr<ScriptRunner> FromFile(const std::string& path, std::string* error);
    static std::unique_ptr<ScriptRunner> FromText(const std::string& text, const std::string& name,
                                                  std::string* error);

    // Called by the app at each frame start (before the frame's input).
    void OnFrameStart(App& app);

    // Whether the end of the script quits a headless run (the default).
    void SetQuitAtEnd(bool on) { quitAtEnd_ = on; }

    bool finished() const { return finished_; }
    // Per-frame steps still queued for the running command (a wait of any
    // length is one).
    size_t queuedSteps() const { return steps_.size(); }

    static constexpr double kMaxWaitSeconds = 86400;
    static constexpr int64_t kMaxFrames = 10000000;
    bool stopped() const { return stopped_; }
    // The exit code it stopped the run with (0 while none) and why.
    int failureCode() const { return failureCode_; }
    const std::string& failure() const { return failure_; }

    struct Command {
        int line = 0;
        std::string text;
        std::string verb;
        std::vector<std::string> args;
        std::string rest;  // the text after the first argument (expect, type)
        double seconds = 0;
        int64_t count = 0;
    };

  private:
    ScriptRunner() = default;
    void Execute(App& app, const Command& c);
    void Fail(int code, const Command& c, const std::string& why);

    std::string name_;
    std::vector<Command> commands_;
    size_t next_ = 0;
    // Per-frame steps of the running command; true when done.
    std::deque<std::function<bool()>> steps_;
    bool finished_ = false;
    bool stopped_ = false;
    bool quitAtEnd_ = true;
    int failureCode_ = 0;
    std::string failure_;
};

}  // namespace eng
