/*
 * Takes one purchase at a time from order to grant: the order server creates it, the payment app
 * is called, the order is written to PendingOrders, a trade query confirms it, and Grant runs the
 * caller's action and removes the entry. `busy_` and `underWay_` describe the current purchase and
 * are cleared when it ends. Orders left over from earlier are asked about by RecheckPendingOrders,
 * which each new purchase starts, and are delivered through the hook instead of a callback. Both
 * routes meet in Grant, whose mark, grant, remove order lets a later start tell whether an
 * interrupted grant was saved.
 */
#include "publishing/payment/sdk_payment.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/crypto.h"
#include "core/file_path.h"
#include "engine/http.h"
#include "engine/log.h"
#include "engine/time.h"
#include "platform/key_store.h"
#include "platform/pay_sdks.h"
#include "platform/platform_config.h"
#include "platform/trackers.h"
#include "publishing/core/cloud_save_script.h"
#include "publishing/core/pub_data_track.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/qorv_http_client.h"
#include "publishing/core/sdk_android.h"
#include "publishing/core/toast_notification.h"
#include "publishing/payment/wx_pay.h"
#include "save/atomic_file.h"
#include "save/game_data.h"

namespace {
using nlohmann::ordered_json;

// The slot is created on first use. The second static's initialiser runs once, so the reset hook
// is registered a single time however often the slot is read; on a reset it leaves the hook empty.
SDKPayment::DeliveryHook& Hook() {
    static SDKPayment::DeliveryHook hook;
    static bool registered = [] {
        SingletonRegistry::AddResetHook([] { Hook() = nullptr; });
        return true;
    }();
    (void)registered;
    return hook;
}

// Built like Hook, with its own reset hook.
SDKPayment::PayFault& FaultSlot() {
    static SDKPayment::PayFault fault;
    static bool registered = [] {
        SingletonRegistry::AddResetHook([] { FaultSlot() = nullptr; });
        return true;
    }();
    (void)registered;
    return fault;
}

void Fault(PayStep step, const std::string& orderNo) {
    // Calls a copy, so a callback that replaces or clears the slot does not destroy the function
    // while it runs.
    if (SDKPayment::PayFault fault = FaultSlot()) fault(step, orderNo);
}

// Identity of an order in `underWay_` and `granted_`, for example "alipay A1". The channel is part
// of it, so equal numbers from two channels stay apart.
std::string KeyOf(const std::string& channel, const std::string& orderNo) {
    return channel + " " + orderNo;
}

// Told when the payment app leaves the purchase unanswered.
constexpr const char* kUnansweredToast = "支付结果确认中，确认后将自动发放";

int64_t NowSeconds() {
    return static_cast<int64_t>(std::floor(eng::Time::NowUnixSeconds()));
}
}  // namespace

// The purchase under way: its order and its single outcome.
struct SDKPayment::Purchase {
    SDKPayment* owner = nullptr;
    PayOrder order;
    std::string method;  // the reported method name
    bool done = false;
    // Its order as kept from the payment app's word on (Keep).
    PendingOrder kept;

    // Ends it once its grant (the confirmed action, run by Grant while the
    // purchase is still under way) went through.
    void Granted() { End(); }
    // The purchase is ended before the callback runs, so the callback finds the desk free and may
    // start a new purchase. The confirmed action is different: it runs before Granted, while
    // `busy_` is still set.
    void Fail() {
        if (End()) return;
        if (order.failCallback) order.failCallback();
    }
    // No outcome is known: the order stays kept.
    void Release() {
        if (End()) return;
        if (order.keptCallback)
            order.keptCallback();
        else if (order.failCallback)
            order.failCallback();
    }

  private:
    // True when it had ended already.
    bool End() {
        // Sets `done` and learns its old value in one step. A second ending returns here and so
        // cannot clear `busy_` or `underWay_` for a purchase that began in between.
        if (std::exchange(done, true)) return true;
        owner->busy_ = false;
        owner->underWay_.clear();
        return false;
    }
};

