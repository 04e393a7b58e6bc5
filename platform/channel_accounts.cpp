/*
 * Registers scripted Java classes for three channels' account SDKs. A scripted method asks
 * SdkScript::Next for the word that decides its answer, writes a journal line, and gives
 * AnswerLater a lambda that calls the listener, so the method itself returns before any result is
 * known. The lambdas hold the listener and the chosen word by value, which fixes the outcome at
 * the time of the call. Result objects are plain instances made by Obj, and their class's getters
 * read the fields set there, so field names on both sides must match exactly.
 */
#include "platform/channel_accounts.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/java_bridge.h"
#include "engine/json_int.h"
#include "platform/pay_sdks.h"
#include "platform/sdk_script.h"

namespace platform {
namespace {
using namespace standin;

constexpr const char* kMi = "com.xiaomi.gamecenter.sdk.MiCommplatform";
constexpr const char* kHw = "com.qorv.pub.huawei.HmsGameService";
constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kOppo = "com.nearme.game.sdk.GameCenterSDK";

// A Java object of `cls` with these fields.
Value Obj(const std::string& cls, std::initializer_list<std::pair<const char*, Value>> fields) {
    auto o = std::make_shared<eng::java::Instance>(cls);
    for (auto& [k, v] : fields) o->Set(k, v);
    return Value(o);
}

// The one instance a static "getInstance" hands out, kept in a static field.
eng::java::StaticMethod GetInstance(std::string cls) {
    // `cls` is captured by value because the returned method outlives this call. The first use
    // finds no object in the static field, makes one and stores it; later uses answer that same
    // object.
    return [cls](const Args&) {
        eng::java::Class c(cls);
        Value held = c.GetStatic("instance");
        if (held.IsObject()) return held;
        held = Value(std::make_shared<eng::java::Instance>(cls));
        c.SetStatic("instance", held);
        return held;
    };
}

void AddXiaomi() {
    ClassDef mi;
    mi.name = kMi;
    // Declared as null so that the first getInstance finds the field but no object in it.
    mi.staticFields["instance"] = Value();
    mi.staticMethods["getInstance"] = GetInstance(kMi);
    mi.methods["onUserAgreed"] = [](const ObjectRef&, const Args&) {
        SdkScript::Record("mi.agreed");
        return Value();
    };
    mi.methods["miLogin"] = [](const ObjectRef&, const Args& a) {
        Value listener = Arg(a, 1);
        // The scripted word has to be a number: std::stoi throws on other text, and here that
        // happens before the call is journalled or an answer is queued.
        int32_t code = std::stoi(SdkScript::Next("mi.login", "0"));
        SdkScript::Record("mi.login");
        // Stays null unless the code is 0. A scripted "0" leads to finishLoginProcess(0, account),
        // a scripted "5" to finishLoginProcess(5, null).
        Value account;
        if (code == 0)
            account = Obj("com.xiaomi.gamecenter.sdk.entry.MiAccountInfo",
                          {{"uid", Value(ChannelAccounts::kMiUid)},
                           {"sessionId", Value(ChannelAccounts::kMiSession)},
                           {"nikename", Value("mi-player")}});
        SdkScript::AnswerLater(
            [listener, code, account] { listener.Call("finishLoginProcess", code, account); });
        return Value();
    };
    mi.methods["miAppExit"] = [](const ObjectRef&, const Args& a) {
        Value listener = Arg(a, 1);
        // The number goes to onExit unchanged; what it means is left to the listener. As with the
        // login, text that is not a number throws before anything is recorded.
        int32_t code = std::stoi(SdkScript::Next("mi.exit", "10001"));
        SdkScript::Record("mi.exit");
        SdkScript::AnswerLater([listener, code] { listener.Call("onExit", code); });
        return Value();
    };
    // Adds the payment methods to this same definition, so one platform object serves both login
    // and payment. It has to come before Register, which takes the definition over by move.
    MiPaySdk::AddTo(mi);
    Registry::Register(std::move(mi));
    MiPaySdk::Install();
}

// An intent's extras are simply fields of the instance, named by their keys; the getters
// registered in AddHuawei read them back.
Value Intent(std::initializer_list<std::pair<const char*, Value>> extras) {
    return Obj(kIntent, extras);
}

void AddHuawei() {
    ClassDef intent;
    intent.name = kIntent;
    intent.methods["getStringExtra"] = [](const ObjectRef& self, const Args& a) {
        return self->Get(Arg(a, 0).AsString());
    };
    // The caller's default counts only when the key is absent: getIntExtra("status", -1) gives 7
    // on an intent with status 7, and -1 on one without extras.
    intent.methods["getIntExtra"] = [](const ObjectRef& self, const Args& a) {
        std::string key = Arg(a, 0).AsString();
        return self->Has(key) ? self->Get(key) : Arg(a, 1);
    };
    intent.methods["getSerializableExtra"] = [](const ObjectRef& self, const Args& a) {
        return self->Get(Arg(a, 0).AsString());
    };
    Registry::Register(std::move(intent));

    ClassDef status;
    status.name = "com.huawei.hms.support.api.client.Status";
    status.methods["getStatusCode"] = standin::Getter("statusCode");
    Registry::Register(std::move(status));

    ClassDef result;
    result.name = "com.huawei.hms.support.account.result.AccountAuthResult";
    // Ignores the object it is called on and answers a new result. Parsing with exceptions off
    // turns bad text into a discarded value, which is not an object, so the "signin-empty" and
    // "signin-bad" texts both end in the JavaException below. Keys other than "status" are not
    // looked at.
    result.methods["fromJson"] = [](const ObjectRef&, const Args& a) {
        auto j = nlohmann::json::parse(Arg(a, 0).AsString(), nullptr, false);
        if (!j.is_object() || !j.contains("status") || !j["status"].is_object())
            throw eng::java::JavaException("org.json.JSONException: not a sign-in result");
        // A Java int, as org.json would insist on.
        int32_t code = 0;
        // A status object without "statusCode" keeps the 0 set above, the same code that
        // "signin-ok" sends.
        if (const auto it = j["status"].find("statusCode"); it != j["status"].end()) {
            // A value that does not come out as an int32_t is refused with an exception instead of
            // being converted.
            const auto v = eng::JsonIntOf<int32_t>(*it);
            if (!v) throw eng::java::JavaException("org.json.JSONException: statusCode is not an int");
            code = *v;
        }
        auto out =
            std::make_shared<eng::java::Instance>("com.huawei.hms.support.account.result.AccountAuthResult");
        // The code sits one level down, as callers expect to reach it: text with statusCode 2012
        // gives getStatus().getStatusCode() == 2012.
        out->Set("status", Obj("com.huawei.hms.support.api.client.Status", {{"statusCode", Value(code)}}));
        return Value(out);
    };
    result.methods["getStatus"] = standin::Getter("status");
    Registry::Register(std::move(result));

    ClassDef account;
    account.name = "com.huawei.hms.support.account.result.AuthAccount";
    // Each getter reads a field that carries the getter's own name, so login below can fill an
    // account by listing getter names. Getters it does not list, such as getFamilyName, find no
    // field set.
    for (const char* f : {"getDisplayName", "getEmail", "getUid", "getOpenId", "getUnionId", "getAccessToken",
                          "getServiceCountryCode", "getIdToken", "getFamilyName", "getGivenName",
                          "getAvatarUri", "getAuthorizationCode", "getAccountFlag", "getCarrierId"})
        account.methods[f] = standin::Getter(f);
    Registry::Register(std::move(account));

    ClassDef player;
    player.name = "com.huawei.hms.jos.games.player.Player";
    // Same naming as for the account. The scripted player sets getOpenId alone.
    for (const char* f :
         {"getOpenId", "getOpenIdSign", "getDisplayName", "getLevel", "getPlayerId", "hasHiResImage",
          "hasIconImage", "getPlayerSign", "getSignTs", "getUnionId", "getAccessToken", "describeContents"})
        player.methods[f] = standin::Getter(f);
    Registry::Register(std::move(player));

    ClassDef role;
    role.name = "com.huawei.hms.jos.games.player.PlayerRoleInfo";
    // Dropping the first three letters gives the field name: setServerId stores "ServerId".
    // savePlayerInfo looks the fields up under these shortened names, so the two lists must stay
    // in step.
    for (const char* f : {"setServerId", "setServerName", "setRoleId", "setRoleName", "setOpenId"})
        role.methods[f] = standin::Store(std::string(f).substr(3));
    Registry::Register(std::move(role));

    ClassDef hw;
    hw.name = kHw;
    hw.staticMethods["init"] = [](const Args& a) {
        // Two listeners come in: the anti-addiction one second, the one for the start itself
        // third.
        Value aa = Arg(a, 1), init = Arg(a, 2);
        std::string how = SdkScript::Next("hw.init", "ok");
        SdkScript::Record("hw.init");
        // "exit" is told to the anti-addiction listener alone, and the start listener then hears
        // nothing. Words other than "exit" and "fail" count as success.
        SdkScript::AnswerLater([aa, init, how] {
            if (how == "exit")
                aa.Call("onExit");
            else if (how == "fail")
                init.Call("onFailure", int32_t{7001}, "init failed");
            else
                init.Call("onSuccess");
        });
        return Value();
    };
    hw.staticMethods["login"] = [](const Args& a) {
        Value l = Arg(a, 1);
        std::string how = SdkScript::Next("hw.login", "ok");
        SdkScript::Record("hw.login");
        // There is no closing else: a word outside this list calls nothing, so the login stays
        // unanswered.
        SdkScript::AnswerLater([l, how] {
            // Wraps the text the way a sign-in screen hands back its result: request 3000, result
            // -1 (Android's RESULT_OK) and the JSON in one extra. "no-intent" below keeps the
            // request but sends 0 (RESULT_CANCELED) and a null intent, while "other-request"
            // changes the request code. Capturing by reference is enough, since signIn is used
            // only within this lambda.
            auto signIn = [&](const std::string& text) {
                l.Call("onActivityResult", int32_t{3000}, int32_t{-1},
                       Intent({{"HUAWEIID_SIGNIN_RESULT", text}}));
            };
            if (how == "ok")
                l.Call("onSuccess", Obj("com.huawei.hms.support.account.result.AuthAccount",
                                        {{"getDisplayName", "hw-player"},
                                         {"getEmail", "p@example.invalid"},
                                         {"getUid", "hw-uid-1"},
                                         {"getOpenId", ChannelAccounts::kHwOpenId},
                                         {"getUnionId", "hw-union-1"},
                                         {"getServiceCountryCode", "CN"},
                                         {"getAccessToken", ChannelAccounts::kHwAccessToken},
                                         {"getIdToken", ChannelAccounts::kHwIdToken}}));
            else if (how == "null")
                l.Call("onSuccess", Value());
            else if (how == "signin-ok")
                signIn(R"({"status": {"statusCode": 0}, "account": "hw-access-secret"})");
            else if (how == "signin-fail")
                signIn(R"({"status": {"statusCode": 2012}})");
            else if (how == "signin-empty")
                signIn("");
            else if (how == "signin-bad")
                signIn("not json");
            else if (how == "other-request")
                l.Call("onActivityResult", int32_t{1234}, int32_t{-1}, Intent({}));
            else if (how == "no-intent")
                l.Call("onActivityResult", int32_t{3000}, int32_t{0}, Value());
        });
        return Value();
    };
    hw.staticMethods["getGamePlayer"] = [](const Args& a) {
        Value l = Arg(a, 1);
        std::string how = SdkScript::Next("hw.player", "ok");
        SdkScript::Record("hw.player");
        // The player's open id is the same constant as the signed-in account's, so the two answers
        // agree. Words other than "ok" and "null" bring onFailure.
        SdkScript::AnswerLater([l, how] {
            if (how == "ok")
                l.Call("onSuccess", Obj("com.huawei.hms.jos.games.player.Player",
                                        {{"getOpenId", ChannelAccounts::kHwOpenId}}));
            else if (how == "null")
                l.Call("onSuccess", Value());
            else
                l.Call("onFailure", int32_t{7218}, "no player");
        });
        return Value();
    };
    hw.staticMethods["checkUpdate"] = [](const Args& a) {
        Value l = Arg(a, 1);
        std::string how = SdkScript::Next("hw.update", "7");
        SdkScript::Record("hw.checkUpdate");
        // The last branch takes the remaining words as a status number. std::stoi runs here,
        // inside the answer, so text that is not a number fails when the answer is delivered and
        // not in checkUpdate itself. The usual "7" gives an intent with status 7 and an update
        // object of version "2.0".
        SdkScript::AnswerLater([l, how] {
            if (how == "market-install")
                l.Call("onMarketInstallInfo", Intent({}));
            else if (how == "market-error")
                l.Call("onMarketStoreError", int32_t{1});
            else if (how == "store-error")
                l.Call("onUpdateStoreError", int32_t{2});
            else if (how == "no-intent")
                l.Call("onUpdateInfo", Value());
            else
                l.Call("onUpdateInfo",
                       Intent({{"status", Value(int32_t(std::stoi(how)))},
                               {"updatesdk_update_info",
                                Obj("com.huawei.updatesdk.ApkUpgradeInfo", {{"version", "2.0"}})}}));
        });
        return Value();
    };
    hw.staticMethods["savePlayerInfo"] = [](const Args& a) {
        Value role = Arg(a, 1), l = Arg(a, 2);
        // The journal line lists only the fields that were set, in this fixed order whatever order
        // the setters ran in. A role with RoleId "42" and ServerId "1" gives "hw.role ServerId=1
        // RoleId=42"; a null role gives just "hw.role".
        std::string line = "hw.role";
        for (const char* f : {"ServerId", "ServerName", "RoleId", "RoleName", "OpenId"})
            if (role.AsObject() && role.AsObject()->Has(f))
                line += std::string(" ") + f + "=" + role.Get(f).AsString();
        SdkScript::Record(line);
        std::string how = SdkScript::Next("hw.role", "ok");
        // Words other than "ok" are a refusal. The journal line is written either way, so it shows
        // what was sent and not whether it was accepted.
        SdkScript::AnswerLater([l, how] {
            if (how == "ok")
                l.Call("onSuccess");
            else
                l.Call("onFailure", int32_t{7006}, "role refused");
        });
        return Value();
    };
    hw.staticMethods["showFloatWindowNewWay"] = [](const Args&) {
        SdkScript::Record("hw.float.show");
        return Value();
    };
    hw.staticMethods["hideFloatWindowNewWay"] = [](const Args&) {
        SdkScript::Record("hw.float.hide");
        return Value();
    };
    hw.staticMethods["showUpdateDialog"] = [](const Args& a) {
        // Expects the update object that checkUpdate put under "updatesdk_update_info". Passing it
        // on with false for the third argument records "hw.updateDialog version=2.0
        // mustBtnOne=false".
        SdkScript::Record("hw.updateDialog version=" + Arg(a, 1).Get("version").AsString() +
                          " mustBtnOne=" + (Arg(a, 2).AsBool() ? "true" : "false"));
        return Value();
    };
    Registry::Register(std::move(hw));
}

void AddOppo() {
    ClassDef oppo;
    oppo.name = kOppo;
    oppo.staticFields["instance"] = Value();
    oppo.staticMethods["getInstance"] = GetInstance(kOppo);
    // Only journals the jump; no listener is read and no answer follows.
    oppo.methods["jumpLeisureSubject"] = [](const ObjectRef&, const Args&) {
        SdkScript::Record("oppo.leisure");
        return Value();
    };
    Registry::Register(std::move(oppo));
}
}  // namespace

// The intent class is registered by AddHuawei alone, so code that reads extras depends on that
// step.
void ChannelAccounts::Install() {
    AddXiaomi();
    AddHuawei();
    AddOppo();
}

}  // namespace platform
