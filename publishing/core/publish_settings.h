#pragma once
// The publishing layer's settings: the channels', trackers' and ad
// networks' ids, keys and tokens, the order server's address and a few
// switches. Read from the resource "PublishSettings" (a JSON object with
// these field names) on the first getter call and kept for the process; the
// ad start may overwrite some ad-network ids from the remote ads
// configuration (UseVozAdsConfig). None of the values is interpreted here.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/task.h"

enum class GameAgeLimit { AgeGreater8 = 8, AgeGreater12 = 12, AgeGreater16 = 16, AgeGreater18 = 18 };

// The remote ads configuration's values that the settings take over.
struct VozAdsConfig {
    struct TradPlus {
        std::string iosAppId, officialAppId, huaweiAppId, gromoreAppId;
    };
    struct ToBid {
        std::string iosAppId, tobidAppId;
    };
    struct Ocean {
        int32_t acquisitionShow = 0, acquisitionEcpm = 0;
    };
    std::optional<TradPlus> tradplusConfig;
    std::optional<ToBid> tobidConfig;
    std::optional<Ocean> oceanConfig;
};

class PublishSettings {
  public:
    static constexpr const char* kFolder = "Assets/Resources/";
    static constexpr const char* kFileName = "PublishSettings";
    static constexpr const char* kExtension = ".asset";
    static constexpr const char* kMissing = "请确保Game Publish 配置文件存在并正确配置相关信息后继续";

    std::string miAppId;
    std::string miAppKey;
    std::string miAppName;
    std::string vivoAppId;
    std::string vivoMediaID;
    std::string oppoAppId;
    std::string oppoAppKey;
    std::string oppoAppSecret;
    std::string honorAppId;
    std::string honorCpId;
    std::string honorMediaId;
    std::string honorAppKey;
    std::string umengAndroidAppKey;
    std::string umengIosAppkey;
    std::string volcAndroidAppKey;
    std::string volcIosAppkey;
    std::string volcOceanAndroidAppId;
    std::string volcOceanIosAppId;
    std::string gravityAndroidToken;
    std::string gravityIosToken;
    std::string thinkingDataAppId;
    std::string buglyAndroidAppKey;
    std::string buglyIosAppkey;
    std::string tpIOSAppId;
    std::string tpHuaweiAppId;
    std::string tpOfficialAppId;
    std::string tpGroMoreAppId;
    std::string tobidAppId;
    std::string tobidIOSAppId;
    std::string storeClientId;
    std::string storeClientToken;
    std::string storeServerUrl;
    std::string qqAppId;
    std::string wxAppId;
    std::string offerId;
    std::string _233AppId;
    std::string _233AppKey;
    std::string _233AppName;
    std::string iapStatelessUrl;
    std::string iapWechatAppId;
    std::string iapWechatPartnerId;
    std::string privacyContent;
    std::string vozConifgId;
    std::string noAdStartDate;
    bool storeIsCN = true;
    int32_t _233interstitialPosId = 0;
    int32_t _233videoPosId = 0;
    int32_t _233bannerPosId = 0;
    bool showSplash = true;
    GameAgeLimit ageLimit = GameAgeLimit::AgeGreater12;
    int32_t acquisitionShow = 6;
    float acquisitionEcpm = 500;
    int32_t noAdMonthNum = 2;

    PublishSettings();

    // The loaded settings; throws std::runtime_error(kMissing) when the
    // resource is missing (tried again on every call) or unreadable.
    static PublishSettings& Instance();
    static std::string AssetPath() { return std::string(kFolder) + kFileName + kExtension; }

    static std::string StoreAppID() { return Instance().vivoAppId; }
    static std::string VivoAppID() { return Instance().vivoAppId; }
    static std::string VivoMediaID() { return Instance().vivoMediaID; }
    static std::string StoreAppName() { return Instance().miAppName; }
    static std::string HonorMediaId() { return Instance().honorMediaId; }
    static std::string UmengAppKey() { return Instance().umengAndroidAppKey; }
    static std::string VolcAppKey() { return Instance().volcAndroidAppKey; }
    static std::string VolcOceanAppId() { return Instance().volcOceanAndroidAppId; }
    static std::string GravityToken() { return Instance().gravityAndroidToken; }
    static std::string ThinkingDataAppId() { return Instance().thinkingDataAppId; }
    static std::string BuglyAppKey() { return Instance().buglyAndroidAppKey; }
    static std::string TPGroMoreId() { return Instance().tpGroMoreAppId; }
    static std::string ToBidAppId() { return Instance().tobidAppId; }
    static std::string VozConfigID() { return Instance().vozConifgId; }
    static std::string IAPStatelessUrl() { return Instance().iapStatelessUrl; }
    static std::string IAPWechatAppId() { return Instance().iapWechatAppId; }
    static std::string IAPWechatPartnerId() { return Instance().iapWechatPartnerId; }
    static std::string StoreClientId() { return Instance().storeClientId; }
    static std::string StoreClientToken() { return Instance().storeClientToken; }
    static std::string StoreServerUrl() { return Instance().storeServerUrl; }
    static bool StoreIsCN() { return Instance().storeIsCN; }
    static std::string GetPrivacyContent() { return Instance().privacyContent; }
    static std::string NoAdsDate() { return Instance().noAdStartDate; }
    static bool ShowSplash() { return Instance().showSplash; }
    static GameAgeLimit GetAgeLimit() { return Instance().ageLimit; }
    static int32_t OceanAcquisitionShow() { return Instance().acquisitionShow; }
    static float OceanAcquisitionEcpm() { return Instance().acquisitionEcpm; }
    static int32_t NoAdsMonth() { return Instance().noAdMonthNum; }
    // Constants of this build.
    static std::string StoreAppKey() { return ""; }
    static std::string StoreAppSecret() { return ""; }
    static std::string StoreCPId() { return ""; }
    static std::string TPAppId() { return ""; }
    static std::string WxAppID() { return ""; }
    static std::string OfferId() { return ""; }
    static int32_t _233InterstitialPosId() { return 0; }
    static int32_t _233VideoPosId() { return 0; }
    static int32_t _233BannerPosId() { return 0; }

    // Takes the remote ads configuration's ad-network ids and thresholds
    // over (empty and non-positive values leave the local ones); nothing
    // when `remote` gives none or fails. Memory only.
    // `applied`, when given, receives what ApplyVozAdsConfig set (it must
    // outlive the task).
    static eng::Task<void> UseVozAdsConfig(eng::Task<std::optional<VozAdsConfig>> remote,
                                           nlohmann::ordered_json* applied = nullptr);
    // Applies one configuration (the step after the download); returns each
    // setting it set, by its settings name, with its new value.
    static nlohmann::ordered_json ApplyVozAdsConfig(const VozAdsConfig& config);

    // Parses the settings text (the resource's JSON); throws on a bad one.
    static PublishSettings FromJson(const std::string& text);
    // Forgets the loaded settings (tests).
    static void Reset();
};