const char* PayStepName(PayStep step) {
    switch (step) {
        case PayStep::Paid:
            return "paid";
        case PayStep::Query:
            return "query";
        case PayStep::Granted:
            return "granted";
        case PayStep::Removed:
            return "removed";
    }
    return "?";
}

std::string SDKPayment::PersonaId() {
    return CloudSaveScript::Instance().PersonaId();
}

std::string SDKPayment::GenRandomString(int length) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (length < 1) return "";
    std::mt19937 gen(std::random_device{}());
    // 26 + 26 + 10 characters make 62, so valid indexes run from 0 to 61; index 62 is the string's
    // terminator. Both bounds are inclusive and must change with the alphabet.
    std::uniform_int_distribution<int> pick(0, 61);
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) out += kChars[pick(gen)];
    return out;
}

std::string SDKPayment::GenSignString(const std::string& data, const std::string& keyEntry) {
    return crypto::Base64Encode(platform::KeyStore::SignRsaSha256(keyEntry, data));
}

void SDKPayment::SetDeliveryHook(DeliveryHook hook) {
    Hook() = std::move(hook);
}

void SDKPayment::SetPayFault(PayFault fault) {
    FaultSlot() = std::move(fault);
}

// Fingerprint of the player's save, used only to see whether the file changed. It never returns
// "", which in an entry means that no grant has begun. The two words cannot equal an MD5 hex text,
// so an entry marked "none" differs as soon as a readable save exists.
std::string SDKPayment::GrantMark() {
    const save::FileRead r =
        save::ReadWholeFile(FilePath::GetDataFilePath(GameData::Instance().FileName, false));
    if (r.status == save::FileReadStatus::Missing) return "none";
    if (r.status != save::FileReadStatus::Ok) return "unreadable";
    return crypto::Md5Hex(std::string_view(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()));
}

// Null means there is nothing left to run: the order was ignored because another is under way, or
// it has failed already and its failCallback was called.
std::shared_ptr<SDKPayment::Purchase> SDKPayment::Begin(PayOrder order, const char* method) {
    if (busy_) {
        // A second tap while one is paid for: that one ends on its own.
        eng::Log::Info("[Pub_Pay] a purchase is already under way; " + order.outTradeNo + " ignored");
        return nullptr;
    }
    auto p = std::make_shared<Purchase>();
    p->owner = this;
    p->order = std::move(order);
    p->method = method;
    if (PersonaId().empty()) {
        eng::Log::Error("[Pub_Pay] personId is empty");
        // Ended by hand, because `busy_` is not set yet and there is nothing to give back.
        p->done = true;
        if (p->order.failCallback) p->order.failCallback();
        return nullptr;
    }
    busy_ = true;
    // Not awaited, so the new purchase does not wait for old orders. If a pass is already running,
    // this one returns at once.
    recheck_ = RecheckPendingOrders();
    return p;
}

void SDKPayment::CreateAliPayOrder(PayOrder order) {
    if (auto p = Begin(std::move(order), kAlipayMethod)) RunAlipay(p);
}

void SDKPayment::CreateWechatOrder(PayOrder order) {
    if (auto p = Begin(std::move(order), kWechatMethod)) RunWechat(p);
}

