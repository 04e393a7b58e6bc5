// The remote ads configuration: download from a real HTTP server on
// 127.0.0.1 standing in for the content endpoint, decipher, read, the
// failure cases, and the ad start's four steps with its event-log line.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "engine/event_log.h"
#include "engine/object.h"
#include "engine/runtime/harness.h"
#include "engine/ui/canvas.h"
#include "platform/install.h"
#include "platform/platform_config.h"
#include "platform/vivo_ad_sdk.h"
#include "publishing/ads/ads_setup.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/ads/voz_game_config.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/sdk_android.h"
#include "publishing/core/toast_notification.h"
#include "tests/publishing/pub_env.h"
#include "tests/support/expect_log.h"

namespace {
using Failure = VozGameConfig::Failure;

// Made for these tests only.
const std::string kKey = "Zq3+T8wLr0Xb/5NcVd1YhKm7pE2sJ9uA";
// The IV is 16 characters, one AES block, and the key is 32. The failure table breaks each length
// by one: the key cut to 31 characters and the IV grown to 17 must both end as Decipher.
const std::string kIV = "R4nD0mT3stIV0016";

// The odd entries each feed a check. "Vivo" differs from "vivo" only by its capital and must come
// out as Official. The empty rewardId stays in the rows, although a lookup of "Shop" gives the
// default unit. The zero acquisitionEcpm leaves the stored value, and "extra" is a member that the
// reader has to tolerate.
const char* kConfig = R"({
  "id": "cfg-7",
  "adsPlatformList": [
    {"platformName": "vivo",
     "rewardItemList": [{"sceneKey": "default", "rewardId": "remote-default"}, {"sceneKey": "Shop", "rewardId": ""}],
     "bannerItemList": [{"sceneKey": "default", "bannerId": "remote-banner"}]},
    {"platformName": "Vivo", "rewardItemList": [{"sceneKey": "default", "rewardId": "wrong-case"}]},
    {"platformName": "xiaomi", "interstitialItemList": [{"sceneKey": "default", "interstitialId": "mi-i"}]}
  ],
  "tobidConfig": {"tobidAppId": "tb-1", "iosAppId": ""},
  "oceanConfig": {"acquisitionShow": 9, "acquisitionEcpm": 0},
  "extra": true
})";

