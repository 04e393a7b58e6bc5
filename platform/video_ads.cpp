/*
 * Plays the part of a rewarded-video SDK from one process-wide record: whether it was started,
 * whether a load waits or a video is held, and whether one is playing. Load, when the configured
 * state is ready, and an accepted SetState go through Settle, which weighs the record against that
 * state and answers the held listener. Show uses up the held video, puts up the overlay and sets a
 * timer that later reports the reward and the close. Listeners are called on Java threads, not by
 * the caller.
 */
#include "platform/video_ads.h"

#include <cmath>
#include <mutex>

#include "engine/dispatch.h"
#include "engine/java_bridge.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "platform/platform_config.h"

namespace platform {
namespace {
// `loaded` and `pending` are never both true: a load starts as pending, and a fill turns it into a
// held video.
struct State {
    std::mutex m;
    bool initialized = false;
    bool loaded = false;   // a video is held
    bool pending = false;  // a load waits for a fill
    VideoAdSdk::LoadListener listener;
    bool playing = false;
    double endsAt = 0;  // real time of the engine's clock
    uint64_t generation = 0;
};
State& S() {
    static State s;
    return s;
}

// Empty callbacks are dropped here, so a listener may leave members unset.
void OnJava(std::function<void()> fn) {
    if (fn) eng::java::RunOnJavaThread(fn);
}

// The full-screen picture of the playing video, with its countdown.
class StandInVideoOverlay : public eng::Component {
    QORV_COMPONENT(StandInVideoOverlay)
  public:
    StandInVideoOverlay() = default;
    StandInVideoOverlay(const StandInVideoOverlay&) = default;
    eng::Ref<eng::GameObject> countdown;
    // The number is worked out afresh from the end time on each update, not counted down, so
    // skipped frames cannot make it drift.
    void Update() override {
        auto* go = countdown.get();
        if (!go) return;
        if (auto* t = go->GetComponent<eng::ui::CanvasText>())
            t->text = "奖励将在 " + std::to_string(VideoAdSdk::SecondsLeft()) + " 秒后发放";
    }
};

void MakeOverlay() {
    using namespace eng::ui;
    auto* root = eng::GameObject::Create(VideoAdSdk::kOverlayName);
    eng::GameObject::DontDestroyOnLoad(root);
    auto* r = root->AddComponent<CanvasRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    root->AddComponent<CanvasImage>()->color = {0.04f, 0.05f, 0.09f, 0.94f};
    root->AddComponent<CanvasButton>();  // a playing video takes every tap

    // Adds one line of text across the full width, `y` from the middle of the overlay, in a box
    // twice the font size high (size 44 gives 88).
    auto text = [&](const char* name, float y, int size, const std::string& s, eng::Color c) {
        auto* go = eng::GameObject::Create(name, root);
        auto* tr = go->AddComponent<CanvasRect>();
        tr->anchorMin = {0, 0.5f};
        tr->anchorMax = {1, 0.5f};
        tr->sizeDelta = {0, static_cast<float>(size) * 2};
        tr->anchoredPosition = {0, y};
        auto* t = go->AddComponent<CanvasText>();
        t->text = s;
        t->fontSize = size;
        t->color = c;
        t->alignment = CanvasText::Align::MiddleCenter;
        return go;
    };
    auto* screen = eng::GameObject::Create("Screen", root);
    auto* sr = screen->AddComponent<CanvasRect>();
    sr->sizeDelta = {540, 300};
    sr->anchoredPosition = {0, 120};
    screen->AddComponent<CanvasImage>()->color = {0.18f, 0.36f, 0.62f, 1};
    text("Title", 120, 44, "视频广告播放中", {1, 1, 1, 1});
    auto* cd = text("Countdown", -140, 32, "", {1, 0.85f, 0.3f, 1});
    text("Note", -220, 24, "（测试广告）", {0.7f, 0.72f, 0.78f, 1});
    root->AddComponent<StandInVideoOverlay>()->countdown = cd;
}

void RemoveOverlay() {
    if (auto* go = eng::GameObject::Find(VideoAdSdk::kOverlayName, true)) eng::GameObject::Destroy(go);
}

// Answers the held listener after a state change (called without the lock).
void Settle() {
    auto& s = S();
    std::function<void()> call;
    {
        std::lock_guard lock(s.m);
        std::string st = PlatformConfig::Get().ads.state;
        auto l = s.listener;
        if (st == "ready" && s.pending) {
            s.pending = false;
            s.loaded = true;
            call = l.onLoaded;
        } else if (st != "ready" && (s.loaded || (s.pending && st == "fail"))) {
            // A held video expires in any state but ready, while a waiting load fails only under
            // "fail" and otherwise goes on waiting. Losing a held video to "not-ready" reports
            // 402116, to "fail" 40218.
            s.loaded = false;
            s.pending = false;
            call = [l, st] {
                if (l.onFailed)
                    l.onFailed(st == "fail" ? 40218 : 402116, st == "fail" ? "load error" : "no fill");
            };
        }
    }
    OnJava(call);
}
}  // namespace

void VideoAdSdk::Init(const std::string& mediaId, std::function<void(bool, int, const std::string&)> done) {
    bool ok = PlatformConfig::Get().ads.init == "ok" && !mediaId.empty();
    {
        // Stored before `done` is sent off, so a callback that asks Initialized() already sees the
        // result.
        std::lock_guard lock(S().m);
        S().initialized = ok;
    }
    OnJava([done, ok, mediaId] {
        if (!done) return;
        if (ok)
            done(true, 0, "");
        else
            done(false, 40211, mediaId.empty() ? "media id is empty" : "init failed");
    });
}

bool VideoAdSdk::Initialized() {
    std::lock_guard lock(S().m);
    return S().initialized;
}

void VideoAdSdk::Load(const std::string& unitId, LoadListener listener) {
    auto& s = S();
    {
        std::lock_guard lock(s.m);
        // A new load gives up a video already held, and an earlier listener whose load was still
        // waiting hears nothing more.
        s.listener = std::move(listener);
        s.loaded = false;
        s.pending = true;
    }
    std::string st = PlatformConfig::Get().ads.state;
    if (st == "not-ready") return;  // no fill yet
    if (st == "fail") {
        std::lock_guard lock(s.m);
        s.pending = false;
        auto l = s.listener;
        // The failure waits for the main-thread queue before it moves to a Java thread. The copy
        // `l` keeps it addressed to this load's listener even if another Load replaces the stored
        // one meanwhile.
        eng::MainThreadDispatcher::Enqueue([l] {
            OnJava([l] {
                if (l.onFailed) l.onFailed(40218, "load error");
            });
        });
        return;
    }
    Settle();
}

bool VideoAdSdk::Show(ShowListener listener) {
    auto& s = S();
    double seconds = PlatformConfig::Get().ads.videoSeconds;
    uint64_t gen;
    {
        std::lock_guard lock(s.m);
        if (!s.loaded || s.playing) return false;
        // One load pays for one show; the next Show returns false until another load is filled.
        s.loaded = false;
        s.playing = true;
        s.endsAt = eng::Time::realtimeSinceStartup() + seconds;
        gen = ++s.generation;
    }
    MakeOverlay();
    OnJava(listener.onShow);
    eng::MainThreadDispatcher::RunAfter(seconds, [listener, gen] {
        {
            std::lock_guard lock(S().m);
            // Only the timer of the current show may finish it. If show 1 is cut off by Reset
            // (generation 2) and a new show takes 3, the old timer still carries 1 and leaves
            // here.
            if (S().generation != gen || !S().playing) return;
            S().playing = false;
        }
        RemoveOverlay();
        OnJava(listener.onReward);
        OnJava(listener.onClose);
    });
    return true;
}

bool VideoAdSdk::Playing() {
    std::lock_guard lock(S().m);
    return S().playing;
}

int VideoAdSdk::SecondsLeft() {
    std::lock_guard lock(S().m);
    if (!S().playing) return 0;
    double left = S().endsAt - eng::Time::realtimeSinceStartup();
    // Rounds up, so 2.3 seconds left reads 3. The small subtraction absorbs floating-point noise:
    // 3.0000004 gives 3, not 4.
    return left <= 0 ? 0 : static_cast<int>(std::ceil(left - 1e-6));
}

bool VideoAdSdk::SetState(const std::string& state) {
    if (state != "ready" && state != "not-ready" && state != "fail") return false;
    // The new state must be written before Settle, which reads it back from the configuration.
    PlatformConfig::Update([&](PlatformConfig& c) { c.ads.state = state; });
    Settle();
    return true;
}

std::string VideoAdSdk::State() {
    return PlatformConfig::Get().ads.state;
}

void VideoAdSdk::Reset() {
    auto& s = S();
    std::lock_guard lock(s.m);
    s.initialized = false;
    s.loaded = false;
    s.pending = false;
    s.listener = {};
    s.playing = false;
    s.endsAt = 0;
    // Moves on instead of returning to zero, so a timer still waiting from an earlier show can't
    // match a later one.
    s.generation++;
}

}  // namespace platform