// `o` refers into the purchase, which stays valid across the waits because the coroutine holds its
// own shared pointer `p`. A 200 reply's text is the order string itself and goes to the payment
// app unparsed. Exceptions from any later step, the app call and the confirmation included, come
// back to the catch below.
eng::Task<void> SDKPayment::RunAlipay(std::shared_ptr<Purchase> p) {
    const PayOrder& o = p->order;
    std::string error;
    try {
        ordered_json body = {{"totalAmount", o.totalAmount}, {"subject", o.subject},
                             {"productSlug", o.slug},        {"productName", o.name},
                             {"personaId", PersonaId()},     {"outTradeNo", o.outTradeNo},
                             {"extData", o.extData}};
        auto reply =
            co_await QorvHttpClient().PostRaw(PublishSettings::IAPStatelessUrl() + "/alipayAppPay",
                                              body.dump(), std::nullopt, std::nullopt, kOrderTimeout);
        if (reply->responseCode != 200) {
            p->Fail();
            eng::Log::Error("[Pub_Pay] alipayAppPay return error, msg:" + eng::BodyForLog(reply->text));
            co_return;
        }
        co_await StartAlipayPayment(reply->text, p);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // An exception may arrive after the purchase has ended, so Fail is called only if no outcome
    // was given. If the order had been kept by then, its entry stays for a later pass.
    if (!p->done) {
        p->Fail();
        eng::Log::Error("[Pub_Pay] CreateAliPayOrder Error:" + error);
    }
}

// Three tests must pass before anything is stored: the app's status, the code in its signed
// answer's body, and the trade number. A failure in any of them ends the purchase with no kept
// entry, so no later pass asks about it.
eng::Task<void> SDKPayment::StartAlipayPayment(std::string orderString, std::shared_ptr<Purchase> p) {
    eng::Log::Info("[Pub_Pay] start call alipay");
    using eng::java::Value;
    Value task = eng::java::New("com.alipay.sdk.app.PayTask", PubUtils::GetCurrentActivity().OrThrow());
    Value result = task.Call("payV2", orderString, true).OrThrow();
    const std::string status = result.Call("get", "resultStatus").OrThrow().AsString();
    if (status != "9000") {
        const std::string memo = result.Call("get", "memo").AsString();
        eng::Log::Error("[Pub_Pay] call alipay sdk error:" + memo + " resultStatus:" + status);
        p->Fail();
        co_return;
    }
    const std::string text = result.Call("get", "result").OrThrow().AsString();
    std::optional<AlipayResponse> answer = AlipayResponse::Parse(text);
    // Caught in RunAlipay, which fails the purchase.
    if (!answer) throw std::runtime_error("alipay result is not readable: " + text);
    const auto& pay = answer->alipay_trade_app_pay_response;
    if (pay.code != "10000") {
        eng::Log::Error("[Pub_Pay] alipay trade app pay error :" + pay.msg);
        p->Fail();
        co_return;
    }
    // Alipay's word alone names the trade; it must be the order made for
    // this purchase, or another (cheaper, older) trade could be passed off.
    std::optional<std::string> ordered = OrderTradeNo(orderString);
    // An order string without a trade number is refused too. With an order made for A1 and an
    // answer naming B7, the purchase ends here.
    if (!ordered || *ordered != pay.out_trade_no) {
        eng::Log::Error("[Pub_Pay] alipay answered for out_trade_no " + pay.out_trade_no +
                        ", not the order's " + ordered.value_or("<none>"));
        p->Fail();
        co_return;
    }
    // Written to disk before the steps that can be cut short, above all the wait for the trade
    // query. Keep and Confirm must get the same channel and number, since Grant looks the entry up
    // by what Keep stored.
    Keep(*p, "alipay", pay.out_trade_no);
    ReportSpending(p->order.totalAmount);
    co_await Confirm(p, "alipay", pay.out_trade_no);
}

eng::Task<void> SDKPayment::RunWechat(std::shared_ptr<Purchase> p) {
    const PayOrder& o = p->order;
    std::string error;
    try {
        // Tested before the request, so no order is created on the server that the app could not
        // be called for.
        if (PublishSettings::IAPWechatAppId().empty() || PublishSettings::IAPWechatPartnerId().empty()) {
            eng::Log::Error("[Pub_Pay] iapWechatAppId or iapWechatPartnerId is null");
            p->Fail();
            co_return;
        }
        WXPay::Instance().InitSDK(PublishSettings::IAPWechatAppId());
        ordered_json body = {{"totalAmount", o.totalAmount}, {"subject", o.subject},
                             {"productSlug", o.slug},        {"productName", o.name},
                             {"personaId", PersonaId()},     {"outTradeNo", o.outTradeNo}};
        auto reply =
            co_await QorvHttpClient().PostRaw(PublishSettings::IAPStatelessUrl() + "/wxpayAppPay",
                                              body.dump(), std::nullopt, std::nullopt, kOrderTimeout);
        if (reply->responseCode != 200) {
            p->Fail();
            eng::Log::Error("[Pub_Pay] wxpayAppPay return error, msg:" + eng::BodyForLog(reply->text));
            co_return;
        }
        // Here the reply's text is the prepay id. As in RunAlipay, exceptions end up in the catch
        // below.
        co_await StartWechatPayment(reply->text, p);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!p->done) {
        p->Fail();
        eng::Log::Error("[Pub_Pay] CreateWechatOrder Error:" + error);
    }
}

eng::Task<void> SDKPayment::StartWechatPayment(std::string prepayId, std::shared_ptr<Purchase> p) {
    const std::string appId = PublishSettings::IAPWechatAppId();
    const std::string nonce = GenRandomString(32);
    const std::string timeStamp = std::to_string(NowSeconds());
    // The signed text is these four values in this order, each followed by a newline, the last one
    // included. The same nonce and time go to Pay below; creating either anew there would make the
    // signature wrong.
    const std::string signText = appId + "\n" + timeStamp + "\n" + nonce + "\n" + prepayId + "\n";
    std::string sign;
    try {
        sign = GenSignString(signText, platform::PlatformConfig::Get().payment.wechatKeyEntry);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("[Pub_Pay] GenSignString Error:") + e.what());
        // Logged here, then passed on so that RunWechat ends the purchase.
        throw;
    }
    eng::Log::Info("[Pub_Pay] call wechat pay prepayId:" + prepayId + " nonceStr:" + nonce +
                   " timestamp:" + timeStamp + " signStr:" + sign);
    eng::TaskCompletionSource<WXPay::JsonObject> reply;
    // The callback holds its own copy of the completion source, so it does not depend on this
    // coroutine's frame still being there when a reply comes.
    WXPay::Instance().Pay(PublishSettings::IAPWechatPartnerId(), prepayId, nonce, timeStamp, sign,
                          p->order.extData, [reply](const WXPay::JsonObject& r) { reply.SetResult(r); });
    eng::Task<WXPay::JsonObject> replied = reply.task();
    if (!co_await eng::WithTimeout(replied, kWechatReplyTimeout)) {
        // The player may have paid: the order server will say, at the next
        // check of the kept orders. A reply after this is dropped.
        WXPay::ForgetPending();
        Keep(*p, "wechat", p->order.outTradeNo);
        eng::Log::Warning("[Pub_Pay] no wechat reply for " + p->order.outTradeNo + " in " +
                          std::to_string(static_cast<int>(kWechatReplyTimeout)) + " s; kept");
        ToastNotification::Show(kUnansweredToast);
        // Released, not failed, as the outcome is unknown. This also clears `underWay_`, which
        // Keep has just set; otherwise the next pass would skip the order. No spending is reported
        // on this path.
        p->Release();
        co_return;
    }
    const WXPay::JsonObject r = replied.Result();
    // Only a readable reply with result -1 stops here, before Keep. The trade query decides about
    // the others.
    if (r.readable && r.result == -1) {
        eng::Log::Error("[Pub_Pay] wechat app pay error :" + r.err);
        p->Fail();
        co_return;
    }
    // An unreadable reply may still stand for a payment: the order server knows.
    Keep(*p, "wechat", p->order.outTradeNo);
    ReportSpending(p->order.totalAmount);
    co_await Confirm(p, "wechat", p->order.outTradeNo);
}

