#pragma once
// One real-money purchase, from the pay desk to a confirmed trade: the order
// is created at the publisher's order server (POST below
// PublishSettings::IAPStatelessUrl, JSON body, plain-text reply), paid in the
// payment app (the Alipay SDK, or WeChat Pay through WXPay), confirmed by the
// order server's trade query, and ends in exactly one of the order's two
// actions. Main thread only; every failure is logged ("[Pub_Pay]") and ends
// in the failure action, never raised to the caller.
//
// Beyond the bare chain:
//  - One purchase at a time: another one asked for while one is under way
//    is ignored (logged), with no outcome of its own: the one under way
//    still ends in its own (the WeChat bridge has a single pending reply).
//  - The order is kept (PendingOrders) from the moment the payment app
//    reports it paid, before the trade query; its items are granted once, by
//    the confirmed action (or the delivery hook for a late confirmation),
//    and the kept entry goes only after that grant is saved. A grant is
//    marked in the entry before it begins, so that a game killed after the
//    grant never grants it again (pending_orders.h). The grant runs while
//    the purchase is still under way; one that fails (throws) leaves the
//    order kept, unmarked, and ends the purchase as an unanswered one ends.
//    An order that could not be written is still granted once confirmed;
//    the failed write is reported as a failed save is.
//  - A WeChat Pay reply that does not come within kWechatReplyTimeout
//    seconds ends the purchase with a toast; the order stays kept.
//  - Alipay's answer must name the order that the order server made for this
//    purchase (out_trade_no of the order string's biz_content), or nothing is
//    granted.
//  - The minor-protection service hears of the spending as soon as the
//    payment app reports it paid; the trackers hear of the purchase only once
//    the order server confirms it.
//  - A kept order is asked about again at the next start and before each
//    new purchase, each at most PendingOrders::kMaxTries times; a late
//    confirmation sends the tracking that was held back and goes to the
//    delivery hook.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "core/singleton.h"
#include "engine/task.h"
#include "publishing/payment/pending_orders.h"

// The order every step passes on.
struct PayOrder {
    int32_t totalAmount = 0;  // fen
    std::string subject;
    std::string slug;
    std::string name;
    std::string outTradeNo;
    std::string itemType;
    int32_t itemNum = 0;
    std::string extData;
    std::function<void()> callback;      // the trade is confirmed: grant the items and save them
    std::function<void()> failCallback;  // the purchase failed at any step
    // The payment app never answered: the order is kept and is delivered if
    // it is confirmed later. Without one, failCallback is called.
    std::function<void()> keptCallback;
};

// The steps of a paid order, in order (the kill drill ends the process at
// each through SDKPayment::SetPayFault, as it does the save writer's).
enum class PayStep {
    Paid,     // the payment app reported it paid, and the order is kept
    Query,    // its trade query is on its way
    Granted,  // its items are granted and saved; the order is still kept
    Removed,  // the order is no longer kept
};
const char* PayStepName(PayStep step);

class SDKPayment : public Singleton<SDKPayment> {
  public:
    static constexpr const char* kAlipayMethod = "支付宝";
    static constexpr const char* kWechatMethod = "微信";
    static constexpr int32_t kOrderTimeout = 3;
    static constexpr int32_t kQueryTimeout = 30;
    // Seconds of the engine's clock a WeChat Pay reply is waited for.
    static constexpr double kWechatReplyTimeout = 60;

    struct AlipayTradeAppPayResponse {
        std::string code, msg, app_id, out_trade_no, total_amount, trade_no;
    };
    struct AlipayResponse {
        AlipayTradeAppPayResponse alipay_trade_app_pay_response;
        std::string sign, sign_type;
        // nullopt for text that is not such a JSON object (absent texts read
        // as empty).
        static std::optional<AlipayResponse> Parse(const std::string& text);
    };
    // Receives the user-acquisition tracker's answer to a purchase's dry-run
    // report; only logs (any thread).
    struct QueryDryRunCallbackImpl {
        static void onFailed(const std::string& text);
        static void onEmpty();
        static void onTrackPay(double value, const std::string& company, const nlohmann::ordered_json& props);
        static void onTrackKeyActive(const std::string& company, const nlohmann::ordered_json& props);
    };

    void CreateAliPayOrder(PayOrder order);
    void CreateWechatOrder(PayOrder order);
    // True when the order server confirms the trade; never fails.
    eng::Task<bool> CheckAliPayTradeStatus(std::string outTradeNo);
    eng::Task<bool> CheckWechatTradeStatus(std::string outTradeNo);
    static std::string GenRandomString(int length);
    // Base64 of the RSA SHA-256 signature of `data` with the key stored
    // under `keyEntry` in the device's key store; throws without one.
    static std::string GenSignString(const std::string& data, const std::string& keyEntry);
    // The purchase tracking; never fails.
    void ReportPayEvent(int32_t totalAmount, const std::string& itemType, const std::string& name,
                        const std::string& slug, int32_t itemNum, const std::string& outTradeNo,
                        const std::string& chooseMethod);
    // The out_trade_no of an Alipay order string ("k=v&...", form encoded,
    // with a JSON biz_content), or nullopt.
    static std::optional<std::string> OrderTradeNo(const std::string& orderString);

    // Asks the order server again about the kept orders (one at a time); a
    // pass already under way is not started twice.
    eng::Task<void> RecheckPendingOrders();
    // Takes late-confirmed orders: grants their items and saves them.
    // Without one they stay kept.
    using DeliveryHook = std::function<void(const PendingOrder&)>;
    static void SetDeliveryHook(DeliveryHook hook);

    // Test support (the kill drill): called at each step of a paid order; it
    // may end the process there. Cleared at every reset.
    using PayFault = std::function<void(PayStep step, const std::string& orderNo)>;
    static void SetPayFault(PayFault fault);

    // The player's save as it lies now: the fingerprint a kept order's grant
    // mark holds.
    static std::string GrantMark();

    bool Busy() const { return busy_; }

    // The player's persona at the online account service (set by the cloud
    // save's login).
    static std::string PersonaId();

  private:
    friend class Singleton<SDKPayment>;
    SDKPayment() = default;

    struct Purchase;
    std::shared_ptr<Purchase> Begin(PayOrder order, const char* method);
    eng::Task<void> RunAlipay(std::shared_ptr<Purchase> p);
    eng::Task<void> RunWechat(std::shared_ptr<Purchase> p);
    eng::Task<void> StartAlipayPayment(std::string orderString, std::shared_ptr<Purchase> p);
    eng::Task<void> StartWechatPayment(std::string prepayId, std::shared_ptr<Purchase> p);
    eng::Task<void> Confirm(std::shared_ptr<Purchase> p, std::string channel, std::string orderNo);
    eng::Task<bool> CheckTrade(bool alipay, std::string outTradeNo);
    void ReportSpending(int32_t totalAmount);
    // Keeps the purchase's order as paid.
    void Keep(Purchase& p, const std::string& channel, const std::string& orderNo);
    // Grants a confirmed order's items through `give` (which saves them),
    // marked before and no longer kept after. False when it was not granted
    // (it stays kept, or is kept again when its keeping had failed).
    // `keptOnly`: only while the order is still kept.
    bool Grant(const PendingOrder& order, const std::function<void()>& give, bool keptOnly);
    void DeliverLate(const PendingOrder& order, bool report);

    bool busy_ = false;
    bool rechecking_ = false;
    eng::Task<void> recheck_;
    // "channel orderNo" of the purchase under way, which settles its own order.
    std::string underWay_;
    // Orders granted in this process whose kept entry could not be removed.
    std::set<std::string> granted_;
};
