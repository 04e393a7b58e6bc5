#pragma once
// What the payment tests share: the publisher's order server on 127.0.0.1
// (order_server.h); an HTTP client
// that gives up on a held path at once instead of after its 3 s or 30 s; the
// merchant key made at test time; and a headless engine with the stand-ins.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/http.h"
#include "engine/runtime/harness.h"
#include "platform/install.h"
#include "platform/key_store.h"
#include "platform/pay_sdks.h"
#include "platform/platform_config.h"
#include "platform/trackers.h"
#include "publishing/core/publish_settings.h"
#include "publishing/payment/pending_orders.h"
#include "publishing/payment/sdk_payment.h"
#include "publishing/payment/wx_pay.h"
#include "tests/publishing/order_server.h"

namespace paytest {

// Passes requests to libcurl; a request to a held path gets a short timeout,
// so that "the reply came too late" costs a fraction of a second. Records the
// timeouts the game asked for.
class HeldPathClient : public eng::HttpClient {
  public:
    explicit HeldPathClient(OrderServer* server) : server_(server) {}
    eng::HttpCall Send(eng::HttpRequest request) override;
    std::vector<std::pair<std::string, double>> Asked();

  private:
    OrderServer* server_;
    std::shared_ptr<eng::HttpClient> inner_ = eng::MakeCurlHttpClient();
    std::mutex m_;
    std::vector<std::pair<std::string, double>> asked_;
};

// An RSA key pair made for the test: the private key goes into the key store
// file (owner-only) under `entry`.
struct TestKey {
    std::string privatePem, publicPem;
    static TestKey Make();
    // True when `base64Signature` is the RSA SHA-256 PKCS #1 v1.5 signature of `data`.
    bool Verify(const std::string& data, const std::string& base64Signature) const;
};
void WriteKeyStore(const std::string& entry, const std::string& pem, unsigned mode = 0600);

// A headless engine with the stand-ins, the order server, the persona and
// the WeChat settings; counts the order's outcomes.
class PayFixture : public ::testing::Test {
  public:
    void SetUp() override;
    void TearDown() override;

    PayOrder Order(const std::string& outTradeNo = "T0001", int32_t amount = 600);
    // Starts the purchase of `order` with WeChat Pay or Alipay.
    static void Buy(bool wechat, PayOrder order);
    // Frames until the purchase ended (or `maxFrames` passed).
    bool RunToEnd(int maxFrames = 300);
    std::vector<std::string> LogSince(size_t from);
    bool LogHas(size_t from, const std::string& text);
    static std::vector<std::string> Tracked();  // "tracker op name" of payments' tracking
    void SetKey();

    std::unique_ptr<eng::Harness> h_;
    std::unique_ptr<OrderServer> server_;
    std::shared_ptr<HeldPathClient> client_;
    TestKey key_;
    int ok_ = 0, failed_ = 0, kept_ = 0;
    std::string persona_;  // the logged-in player's
    bool login_ = true;    // set before SetUp: log in to the account service
};

}  // namespace paytest