// Stores the order and claims it for this purchase. `p.kept` is filled even when the write fails,
// because Grant needs it later and may try once more to store it.
void SDKPayment::Keep(Purchase& p, const std::string& channel, const std::string& orderNo) {
    const PayOrder& o = p.order;
    // Settled by this purchase, not by a pass over the kept orders.
    underWay_ = KeyOf(channel, orderNo);
    // Filled by position: the values must follow the field order of PendingOrder. It starts with 0
    // tries and no grant mark, though Add keeps a mark that an entry of the same number already
    // has.
    p.kept = {channel, orderNo, o.slug, o.totalAmount, NowSeconds(), o.name, o.itemType, o.itemNum, 0, ""};
    // The player paid: a confirmed trade is granted all the same. The failed
    // write is on the save failures' list (told once, named at the end).
    if (!PendingOrders::Add(p.kept))
        eng::Log::Error("[Pub_Pay] order " + underWay_ + " could not be kept in " + PendingOrders::Path() +
                        "; it goes on to its trade query unkept");
    Fault(PayStep::Paid, orderNo);
}

// Runs `give` between two writes: the mark before it, the removal after it. If the game is killed
// in between, the mark is compared at the next start: marked M1 and the save now M2, the grant was
// saved; still M1, it is made again. True means `give` finished, even if the removal then failed.
// `keptOnly` is for late deliveries, which need an entry; a purchase may go on without one, since
// its Keep may have failed.
bool SDKPayment::Grant(const PendingOrder& order, const std::function<void()>& give, bool keptOnly) {
    const std::string key = KeyOf(order.channel, order.orderNo);
    // Loaded afresh, because the caller's order may be a copy from before a wait and its entry may
    // have been removed since.
    std::vector<PendingOrder> all = PendingOrders::Load();
    const auto entry = std::find_if(all.begin(), all.end(), [&](const PendingOrder& o) {
        return o.channel == order.channel && o.orderNo == order.orderNo;
    });
    const bool kept = entry != all.end();
    if (!kept && keptOnly) {
        eng::Log::Warning("[Pub_Pay] order " + key + " is no longer kept; not granted again");
        return false;
    }
    // Marked before the grant, or a kill right after it would grant it twice.
    if (kept) {
        entry->grant = GrantMark();
        // Without a stored mark nothing is granted; the entry stays as it was on disk.
        if (!PendingOrders::Save(all)) {
            eng::Log::Error("[Pub_Pay] order " + key +
                            " not granted yet: its kept entry could not be marked");
            return false;
        }
    }
    std::optional<std::string> error;
    // Nothing may escape from here: the caller still has to end its purchase or go on with its
    // pass, and the mark has to be cleared.
    try {
        give();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "an exception of an unknown type";
    }
    if (error) {
        // Known not to have landed: unmarked, it is asked about and granted
        // again later. One whose keeping had failed gets another try.
        eng::Log::Error("[Pub_Pay] the grant of order " + key + " failed: " + *error + "; kept for later");
        // With the mark left in place, the next pass would compare fingerprints, and any other
        // change to the save would make the failed grant look done.
        if (kept)
            PendingOrders::MarkGrant(order.channel, order.orderNo, "");
        else if (!PendingOrders::Add(order))
            eng::Log::Error("[Pub_Pay] order " + key + " could not be kept either; it is not granted");
        return false;
    }
    // Noted before the removal and forgotten only once that succeeds. While the entry is stuck on
    // disk, this set stops a second grant in the same run.
    granted_.insert(key);
    Fault(PayStep::Granted, order.orderNo);
    if (PendingOrders::Remove(order.channel, order.orderNo)) granted_.erase(key);
    Fault(PayStep::Removed, order.orderNo);
    return true;
}

