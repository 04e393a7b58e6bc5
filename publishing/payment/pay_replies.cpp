// The payment's readers of outside text (order strings, the payment apps'
// replies, the kept orders' file), apart from the purchase itself so that
// the fuzz target builds them alone.
#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/json_int.h"
#include "platform/form_text.h"
#include "publishing/payment/pending_orders.h"
#include "publishing/payment/sdk_payment.h"
#include "publishing/payment/wx_pay.h"

namespace {
using nlohmann::ordered_json;

using platform::FormDecode;

// A missing key or null reads as empty text and is no error; another type clears the flag. The
// flag is never set back to true, so one check after many reads covers them all: a code sent as
// the number 10000 rejects the reply, while "10000" passes.
std::string TextOf(const nlohmann::json& j, const char* key, bool* ok) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return "";
    if (!it->is_string()) {
        *ok = false;
        return "";
    }
    return it->get<std::string>();
}

// Leaves the target untouched when the value does not fit T.
template <class T>
bool IntIn(const ordered_json& v, T* out) {
    const auto x = eng::JsonIntOf<T>(v);
    if (x) *out = *x;
    return x.has_value();
}

// Fills one order and stops at the first bad field, so on false the order may be half filled and
// must be thrown away. Missing optional fields keep the struct's defaults, but a present field of
// the wrong type fails. Required texts must also be non-empty.
bool Read(const ordered_json& j, PendingOrder* o) {
    if (!j.is_object()) return false;
    auto text = [&](const char* key, std::string* out, bool required) {
        auto it = j.find(key);
        if (it == j.end()) return !required;
        if (!it->is_string()) return false;
        *out = it->get<std::string>();
        return !required || !out->empty();
    };
    auto number = [&](const char* key, auto* out) {
        auto it = j.find(key);
        return it == j.end() || IntIn(*it, out);
    };
    if (!text("channel", &o->channel, true) || (o->channel != "alipay" && o->channel != "wechat"))
        return false;
    return text("orderNo", &o->orderNo, true) && text("productId", &o->productId, false) &&
           number("price", &o->price) && number("time", &o->time) && text("name", &o->name, false) &&
           text("itemType", &o->itemType, false) && number("itemNum", &o->itemNum) &&
           number("tries", &o->tries) && o->tries >= 0 && text("grant", &o->grant, false);
}
}  // namespace

// Parsing runs without exceptions: malformed text gives a discarded value, which is not an object
// and so ends as nullopt. A reply without the inner object is still accepted, with its fields left
// empty.
std::optional<SDKPayment::AlipayResponse> SDKPayment::AlipayResponse::Parse(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    AlipayResponse r;
    bool ok = true;
    auto it = j.find("alipay_trade_app_pay_response");
    if (it != j.end() && !it->is_null()) {
        if (!it->is_object()) return std::nullopt;
        auto& a = r.alipay_trade_app_pay_response;
        a.code = TextOf(*it, "code", &ok);
        a.msg = TextOf(*it, "msg", &ok);
        a.app_id = TextOf(*it, "app_id", &ok);
        a.out_trade_no = TextOf(*it, "out_trade_no", &ok);
        a.total_amount = TextOf(*it, "total_amount", &ok);
        a.trade_no = TextOf(*it, "trade_no", &ok);
    }
    r.sign = TextOf(j, "sign", &ok);
    r.sign_type = TextOf(j, "sign_type", &ok);
    if (!ok) return std::nullopt;
    return r;
}

// Splits at '&' before decoding, so an encoded "%26" inside the JSON cannot cut it short. For
// "a=1&biz_content=%7B%22out_trade_no%22%3A%22A7%22%7D" the second item, past its 12-character
// prefix, decodes to an object and gives "A7". The first biz_content decides: if it is unreadable
// or has no number, later items are not tried.
std::optional<std::string> SDKPayment::OrderTradeNo(const std::string& orderString) {
    size_t start = 0;
    while (start <= orderString.size()) {
        size_t end = orderString.find('&', start);
        std::string item =
            orderString.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (item.rfind("biz_content=", 0) == 0) {
            nlohmann::json biz = nlohmann::json::parse(FormDecode(item.substr(12)), nullptr, false);
            if (!biz.is_object()) return std::nullopt;
            auto no = biz.find("out_trade_no");
            if (no == biz.end() || !no->is_string() || no->get<std::string>().empty()) return std::nullopt;
            return no->get<std::string>();
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

// Missing or null fields keep their defaults, but a result that is not a 32-bit integer, or an err
// that is not text, rejects the whole reply.
std::optional<WXPay::JsonObject> WXPay::JsonObject::Parse(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    JsonObject o;
    if (auto r = j.find("result"); r != j.end() && !r->is_null()) {
        const auto result = eng::JsonIntOf<int32_t>(*r);
        if (!result) return std::nullopt;
        o.result = *result;
    }
    if (auto e = j.find("err"); e != j.end() && !e->is_null()) {
        if (!e->is_string()) return std::nullopt;
        o.err = e->get<std::string>();
    }
    return o;
}

// Fails as a whole only when the text is not a JSON array; then skipped is not written. Bad
// entries are dropped and counted: of three entries with one unknown channel, two are returned and
// skipped is 1.
std::optional<std::vector<PendingOrder>> PendingOrders::Parse(const std::string& text, int* skipped) {
    ordered_json j = ordered_json::parse(text, nullptr, false);
    if (!j.is_array()) return std::nullopt;
    std::vector<PendingOrder> out;
    int bad = 0;
    for (const auto& e : j) {
        PendingOrder o;
        if (Read(e, &o))
            out.push_back(std::move(o));
        else
            ++bad;
    }
    if (skipped) *skipped = bad;
    return out;
}

// The keys must match those in Read. A renamed optional key would silently fall back to its
// default on loading, and a renamed channel or orderNo would drop every order. An empty list still
// writes an array, which Parse accepts.
std::string PendingOrders::Dump(const std::vector<PendingOrder>& orders) {
    ordered_json j = ordered_json::array();
    for (const auto& o : orders)
        j.push_back({{"channel", o.channel},
                     {"orderNo", o.orderNo},
                     {"productId", o.productId},
                     {"price", o.price},
                     {"time", o.time},
                     {"name", o.name},
                     {"itemType", o.itemType},
                     {"itemNum", o.itemNum},
                     {"tries", o.tries},
                     {"grant", o.grant}});
    // Texts come from the caller and the payment apps: bytes that are not
    // UTF-8 are replaced rather than losing the whole file.
    return j.dump(1, '\t', false, ordered_json::error_handler_t::replace) + "\n";
}