// The content endpoint: files by path, each with a status; a missing one is
// answered as the store does.
class Endpoint {
  public:
    // The handler runs on the server's own threads, so it takes the lock before touching the
    // replies or the request list. It keeps the lock while a delayed reply sleeps, so Serve, Clear
    // and Requests wait until that reply is done.
    Endpoint() {
        server_.Get(R"(/cdn/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_);
            // The target still has its percent escapes and query, while path is already decoded.
            // The request is noted before the lookup, so one answered with 404 counts as well.
            requests_.push_back(req.target.empty() ? req.path : req.target);  // as sent
            auto it = files_.find(req.path);
            if (it == files_.end() || it->second.empty()) {
                res.status = 404;
                res.set_content(
                    "<Error><Code>NoSuchKey</Code><Message>The specified key does not "
                    "exist.</Message></Error>",
                    "application/xml");
                return;
            }
            // This is a copy, because the next line may erase the entry it came from. With the
            // replies {503, 200}, the first request takes 503 and removes it, and every later
            // request gets 200.
            auto [status, body, delayMs] = it->second.front();
            if (it->second.size() > 1) it->second.erase(it->second.begin());
            if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            res.status = status;
            res.set_content(body, "text/plain");
        });
        // The port is bound before the thread starts, so Base() is valid as soon as the
        // constructor returns. The wait below then makes sure that a first request finds the
        // server running.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stopping comes first because it makes listen_after_bind return. Joining a thread that still
    // listens would block for good, and destroying it unjoined would end the process.
    ~Endpoint() {
        server_.stop();
        thread_.join();
    }
    // The delay comes last and has a default, so that most replies can be written as just {status,
    // body}.
    struct Reply {
        int status;
        std::string body;
        int delayMs = 0;
    };
    // The replies to successive requests for the config id; the last repeats.
    void Serve(const std::string& id, std::vector<Reply> replies) {
        std::lock_guard lock(m_);
        std::vector<std::tuple<int, std::string, int>> r;
        for (auto& x : replies) r.emplace_back(x.status, x.body, x.delayMs);
        // The key is the decoded path that the handler looks up. Serving an id again replaces its
        // remaining replies.
        files_["/cdn/game_config/ads/" + id + ".txt"] = std::move(r);
    }
    // The server and its port stay as they are, so Base() gives the same address for each case of
    // a table.
    void Clear() {
        std::lock_guard lock(m_);
        files_.clear();
        requests_.clear();
    }
    // Returns a copy made under the lock, so the caller can compare it while the server's threads
    // go on adding requests.
    std::vector<std::string> Requests() {
        std::lock_guard lock(m_);
        return requests_;
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/cdn/"; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Guards files_ and requests_, which the test's thread and the server's threads share.
    std::mutex m_;
    std::map<std::string, std::vector<std::tuple<int, std::string, int>>> files_;
    std::vector<std::string> requests_;
};

// The IV is always kIV, and the key can be swapped to produce text that the configured key does
// not open. The result is Base64 text, ready to be served as a file's body.
std::string Sealed(const std::string& plain, const std::string& key = kKey) {
    return VozGameConfig::EncryptAes(plain, key, kIV);
}

class VozConfig : public ::testing::Test {
  protected:
    Endpoint cdn_;
    std::unique_ptr<eng::Harness> harness_;
    eng::Harness& h() { return *harness_; }
    // Also between the cases of a table: a fresh process and endpoint.
    void SetUp() override {
        // The old harness has to go before the new one is made. The assignment below builds the
        // new object first, so without this reset two harnesses would be alive at once.
        harness_.reset();
        cdn_.Clear();
        eng::HarnessOptions o;
        o.useGameStart = false;
        harness_ = std::make_unique<eng::Harness>(o);
        platform::InstallStandIns();
        Settings(cdn_.Base(), kKey, kIV);
        ToastNotification::MakeDefault();
    }
    void TearDown() override { harness_.reset(); }
    // All four fields are overwritten, so leaving out the id also clears one set by an earlier
    // case. An absent id and an empty one differ: the first lets the publishing settings name the
    // id, the second turns the download off.
    static void Settings(const std::string& base, const std::string& key, const std::string& iv,
                         std::optional<std::string> id = std::nullopt) {
        platform::PlatformConfig::Update([&](platform::PlatformConfig& c) {
            c.adsConfig.base = base;
            c.adsConfig.key = key;
            c.adsConfig.iv = iv;
            c.adsConfig.id = id;
        });
    }
    template <class T>
    T Await(eng::Task<T> t) {
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning T does not allow.
        EXPECT_TRUE(h().RunUntil([&] { return t.IsCompleted(); }, 300));
        return t.Result();
    }
    // Walks from the toast object to Message and then Text. A missing step gives an empty string,
    // so tests compare with "" to say that no toast was shown.
    std::string Toast() {
        auto* root = ToastNotification::shared().toastNotification.get();
        if (!root) return "";
        auto* msg = root->transform()->Find("Message");
        if (!msg) return "";
        auto* text = msg->Find("Text");
        auto* t = text ? text->gameObject()->GetComponent<eng::ui::CanvasText>() : nullptr;
        return t ? t->text : "";
    }
};

TEST_F(VozConfig, AGoodFileGivesTheRowsInOrderAndIsDownloadedOnce) {
    // The newline after the Base64 text must not spoil the decoding.
    cdn_.Serve("cfg-7", {{200, Sealed(kConfig) + "\n"}});
    auto rows = Await(VozGameConfig::Instance().GetVozPlatformAds("cfg-7"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].platformName, PlatformName::Vivo);
    EXPECT_EQ((*rows)[0].rewardAdsList,
              (std::vector<RewardAds>{{"default", "remote-default"}, {"Shop", ""}}));  // empty pairs kept
    EXPECT_EQ((*rows)[0].bannerAdsList, (std::vector<BannerAds>{{"default", "remote-banner"}}));
    EXPECT_TRUE((*rows)[0].InterstitialAdsList.empty());
    EXPECT_EQ((*rows)[1].platformName, PlatformName::Official);  // "Vivo" is not "vivo"
    EXPECT_EQ((*rows)[2].platformName, PlatformName::Xiaomi);
    EXPECT_TRUE(h().LogContains("[Pub_Voz] unmarshal AdsConfig id:cfg-7"));
    EXPECT_TRUE(h().LogContains("[Pub_Voz] Convert Voz AdsConfig to PlatformAdsSettings"));
    // Held: any id after that is answered without a request.
    auto whole = Await(VozGameConfig::Instance().GetVozAdsConfig("another"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->id, "cfg-7");
    EXPECT_EQ(cdn_.Requests(), (std::vector<std::string>{"/cdn/game_config/ads/cfg-7.txt"}));
    // An answer from the held configuration does not count as an attempt either.
    EXPECT_EQ(VozGameConfig::Instance().attempts(), 1);
}

TEST_F(VozConfig, FailedDownloadsYieldNoneWithTheirReason) {
    // The key and iv here are what the reader is configured with, whereas the bodies are sealed
    // with the good pair. The "short key" case therefore sends a good file and fails on the
    // configured side alone.
    struct Case {
        const char* name;
        std::string body;
        int status = 200;
        Failure reason;
        std::string key = kKey, iv = kIV;
        bool toast = false;
        int delayMs = 0;
    };
    // It has 32 characters like the real key, so it passes the length check and can fail only on
    // what it deciphers to.
    std::string otherKey = "0123456789abcdef0123456789ABCDEF";
    // The rows follow the stages of a download: reply, Base64, cipher, JSON, shape. "AAAA" is
    // valid Base64 but decodes to 3 bytes, which is no multiple of the 16-byte block. The last row
    // answers with a good file after 3.5 seconds, which has to count as an Http failure.
    const std::vector<Case> cases = {
        {"missing file", "", 404, Failure::Http, kKey, kIV, true},
        {"server error", "busy", 500, Failure::Http},
        {"not Base64", "%%% not base64 %%%", 200, Failure::Base64},
        {"empty body", "", 200, Failure::Base64},
        {"not a block multiple", "AAAA", 200, Failure::Decipher},
        {"no key", Sealed(kConfig), 200, Failure::Decipher, "", kIV},
        {"short key", Sealed(kConfig), 200, Failure::Decipher, kKey.substr(1), kIV},
        {"long IV", Sealed(kConfig), 200, Failure::Decipher, kKey, kIV + "x"},
        {"not JSON", Sealed("{not json"), 200, Failure::Json},
        {"bare null", Sealed("null"), 200, Failure::Shape},
        {"a list", Sealed("[1]"), 200, Failure::Shape},
        {"a list of the wrong kind", Sealed(R"({"adsPlatformList": 3})"), 200, Failure::Shape},
        {"a text as a number", Sealed(R"({"oceanConfig": {"acquisitionShow": "9"}})"), 200, Failure::Shape},
        {"no platform list", Sealed(R"({"id": "x"})"), 200, Failure::Shape},
        {"too slow", Sealed(kConfig), 200, Failure::Http, kKey, kIV, false, 3500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A configuration is held once it has been read, so each case needs a fresh process. SetUp
        // also writes the good settings, which is why the case's own key and IV are set after it.
        SetUp();
        Settings(cdn_.Base(), c.key, c.iv);
        // For status 404 nothing is served, so the endpoint answers with its own NoSuchKey text.
        // That is the one row that expects a toast.
        if (c.status != 404) cdn_.Serve("cfg", {{c.status, c.body, c.delayMs}});
        ExpectLog failed("[Pub_Voz] Download Voz AdsConfig failed :");
        auto rows = Await(VozGameConfig::Instance().GetVozPlatformAds("cfg"));
        EXPECT_FALSE(rows);
        EXPECT_EQ(failed.Count(), 1);
        EXPECT_EQ(VozGameConfig::Instance().lastFailure(), c.reason);
        EXPECT_EQ(Toast(), c.toast ? VozGameConfig::kNoSuchKeyToast : "");
        // Only the missing list is a success of the download itself.
        EXPECT_EQ(VozGameConfig::Instance().HasConfig(), std::string(c.name) == "no platform list");
    }
    // Text enciphered with another key fails the padding check or the JSON
    // reading: either way a failed download.
    SetUp();
    // SetUp has just put the good key back in the settings, so only the file's key is wrong here.
    cdn_.Serve("cfg", {{200, Sealed(kConfig, otherKey)}});
    ExpectLog failed("[Pub_Voz] Download Voz AdsConfig failed :");
    EXPECT_FALSE(Await(VozGameConfig::Instance().GetVozPlatformAds("cfg")));
    auto why = VozGameConfig::Instance().lastFailure();
    EXPECT_TRUE(why == Failure::Decipher || why == Failure::Json) << VozGameConfig::FailureName(why);
}

TEST_F(VozConfig, AReplyPastAMebibyteFailsAndAnErrorBodyIsQuotedShort) {
    struct Case {
        const char* name;
        int status;
        size_t bodyBytes;
        std::string logged;  // in the failure's line
    };
    // The bound is 1024 * 1024 = 1048576 bytes. The 2 MiB bodies below exceed it and must fail
    // with this text whatever their status is.
    const std::string tooLarge = "reply too large: more than 1048576 bytes";
    const std::vector<Case> cases = {
        {"a configuration past the bound", 200, 2 * 1024 * 1024, tooLarge},
        {"an error reply past the bound", 404, 2 * 1024 * 1024, tooLarge},
        {"a long error reply within the bound", 500, 100'000, "... (100000 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Unlike in the table above, the 404 is served explicitly here, because its body has to be
        // the long one and not the endpoint's NoSuchKey text.
        cdn_.Serve("cfg", {{c.status, std::string(c.bodyBytes, 'N')}});
        ExpectLog failed("[Pub_Voz] Download Voz AdsConfig failed :");
        EXPECT_FALSE(Await(VozGameConfig::Instance().GetVozPlatformAds("cfg")));
        EXPECT_EQ(VozGameConfig::Instance().lastFailure(), Failure::Http);
        std::string line;
        // The loop keeps the last matching line, so the newest failure is the one examined.
        for (const auto& e : eng::Log::Captured())
            if (e.message.find("Download Voz AdsConfig failed") != std::string::npos) line = e.message;
        EXPECT_NE(line.find(c.logged), std::string::npos) << line.substr(0, 200);
        // A body of 100000 bytes must be cut to fit in a line of less than 1024, with its full
        // size given after the dots.
        EXPECT_LT(line.size(), 1024u);
    }
}

TEST_F(VozConfig, OnlyHttpsOrALoopbackAddressIsAsked) {
    ExpectLog failed("[Pub_Voz] Download Voz AdsConfig failed :");
    // Three ways to be refused before any request: no address, plain http to a remote host, and
    // another scheme even though its host is loopback.
    for (const char* base : {"", "http://example.com/cdn/", "ftp://127.0.0.1/"}) {
        SCOPED_TRACE(base);
        SetUp();
        Settings(base, kKey, kIV);
        EXPECT_FALSE(Await(VozGameConfig::Instance().GetVozPlatformAds("cfg")));
        EXPECT_EQ(VozGameConfig::Instance().lastFailure(), Failure::Http);
    }
    EXPECT_TRUE(cdn_.Requests().empty());
    struct BaseCase {
        const char* url;
        bool allowed;
    };
    for (const BaseCase& c :
         {BaseCase{"https://cdn.example.com/", true}, BaseCase{"http://127.0.0.1:8080/x/", true},
          BaseCase{"http://[::1]:9/", true}, BaseCase{"http://localhost/", true},
          BaseCase{"HTTP://LOCALHOST/", true}, BaseCase{"http://127.0.0.1.example.com/", false},
          BaseCase{"http://user@127.0.0.1/", false}, BaseCase{"http://localhost.example.com/", false},
          BaseCase{"http://10.0.0.1/", false}, BaseCase{"https:///nohost", false},
          BaseCase{"127.0.0.1/", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(platform::IsAllowedRemoteBase(c.url), c.allowed);
    }
}

TEST_F(VozConfig, ThePlatformSettingsReadTheSourceAndRefuseAPlainRemoteAddress) {
    auto c = platform::PlatformConfig::Parse(
        R"({"adsConfig": {"base": "https://cdn.example.com/", "key": "k", "iv": "v", "id": ""}})", "p.json");
    EXPECT_EQ(c.adsConfig.base, "https://cdn.example.com/");
    EXPECT_EQ(c.adsConfig.key, "k");
    // An empty id stays present and is not turned into an absent one. The next check shows the
    // other state, and the ad start treats the two differently.
    EXPECT_EQ(c.adsConfig.id, std::optional<std::string>(""));
    EXPECT_FALSE(platform::PlatformConfig::Parse("{}", "p.json").adsConfig.id);
    // In order: plain http to a remote host, an unknown member, a number where text belongs, and a
    // list where an object belongs. Each must throw, so that a mistake in the file is not silently
    // ignored.
    for (const char* bad :
         {R"({"adsConfig": {"base": "http://cdn.example.com/"}})", R"({"adsConfig": {"url": "x"}})",
          R"({"adsConfig": {"key": 5}})", R"({"adsConfig": []})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(platform::PlatformConfig::Parse(bad, "p.json"), platform::PlatformConfigError);
    }
}

TEST(VozConfigText, MembersInAnyCaseAndNumbersAsTheSettingsTakeThem) {
    // Member names match in any case, a null section reads as absent, and 3.0 is accepted as the
    // whole number 3. The 3.5 further down has a fraction and throws.
    auto c = VozGameConfig::ParseAdsConfig(
        R"({"ID": "x", "AdsPlatformList": [{"PLATFORMNAME": "oppo", "rewarditemlist": [{"SceneKey": "a"}]}],
            "tradplusConfig": null, "OceanConfig": {"acquisitionShow": 3.0, "acquisitionEcpm": -2}})");
    EXPECT_EQ(c.id, "x");
    ASSERT_TRUE(c.adsPlatformList);
    EXPECT_EQ(VozGameConfig::PlatformOfText((*c.adsPlatformList)[0].platformName), PlatformName::Oppo);
    EXPECT_EQ((*(*c.adsPlatformList)[0].rewardItemList)[0].sceneKey, "a");
    EXPECT_FALSE(c.tradplusConfig);
    ASSERT_TRUE(c.oceanConfig);
    EXPECT_EQ(c.oceanConfig->acquisitionShow, 3);
    EXPECT_THROW(VozGameConfig::ParseAdsConfig(R"({"oceanConfig": {"acquisitionShow": 3.5}})"),
                 VozGameConfig::Error);
    // "233", "_233" and an absent name all give Official, the same result as the wrongly
    // capitalised "Vivo" in the first test.
    for (const auto& [text, p] : std::vector<std::pair<std::optional<std::string>, PlatformName>>{
             {"official", PlatformName::Official},
             {"tobid", PlatformName::ToBid},
             {"huawei", PlatformName::Huawei},
             {"honor", PlatformName::Honor},
             {"qq", PlatformName::QQ},
             {"ios", PlatformName::IOS},
             {"233", PlatformName::Official},
             {"_233", PlatformName::Official},
             {std::nullopt, PlatformName::Official}})
        EXPECT_EQ(VozGameConfig::PlatformOfText(text), p) << text.value_or("<absent>");
    // The cipher round trip, and its argument checks.
    EXPECT_EQ(VozGameConfig::DecryptAes(VozGameConfig::EncryptAes("配置", kKey, kIV), kKey, kIV), "配置");
    // An empty text is refused with an Error and is not enciphered to a block of padding alone.
    EXPECT_THROW(VozGameConfig::EncryptAes("", kKey, kIV), VozGameConfig::Error);
}

// --- the ad start --------------------------------------------------------------------------------

class AdsStart : public VozConfig {
  protected:
    // Expects exactly one event-log entry per ad start. The frame, time and kind are dropped, so
    // that a test can compare the whole remaining object.
    nlohmann::json Report() {
        auto lines = eng::EventLog::Entries("ads-config");
        EXPECT_EQ(lines.size(), 1u);
        // EXPECT_EQ above does not stop the test, and back() on an empty list is undefined.
        if (lines.empty()) return nlohmann::json();
        nlohmann::json r = lines.back();
        for (const char* k : {"frame", "time", "kind"}) r.erase(k);
        return r;
    }
    // The settings and the served replies must be in place before this call, since InitAds reads
    // the id and downloads while it runs.
    void Start() {
        auto t = SDKAndroid::Instance().InitAds();
        EXPECT_TRUE(h().RunUntil([&] { return t.IsCompleted(); }, 300));
        t.Result();
    }
};

TEST_F(AdsStart, TheTableThenTheSettingsThenTheMapsThenTheAdapter) {
    cdn_.Serve("cfg-7", {{200, Sealed(kConfig)}});
    Settings(cdn_.Base(), kKey, kIV, "cfg-7");
    Start();
    // Holds the log position of each line below. Positions that rise strictly prove the order of
    // the four steps, and the check against zero catches a line that was never logged.
    std::vector<int> at;
    for (const char* line : {"[Pub_Voz] PlatformAdsSettings Use Ads Config Successfully",
                             "[Pub_Voz] PublishSettings Use Ads Config Successfully",
                             "Vivo rewardAd id is:remote-default", "[Pub_Vivo] start ads init"})
        at.push_back(pubtest::LogIndex(h(), line));
    for (size_t i = 0; i < at.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(at[i], 0);
        if (i) {
            EXPECT_GT(at[i], at[i - 1]);
        }
    }
    // The stored table was never read: the maps hold the remote rows only.
    EXPECT_EQ(PlatformAdsSettings::GetRewardId("Shop"), "remote-default");
    // The whole map is compared, so a banner row left over from the stored table would fail the
    // test.
    EXPECT_EQ(*PlatformAdsSettings::BannerAds(), (AdUnitMap{{"default", "remote-banner"}}));
    EXPECT_EQ(platform::VivoAdSdk::Seen().lastRewardUnit, "remote-default");
    EXPECT_EQ(PublishSettings::ToBidAppId(), "tb-1");
    EXPECT_EQ(PublishSettings::OceanAcquisitionShow(), 9);
    EXPECT_EQ(PublishSettings::OceanAcquisitionEcpm(), 500.0f);  // 0 leaves the stored one
    auto r = Report();
    EXPECT_EQ(r["id"], "cfg-7");
    EXPECT_EQ(r["table"], "replaced");
    EXPECT_EQ(r["settings"], "applied");
    EXPECT_EQ(r["attempts"], 1);
    EXPECT_EQ(r["reason"], "");
    // Only the values that were really applied are listed. The empty iosAppId and the zero
    // acquisitionEcpm are therefore absent.
    EXPECT_EQ(r["fields"], (nlohmann::json{{"tobidAppId", "tb-1"}, {"acquisitionShow", 9}}));
    // The table and the settings share one download: the first step's configuration is held and
    // the second step reuses it.
    EXPECT_EQ(cdn_.Requests().size(), 1u);
}

TEST_F(AdsStart, AFailedFirstAttemptKeepsTheTableAndTheSecondAppliesTheSettings) {
    // The table step takes the 503 and the settings step takes the 200. As nothing is held after
    // the failure, the second step downloads again.
    cdn_.Serve("cfg-7", {{503, "unavailable"}, {200, Sealed(kConfig)}});
    Settings(cdn_.Base(), kKey, kIV, "cfg-7");
    ExpectLog failed("[Pub_Voz] Download Voz AdsConfig failed :unavailable");
    Start();
    EXPECT_EQ(failed.Count(), 1);
    // A server error shows no toast; in these tests only the missing file does.
    EXPECT_EQ(Toast(), "");
    EXPECT_TRUE(h().LogContains("[Pub_Voz] PlatformAdsSettings Use Ads Config Failed"));
    // The shipped table's unit, not the remote one.
    EXPECT_NE(PlatformAdsSettings::GetRewardId("default"), "remote-default");
    EXPECT_FALSE(PlatformAdsSettings::GetRewardId("default").empty());
    EXPECT_EQ(PublishSettings::ToBidAppId(), "tb-1");
    auto r = Report();
    EXPECT_EQ(r["table"], "kept");
    EXPECT_EQ(r["settings"], "applied");
    EXPECT_EQ(r["attempts"], 2);
    // The reason still names the first attempt's failure, although the second attempt succeeded
    // and its settings were applied.
    EXPECT_EQ(r["reason"], "http");
    EXPECT_EQ(cdn_.Requests().size(), 2u);
}

TEST_F(AdsStart, NoIdMeansNoRequestAndTheStoredValues) {
    struct Case {
        const char* name;
        std::optional<std::string> platformId;
        std::string settingsId;
    };
    for (const Case& c :
         {Case{"neither sets one", std::nullopt, ""}, Case{"the platform empties it", "", "cfg-7"}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A good file is on offer, so an empty request list means that nothing was asked for, not
        // that a request failed.
        cdn_.Serve("cfg-7", {{200, Sealed(kConfig)}});
        Settings(cdn_.Base(), kKey, kIV, c.platformId);
        // The case has to set this after SetUp, which starts the process state anew. In the second
        // row the platform's empty id wins over the "cfg-7" given here.
        PublishSettings::Instance().vozConifgId = c.settingsId;
        Start();
        EXPECT_TRUE(cdn_.Requests().empty());
        EXPECT_EQ(Report(), (nlohmann::json{{"id", ""},
                                            {"table", "kept"},
                                            {"settings", "kept"},
                                            {"attempts", 0},
                                            {"reason", "no-id"},
                                            {"fields", nlohmann::json::object()}}));
        // The ads still work from the stored table when there is no remote configuration.
        EXPECT_TRUE(SDKAndroid::Instance().IsRewardedAdsReady("any"));
    }
    // The settings' id is asked for when the platform gives none.
    SetUp();
    cdn_.Serve("from-settings", {{200, Sealed(kConfig)}});
    Settings(cdn_.Base(), kKey, kIV);
    PublishSettings::Instance().vozConifgId = "from-settings";
    Start();
    EXPECT_EQ(cdn_.Requests(), (std::vector<std::string>{"/cdn/game_config/ads/from-settings.txt"}));
    EXPECT_EQ(Report()["id"], "from-settings");
}

TEST_F(AdsStart, TheIdStaysOneSegmentOfThePath) {
    // The slashes, the question mark and the equals sign must arrive as %2F, %3F and %3D.
    // Unescaped, the dots and slashes would lead to another folder and the rest would become a
    // query.
    Settings(cdn_.Base(), kKey, kIV, "../../secret?x=1");
    ExpectLog failed("[Pub_Voz] Download Voz AdsConfig failed :");
    Start();
    // Both attempts (the table's and the settings') ask for the same file.
    EXPECT_EQ(cdn_.Requests(),
              (std::vector<std::string>(2, "/cdn/game_config/ads/..%2F..%2Fsecret%3Fx%3D1.txt")));
}

// The whole game, started with platform.json pointing at the loopback
// endpoint: the remote rows serve the rewarded video.
TEST(VozConfigGame, TheGameLoadsAppliesAndPlaysFromTheRemoteConfiguration) {
    ExpectLog traces = ExpectLog::GameTraces();
    // Declared before the harness and so destroyed after it: the server is there for as long as
    // the game runs.
    Endpoint cdn;
    cdn.Serve("cfg-7", {{200, Sealed(kConfig)}});
    nlohmann::json platform = {
        {"adsConfig", {{"base", cdn.Base()}, {"key", kKey}, {"iv", kIV}, {"id", "cfg-7"}}}};
    eng::Harness h(pubtest::GameWith(platform.dump()));
    ASSERT_TRUE(pubtest::ReachTitle(h));
    auto lines = eng::EventLog::Entries("ads-config");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["table"], "replaced");
    EXPECT_EQ(platform::VivoAdSdk::Seen().lastRewardUnit, "remote-default");
    int granted = 0;
    // The remote vivo rows have no "Revive" scene, so the unit used is that of their "default"
    // row.
    SDKAndroid::Instance().HandleAdsShow([&] { granted++; }, true, "Revive");
    // Gives the video time to play to its end. The reward must then have been granted exactly
    // once.
    h.Seconds(6.5);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(platform::VivoAdSdk::Seen().lastRewardUnit, "remote-default");  // the next one too
}

}  // namespace
