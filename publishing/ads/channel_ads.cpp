/*
 * Looks up ad units, places the banner and keeps the handler list for the channel adapters. The
 * banner's frame is created on the first placement and reused, with only its child view exchanged.
 * View changes belong to the UI thread, while the mutex guards the fields that other threads read;
 * it is released before Java calls and before detach actions run.
 */
#include "publishing/ads/channel_ads.h"

#include "engine/log.h"
#include "publishing/core/java_proxy.h"
#include "publishing/core/sdk_android.h"

namespace pubads {

using eng::java::Value;

Value ChannelAds::Activity() {
    return PubUtils::GetCurrentActivity().OrThrow();
}

std::optional<std::string> ChannelAds::UnitOf(const std::shared_ptr<const AdUnitMap>& map,
                                              const std::string& sceneKey, const char* kind) const {
    // The default iterator only fills the variable when the map is null; the test below checks the
    // map first and does not compare it.
    auto it = map ? map->find(sceneKey) : AdUnitMap::const_iterator{};
    if (!map || it == map->end()) {
        eng::Log::Error(tag_ + " the scene key does not exist");
        return std::nullopt;
    }
    if (it->second.empty()) {
        eng::Log::Error(tag_ + " the " + kind + " id is empty");
        return std::nullopt;
    }
    return it->second;
}

void ChannelAds::PlaceBanner(const Value& view) {
    Value activity = Activity();
    Value container = bannerContainer();
    if (!container.IsObject()) {
        Value gravity = eng::java::Class("android.view.Gravity").GetStatic("BOTTOM").OrThrow();
        Value params =
            eng::java::New("android.widget.FrameLayout$LayoutParams", int32_t{-1}, int32_t{-2}, gravity)
                .OrThrow();
        container = eng::java::New("android.widget.FrameLayout", activity).OrThrow();
        container.Call("setLayoutParams", params).OrThrow();
        container.Call("setVisibility", int32_t{0}).OrThrow();
        // Taken only after the frame is complete, so other threads see either no frame or a
        // finished one.
        std::lock_guard lock(m_);
        bannerContainer_ = container;
    }
    // A reused frame still holds the previous banner's view. When the new view is null, the frame
    // stays empty but is still attached below.
    container.Call("removeAllViews").OrThrow();
    if (view.IsObject())
        container.Call("addView", view).OrThrow();
    else
        eng::Log::Error(tag_ + " can't add null view");
    // A root that was found is kept; one that was not is looked up again at the next placement.
    if (!rootView_.IsObject()) {
        Value id = activity.Call("getResources").Call("getIdentifier", "content", "id", "android").OrThrow();
        rootView_ = activity.Call("findViewById", id).OrThrow();
    }
    if (!rootView_.IsObject()) {
        eng::Log::Error(tag_ + " Failed to find the root view");
        return;
    }
    eng::Log::Info(tag_ + " Root view found, adding banner container");
    // Android refuses to add a view that already has a parent, hence the flag. It is set after the
    // call, so an attach that threw is tried again.
    if (!containerAttached_) {
        rootView_.Call("addView", container).OrThrow();
        containerAttached_ = true;
    }
}

void ChannelAds::ClearBannerLater() {
    // The frame may sit in the view tree: changed on the UI thread only.
    Value container = bannerContainer();
    if (!container.IsObject()) return;
    Activity()
        .Call("runOnUiThread", NewRunnable([container] { container.Call("removeAllViews"); }))
        .OrThrow();
}

Value ChannelAds::bannerContainer() const {
    std::lock_guard lock(m_);
    return bannerContainer_;
}

void ChannelAds::DetachAll() {
    std::vector<std::function<void()>> detach;
    {
        // The list is swapped out under the lock and run outside it, so the removals do not hold
        // the mutex. A second call finds an empty list and does nothing.
        std::lock_guard lock(m_);
        detach.swap(detach_);
    }
    for (auto& d : detach) d();
}

std::string ChannelAds::SceneKey() const {
    std::lock_guard lock(m_);
    return sceneKey_;
}

void ChannelAds::RememberSceneKey(const std::string& sceneKey) {
    std::lock_guard lock(m_);
    sceneKey_ = sceneKey;
}

}  // namespace pubads
