#pragma once
// The 233 channel's ad plug-in as the game sees it: the SDK start with the
// application context and the app key, and shows at fixed position ids, each
// with a callback object of its own whose events (PluginEvent) the plug-in
// raises on its Java threads. The plug-in is outside this program;
// `Ad233StandIn` plays it (the default of the slot), scripted by tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/java_bridge.h"
#include "platform/plugin_event.h"

namespace platform::ad233 {

struct InitCallback {
    std::function<void()> onSuccess;
    std::function<void(int32_t code, const std::string& message)> onFailed;
};
// One rewarded-video request.
struct VideoCallback {
    PluginEvent<> onShow;
    PluginEvent<int32_t, const std::string&> onShowFailed;
    PluginEvent<> onClick, onCompleted, onReward;
};
// One interstitial or banner request.
struct AdCallback {
    PluginEvent<> onShow;
    PluginEvent<int32_t, const std::string&> onShowFailed;
    PluginEvent<> onClick, onClose;
};

class Ad233Plugin {
  public:
    virtual ~Ad233Plugin() = default;
    virtual void Init(const eng::java::Value& context, const std::string& appKey, InitCallback callback) = 0;
    virtual void ShowVideoAd(int32_t posId, std::shared_ptr<VideoCallback> callback) = 0;
    virtual void ShowInterstitialAd(int32_t posId, std::shared_ptr<AdCallback> callback) = 0;
    virtual void ShowBannerAd(int32_t posId, std::shared_ptr<AdCallback> callback) = 0;
};

std::shared_ptr<Ad233Plugin> GetAd233Plugin();
// Null puts the stand-in back.
void SetAd233Plugin(std::shared_ptr<Ad233Plugin> plugin);

// The stand-in. The start answers (success unless scripted otherwise) on a
// Java thread in the next drain of the main-thread queue; a show answers
// "shown" (or the scripted failure) at once from a Java thread. Clicks,
// completion, reward and close come when a test raises them on the latest
// request's callback.
class Ad233StandIn final : public Ad233Plugin {
  public:
    void Init(const eng::java::Value& context, const std::string& appKey, InitCallback callback) override;
    void ShowVideoAd(int32_t posId, std::shared_ptr<VideoCallback> callback) override;
    void ShowInterstitialAd(int32_t posId, std::shared_ptr<AdCallback> callback) override;
    void ShowBannerAd(int32_t posId, std::shared_ptr<AdCallback> callback) override;

    // --- the script ---
    // The next start fails with this code and message.
    void FailNextInit(int32_t code, const std::string& message);
    // Every show fails with this code and message (until cleared).
    void FailShows(int32_t code, const std::string& message);
    void ClearShowFailure();
    // Raises an event of the latest video request on a Java thread; false
    // without one.
    bool RaiseVideo(const std::function<void(VideoCallback&)>& raise);
    // The same for the latest interstitial or banner request.
    bool RaiseAd(const std::function<void(AdCallback&)>& raise);

    // "init <context class> <app key>", "video <pos>", "interstitial <pos>",
    // "banner <pos>", in order.
    std::vector<std::string> Calls() const;

  private:
    mutable std::mutex m_;
    std::vector<std::string> calls_;
    bool failInit_ = false, failShows_ = false;
    int32_t initCode_ = 0, showCode_ = 0;
    std::string initMessage_, showMessage_;
    std::shared_ptr<VideoCallback> video_;
    std::shared_ptr<AdCallback> ad_;
    void ShowAd(const char* what, int32_t posId, std::shared_ptr<AdCallback> callback);
    // Records the call, keeps the callback in `held` and answers it on a Java thread.
    template <class Callback>
    void Show(std::string call, const std::shared_ptr<Callback>& callback, std::shared_ptr<Callback>& held);
};

}  // namespace platform::ad233
