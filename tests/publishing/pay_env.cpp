#include "tests/publishing/pay_env.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

#include <chrono>

#include "core/crypto.h"
#include "engine/application.h"
#include "publishing/core/cloud_save_script.h"

namespace paytest {

eng::HttpCall HeldPathClient::Send(eng::HttpRequest request) {
    {
        std::lock_guard lock(m_);
        std::string path = request.url;
        // Searching from two past the // skips host and port, leaving a path such as /alipayAppPay
        // that can be matched with the scripted ones. A URL without a path counts as /.
        if (size_t at = path.find("//"); at != std::string::npos) {
            size_t slash = path.find('/', at + 2);
            path = slash == std::string::npos ? "/" : path.substr(slash);
        }
        // The timeout is noted before it is shortened, so a test can check what the caller asked
        // for and still wait just 0.2 seconds.
        asked_.push_back({path, request.timeoutSeconds});
        if (server_->HeldPaths().count(path)) request.timeoutSeconds = 0.2;
    }
    return inner_->Send(std::move(request));
}
std::vector<std::pair<std::string, double>> HeldPathClient::Asked() {
    std::lock_guard lock(m_);
    return asked_;
}

TestKey TestKey::Make() {
    // Generating a 2048-bit key is slow, so it happens once per process and later calls return
    // copies of the same pair.
    static const TestKey made = [] {
        TestKey k;
        EVP_PKEY* key = EVP_RSA_gen(2048);
        auto pem = [&](bool priv) {
            BIO* bio = BIO_new(BIO_s_mem());
            if (priv)
                PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
            else
                PEM_write_bio_PUBKEY(bio, key);
            char* data = nullptr;
            long n = BIO_get_mem_data(bio, &data);
            // data points into the BIO's own memory, so the text must be copied before BIO_free.
            std::string s(data, static_cast<size_t>(n));
            BIO_free(bio);
            return s;
        };
        k.privatePem = pem(true);
        k.publicPem = pem(false);
        EVP_PKEY_free(key);
        return k;
    }();
    return made;
}

// Checks an RSA signature with PKCS#1 v1.5 padding over SHA-256. Text that is not valid Base64
// gives false instead of an exception.
bool TestKey::Verify(const std::string& data, const std::string& base64Signature) const {
    std::string sig;
    try {
        sig = crypto::Base64Decode(base64Signature);
    } catch (...) {
        return false;
    }
    BIO* bio = BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_PKEY_CTX* pctx = nullptr;
    // OpenSSL reports a mismatch as 0 and some errors as negative numbers, so each step is
    // compared with 1 and not just tested for non-zero.
    bool ok = EVP_DigestVerifyInit(ctx, &pctx, EVP_sha256(), nullptr, key) == 1 &&
              EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                               reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

void WriteKeyStore(const std::string& entry, const std::string& pem, unsigned mode) {
    const std::string path = platform::KeyStore::Path();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        // Truncating leaves the new entry as the only one in the store. The inner block closes the
        // stream, so the content is written out before the mode is changed.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << nlohmann::json{{entry, pem}}.dump();
    }
    ::chmod(path.c_str(), mode);
}

void PayFixture::SetUp() {
    eng::HarnessOptions o;
    o.useGameStart = false;
    o.screenWidth = 750;
    o.screenHeight = 1334;
    h_ = std::make_unique<eng::Harness>(o);
    platform::InstallStandIns();
    // The server's constructor returns once it is listening, so the client can take its pointer
    // and Url() already holds the real port.
    server_ = std::make_unique<OrderServer>();
    client_ = std::make_shared<HeldPathClient>(server_.get());
    eng::SetHttpClient(client_);
    PublishSettings& s = PublishSettings::Instance();
    s.iapStatelessUrl = server_->Url();
    s.iapWechatAppId = "wx-app-1";
    s.iapWechatPartnerId = "partner-1";
    key_ = TestKey::Make();
    if (login_) {
        // The persona comes from the cloud save's login at the account service.
        auto login = CloudSaveScript::Instance().VESKLogin();
        ASSERT_TRUE(h_->RunUntil([&] { return login.IsCompleted(); }, 300));
        login.Result();
        persona_ = CloudSaveScript::Instance().PersonaId();
        ASSERT_FALSE(persona_.empty());
    }
}

void PayFixture::TearDown() {
    h_.reset();  // the engine's reset drops the client before the server goes
    server_.reset();
}

// The entry name in the store and the one in the settings must match, or the key is not found.
void PayFixture::SetKey() {
    WriteKeyStore("wechat-merchant", key_.privatePem);
    platform::PlatformConfig::Update(
        [](platform::PlatformConfig& c) { c.payment.wechatKeyEntry = "wechat-merchant"; });
}

PayOrder PayFixture::Order(const std::string& outTradeNo, int32_t amount) {
    PayOrder o;
    o.totalAmount = amount;
    o.subject = "金币礼包";
    o.slug = "gold_60";
    o.name = "60金币";
    o.outTradeNo = outTradeNo;
    o.itemType = "gold";
    o.itemNum = 60;
    o.extData = "ext-1";
    // The callbacks capture the fixture, so an order must not outlive it.
    o.callback = [this] { ++ok_; };
    o.failCallback = [this] { ++failed_; };
    o.keptCallback = [this] { ++kept_; };
    return o;
}

void PayFixture::Buy(bool wechat, PayOrder order) {
    if (wechat)
        SDKPayment::Instance().CreateWechatOrder(std::move(order));
    else
        SDKPayment::Instance().CreateAliPayOrder(std::move(order));
}

// Any of the three endings will do, but the payment service must be idle as well, since a callback
// can run before it has finished. The counters are not reset here, so a second order in one test
// needs its own condition.
bool PayFixture::RunToEnd(int maxFrames) {
    return h_->RunUntil([&] { return ok_ + failed_ + kept_ > 0 && !SDKPayment::Instance().Busy(); },
                        maxFrames);
}

std::vector<std::string> PayFixture::LogSince(size_t from) {
    auto lines = h_->LogLines();
    // from is clamped to the number of lines: 10 with only 7 lines logged gives an empty list
    // instead of reading past the end.
    return {lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end()};
}

bool PayFixture::LogHas(size_t from, const std::string& text) {
    for (auto& l : LogSince(from))
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Keeps just the entries that concern revenue, in journal order, each as tracker, operation and
// name. A userAdd counts only if its props contain iapRevenue.
std::vector<std::string> PayFixture::Tracked() {
    std::vector<std::string> out;
    for (auto& e : platform::TrackerJournal::Entries()) {
        std::string op = e["op"], name = e["name"];
        if (op == "pay" || op == "dryRun" || name == "recharge_success" ||
            (op == "userAdd" && e["props"].contains("iapRevenue")))
            out.push_back(e["tracker"].get<std::string>() + " " + op + " " + name);
    }
    return out;
}

}  // namespace paytest
