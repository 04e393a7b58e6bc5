/*
 * Registers the ad SDK's Java classes with the bridge as C++ lambdas: two builders, the error, the
 * manager, the rewarded video and the banner. Objects keep their data as named fields, which one
 * method sets and another reads back. Rewarded videos are passed to VideoAdSdk, whose callbacks
 * are turned into calls of the Java listener's methods, while banners are answered here from the
 * configured ad state. Install has to come first, and the manager's `init` must succeed before an
 * ad can load. What the classes were asked goes into a journal that Seen returns.
 */
#include "platform/vivo_ad_sdk.h"

#include <mutex>

#include "engine/log.h"
#include "platform/platform_config.h"
#include "platform/sdk_script.h"
#include "platform/video_ads.h"

namespace platform {
namespace {
using namespace standin;

// Guards the journal and the four references below; the fields of single Java objects are not
// under it.
std::mutex gMutex;
VivoAdSdk::Journal gSeen;
ObjectRef gManager, gRewardListener, gMediaListener, gBannerListener;

// Runs `f` on the journal with gMutex held. The mutex is not recursive, so `f` must not call Note,
// Seen or a Last... getter; callers read the object fields they need beforehand.
template <class F>
void Note(F&& f) {
    std::lock_guard lock(gMutex);
    f(gSeen);
}

// Callers check their arguments with this before they change a field or the journal, so a call
// that throws leaves no trace.
ObjectRef Required(const Args& a, size_t i, const char* what) {
    ObjectRef o = Arg(a, i).AsObject();
    if (!o) throw eng::java::JavaException(std::string("java.lang.NullPointerException: ") + what);
    return o;
}

// Calls a listener's method on a Java thread of its own.
void Tell(const ObjectRef& listener, const std::string& method, Args args = {}) {
    if (!listener) return;
    // The captures are copies, so the listener and its arguments outlive the caller.
    eng::java::RunOnJavaThread([listener, method, args] { Value(listener).CallArgs(method, args); });
}

// Setters return the builder itself, so chained calls keep writing to the same object.
Value Self(const ObjectRef& self) {
    return Value(self);
}

void RegisterBuilders() {
    using namespace eng::java;
    ClassDef config;
    config.name = VivoAdSdk::kConfigBuilder;
    config.methods["setMediaId"] = [](const ObjectRef& self, const Args& a) {
        self->Set("mediaId", Arg(a, 0).AsString());
        return Self(self);
    };
    config.methods["setDebug"] = [](const ObjectRef& self, const Args& a) {
        self->Set("debug", Arg(a, 0).AsBool());
        return Self(self);
    };
    // Copies the fields into a new object, so later setter calls on the builder do not change a
    // configuration already built.
    config.methods["build"] = [](const ObjectRef& self, const Args&) {
        auto built = std::make_shared<Instance>("com.vivo.mobilead.model.VAdConfig");
        built->Set("mediaId", self->Get("mediaId").AsString());
        built->Set("debug", self->Get("debug").AsBool());
        return Value(built);
    };
    Registry::Register(std::move(config));

    ClassDef params;
    params.name = VivoAdSdk::kParamsBuilder;
    params.constructor = [](const ObjectRef& self, const Args& a) {
        // The unit id is checked when the builder is made, so `build` can rely on a string; an
        // empty one passes.
        if (!Arg(a, 0).IsString()) throw JavaException("java.lang.IllegalArgumentException: posId");
        self->Set("posId", Arg(a, 0).AsString());
    };
    params.methods["setRefreshIntervalSeconds"] = [](const ObjectRef& self, const Args& a) {
        self->Set("refresh", Arg(a, 0).AsInt());
        return Self(self);
    };
    params.methods["build"] = [](const ObjectRef& self, const Args&) {
        auto built = std::make_shared<Instance>("com.vivo.mobilead.unified.base.AdParams");
        built->Set("posId", self->Get("posId").AsString());
        built->Set("refresh", self->Get("refresh").AsInt());
        return Value(built);
    };
    Registry::Register(std::move(params));

    ClassDef error;
    error.name = VivoAdSdk::kError;
    error.methods["getCode"] = [](const ObjectRef& self, const Args&) {
        return Value(self->Get("code").AsInt());
    };
    error.methods["getMsg"] = [](const ObjectRef& self, const Args&) {
        return Value(self->Get("msg").AsString());
    };
    Registry::Register(std::move(error));
}

void RegisterManager() {
    using namespace eng::java;
    ClassDef manager;
    manager.name = VivoAdSdk::kManager;
    // The manager is made on first use and stays the same object until Reset; the lock keeps two
    // threads from making two.
    manager.staticMethods["getInstance"] = [](const Args&) {
        std::lock_guard lock(gMutex);
        if (!gManager) gManager = std::make_shared<Instance>(VivoAdSdk::kManager);
        return Value(gManager);
    };
    // The answer is only recorded; `init` does not ask for it.
    manager.methods["setAgreePrivacyStrategy"] = [](const ObjectRef&, const Args& a) {
        bool agreed = Arg(a, 0).AsBool();
        Note([&](VivoAdSdk::Journal& j) { j.privacyAgreed = agreed; });
        return Value();
    };
    manager.methods["init"] = [](const ObjectRef&, const Args& a) {
        Required(a, 0, "application");
        ObjectRef config = Required(a, 1, "config");
        ObjectRef listener = Required(a, 2, "callback");
        std::string mediaId = config->Get("mediaId").AsString();
        bool debug = config->Get("debug").AsBool();
        // Counted before the outcome is known, so a start that fails, for instance on an empty
        // media id, still adds to `inits`.
        Note([&](VivoAdSdk::Journal& j) {
            j.inits++;
            j.mediaId = mediaId;
            j.debug = debug;
        });
        // The bridge finds a listener's method by this text, so "suceess" has to match the
        // listener's own spelling letter for letter.
        VideoAdSdk::Init(mediaId, [listener](bool ok, int code, const std::string& msg) {
            // Already on a Java thread of the video SDK.
            if (ok)
                Value(listener).Call("suceess");
            else
                Value(listener).Call("failed", VivoAdSdk::MakeError(code, msg));
        });
        return Value();
    };
    Registry::Register(std::move(manager));
}

void RegisterRewardVideo() {
    using namespace eng::java;
    ClassDef ad;
    ad.name = VivoAdSdk::kRewardVideoAd;
    ad.constructor = [](const ObjectRef& self, const Args& a) {
        Required(a, 0, "activity");
        ObjectRef params = Required(a, 1, "adParams");
        ObjectRef listener = Required(a, 2, "listener");
        self->Set("posId", params->Get("posId").AsString());
        self->Set("listener", Value(listener));
        // The object's own field serves its callbacks; the shared reference only lets
        // LastRewardListener find the listener of the ad made last.
        std::lock_guard lock(gMutex);
        gRewardListener = listener;
    };
    ad.methods["setMediaListener"] = [](const ObjectRef& self, const Args& a) {
        // This listener is optional, hence the tests before each use. `loadAd` and `showAd` take
        // it when they are called, so one set after `loadAd` misses that load's onVideoCached.
        self->Set("mediaListener", Arg(a, 0));
        std::lock_guard lock(gMutex);
        gMediaListener = Arg(a, 0).AsObject();
        return Value();
    };
    ad.methods["loadAd"] = [](const ObjectRef& self, const Args&) {
        std::string unit = self->Get("posId").AsString();
        ObjectRef listener = self->Get("listener").AsObject();
        ObjectRef media = self->Get("mediaListener").AsObject();
        Note([&](VivoAdSdk::Journal& j) {
            j.rewardLoads++;
            j.lastRewardUnit = unit;
        });
        // Refused loads are already in the journal at this point. The failure goes through Tell
        // because this code still runs on the caller's thread.
        if (!VideoAdSdk::Initialized()) {
            Tell(listener, "onAdFailed", {VivoAdSdk::MakeError(402111, "sdk not init")});
            return Value();
        }
        // These callbacks already run on a Java thread and call the listeners directly, which
        // keeps onAdReady ahead of onVideoCached. VideoAdSdk holds one video and one listener for
        // the whole process, so a load by another ad object takes over from this one. onAdFailed
        // can also follow onAdReady, when the held video expires.
        VideoAdSdk::Load(unit, {[listener, media] {
                                    Value(listener).Call("onAdReady");
                                    if (media) Value(media).Call("onVideoCached");
                                },
                                [listener](int code, const std::string& msg) {
                                    Value(listener).Call("onAdFailed", VivoAdSdk::MakeError(code, msg));
                                }});
        return Value();
    };
    ad.methods["showAd"] = [](const ObjectRef& self, const Args& a) {
        Required(a, 0, "activity");
        ObjectRef listener = self->Get("listener").AsObject();
        ObjectRef media = self->Get("mediaListener").AsObject();
        // Counts requests, not videos: a show that is refused below is included.
        Note([](VivoAdSdk::Journal& j) { j.showCalls++; });
        self->Set("shows", self->Get("shows").AsInt() + 1);
        VideoAdSdk::ShowListener show;
        show.onShow = [listener, media] {
            Value(listener).Call("onAdShow");
            if (media) Value(media).Call("onVideoStart");
        };
        show.onReward = [listener, media] {
            // Completion is told before the reward, in one callback, so a listener can rely on
            // that order.
            if (media) Value(media).Call("onVideoCompletion");
            Value(listener).Call("onRewardVerify");
        };
        show.onClose = [listener] { Value(listener).Call("onAdClose"); };
        // Show refuses when no video is held or one is still playing; both reach the listener as
        // 402130.
        if (!VideoAdSdk::Show(std::move(show)))
            Tell(listener, "onAdFailed", {VivoAdSdk::MakeError(402130, "no ad to show")});
        return Value();
    };
    Registry::Register(std::move(ad));
}

void RegisterBanner() {
    using namespace eng::java;
    ClassDef ad;
    ad.name = VivoAdSdk::kBannerAd;
    ad.constructor = [](const ObjectRef& self, const Args& a) {
        Required(a, 0, "activity");
        ObjectRef params = Required(a, 1, "adParams");
        ObjectRef listener = Required(a, 2, "listener");
        self->Set("posId", params->Get("posId").AsString());
        self->Set("refresh", params->Get("refresh").AsInt());
        self->Set("listener", Value(listener));
        std::lock_guard lock(gMutex);
        gBannerListener = listener;
    };
    ad.methods["loadAd"] = [](const ObjectRef& self, const Args&) {
        std::string unit = self->Get("posId").AsString();
        int refresh = self->Get("refresh").AsInt();
        ObjectRef listener = self->Get("listener").AsObject();
        Note([&](VivoAdSdk::Journal& j) {
            j.bannerLoads++;
            j.lastBannerUnit = unit;
            j.bannerRefreshSeconds = refresh;
        });
        // A destroyed banner or an SDK not started fails even when the state is "ready". Under
        // "not-ready" neither branch runs: the listener hears nothing, and since no waiting load
        // is kept, a later switch to "ready" does not answer this one.
        std::string state = PlatformConfig::Get().ads.state;
        if (self->Get("destroyed").AsBool() || !VideoAdSdk::Initialized() || state == "fail") {
            Tell(listener, "onAdFailed", {VivoAdSdk::MakeError(40218, "load error")});
        } else if (state == "ready") {
            Value view = eng::java::New("android.view.View");
            // Marks the view with its unit, so whoever receives it can tell which banner it
            // belongs to.
            view.AsObject()->Set("posId", unit);
            Tell(listener, "onAdReady", {view});
        }
        return Value();
    };
    ad.methods["destroy"] = [](const ObjectRef& self, const Args&) {
        // The flag is not cleared again, so each later `loadAd` on this object fails; showing a
        // banner anew takes a new object.
        self->Set("destroyed", true);
        Note([](VivoAdSdk::Journal& j) { j.bannerDestroys++; });
        return Value();
    };
    Registry::Register(std::move(ad));
}
}  // namespace

void VivoAdSdk::Install() {
    // The manager stands for the whole set: once it is registered, a repeated call changes
    // nothing.
    if (eng::java::Registry::Has(kManager)) return;
    RegisterBuilders();
    RegisterManager();
    RegisterRewardVideo();
    RegisterBanner();
}

VivoAdSdk::Journal VivoAdSdk::Seen() {
    std::lock_guard lock(gMutex);
    return gSeen;
}

// Null until a rewarded ad is constructed, and again after Reset.
eng::java::ObjectRef VivoAdSdk::LastRewardListener() {
    std::lock_guard lock(gMutex);
    return gRewardListener;
}
// Follows `setMediaListener` rather than the constructor, so it may belong to another ad object
// than LastRewardListener does.
eng::java::ObjectRef VivoAdSdk::LastMediaListener() {
    std::lock_guard lock(gMutex);
    return gMediaListener;
}
eng::java::ObjectRef VivoAdSdk::LastBannerListener() {
    std::lock_guard lock(gMutex);
    return gBannerListener;
}

eng::java::ObjectRef VivoAdSdk::MakeError(int32_t code, const std::string& message) {
    auto e = std::make_shared<eng::java::Instance>(kError);
    // The field names must stay those that `getCode` and `getMsg` read in RegisterBuilders.
    e->Set("code", code);
    e->Set("msg", message);
    return e;
}

// The registered classes stay, and ad objects already made keep their own listeners. The started
// flag and the held video belong to VideoAdSdk, which has its own Reset.
void VivoAdSdk::Reset() {
    std::lock_guard lock(gMutex);
    gSeen = Journal{};
    gManager.reset();
    gRewardListener.reset();
    gMediaListener.reset();
    gBannerListener.reset();
}

}  // namespace platform
