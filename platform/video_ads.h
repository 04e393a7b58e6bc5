#pragma once
// Stand-in of the channel's rewarded-video SDK. Its state comes from
// PlatformConfig's "ads" settings (and the script's "ad-state"):
//   ready      loads succeed at once;
//   not-ready  loads stay pending (no fill) until the state becomes ready;
//   fail       loads fail with an error.
// Switching away from ready expires a loaded video (its listener hears a
// load failure); switching to ready fills a pending load.
//
// Every answer comes on a Java thread of its own. A shown video plays as a
// full-screen overlay on the engine's canvas ("StandInVideoAd", in the
// window and in screenshots) for "videoSeconds" of the engine's clock, then
// the reward and the close are reported and the overlay goes.
#include <functional>
#include <string>

namespace platform {

class VideoAdSdk {
  public:
    static constexpr const char* kOverlayName = "StandInVideoAd";

    struct LoadListener {
        std::function<void()> onLoaded;
        std::function<void(int code, const std::string& message)> onFailed;
    };
    struct ShowListener {
        std::function<void()> onShow;
        std::function<void()> onReward;
        std::function<void()> onClose;
    };

    // Starts the SDK; `done(ok, code, message)` on a Java thread. It fails
    // when "ads.init" is "fail" or the media id is empty.
    static void Init(const std::string& mediaId,
                     std::function<void(bool ok, int code, const std::string& message)> done);
    static bool Initialized();
    // Loads a video of the unit; the listener replaces the earlier one.
    static void Load(const std::string& unitId, LoadListener listener);
    // Shows the loaded video. False (nothing shown) without one.
    static bool Show(ShowListener listener);
    static bool Playing();
    // Whole seconds left of the playing video (0 when none).
    static int SecondsLeft();

    // "ready", "not-ready" or "fail"; false for anything else. Any thread.
    static bool SetState(const std::string& state);
    static std::string State();
    static void Reset();
};

}  // namespace platform