// Settles a paid order by the trade query. The pay event goes out before the grant, so by the time
// an entry carries a mark, its payment has been reported.
eng::Task<void> SDKPayment::Confirm(std::shared_ptr<Purchase> p, std::string channel, std::string orderNo) {
    const PayOrder& o = p->order;
    bool confirmed = co_await CheckTrade(channel == "alipay", orderNo);
    if (confirmed) {
        ReportPayEvent(o.totalAmount, o.itemType, o.name, o.slug, o.itemNum, o.outTradeNo, p->method);
        eng::Log::Info("[Pub_Pay] Send out goods invoke");
        // Granted while the purchase is still under way (the desk busy, the
        // order its own), then ended whatever the grant did: a grant that
        // failed leaves the order kept, as an unanswered one is.
        const auto give = [&o] {
            if (o.callback) o.callback();
        };
        if (Grant(p->kept, give, false)) {
            p->Granted();
        } else {
            ToastNotification::Show(kUnansweredToast);
            p->Release();
        }
        co_return;
    }
    // Paid but not confirmed: it stays kept, so that a later confirmation
    // still delivers.
    eng::Log::Error("[Pub_Pay] fail callback invoke");
    // Tells the caller of a failure but leaves the entry, unmarked, for RecheckPendingOrders.
    p->Fail();
}

