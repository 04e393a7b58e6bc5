#pragma once
// The remote ads configuration: an enciphered file per configuration id on
// the publisher's content endpoint ("game_config/ads/<id>.txt" below the
// base address), downloaded once per run, deciphered (Base64 of AES-256-CBC
// with PKCS#7 padding) and read as one JSON object. It is handed out as rows
// of the ad-unit table and whole, for the publishing settings.
//
// The base address, key and IV are deployment settings (platform.json's
// "adsConfig"); nothing has a default here. The base is https (the peer's
// certificate and host name are verified), or plain http on a loopback
// host. The configuration stays in memory; nothing of it or of the key is
// written anywhere.
//
// Main thread: the steps continue there, and the HTTP client hands its
// answer back there.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/task.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/qorv_http_client.h"

class VozGameConfig : public Singleton<VozGameConfig> {
  public:
    static constexpr const char* kPathFormat = "game_config/ads/{0}.txt";
    static constexpr const char* kNoSuchKeyToast = "广告位解析失败，请检查广告配置";
    static constexpr int32_t kTimeoutSeconds = 3;
    // A configuration is a few kilobytes; a reply past this is refused.
    static constexpr size_t kMaxReplyBytes = 1024 * 1024;

    // Why a download (or the conversion to rows) failed.
    enum class Failure { None, NoId, Http, Base64, Decipher, Json, Shape };
    // "", "no-id", "http", "base64", "decipher", "json", "shape".
    static const char* FailureName(Failure f);
    class Error : public std::runtime_error {
      public:
        Error(Failure kind, const std::string& message) : std::runtime_error(message), kind(kind) {}
        Failure kind;
    };

    struct RewardItem {
        std::string sceneKey, rewardId;
    };
    struct BannerItem {
        std::string sceneKey, bannerId;
    };
    struct InterstitialItem {
        std::string sceneKey, interstitialId;
    };
    struct AdsPlatform {
        std::optional<std::string> platformName;
        std::optional<std::vector<RewardItem>> rewardItemList;
        std::optional<std::vector<BannerItem>> bannerItemList;
        std::optional<std::vector<InterstitialItem>> interstitialItemList;
    };
    using TradplusConfig = VozAdsConfig::TradPlus;
    using TobidConfig = VozAdsConfig::ToBid;
    using OceanConfig = VozAdsConfig::Ocean;
    // The file's content; the publishing settings take its base part.
    struct AdsConfig : VozAdsConfig {
        std::string id;
        std::optional<std::vector<AdsPlatform>> adsPlatformList;
    };

    // The table rows of configuration `configId`; none when the download or
    // the conversion fails (the reason is kept, see lastFailure).
    eng::Task<std::optional<std::vector<PlatformAds>>> GetVozPlatformAds(std::string configId);
    // The whole configuration; none when the download fails.
    eng::Task<std::optional<AdsConfig>> GetVozAdsConfig(std::string configId);

    // Downloads tried this run, and the kind of the last failure (None when
    // nothing failed yet).
    int attempts() const { return attempts_; }
    Failure lastFailure() const { return lastFailure_; }
    bool HasConfig() const { return _adsConfig.has_value(); }

    // The settings' key and IV ("adsConfig" of platform.json).
    static std::string Key();
    static std::string IV();
    // Base64 of ciphertext -> plain text, with the settings' key and IV, or
    // with the given ones. Throws Error (Base64 or Decipher); an empty text,
    // key or IV fails naming "cipherText", "Key" or "IV"; the key must be 32
    // bytes and the IV 16.
    static std::string DecryptAes(const std::string& cipherText);
    static std::string DecryptAes(const std::string& cipherText, const std::string& key,
                                  const std::string& iv);
    // The inverse ("plainText" for an empty text).
    static std::string EncryptAes(const std::string& plainText);
    static std::string EncryptAes(const std::string& plainText, const std::string& key,
                                  const std::string& iv);

    // The plain text read as an AdsConfig: member names in any letter case,
    // unknown members ignored, null as absent. Throws Error (Json: not JSON;
    // Shape: not an object of this shape).
    static AdsConfig ParseAdsConfig(const std::string& text);
    // A reply body all the way to a configuration (decipher, then parse).
    static AdsConfig Decode(const std::string& body, const std::string& key, const std::string& iv);
    // The table rows of a configuration, every pair in order, empty ones
    // included; throws Error (Shape) when it has no platform list.
    static std::vector<PlatformAds> ConvertToPlatformAdsSettings(const AdsConfig& config);
    static std::vector<::RewardAds> ConvertRewardAds(const std::optional<std::vector<RewardItem>>& items);
    static std::vector<::BannerAds> ConvertBannerAds(const std::optional<std::vector<BannerItem>>& items);
    static std::vector<::InterstitialAds> ConvertInterstitialAds(
        const std::optional<std::vector<InterstitialItem>>& items);
    // "vivo" -> Vivo and so on, exactly; anything else is Official.
    static PlatformName PlatformOfText(const std::optional<std::string>& text);

  private:
    friend class Singleton<VozGameConfig>;
    VozGameConfig();
    // Makes sure _adsConfig is set, or throws (Error, or the client's
    // QorvHttpError).
    eng::Task<void> DownloadAdsConfig(std::string configId);

    std::string base_;
    QorvHttpClient client_;
    std::optional<AdsConfig> _adsConfig;
    int attempts_ = 0;
    Failure lastFailure_ = Failure::None;
};
