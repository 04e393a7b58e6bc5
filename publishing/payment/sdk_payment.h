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
//    fails at once (the WeChat bridge has a single pending reply).
//  - Alipay's answer must name the order that the order server made for this
//    purchase (out_trade_no of the order string's biz_content), or nothing is
//    granted.
//  - The minor-protection service hears of the spending as soon as the
//    payment app reports it paid; the trackers hear of the purchase only once
//    the order server confirms it.
//  - A paid order that is not confirmed is kept (PendingOrders) and asked
//    about again at the next start and before each new purchase, each at
//    most PendingOrders::kMaxTries times; a late confirmation sends the
//    tracking that was held back and goes to the delivery hook.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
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
    std::function<void()> callback;      // the trade is confirmed
    std::function<void()> failCallback;  // the purchase failed at any step
};

class SDKPayment : public Singleton<SDKPayment> {
  public:
    static constexpr const char* kAlipayMethod = "支付宝";
    static constexpr const char* kWechatMethod = "微信";
    static constexpr int32_t kOrderTimeout = 3;
    static constexpr int32_t kQueryTimeout = 30;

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
    // Takes late-confirmed orders; without one they stay kept.
    using DeliveryHook = std::function<void(const PendingOrder&)>;
    static void SetDeliveryHook(DeliveryHook hook);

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

    bool busy_ = false;
    bool rechecking_ = false;
    eng::Task<void> recheck_;
};