eng::Task<bool> SDKPayment::CheckAliPayTradeStatus(std::string outTradeNo) {
    return CheckTrade(true, std::move(outTradeNo));
}
eng::Task<bool> SDKPayment::CheckWechatTradeStatus(std::string outTradeNo) {
    return CheckTrade(false, std::move(outTradeNo));
}

// The order server's status code is the answer: 200 means confirmed, and the text is only logged.
// A timeout or other exception also gives false, so callers cannot tell "not paid" from "not
// known" and must not drop the order on false.
eng::Task<bool> SDKPayment::CheckTrade(bool alipay, std::string outTradeNo) {
    const std::string name = alipay ? "CheckAliPayTradeStatus" : "CheckWechatTradeStatus";
    std::string error;
    try {
        ordered_json body = {{"outTradeNo", outTradeNo}};
        // Posting and waiting are separate so that the Query step is signalled after the request
        // is made and before its reply is awaited.
        auto query = QorvHttpClient().PostRaw(
            PublishSettings::IAPStatelessUrl() + (alipay ? "/alipayTradeQuery" : "/wxpayTradeQuery"),
            body.dump(), std::nullopt, std::nullopt, kQueryTimeout);
        Fault(PayStep::Query, outTradeNo);
        auto reply = co_await query;
        if (reply->responseCode == 200) {
            eng::Log::Info("[Pub_Pay] " + name + " status:" + eng::BodyForLog(reply->text));
            co_return true;
        }
        eng::Log::Error(std::string("[Pub_Pay] ") + (alipay ? "alipayTradeQuery" : "wechatTradeQuery") +
                        " return error, msg:" + eng::BodyForLog(reply->text));
        co_return false;
    } catch (const std::exception& e) {
        error = e.what();
    }
    eng::Log::Error("[Pub_Pay] " + name + " Error:" + error);
    co_return false;
}

// Swallows exceptions, because it is called between Keep and Confirm, and a failed report must not
// keep a paid order from its trade query.
void SDKPayment::ReportSpending(int32_t totalAmount) {
    try {
        platform::MinorSpending::ReportPayment(totalAmount);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("[Pub_Pay] ReportPayEvent Exception :") + e.what());
    }
}

// All reports share one try block: the first that throws skips the rest, but the grant that
// follows still happens. Amounts are passed on in fen, so an order of 6 yuan sends 600 as
// `iapRevenue` and 1 as `iapNum`.
void SDKPayment::ReportPayEvent(int32_t totalAmount, const std::string& itemType, const std::string& name,
                                const std::string& slug, int32_t itemNum, const std::string& outTradeNo,
                                const std::string& chooseMethod) {
    eng::Log::Info("[Pub_Pay] ReportPayEvent totalAmount:" + std::to_string(totalAmount) + " itemType:" +
                   itemType + " name:" + name + " slug:" + slug + " itemNum:" + std::to_string(itemNum) +
                   " outTradeNo:" + outTradeNo + " chooseMethod:" + chooseMethod);
    try {
        std::string trace =
            platform::Gravity::TrackPay(totalAmount, "CNY", outTradeNo, "游戏内购", chooseMethod);
        platform::Gravity::QueryDryRun(
            trace,
            {{"name", name}, {"id", slug}, {"num", itemNum}, {"channel", chooseMethod}, {"currency", "¥"}},
            {QueryDryRunCallbackImpl::onFailed, QueryDryRunCallbackImpl::onEmpty,
             QueryDryRunCallbackImpl::onTrackPay, QueryDryRunCallbackImpl::onTrackKeyActive});
        PubDataTrack::Instance().UserAdd(TrackProps{{"iapRevenue", totalAmount}, {"iapNum", 1}});
        PubDataTrack::Instance().SendTrackEvent(
            "recharge_success",
            TrackProps{
                {"orderId", outTradeNo}, {"amount", totalAmount}, {"method", chooseMethod}, {"name", name}});
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("[Pub_Pay] ReportPayEvent Exception :") + e.what());
    }
}

