/*
 * Holds the engine's one clock as a single static state that the accessors read and write.
 * BeginFrame must run first in a frame: it picks the frame's length, then adds it to the scaled
 * and unscaled sums. TakeFixedSteps then turns the scaled delta into whole fixed steps. A positive
 * fixed frame time replaces the system clocks throughout.
 */
#include "engine/time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace eng {
namespace {
// A running sum with compensation (Neumaier), so that N fixed frames of dt
// add up to N * dt as closely as a double can hold it: a 0.5 s wait at 1/30 s
// a frame ends after 15 frames, not 16.
struct Sum {
    double value = 0, carry = 0;
    void Add(double x) {
        double t = value + x;
        // The smaller operand loses its low bits in the addition, so the branch recovers them from
        // that one.
        if (std::abs(value) >= std::abs(x))
            carry += (value - t) + x;
        else
            carry += (x - t) + value;
        value = t;
    }
    double get() const { return value + carry; }
};

struct TimeState {
    double delta = 0, unscaledDelta = 0;
    Sum scaledTime, unscaledTime, realtime;
    int64_t frame = 0;
    double scale = 1.0;
    double fixedDelta = 0.02;
    double fixedAccumulator = 0;
    bool inFixedStep = false;
    int targetFps = -1;
    bool neverSleep = false;
    double fixedFrame = 0;                // 0: real clock
    int64_t wallStartMs = 1767225600000;  // 2026-01-01 00:00 UTC
    std::chrono::steady_clock::time_point last{};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool started = false;
};
TimeState& S() {
    static TimeState s;
    return s;
}
}  // namespace

double Time::deltaTime() {
    return S().inFixedStep ? S().fixedDelta : S().delta;
}
double Time::time() {
    return S().scaledTime.get();
}
double Time::unscaledDeltaTime() {
    return S().unscaledDelta;
}
double Time::unscaledTime() {
    return S().unscaledTime.get();
}
double Time::realtimeSinceStartup() {
    auto& s = S();
    // On the real clock this moves within a frame and ignores the cap in BeginFrame; in fixed mode
    // it changes only between frames.
    if (s.fixedFrame > 0) return s.realtime.get();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
}
int64_t Time::frameCount() {
    return S().frame;
}
double Time::timeScale() {
    return S().scale;
}
void Time::setTimeScale(double v) {
    // NaN also becomes 0, because max keeps its first argument when the comparison is false.
    S().scale = std::max(0.0, v);
}
double Time::fixedDeltaTime() {
    return S().fixedDelta;
}
void Time::setFixedDeltaTime(double v) {
    // TakeFixedSteps divides by this, so it must stay above zero.
    S().fixedDelta = v > 0 ? v : 0.02;
}
int Time::targetFrameRate() {
    return S().targetFps;
}
void Time::setTargetFrameRate(int fps) {
    S().targetFps = fps;
}
bool Time::screenNeverSleeps() {
    return S().neverSleep;
}
void Time::setScreenNeverSleeps(bool on) {
    S().neverSleep = on;
}

int64_t Time::NowUnixMillis() {
    auto& s = S();
    // Rounding keeps a sum a hair under 0.5 s at 500 ms, where truncation would give 499.
    if (s.fixedFrame > 0)
        return s.wallStartMs + static_cast<int64_t>(std::llround(s.realtime.get() * 1000.0));
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
double Time::NowUnixSeconds() {
    return NowUnixMillis() / 1000.0;
}
int64_t Time::LocalUtcOffsetSeconds() {
    if (S().fixedFrame > 0) return 0;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

void Time::SetFixedFrameTime(double dt) {
    S().fixedFrame = std::max(0.0, dt);
}
double Time::FixedFrameTime() {
    return S().fixedFrame;
}
void Time::SetWallClockStart(int64_t ms) {
    S().wallStartMs = ms;
}

void Time::BeginFrame() {
    auto& s = S();
    double dt;
    if (s.fixedFrame > 0) {
        dt = s.fixedFrame;
    } else {
        auto now = std::chrono::steady_clock::now();
        // The first frame has no earlier instant to measure from, so it lasts 0 s.
        dt = s.started ? std::chrono::duration<double>(now - s.last).count() : 0.0;
        dt = std::min(dt, 1.0 / 3.0);  // a stall must not fire a burst of timers
        s.last = now;
        s.started = true;
    }
    s.frame++;
    s.unscaledDelta = dt;
    s.unscaledTime.Add(dt);
    s.realtime.Add(dt);
    s.delta = dt * s.scale;
    s.scaledTime.Add(s.delta);
}

int Time::TakeFixedSteps() {
    auto& s = S();
    s.fixedAccumulator += s.delta;
    // With 0.05 s gathered and a 0.02 s step, n is 2 and 0.01 s carries over. The slack can round
    // n up, leaving a tiny negative rest that is cleared below.
    int n = static_cast<int>((s.fixedAccumulator + kEpsilon) / s.fixedDelta);
    s.fixedAccumulator -= n * s.fixedDelta;
    if (s.fixedAccumulator < 0) s.fixedAccumulator = 0;
    // The full n was already subtracted, so steps above 8 are dropped, not postponed: a 1/3 s
    // frame yields 16 and runs 8.
    if (n > 8) n = 8;
    return n;
}
void Time::SetInFixedStep(bool on) {
    S().inFixedStep = on;
}

void Time::Reset() {
    // Everything else returns to its default, including the wall clock start and the target frame
    // rate, so set those after a reset.
    double fixed = S().fixedFrame;
    S() = TimeState{};
    S().fixedFrame = fixed;
}

}  // namespace eng
