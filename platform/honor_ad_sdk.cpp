/*
 * Registers scripted ad classes with the Java bridge: an entry class, builders, and loaders for
 * reward and banner ads. Builders turn setter calls into named fields on the object they build,
 * and loaders and ads read those fields back by name. A load or show records itself, picks its
 * outcome from SdkScript at once and calls its listener through AnswerLater. The config given to
 * init is kept as a static because the reward flow finds its second listener there.
 */
#include "platform/honor_ad_sdk.h"

#include <mutex>

#include "engine/java_bridge.h"
#include "platform/sdk_script.h"

namespace platform {
namespace {
using namespace standin;

constexpr const char* kAds = "com.hihonor.adsdk.base.HnAds";
std::mutex gMutex;
// The latest listener given to any banner, not one per banner. Guarded by gMutex.
Value gDislike;

Value Obj(const std::string& cls) {
    return Value(std::make_shared<eng::java::Instance>(cls));
}

// A builder of `cls` whose build() copies its fields into a new `built`.
ClassDef Builder(const std::string& cls, const std::string& built,
                 std::initializer_list<const char*> setters) {
    ClassDef b;
    b.name = cls;
    std::vector<std::string> fields;
    for (const char* s : setters) {
        // Drops the leading "set": "setSlotId" fills the field "SlotId". Setter names must begin
        // with those three letters, and readers such as UnitOf must spell the field the same way.
        std::string f = std::string(s).substr(3);
        b.methods[s] = standin::Setter(f);
        fields.push_back(f);
    }
    // Each build() makes a new object, so later setter calls on the builder do not change the
    // fields of one already built. The names are captured by value because the closure outlives
    // this function.
    b.methods["build"] = [built, fields](const ObjectRef& self, const Args&) {
        Value out = Obj(built);
        for (const auto& f : fields) out.Set(f, self->Get(f));
        return out;
    };
    return b;
}

std::string UnitOf(const ObjectRef& loader) {
    return loader->Get("AdSlot").Get("SlotId").AsString();
}

void AddStart() {
    Registry::Register(Builder("com.hihonor.adsdk.base.init.HnAdConfig$Builder",
                               "com.hihonor.adsdk.base.init.HnAdConfig",
                               {"setAppId", "setAppKey", "setSupportMultiProcess", "setRewardListener"}));
    ClassDef config;
    config.name = "com.hihonor.adsdk.base.init.HnAdConfig";
    Registry::Register(std::move(config));

    ClassDef ads;
    ads.name = kAds;
    ads.staticFields["instance"] = Value();
    ads.staticFields["config"] = Value();
    ads.staticMethods["get"] = [](const Args&) {
        eng::java::Class c(kAds);
        // Made on the first get() and kept in the static, so later calls return the same object.
        Value held = c.GetStatic("instance");
        if (!held.IsObject()) {
            held = Obj(kAds);
            c.SetStatic("instance", held);
        }
        return held;
    };
    ads.methods["init"] = [](const ObjectRef&, const Args& a) {
        Value cfg = Arg(a, 1);
        SdkScript::Record("honor.init appId=" + cfg.Get("AppId").AsString() +
                          " appKey=" + cfg.Get("AppKey").AsString() +
                          " multiProcess=" + (cfg.Get("SupportMultiProcess").AsBool() ? "true" : "false") +
                          " rewardListener=" + (cfg.Get("RewardListener").IsObject() ? "yes" : "no") +
                          " context=" + (Arg(a, 0).IsObject() ? Arg(a, 0).AsObject()->className() : "none"));
        // Kept for the reward ad's show(), whose answer fetches RewardListener from it; a second
        // init replaces it.
        eng::java::Class(kAds).SetStatic("config", cfg);
        return Value();
    };
    Registry::Register(std::move(ads));

    Registry::Register(Builder("com.hihonor.adsdk.base.AdSlot$Builder", "com.hihonor.adsdk.base.AdSlot",
                               {"setSlotId", "setPreCacheVideo", "setWidth", "setHeight"}));
    ClassDef slot;
    slot.name = "com.hihonor.adsdk.base.AdSlot";
    Registry::Register(std::move(slot));

    ClassDef bundle;
    bundle.name = "android.os.Bundle";
    bundle.methods["getInt"] = [](const ObjectRef& self, const Args& a) {
        Value v = self->Get(Arg(a, 0).AsString());
        // A missing key or a value that is no int reads as 0, so a bundle without "reward_action"
        // gives 0 where one with it gives 1.
        return v.IsInt() ? v : Value(int32_t{0});
    };
    bundle.methods["getString"] = [](const ObjectRef& self, const Args& a) {
        return self->Get(Arg(a, 0).AsString());
    };
    Registry::Register(std::move(bundle));
}

void AddReward() {
    Registry::Register(Builder("com.hihonor.adsdk.reward.RewardAdLoad$Builder",
                               "com.hihonor.adsdk.reward.RewardAdLoad",
                               {"setAdSlot", "setRewardAdLoadListener"}));
    ClassDef loader;
    loader.name = "com.hihonor.adsdk.reward.RewardAdLoad";
    loader.methods["loadAd"] = [](const ObjectRef& self, const Args&) {
        std::string unit = UnitOf(self);
        SdkScript::Record("honor.reward.load unit=" + unit + " preCache=" +
                          (self->Get("AdSlot").Get("PreCacheVideo").AsBool() ? "true" : "false"));
        Value l = self->Get("RewardAdLoadListener");
        // Chosen during the call and captured, so the answer does not depend on what the script
        // says by the time it is delivered. Any word but "ok" leads to onFailed.
        std::string how = SdkScript::Next("honor.reward.load", "ok");
        Value ad = Obj("com.hihonor.adsdk.base.api.reward.RewardExpressAd");
        // The ad carries its unit because show and release are called on the ad and have no access
        // to the loader.
        ad.Set("unit", unit);
        SdkScript::AnswerLater([l, how, ad] {
            if (how == "ok")
                l.Call("onLoadSuccess", ad);
            else
                l.Call("onFailed", "40001", "no fill");
        });
        return Value();
    };
    Registry::Register(std::move(loader));

    ClassDef ad;
    ad.name = "com.hihonor.adsdk.base.api.reward.RewardExpressAd";
    ad.methods["release"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("honor.reward.release unit=" + self->Get("unit").AsString());
        return Value();
    };
    ad.methods["show"] = [](const ObjectRef& self, const Args& a) {
        std::string unit = self->Get("unit").AsString();
        SdkScript::Record("honor.reward.show unit=" + unit);
        Value l = Arg(a, 1);
        std::string how = SdkScript::Next("honor.reward.show", "reward");
        SdkScript::AnswerLater([l, how, unit] {
            // With "error" this is the only callback: neither opened nor closed is reported.
            if (how == "error") {
                l.Call("onVideoError", int32_t{3001});
                return;
            }
            l.Call("onRewardAdOpened");
            // "close" reports opened and closed with no reward between them. Any other word, such
            // as the default "reward", first calls onRewarded on the show listener and then
            // onReward on the config's listener, both before onRewardAdClosed.
            if (how != "close") {
                Value item = Obj("com.hihonor.adsdk.base.api.reward.RewardItem");
                l.Call("onRewarded", item);
                Value bundle = eng::java::New("android.os.Bundle");
                if (how != "reward-no-action") bundle.Set("reward_action", int32_t{1});
                bundle.Set("ad_id", "ad-7");
                bundle.Set("request_id", "req-7");
                bundle.Set("adunit_id", unit);
                bundle.Set("app_package", "com.qorv.game");
                // Looked up when the answer runs, not when show() was called. If the config holds
                // no listener object, onRewarded is the only sign of the reward.
                Value listener = eng::java::Class(kAds).GetStatic("config").Get("RewardListener");
                if (listener.IsObject()) listener.Call("onReward", bundle);
            }
            l.Call("onRewardAdClosed");
        });
        return Value();
    };
    Registry::Register(std::move(ad));
}

void AddBanner() {
    Registry::Register(Builder("com.hihonor.adsdk.banner.api.BannerAdLoad$Builder",
                               "com.hihonor.adsdk.banner.api.BannerAdLoad",
                               {"setAdSlot", "setBannerAdLoadListener"}));
    ClassDef loader;
    loader.name = "com.hihonor.adsdk.banner.api.BannerAdLoad";
    loader.methods["loadAd"] = [](const ObjectRef& self, const Args&) {
        std::string unit = UnitOf(self);
        Value slot = self->Get("AdSlot");
        SdkScript::Record("honor.banner.load unit=" + unit +
                          " size=" + std::to_string(slot.Get("Width").AsInt()) + "x" +
                          std::to_string(slot.Get("Height").AsInt()));
        Value l = self->Get("BannerAdLoadListener");
        std::string how = SdkScript::Next("honor.banner.load", "ok");
        SdkScript::AnswerLater([l, how, unit] {
            // The banner and its view are made only on success, so a failed load leaves nothing to
            // release.
            if (how != "ok") {
                l.Call("onFailed", "50001", "banner no fill");
                return;
            }
            Value banner = Obj("com.hihonor.adsdk.banner.api.BannerExpressAd");
            Value view = eng::java::New("android.view.View");
            view.Set("unit", unit);
            banner.Set("unit", unit);
            // getExpressAdView returns the field of this name, so the two strings must match.
            banner.Set("view", view);
            l.Call("onLoadSuccess", banner);
        });
        return Value();
    };
    Registry::Register(std::move(loader));

    ClassDef banner;
    banner.name = "com.hihonor.adsdk.banner.api.BannerExpressAd";
    banner.methods["setDislikeClickListener"] = [](const ObjectRef&, const Args& a) {
        std::lock_guard lock(gMutex);
        gDislike = Arg(a, 0);
        return Value();
    };
    banner.methods["getExpressAdView"] = standin::Getter("view");
    banner.methods["release"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("honor.banner.release unit=" + self->Get("unit").AsString());
        return Value();
    };
    // m + 3 skips "set", so setWidth stores under "Width", the same naming Builder uses.
    for (const char* m : {"setWidth", "setHeight", "setIntervalTime"})
        banner.methods[m] = standin::Store(m + 3);
    banner.methods["refresh"] = [](const ObjectRef&, const Args&) { return Value(); };
    Registry::Register(std::move(banner));
}
}  // namespace

void HonorAdSdk::Install() {
    AddStart();
    AddReward();
    AddBanner();
}

// Forgets only the dislike listener; the registered classes and the entry class's "instance" and
// "config" statics are left as they are.
void HonorAdSdk::Reset() {
    std::lock_guard lock(gMutex);
    gDislike = Value();
}

bool HonorAdSdk::ChooseDislike() {
    Value l;
    {
        std::lock_guard lock(gMutex);
        // Copied under the lock and called without it, so listener code does not run inside this
        // function's lock.
        l = gDislike;
    }
    // False means no listener object is held. True says only that the click was handed to the Java
    // thread, not that the listener has finished.
    if (!l.IsObject()) return false;
    eng::java::RunOnJavaThread([l] { l.Call("onFeedItemClick", int32_t{0}, Value(), Value()); });
    return true;
}

}  // namespace platform
