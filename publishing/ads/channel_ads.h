#pragma once
// What the channel ad adapters over a phone maker's own SDK (Honor, OPPO)
// have in common, with the channel's differences as data (its log tag):
//
// - the unit of a scene key straight from the ad-unit table's maps, without
//   the "default" fallback;
// - the bottom banner: a frame at the bottom of the host activity's content
//   view, made and attached once, holding the latest banner's view;
// - one reward hook per show on the SDK's shared listener: at the next reward
//   every hook still waiting runs its own show's action once, oldest first;
// - the handlers an adapter's start attaches, detached again at its end;
// - the reload of the remembered scene key after a failure.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/java_bridge.h"
#include "publishing/ads/ad_callbacks.h"
#include "publishing/ads/listener_proxy.h"
#include "publishing/ads/platform_ads_settings.h"

namespace pubads {

class ChannelAds {
  public:
    static constexpr double kRetrySeconds = 5;

    // The banner's frame (null until a banner was placed). Any thread.
    eng::java::Value bannerContainer() const;

  protected:
    // `tag` starts every log line: "[Pub_Honor]".
    explicit ChannelAds(std::string tag) : tag_(std::move(tag)) {}

    // The unit of `sceneKey` in `map`, or none, logged as "the scene key does
    // not exist" or "the <kind> id is empty".
    std::optional<std::string> UnitOf(const std::shared_ptr<const AdUnitMap>& map,
                                      const std::string& sceneKey, const char* kind) const;

    // UI thread: the frame made (once), `view` as its only child, the frame
    // attached to the activity's content view (once).
    void PlaceBanner(const eng::java::Value& view);
    // Empties the banner's frame on the UI thread, if there is one.
    void ClearBannerLater();

    // A handler on `listener`'s `event`, kept (with the listener) for DetachAll.
    template <class Listener, class... A>
    void Attach(const std::shared_ptr<Listener>& listener, AdEvent<A...> Listener::*event,
                typename AdEvent<A...>::Handler handler) {
        auto token = ((*listener).*event).Add(std::move(handler));
        std::lock_guard lock(m_);
        detach_.push_back([listener, event, token] { ((*listener).*event).Remove(token); });
    }
    void DetachAll();

    // One more reward hook on `listener`'s `event`, removed after its reward.
    template <class Listener, class... A, class OnReward>
    static void AddRewardHook(const std::shared_ptr<Listener>& listener, AdEvent<A...> Listener::*event,
                              OnReward onReward) {
        if (!listener) return;
        std::weak_ptr<Listener> weak = listener;
        auto id = std::make_shared<std::atomic<uint64_t>>(0);
        id->store(((*listener).*event).Add([weak, id, event, onReward](A... args) {
            onReward(args...);
            if (auto l = weak.lock()) ((*l).*event).Remove(id->load());
        }));
    }

    // The scene key of the latest load, for the reloads.
    std::string SceneKey() const;
    void RememberSceneKey(const std::string& sceneKey);
    void Retry(std::function<void()> load) { retries_.After(kRetrySeconds, std::move(load)); }

    const std::string& Tag() const { return tag_; }
    // The host activity (throws when there is none).
    static eng::java::Value Activity();

    mutable std::mutex m_;  // the plain fields; never held across a Java call

  private:
    std::string tag_;
    std::string sceneKey_;
    std::vector<std::function<void()>> detach_;
    eng::java::Value bannerContainer_;
    eng::java::Value rootView_;       // UI thread
    bool containerAttached_ = false;  // UI thread
    DelayedCalls retries_;
};

}  // namespace pubads
