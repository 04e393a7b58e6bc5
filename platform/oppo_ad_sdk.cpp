/*
 * Registers scripted Java classes for OPPO start-up, rewarded video and banner. Calls that
 * initialize, load or show write a journal line, fetch the scripted answer at once and leave the
 * callbacks to SdkScript::AnswerLater. The listener comes as an argument of init, in the video's
 * constructor, or through the banner's setAdListener. A video becomes ready, and a banner gets its
 * view, only when the deferred answer to its load runs.
 */
#include "platform/oppo_ad_sdk.h"

#include "engine/java_bridge.h"
#include "platform/sdk_script.h"

namespace platform {
namespace {
using namespace standin;

constexpr const char* kPkg = "com.heytap.msp.mobad.api.";
std::string Cls(const std::string& rest) {
    return kPkg + rest;
}

void AddStart() {
    ClassDef builder;
    builder.name = Cls("InitParams$Builder");
    builder.methods["setDebug"] = standin::Setter("debug");
    // Copies the flag into a new InitParams object, which init later reads from its argument 2 for
    // the journal.
    builder.methods["build"] = [](const ObjectRef& self, const Args&) {
        auto p = std::make_shared<eng::java::Instance>(Cls("InitParams"));
        p->Set("debug", self->Get("debug"));
        return Value(p);
    };
    Registry::Register(std::move(builder));

    ClassDef manager;
    manager.name = Cls("MobAdManager");
    manager.staticFields["instance"] = Value();
    // Creates the manager on the first call and keeps it in the class's static field, so later
    // calls return the same object. The null stored at registration is what marks it as not yet
    // made.
    manager.staticMethods["getInstance"] = [](const Args&) {
        eng::java::Class c(Cls("MobAdManager"));
        Value held = c.GetStatic("instance");
        if (!held.IsObject()) {
            held = Value(std::make_shared<eng::java::Instance>(Cls("MobAdManager")));
            c.SetStatic("instance", held);
        }
        return held;
    };
    manager.methods["init"] = [](const ObjectRef&, const Args& a) {
        Value listener = Arg(a, 3);
        SdkScript::Record("oppo.init appId=" + Arg(a, 1).AsString() +
                          " debug=" + (Arg(a, 2).Get("debug").AsBool() ? "true" : "false"));
        std::string how = SdkScript::Next("oppo.init", "ok");
        SdkScript::AnswerLater([listener, how] {
            // Any text but "ok" is itself the failure message: the answer "no network" calls
            // onFailed("no network"). No number is parsed, unlike in the Xiaomi init.
            if (how == "ok")
                listener.Call("onSuccess");
            else
                listener.Call("onFailed", how);
        });
        return Value();
    };
    manager.methods["exit"] = [](const ObjectRef&, const Args&) {
        SdkScript::Record("oppo.exit");
        return Value();
    };
    Registry::Register(std::move(manager));
}

void AddRewardVideo() {
    ClassDef params;
    params.name = Cls("params.RewardVideoAdParams$Builder");
    params.methods["setFetchTimeout"] = standin::Setter("fetchTimeout");
    params.methods["build"] = [](const ObjectRef& self, const Args&) {
        auto p = std::make_shared<eng::java::Instance>(Cls("params.RewardVideoAdParams"));
        p->Set("fetchTimeout", self->Get("fetchTimeout"));
        return Value(p);
    };
    Registry::Register(std::move(params));

    ClassDef video;
    video.name = Cls("ad.RewardVideoAd");
    // The listener is fixed at construction, since the video has no setter for it. ready starts
    // false so that isReady has an answer before the first load.
    video.constructor = [](const ObjectRef& self, const Args& a) {
        self->Set("context", Arg(a, 0));
        self->Set("unit", Arg(a, 1));
        self->Set("listener", Arg(a, 2));
        self->Set("ready", false);
    };
    video.methods["loadAd"] = [](const ObjectRef& self, const Args& a) {
        Value p = Arg(a, 0);
        // The setter keeps the timeout in the type it was given, and the journal exposes a wrong
        // one: a Java long 5000 is written "timeout=5000", an int 5000 "timeout=5000(not long)".
        SdkScript::Record("oppo.reward.load unit=" + self->Get("unit").AsString() +
                          " timeout=" + std::to_string(p.Get("fetchTimeout").AsLong()) +
                          (p.Get("fetchTimeout").IsLong() ? "" : "(not long)"));
        std::string how = SdkScript::Next("oppo.reward.load", "ok");
        Value me(self), l = self->Get("listener");
        SdkScript::AnswerLater([me, l, how] {
            if (how == "ok") {
                // Set before onAdSuccess, so a listener that asks isReady from inside the callback
                // already gets true.
                me.Set("ready", true);
                l.Call("onAdSuccess");
            } else if (how == "fail") {
                // Both overloads of onAdFailed are called, first with code and message, then with
                // the message alone. A listener that handles both sees one failed load twice.
                l.Call("onAdFailed", int32_t{10003}, "no fill");
                l.Call("onAdFailed", "no fill");
            }
        });
        return Value();
    };
    video.methods["isReady"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("oppo.reward.isReady");
        return self->Get("ready");
    };
    video.methods["showAd"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("oppo.reward.show unit=" + self->Get("unit").AsString());
        // Cleared during the call, not with the answer, so isReady is false as soon as showAd
        // returns. Another loadAd has to succeed before it is true again.
        self->Set("ready", false);
        std::string how = SdkScript::Next("oppo.reward.show", "reward");
        Value l = self->Get("listener");
        SdkScript::AnswerLater([l, how] {
            l.Call("onVideoPlayStart");
            if (how == "reward") {
                auto item = std::make_shared<eng::java::Instance>("java.lang.Object");
                // The reward arrives as one argument that is an array holding one object, not as
                // the bare object.
                l.Call("onReward", Value(Value::Array{Value(item)}));
                l.Call("onVideoPlayComplete");
            }
            // Sent for every answer, rewarded or not, so a close alone does not mean that a reward
            // was earned. The argument is a 64-bit long, and the listener's method must accept
            // that type.
            l.Call("onVideoPlayClose", int64_t{15000});
        });
        return Value();
    };
    video.methods["destroyAd"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("oppo.reward.destroy unit=" + self->Get("unit").AsString());
        return Value();
    };
    Registry::Register(std::move(video));
}

void AddBanner() {
    ClassDef banner;
    banner.name = Cls("ad.BannerAd");
    banner.constructor = [](const ObjectRef& self, const Args& a) {
        self->Set("activity", Arg(a, 0));
        self->Set("unit", Arg(a, 1));
    };
    banner.methods["setAdListener"] = standin::Store("listener");
    banner.methods["getAdView"] = standin::Getter("view");
    banner.methods["loadAd"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("oppo.banner.load unit=" + self->Get("unit").AsString());
        std::string how = SdkScript::Next("oppo.banner.load", "ok");
        // The listener is read when loadAd is called, so setAdListener has to come first.
        Value me(self), l = self->Get("listener");
        SdkScript::AnswerLater([me, l, how] {
            if (how == "ok") {
                // Each successful load makes a new view from the activity given to the
                // constructor. It is stored before onAdReady so that the listener can fetch it
                // with getAdView inside that callback. A failed load leaves the view of an earlier
                // one in place.
                Value view = eng::java::New("android.view.View", me.Get("activity"));
                view.Set("unit", me.Get("unit"));
                me.Set("view", view);
                l.Call("onAdReady");
                l.Call("onAdShow");
            } else if (how == "fail") {
                l.Call("onAdFailed", int32_t{20001}, "banner no fill");
            }
        });
        return Value();
    };
    banner.methods["destroyAd"] = [](const ObjectRef& self, const Args&) {
        SdkScript::Record("oppo.banner.destroy unit=" + self->Get("unit").AsString());
        return Value();
    };
    Registry::Register(std::move(banner));
}
}  // namespace

void OppoAdSdk::Install() {
    AddStart();
    AddRewardVideo();
    AddBanner();
}

}  // namespace platform
