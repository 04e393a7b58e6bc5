#pragma once
// One clock serves every notion of time the game reads. In fixed mode (tests,
// --fixed-dt, headless by default) real time and the wall clock advance by the
// fixed frame time each frame, so a run repeats exactly on any machine.
#include <cstdint>

namespace eng {

class Time {
  public:
    // Slack for "has this instant come": sums of frame times differ from a
    // product in the last bits, and a wait must not slip a frame for that.
    static constexpr double kEpsilon = 1e-7;

    // Scaled frame time of the current frame, and scaled time since start.
    static double deltaTime();
    static double time();
    static double unscaledDeltaTime();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static int64_t frameCount();

    static double timeScale();
    static void setTimeScale(double s);  // negative is treated as 0

    // Fixed-rate step, 0.02 s by default: FixedUpdate runs once for every
    // fixedDeltaTime of scaled time (none while the time scale is 0, at most
    // 8 in one frame so that a stall cannot snowball).
    static double fixedDeltaTime();
    static void setFixedDeltaTime(double s);

    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static bool screenNeverSleeps();
    static void setScreenNeverSleeps(bool on);

    // The local wall clock as Unix time.
    static int64_t NowUnixMillis();
    static double NowUnixSeconds();
    // Offset of local time from UTC, seconds (0 in fixed mode unless set).
    static int64_t LocalUtcOffsetSeconds();

    // --- driven by the engine loop ---
    // Fixed mode: every frame lasts `dt` seconds of real time.
    static void SetFixedFrameTime(double dt);
    static double FixedFrameTime();  // 0 when running on the real clock
    // Sets the wall clock's instant at start of a fixed-mode run.
    static void SetWallClockStart(int64_t unixMillis);
    // Advances one frame. In real-clock mode measures the elapsed time.
    static void BeginFrame();
    // The fixed steps due this frame (called once a frame by the world).
    static int TakeFixedSteps();
    static void SetInFixedStep(bool on);
    // Back to the start: frame 0, time 0, scale 1 (the fixed frame time stays).
    static void Reset();
};

}  // namespace eng
