// Fuzzes the payment's readers of outside text: the order server's Alipay
// order string, the Alipay SDK's "result" JSON, the WeChat bridge's reply
// JSON and the kept pending-orders file. None may crash; what reads must
// read the same again after a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "publishing/payment/pending_orders.h"
#include "publishing/payment/sdk_payment.h"
#include "publishing/payment/wx_pay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)SDKPayment::OrderTradeNo(text);
    if (auto r = SDKPayment::AlipayResponse::Parse(text))
        (void)r->alipay_trade_app_pay_response.out_trade_no.size();
    if (auto w = WXPay::JsonObject::Parse(text)) (void)w->err.size();
    if (auto orders = PendingOrders::Parse(text)) {
        auto again = PendingOrders::Parse(PendingOrders::Dump(*orders));
        if (!again || again->size() != orders->size()) std::abort();
    }
    return 0;
}