void SDKPayment::QueryDryRunCallbackImpl::onFailed(const std::string& text) {
    eng::Log::Info("[Pub_Pay] QueryDryRunCallback onFailed" + text);
}
void SDKPayment::QueryDryRunCallbackImpl::onEmpty() {
    eng::Log::Info("[Pub_Pay] QueryDryRunCallback onEmpty");
}
void SDKPayment::QueryDryRunCallbackImpl::onTrackPay(double, const std::string&, const ordered_json&) {
    eng::Log::Info("[Pub_Pay] QueryDryRunCallback onTrackPay");
}
void SDKPayment::QueryDryRunCallbackImpl::onTrackKeyActive(const std::string&, const ordered_json&) {
    eng::Log::Info("[Pub_Pay] QueryDryRunCallback onTrackKeyActive");
}

// Goes once through a copy of the kept orders, one trade query at a time. Since the file may
// change during each wait, changes are made by channel and number through PendingOrders, never by
// writing this copy back. The tests run from what is known without asking (under way, granted,
// marked) to what needs a query.
eng::Task<void> SDKPayment::RecheckPendingOrders() {
    if (rechecking_) co_return;
    std::vector<PendingOrder> kept = PendingOrders::Load();
    if (kept.empty()) co_return;
    // Set only after the early returns, which would otherwise leave it on and block later passes.
    rechecking_ = true;
    for (const PendingOrder& o : kept) {
        const std::string key = KeyOf(o.channel, o.orderNo);
        // Compared in each round, as a purchase can move on while this loop waits.
        if (key == underWay_) continue;
        // Must come before the mark test: a grant made in this run needs no guess from the
        // fingerprint.
        if (granted_.count(key)) {
            // Granted in this run; only its removal had failed.
            if (PendingOrders::Remove(o.channel, o.orderNo)) granted_.erase(key);
            continue;
        }
        if (!o.grant.empty()) {
            // Confirmed, and its grant had begun when the game last ended.
            if (o.grant != GrantMark()) {
                eng::Log::Info("[Pub_Pay] order " + key + " was granted before the game ended");
                PendingOrders::Remove(o.channel, o.orderNo);
            } else {
                // No query and no second report: the mark is set only after a confirmation, and
                // the pay event goes out before it.
                DeliverLate(o, false);
            }
            continue;
        }
        // Entries with 0 to 9 tries are asked about; at 10 the queries stop but the entry stays in
        // the file.
        if (o.tries >= PendingOrders::kMaxTries) {
            eng::Log::Warning("[Pub_Pay] pending order " + o.channel + " " + o.orderNo + " was asked about " +
                              std::to_string(o.tries) + " times without a confirmation; kept");
            continue;
        }
        // Counted before asking, so that a query cut short still counts.
        PendingOrders::CountTry(o.channel, o.orderNo);
        bool confirmed = co_await CheckTrade(o.channel == "alipay", o.orderNo);
        if (confirmed) DeliverLate(o, true);
    }
    rechecking_ = false;
}

// Delivers a kept order whose purchase, and with it the caller's callback, is gone: the hook gets
// the stored entry instead. Without a hook it returns before the report and the mark, so the entry
// is unchanged and a later pass can try again.
void SDKPayment::DeliverLate(const PendingOrder& o, bool report) {
    DeliveryHook& hook = Hook();
    if (!hook) {
        eng::Log::Error("[Pub_Pay] order " + o.orderNo +
                        " was confirmed late, but nothing takes deliveries; kept");
        return;
    }
    eng::Log::Info("[Pub_Pay] late confirmation of order " + o.channel + " " + o.orderNo);
    if (report)
        ReportPayEvent(o.price, o.itemType, o.name, o.productId, o.itemNum, o.orderNo,
                       o.channel == "alipay" ? kAlipayMethod : kWechatMethod);
    // A copy, so the hook can be replaced during its own call.
    DeliveryHook deliver = hook;
    // `keptOnly` is true because `o` comes from the pass's copy; if its entry has gone in the
    // meantime, nothing is granted.
    Grant(
        o, [&] { deliver(o); }, true);
}
