/*
 * Runs an HTTP server on a thread of its own that answers the paths in kPaths with scripted or
 * made-up replies and records what was sent. Requests enter through Answer on the server's
 * threads, while the test's thread sets scripts and reads the records; m_ guards the scripts, the
 * records and the stopping flag that both sides share. A held reply waits on released_, which the
 * destructor must wake before it joins the thread.
 */
#include "tests/publishing/order_server.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace paytest {

OrderServer::OrderServer() {
    for (const std::string& path : kPaths)
        server_.Post(path, [this, path](const httplib::Request& req, httplib::Response& res) {
            Answer(path, req, res);
        });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

OrderServer::~OrderServer() {
    {
        // Set under m_, so a held handler has either not checked the flag yet or is already
        // waiting; otherwise it could miss the wake-up and sleep out its 20 seconds while the join
        // waits.
        std::lock_guard lock(m_);
        stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
}

void OrderServer::Answer(const std::string& path, const httplib::Request& req, httplib::Response& res) {
    Reply reply;
    {
        std::unique_lock lock(m_);
        // Recorded before the script is applied, so a held request or one answered with an error
        // status still shows up in Requests().
        requests_.push_back({path, req.body});
        if (auto it = scripts_.find(path); it != scripts_.end()) reply = it->second;
        if (reply.hold) {
            // Until the test ends: the client has given up long before.
            released_.wait_for(lock, std::chrono::seconds(20), [this] { return stopping_; });
            return;
        }
    }
    std::string text = reply.text;
    if (text.empty()) {
        // With exceptions off, a body that is not JSON yields a discarded value; is_object() is
        // then false and the reply is built from an empty outTradeNo and amount 0.
        nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        std::string no = body.is_object() ? body.value("outTradeNo", "") : "";
        int amount = body.is_object() ? body.value("totalAmount", 0) : 0;
        char yuan[32];
        // 600 becomes 6.00 and 1 becomes 0.01, since %02d pads the remainder.
        std::snprintf(yuan, sizeof yuan, "%d.%02d", amount / 100, amount % 100);
        if (path == "/alipayAppPay") {
            nlohmann::ordered_json biz = {{"out_trade_no", no},
                                          {"total_amount", yuan},
                                          {"subject", body.is_object() ? body.value("subject", "") : ""},
                                          {"product_code", "QUICK_MSECURITY_PAY"}};
            text = "app_id=2021000000000000&biz_content=" + FormEncode(biz.dump()) +
                   "&charset=utf-8&method=alipay.trade.app.pay&sign_type=RSA2&timestamp=" +
                   FormEncode("2026-12-27 02:00:00") + "&version=1.0&sign=c2lnbg%3D%3D";
        } else if (path == "/wxpayAppPay") {
            text = "wx27" + no;
        } else {
            text = "TRADE_SUCCESS";
        }
    }
    res.status = reply.status;
    res.set_content(text, "text/plain; charset=utf-8");
}

void OrderServer::Script(const std::string& path, Reply reply) {
    std::lock_guard lock(m_);
    scripts_[path] = std::move(reply);
}
void OrderServer::ResetScripts() {
    std::lock_guard lock(m_);
    scripts_.clear();
}
std::vector<OrderServer::Request> OrderServer::Requests() {
    std::lock_guard lock(m_);
    return requests_;
}
std::vector<std::string> OrderServer::Paths() {
    std::vector<std::string> out;
    for (auto& r : Requests()) out.push_back(r.path);
    return out;
}
std::set<std::string> OrderServer::HeldPaths() {
    std::lock_guard lock(m_);
    std::set<std::string> out;
    for (auto& [path, r] : scripts_)
        if (r.hold) out.insert(path);
    return out;
}
void OrderServer::ClearRequests() {
    std::lock_guard lock(m_);
    requests_.clear();
}

}  // namespace paytest
