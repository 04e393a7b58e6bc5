/*
 * Registers Java classes whose ad calls are answered from a script. A static service call journals
 * its arguments at once, draws its answer from the script where it has a key, and gives
 * SdkScript::AnswerLater a closure that calls the listener. Loaded ads are plain objects whose
 * fields link the calls: a reward load stores the unit and the reward on the ad, and a later show
 * reads both back from it. Install registers the ad models and then the service that hands them
 * out.
 */
#include "platform/huawei_ads_service.h"

#include "engine/java_bridge.h"
#include "platform/sdk_script.h"

namespace platform {
namespace {
using namespace standin;

// Sets the fields directly, with no setter involved, so their names must match what is read later:
// "adId" feeds getAdId, "reward" feeds getReward and showRewardAd, and "name" feeds the banner
// journal.
Value Obj(const std::string& cls, std::initializer_list<std::pair<const char*, Value>> fields) {
    auto o = std::make_shared<eng::java::Instance>(cls);
    for (auto& [k, v] : fields) o->Set(k, v);
    return Value(o);
}
// Reduces an object argument to its presence, so a journal line holds no object identity and can
// be compared as fixed text.
std::string Who(const Value& v) {
    return v.IsObject() ? "yes" : "no";
}

void AddModels() {
    ClassDef inter;
    inter.name = "com.huawei.hms.ads.InterstitialAd";
    inter.methods["getAdId"] = standin::Getter("adId");
    inter.methods["setAdId"] = standin::Store("adId");
    inter.methods["isLoaded"] = [](const ObjectRef&, const Args&) { return Value(true); };
    inter.methods["isLoading"] = [](const ObjectRef&, const Args&) { return Value(false); };
    inter.methods["setVideoConfiguration"] = standin::Store("videoConfiguration");
    inter.methods["show"] = [](const ObjectRef& self, const Args& a) {
        SdkScript::Record("hw.ads.interShow unit=" + self->Get("adId").AsString() +
                          " activity=" + Who(Arg(a, 0)));
        return Value();
    };
    Registry::Register(std::move(inter));

    ClassDef reward;
    reward.name = "com.huawei.hms.ads.reward.RewardAd";
    reward.methods["getReward"] = standin::Getter("reward");
    reward.methods["isLoaded"] = [](const ObjectRef&, const Args&) { return Value(true); };
    reward.methods["getData"] = [](const ObjectRef&, const Args&) { return Value("data-1"); };
    reward.methods["getUserId"] = [](const ObjectRef&, const Args&) { return Value("user-1"); };
    reward.methods["setVideoConfiguration"] = standin::Store("videoConfiguration");
    Registry::Register(std::move(reward));

    ClassDef item;
    item.name = "com.huawei.hms.ads.reward.Reward";
    item.methods["getName"] = standin::Getter("name");
    item.methods["getAmount"] = standin::Getter("amount");
    Registry::Register(std::move(item));

    ClassDef size;
    size.name = "com.huawei.hms.ads.BannerAdSize";
    // Each size object carries the name of its own static field, which is how loadBannerAd can
    // journal "size=BANNER_SIZE_360_57".
    for (const char* n : {"BANNER_SIZE_360_57", "BANNER_SIZE_360_144"})
        size.staticFields[n] = Obj("com.huawei.hms.ads.BannerAdSize", {{"name", n}});
    Registry::Register(std::move(size));
}

void AddService() {
    ClassDef s;
    s.name = "com.qorv.pub.huawei.HuaweiAdsService";
    s.staticMethods["loadRewardAd"] = [](const Args& a) {
        std::string unit = Arg(a, 1).AsString();
        Value l = Arg(a, 2);
        SdkScript::Record("hw.ads.loadRewardAd activity=" + Who(Arg(a, 0)) + " unit=" + unit);
        // The answer is drawn during the call and not inside the closure, so scripted answers go
        // to loads in the order the loads were made, whenever their listeners are called.
        std::string how = SdkScript::Next("hw.ads.reward", "ok");
        // The captures are copies because the closure may run after this call has returned and its
        // argument list is gone.
        SdkScript::AnswerLater([l, how, unit] {
            if (how == "ok")
                l.Call("onRewardedLoaded", Obj("com.huawei.hms.ads.reward.RewardAd",
                                               {{"unit", unit},
                                                {"reward", Obj("com.huawei.hms.ads.reward.Reward",
                                                               {{"name", "coin"}, {"amount", 5}})}}));
            else if (how == "null")
                l.Call("onRewardedLoaded", Value());
            else
                l.Call("onRewardAdFailedToLoad", int32_t{3});
        });
        return Value();
    };
    s.staticMethods["showRewardAd"] = [](const Args& a) {
        Value ad = Arg(a, 1), l = Arg(a, 2);
        // The unit comes from the ad object, not from an argument: an ad loaded for unit "u1" is
        // journalled here as "unit=u1".
        SdkScript::Record("hw.ads.showRewardAd activity=" + Who(Arg(a, 0)) +
                          " unit=" + ad.Get("unit").AsString());
        std::string how = SdkScript::Next("hw.ads.show", "reward");
        SdkScript::AnswerLater([ad, l, how] {
            // Any answer other than "reward" counts as a failed show, and the return keeps the
            // opened, rewarded and closed callbacks from following the failure.
            if (how != "reward") {
                l.Call("onRewardAdFailedToShow", int32_t{1});
                return;
            }
            l.Call("onRewardAdOpened");
            l.Call("onRewarded", ad.Get("reward"));
            l.Call("onRewardAdClosed");
        });
        return Value();
    };
    s.staticMethods["loadInterstitialAd"] = [](const Args& a) {
        std::string unit = Arg(a, 1).AsString();
        Value l = Arg(a, 2);
        SdkScript::Record("hw.ads.loadInterstitialAd activity=" + Who(Arg(a, 0)) + " unit=" + unit);
        std::string how = SdkScript::Next("hw.ads.inter", "ok");
        SdkScript::AnswerLater([l, how, unit] {
            // The unit asked for becomes the ad's "adId", so getAdId and the "hw.ads.interShow"
            // journal line give back the unit of this load.
            if (how == "ok")
                l.Call("onAdLoaded", Obj("com.huawei.hms.ads.InterstitialAd", {{"adId", unit}}));
            else if (how == "null")
                l.Call("onAdLoaded", Value());
            else
                l.Call("onAdFailed", int32_t{2});
        });
        return Value();
    };
    s.staticMethods["loadBannerAd"] = [](const Args& a) {
        // The listener is the seventh argument, after activity, unit, size, colour, frame and
        // refresh; a change in that order must be made in the journal line too.
        Value l = Arg(a, 6);
        SdkScript::Record("hw.ads.loadBannerAd activity=" + Who(Arg(a, 0)) + " unit=" + Arg(a, 1).AsString() +
                          " size=" + Arg(a, 2).Get("name").AsString() +
                          " colour=" + std::to_string(Arg(a, 3).AsInt()) + " frame=" + Who(Arg(a, 4)) +
                          " refresh=" + std::to_string(Arg(a, 5).AsInt()));
        // No script key is read here, so a banner load gets the same two callbacks whatever the
        // script says.
        SdkScript::AnswerLater([l] {
            l.Call("onAdLoaded", Value());
            l.Call("onAdImpression");
        });
        return Value();
    };
    s.staticMethods["loadSplashAd"] = [](const Args& a) {
        // Two listeners take part, display before load in the argument list, and the closure calls
        // them in turn: load, display, load.
        Value display = Arg(a, 4), load = Arg(a, 5);
        SdkScript::Record("hw.ads.loadSplashAd activity=" + Who(Arg(a, 0)) + " unit=" + Arg(a, 1).AsString() +
                          " orientation=" + std::to_string(Arg(a, 2).AsInt()) +
                          " video=" + (Arg(a, 3).AsBool() ? "true" : "false"));
        SdkScript::AnswerLater([display, load] {
            load.Call("onAdLoaded");
            display.Call("onAdShowed");
            load.Call("onAdDismissed");
        });
        return Value();
    };
    // The definition is moved into the registry, so every method has to be added to it above this
    // line.
    Registry::Register(std::move(s));
}
}  // namespace

void HuaweiAdsService::Install() {
    AddModels();
    AddService();
}

}  // namespace platform
