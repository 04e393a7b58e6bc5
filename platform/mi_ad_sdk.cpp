/*
 * Registers scripted Java classes for ad setup, rewarded video, interstitial, banner and splash.
 * Most calls take the same path: write a journal line, take the scripted answer for a key, then
 * leave the listener's callbacks to SdkScript::AnswerLater. The answer is chosen during the call
 * itself, so only its delivery is deferred. A loader keeps its unit and copies it into the ads it
 * makes, which is how later show and destroy lines can name it.
 */
#include "platform/mi_ad_sdk.h"

#include "engine/java_bridge.h"
#include "platform/sdk_script.h"

namespace platform {
namespace {
using namespace standin;

constexpr const char* kPkg = "com.xiaomi.ad.mediation.";

std::string Cls(const std::string& rest) {
    return kPkg + rest;
}

// Builds a bare instance of the class; the caller sets the fields it needs afterwards, as Error
// and Ad do.
Value Obj(const std::string& cls) {
    return Value(std::make_shared<eng::java::Instance>(cls));
}

// The external code is derived by negating: code -300 gives errorCode -300 and externalErrorCode
// "ext300". Pass negative codes to keep that form, since 5 would give "ext-5".
Value Error(int32_t code, const std::string& message) {
    Value e = Obj(Cls("MMAdError"));
    e.Set("errorCode", code);
    e.Set("externalErrorCode", "ext" + std::to_string(-code));
    e.Set("errorMessage", message);
    return e;
}

// Reads two integer fields by name and joins them: a width of 640 and a height of 100 give
// "640x100".
std::string Size(const Value& cfg, const char* w, const char* h) {
    return std::to_string(cfg.Get(w).AsInt()) + "x" + std::to_string(cfg.Get(h).AsInt());
}
// Activities and containers are journaled only as present or not, so the line cannot tell one
// activity from another.
std::string Yes(const Value& v) {
    return v.IsObject() ? "yes" : "no";
}

// The request's settings as the journal shows them.
std::string Settings(const std::string& kind, const Value& cfg) {
    // Each part begins with a space, so the result can be appended straight after "unit=U". This
    // first part is the same for every kind; the names must match the fields the caller set on its
    // MMAdConfig object.
    std::string s = " deeplink=" + std::string(cfg.Get("supportDeeplink").AsBool() ? "true" : "false") +
                    " image=" + Size(cfg, "imageWidth", "imageHeight") +
                    " view=" + Size(cfg, "viewWidth", "viewHeight");
    // Count and name run together without a separator: rewardCount 5 and rewardName "coin" give "
    // reward=5coin".
    if (kind == "reward")
        s += " reward=" + std::to_string(cfg.Get("rewardCount").AsInt()) + cfg.Get("rewardName").AsString() +
             " user=" + cfg.Get("userId").AsString() + " activity=" + Yes(cfg.Get("rewardVideoActivity"));
    // Expects one of the MMAdConfig$Orientation constants, whose enumName field AddConfig fills
    // in. The field is read directly, not through the Java method name().
    if (kind == "inter")
        s += " orientation=" + cfg.Get("interstitialOrientation").Get("enumName").AsString() +
             " activity=" + Yes(cfg.Get("insertActivity"));
    if (kind == "banner")
        s += " container=" + Yes(cfg.Get("bannerContainer")) + " activity=" + Yes(cfg.Get("bannerActivity"));
    return s;
}

// Gives the reward, interstitial, banner and splash loaders their common constructor and onCreate.
// Argument 0 becomes the context and argument 1 the unit. Each load reads that unit, so a loader
// class that skips this step has nothing to journal or to copy into its ads.
void MakeLoader(ClassDef& c) {
    c.constructor = [](const ObjectRef& self, const Args& a) {
        self->Set("context", Arg(a, 0));
        self->Set("unit", Arg(a, 1));
    };
    c.methods["onCreate"] = [](const ObjectRef& self, const Args&) {
        self->Set("created", true);
        return Value();
    };
}

// A loaded ad of `cls` for the loader's unit.
Value Ad(const std::string& cls, const ObjectRef& loader) {
    Value ad = Obj(cls);
    ad.Set("unit", loader->Get("unit"));
    return ad;
}

void AddConfig() {
    ClassDef builder;
    builder.name = Cls("mimonew.MIMOAdSdkConfig$Builder");
    builder.methods["setDebug"] = standin::Setter("debug");
    builder.methods["build"] = [](const ObjectRef& self, const Args&) {
        // Copies the flag at build time, so changing the builder afterwards leaves a config
        // already built as it was. MiMoNewSdk.init reads this field for its journal line.
        Value cfg = Obj(Cls("mimonew.MIMOAdSdkConfig"));
        cfg.Set("debug", self->Get("debug"));
        return cfg;
    };
    Registry::Register(std::move(builder));
    ClassDef sdkConfig;
    sdkConfig.name = Cls("mimonew.MIMOAdSdkConfig");
    Registry::Register(std::move(sdkConfig));

    ClassDef orientation;
    orientation.name = Cls("MMAdConfig$Orientation");
    // Each constant is one object held in a static field of its own name, with the same text in
    // enumName. Both name() and the interstitial part of Settings take their answer from enumName.
    for (const char* n : {"ORIENTATION_HORIZONTAL", "ORIENTATION_VERTICAL"}) {
        Value o = Obj(orientation.name);
        o.Set("enumName", n);
        orientation.staticFields[n] = o;
    }
    orientation.methods["name"] = standin::Getter("enumName");
    Registry::Register(std::move(orientation));

    ClassDef config;
    config.name = Cls("MMAdConfig");
    config.constructor = [](const ObjectRef& self, const Args&) { self->Set("adCount", int32_t{1}); };
    // The field name is derived from the setter: m + 3 skips "set" and the next letter is lowered,
    // so "setBannerContainer" stores into "bannerContainer". Settings looks up these exact names.
    // The arithmetic needs an ASCII capital after "set".
    for (const char* m : {"setRewardVideoActivity", "setInsertActivity", "setBannerActivity",
                          "setSplashActivity", "setBannerContainer", "setSplashContainer"}) {
        std::string field = m + 3;
        field[0] = static_cast<char>(field[0] - 'A' + 'a');
        config.methods[m] = standin::Store(field);
    }
    Registry::Register(std::move(config));

    ClassDef sdk;
    sdk.name = Cls("mimonew.MiMoNewSdk");
    // Held on the class because the getter and setter are static and receive no instance. Both
    // find the class by name on each call, since the local `sdk` is moved into the registry at the
    // end.
    sdk.staticFields["personalized"] = Value(false);
    sdk.staticMethods["isPersonalizedAdEnabled"] = [](const Args&) {
        return eng::java::Class(Cls("mimonew.MiMoNewSdk")).GetStatic("personalized");
    };
    sdk.staticMethods["setPersonalizedAdEnabled"] = [](const Args& a) {
        SdkScript::Record(std::string("mi.ads.personalized ") + (Arg(a, 0).AsBool() ? "true" : "false"));
        eng::java::Class(Cls("mimonew.MiMoNewSdk")).SetStatic("personalized", Arg(a, 0));
        return Value();
    };
    sdk.staticMethods["init"] = [](const Args& a) {
        Value listener = Arg(a, 4);
        SdkScript::Record("mi.ads.init appId=" + Arg(a, 1).AsString() + " appName=" + Arg(a, 2).AsString() +
                          " debug=" + (Arg(a, 3).Get("debug").AsBool() ? "true" : "false") +
                          " activity=" + Yes(Arg(a, 0)));
        std::string how = SdkScript::Next("mi.ads.init", "ok");
        // The lambda takes copies of listener and how, because a deferred answer can run after
        // these locals are gone.
        SdkScript::AnswerLater([listener, how] {
            // Any answer but "ok" goes through std::stoi and must be the text of an integer: "-5"
            // calls onFailed(-5). Text that is no number throws when the answer is delivered, not
            // when init is called.
            if (how == "ok")
                listener.Call("onSuccess");
            else
                listener.Call("onFailed", int32_t(std::stoi(how)));
        });
        return Value();
    };
    Registry::Register(std::move(sdk));
}

void AddRewardVideo() {
    ClassDef loader;
    loader.name = Cls("rewardvideoad.MMAdRewardVideo");
    MakeLoader(loader);
    loader.methods["load"] = [](const ObjectRef& self, const Args& a) {
        Value cfg = Arg(a, 0), listener = Arg(a, 1);
        SdkScript::Record("mi.reward.load unit=" + self->Get("unit").AsString() + Settings("reward", cfg));
        std::string how = SdkScript::Next("mi.reward.load", "ad");
        // The ad is made whatever the answer, but only "ad" hands it over. "empty" uses the same
        // loaded callback with a null ad, so a listener has to test its argument. "silent" matches
        // no branch and leaves the listener uncalled.
        Value ad = Ad(Cls("rewardvideoad.MMRewardVideoAd"), self);
        SdkScript::AnswerLater([listener, how, ad] {
            if (how == "ad")
                listener.Call("onRewardVideoAdLoaded", ad);
            else if (how == "empty")
                listener.Call("onRewardVideoAdLoaded", Value());
            else if (how == "error")
                listener.Call("onRewardVideoAdLoadError", Error(-300, "request error"));
        });
        return Value();
    };
    Registry::Register(std::move(loader));

    ClassDef ad;
    ad.name = Cls("rewardvideoad.MMRewardVideoAd");
    ad.methods["setInteractionListener"] = standin::Store("listener");
    ad.methods["getAdType"] = [](const ObjectRef&, const Args&) { return Value("video"); };
    ad.methods["getInteractionType"] = [](const ObjectRef&, const Args&) { return Value(int32_t{1}); };
    ad.methods["destroy"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("mi.reward.destroy unit=" + self->Get("unit").AsString());
        return Value();
    };
    ad.methods["showAd"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("mi.reward.show unit=" + self->Get("unit").AsString());
        // The listener is read now, so setInteractionListener has to come before showAd; one set
        // later misses this show's callbacks. `me` is the ad itself, passed as the first argument
        // of every callback.
        Value l = self->Get("listener"), me(self);
        std::string how = SdkScript::Next("mi.reward.show", "reward");
        SdkScript::AnswerLater([l, me, how] {
            // A failed show ends with onAdError: neither onAdShown nor onAdClosed follows, so a
            // caller waiting for the close must also finish on the error.
            if (how == "error") {
                l.Call("onAdError", me, Error(-2000, "show error"));
                return;
            }
            l.Call("onAdShown", me);
            // These three answers report a reward and then the completed video; "close" goes
            // straight from shown to closed. "invalid" runs the same callbacks as "reward" and
            // differs only in isValid, so a listener must check that flag before granting
            // anything.
            if (how == "reward" || how == "invalid" || how == "reward-twice") {
                Value r = Obj(Cls("rewardvideoad.MMAdReward"));
                r.Set("isValid", how != "invalid");
                // Count and name are fixed and do not echo the rewardCount and rewardName sent
                // with the load request.
                r.Set("rewardCount", int32_t{5});
                r.Set("rewardName", "金币");
                r.Set("errorCode", int32_t{0});
                r.Set("errorMsg", "");
                l.Call("onAdReward", me, r);
                // The same record object is passed again, so a listener that grants on every
                // onAdReward would grant 5 twice, 10 in all.
                if (how == "reward-twice") l.Call("onAdReward", me, r);
                l.Call("onAdVideoComplete", me);
            }
            l.Call("onAdClosed", me);
        });
        return Value();
    };
    Registry::Register(std::move(ad));
}

// Loading works as in AddRewardVideo, with other callback names and error code -100. The ad is
// released through onDestroy rather than destroy, though its journal line still says
// "mi.inter.destroy".
void AddInterstitial() {
    ClassDef loader;
    loader.name = Cls("fullscreeninterstitial.MMAdFullScreenInterstitial");
    MakeLoader(loader);
    loader.methods["load"] = [](const ObjectRef& self, const Args& a) {
        Value cfg = Arg(a, 0), listener = Arg(a, 1);
        SdkScript::Record("mi.inter.load unit=" + self->Get("unit").AsString() + Settings("inter", cfg));
        std::string how = SdkScript::Next("mi.inter.load", "ad");
        Value ad = Ad(Cls("fullscreeninterstitial.MMFullScreenInterstitialAd"), self);
        SdkScript::AnswerLater([listener, how, ad] {
            if (how == "ad")
                listener.Call("onFullScreenInterstitialAdLoaded", ad);
            else if (how == "empty")
                listener.Call("onFullScreenInterstitialAdLoaded", Value());
            else if (how == "error")
                listener.Call("onFullScreenInterstitialAdLoadError", Error(-100, "no ad"));
        });
        return Value();
    };
    Registry::Register(std::move(loader));

    ClassDef ad;
    ad.name = Cls("fullscreeninterstitial.MMFullScreenInterstitialAd");
    ad.methods["setInteractionListener"] = standin::Store("listener");
    ad.methods["getAdType"] = [](const ObjectRef&, const Args&) { return Value("interstitial"); };
    ad.methods["getInteractionType"] = [](const ObjectRef&, const Args&) { return Value(int32_t{2}); };
    ad.methods["onDestroy"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("mi.inter.destroy unit=" + self->Get("unit").AsString());
        return Value();
    };
    ad.methods["showAd"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("mi.inter.show unit=" + self->Get("unit").AsString());
        Value l = self->Get("listener"), me(self);
        // Showing has no script key, so a script cannot make it fail or stay silent; each show
        // reports shown and then closed.
        SdkScript::AnswerLater([l, me] {
            l.Call("onAdShown", me);
            l.Call("onAdClosed", me);
        });
        return Value();
    };
    Registry::Register(std::move(ad));
}

void AddBanner() {
    ClassDef loader;
    loader.name = Cls("bannermimo.MMAdBanner");
    MakeLoader(loader);
    loader.methods["load"] = [](const ObjectRef& self, const Args& a) {
        Value cfg = Arg(a, 0), listener = Arg(a, 1);
        SdkScript::Record("mi.banner.load unit=" + self->Get("unit").AsString() + Settings("banner", cfg));
        std::string how = SdkScript::Next("mi.banner.load", "ad");
        Value list = eng::java::New("java.util.ArrayList");
        // The answer sets the length of the list: "two" gives 2 ads, "ad" gives 1 and everything
        // else 0. The index counts from 0, which lets the show line tell two banners of one unit
        // apart.
        for (int i = 0; i < (how == "two" ? 2 : how == "ad" ? 1 : 0); ++i) {
            Value b = Ad(Cls("bannermimo.MMBannerAd"), self);
            b.Set("index", int32_t(i));
            list.Call("add", b);
        }
        SdkScript::AnswerLater([listener, how, list] {
            // The last branch delivers the list for "ad", "two" and "empty", with 2, 1 or 0
            // entries as built above, while "null" delivers no list at all. Silence has to be
            // named here, unlike in the reward loader, because an unrecognized answer also lands
            // in this branch and reports an empty list.
            if (how == "error")
                listener.Call("onBannerAdLoadError", Error(-300, "banner request error"));
            else if (how == "null")
                listener.Call("onBannerAdLoaded", Value());
            else if (how != "silent")
                listener.Call("onBannerAdLoaded", list);
        });
        return Value();
    };
    Registry::Register(std::move(loader));

    ClassDef banner;
    banner.name = Cls("bannermimo.MMBannerAd");
    banner.methods["getAdType"] = [](const ObjectRef&, const Args&) { return Value("banner"); };
    banner.methods["destroy"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("mi.banner.destroy unit=" + self->Get("unit").AsString());
        return Value();
    };
    banner.methods["show"] = [](const ObjectRef& self, const Args& a) {
        SdkScript::Record("mi.banner.show unit=" + self->Get("unit").AsString() +
                          " index=" + std::to_string(self->Get("index").AsInt()));
        // A banner takes its listener as an argument of show and does not keep it, so each show
        // can report to a different listener.
        Value l = Arg(a, 0);
        std::string how = SdkScript::Next("mi.banner.show", "show");
        SdkScript::AnswerLater([l, how] {
            // A render failure replaces onAdShow and ends the sequence. "click" adds clicked and
            // dismissed after the show; the usual answer stops at onAdShow, leaving the banner up.
            if (how == "render-fail") {
                l.Call("onAdRenderFail", int32_t{-2300}, "render failed");
                return;
            }
            l.Call("onAdShow");
            if (how == "click") {
                l.Call("onAdClicked");
                l.Call("onAdDismissed");
            }
        });
        return Value();
    };
    Registry::Register(std::move(banner));

    ClassDef splash;
    splash.name = Cls("splashad.MMAdSplash");
    MakeLoader(splash);
    // Splash loading only leaves a journal line: it takes no scripted answer and calls no
    // listener, so a caller waiting for a splash callback gets none.
    splash.methods["load"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("mi.splash.load unit=" + self->Get("unit").AsString());
        return Value();
    };
    Registry::Register(std::move(splash));
}
}  // namespace

// Run this before any code looks these classes up by name. The four steps can go in any order,
// because the methods look up other classes only when they are called.
void MiAdSdk::Install() {
    AddConfig();
    AddRewardVideo();
    AddInterstitial();
    AddBanner();
}

}  // namespace platform
