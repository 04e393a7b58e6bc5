/*
 * Simulates an ad plugin: it records the init and show calls it gets and answers them with success
 * or with a failure set beforehand. A show call answers through the callback it was given and
 * keeps it, so that the Raise methods can send later events to the same object. The lock guards
 * the records, the settings and the held callbacks; it is released before a callback is raised, so
 * the callback may call back in here.
 */
#include "platform/ad233_plugin.h"

#include "engine/dispatch.h"
#include "engine/seam.h"

namespace platform::ad233 {

using Slot = eng::Seam<Ad233Plugin, Ad233StandIn>;
std::shared_ptr<Ad233Plugin> GetAd233Plugin() {
    return Slot::Get();
}
void SetAd233Plugin(std::shared_ptr<Ad233Plugin> plugin) {
    Slot::Set(std::move(plugin));
}

void Ad233StandIn::Init(const eng::java::Value& context, const std::string& appKey, InitCallback callback) {
    bool fail;
    int32_t code;
    std::string message;
    {
        std::lock_guard lock(m_);
        auto ctx = context.AsObject();
        calls_.push_back("init " + (ctx ? ctx->className() : std::string("null")) + " " + appKey);
        fail = failInit_;
        code = initCode_;
        message = initMessage_;
        // A set init failure is used up by one Init, whereas a show failure lasts until
        // ClearShowFailure.
        failInit_ = false;
    }
    // The answer comes later through the dispatcher, so the outcome is copied into the lambda and
    // a FailNextInit made in between does not change it.
    eng::MainThreadDispatcher::RunAfter(0, [callback = std::move(callback), fail, code, message] {
        eng::java::RunOnJavaThread([&] {
            if (fail) {
                if (callback.onFailed) callback.onFailed(code, message);
            } else if (callback.onSuccess) {
                callback.onSuccess();
            }
        });
    });
}

void Ad233StandIn::ShowVideoAd(int32_t posId, std::shared_ptr<VideoCallback> callback) {
    Show("video " + std::to_string(posId), callback, video_);
}

// Interstitial and banner ads share one held callback, so RaiseAd reaches whichever was shown
// last.
void Ad233StandIn::ShowAd(const char* what, int32_t posId, std::shared_ptr<AdCallback> callback) {
    Show(std::string(what) + " " + std::to_string(posId), callback, ad_);
}

template <class Callback>
void Ad233StandIn::Show(std::string call, const std::shared_ptr<Callback>& callback,
                        std::shared_ptr<Callback>& held) {
    bool fail;
    int32_t code;
    std::string message;
    {
        std::lock_guard lock(m_);
        calls_.push_back(std::move(call));
        // Kept even when this show fails. A null callback replaces the earlier one too, after
        // which the Raise method for this kind returns false.
        held = callback;
        fail = failShows_;
        code = showCode_;
        message = showMessage_;
    }
    if (!callback) return;
    eng::java::RunOnJavaThread([&] {
        if (fail)
            callback->onShowFailed.Raise(code, message);
        else
            callback->onShow.Raise();
    });
}

void Ad233StandIn::ShowInterstitialAd(int32_t posId, std::shared_ptr<AdCallback> callback) {
    ShowAd("interstitial", posId, std::move(callback));
}
void Ad233StandIn::ShowBannerAd(int32_t posId, std::shared_ptr<AdCallback> callback) {
    ShowAd("banner", posId, std::move(callback));
}

void Ad233StandIn::FailNextInit(int32_t code, const std::string& message) {
    std::lock_guard lock(m_);
    failInit_ = true;
    initCode_ = code;
    initMessage_ = message;
}
void Ad233StandIn::FailShows(int32_t code, const std::string& message) {
    std::lock_guard lock(m_);
    failShows_ = true;
    showCode_ = code;
    showMessage_ = message;
}
void Ad233StandIn::ClearShowFailure() {
    std::lock_guard lock(m_);
    failShows_ = false;
}
bool Ad233StandIn::RaiseVideo(const std::function<void(VideoCallback&)>& raise) {
    std::shared_ptr<VideoCallback> cb;
    {
        std::lock_guard lock(m_);
        // Copied under the lock, so another show may replace the held callback without changing
        // which one is raised here.
        cb = video_;
    }
    if (!cb) return false;
    eng::java::RunOnJavaThread([&] { raise(*cb); });
    return true;
}
bool Ad233StandIn::RaiseAd(const std::function<void(AdCallback&)>& raise) {
    std::shared_ptr<AdCallback> cb;
    {
        std::lock_guard lock(m_);
        cb = ad_;
    }
    if (!cb) return false;
    eng::java::RunOnJavaThread([&] { raise(*cb); });
    return true;
}
std::vector<std::string> Ad233StandIn::Calls() const {
    std::lock_guard lock(m_);
    return calls_;
}

}  // namespace platform::ad233
