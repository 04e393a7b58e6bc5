/*
 * Fetches one enciphered configuration over HTTP, turns it into an AdsConfig and keeps that in
 * _adsConfig for the rest of the run. Both getters go through DownloadAdsConfig, so the first
 * success serves later calls too, whatever id they pass. A failed download leaves _adsConfig
 * unset, and the next call tries again. The getters answer a failure with an empty optional, and
 * UseVozAdsConfig replaces the ad table only when rows came back.
 */
#include "publishing/ads/voz_game_config.h"

#include "engine/log.h"
#include "platform/platform_config.h"
#include "publishing/core/toast_notification.h"

// base_ has to stay declared before client_, because the client's initializer reads it. An empty
// base reaches the client as nullopt, not as an empty address.
VozGameConfig::VozGameConfig()
    : base_(platform::PlatformConfig::Get().adsConfig.base),
      client_(base_.empty() ? std::nullopt : std::optional<std::string>(base_), kMaxReplyBytes) {}

std::string VozGameConfig::Key() {
    return platform::PlatformConfig::Get().adsConfig.key;
}
std::string VozGameConfig::IV() {
    return platform::PlatformConfig::Get().adsConfig.iv;
}

std::string VozGameConfig::DecryptAes(const std::string& cipherText) {
    return DecryptAes(cipherText, Key(), IV());
}
std::string VozGameConfig::EncryptAes(const std::string& plainText) {
    return EncryptAes(plainText, Key(), IV());
}

eng::Task<void> VozGameConfig::DownloadAdsConfig(std::string configId) {
    if (_adsConfig) co_return;  // at most one successful download a run
    // Counts tries, not requests: a base refused below raises it too, while a call answered from
    // _adsConfig does not.
    attempts_++;
    try {
        if (!platform::IsAllowedRemoteBase(base_))
            throw Error(Failure::Http, base_.empty() ? "no address of the ads configuration is set"
                                                     : "the ads configuration's address is not https");
        // The id is one path segment, whatever it holds.
        std::string path = "game_config/ads/" + PercentEncode(configId) + ".txt";
        std::shared_ptr<QorvWebRequest> done;
        try {
            done = co_await client_.GetRaw(path, std::nullopt, std::nullopt, kTimeoutSeconds);
        } catch (const QorvHttpError& e) {
            // The reply's own words when one came, else the transport's.
            throw Error(Failure::Http, e.body.empty() ? e.transportText : e.body);
        }
        // The result stays in a local until it is complete, so a throw while deciphering or
        // parsing leaves _adsConfig unset.
        AdsConfig config = Decode(done->text, Key(), IV());
        eng::Log::Info("[Pub_Voz] unmarshal AdsConfig id:" + config.id);
        _adsConfig = std::move(config);
    } catch (const Error& e) {
        lastFailure_ = e.kind;
        throw;
    }
}

eng::Task<std::optional<std::vector<PlatformAds>>> VozGameConfig::GetVozPlatformAds(std::string configId) {
    std::string failure;
    try {
        co_await DownloadAdsConfig(configId);
        // _adsConfig is set here, since DownloadAdsConfig throws otherwise. A configuration
        // without a platform list throws Shape but stays cached, so later calls fail alike without
        // a new request.
        std::vector<PlatformAds> rows = ConvertToPlatformAdsSettings(*_adsConfig);
        eng::Log::Info("[Pub_Voz] Convert Voz AdsConfig to PlatformAdsSettings");
        co_return rows;
    } catch (const Error& e) {
        // Repeats the kind of a download error; for an error of the conversion this is the one
        // place that records it.
        lastFailure_ = e.kind;
        failure = e.what();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The endpoint's answer for a file that does not exist.
    if (failure.find("NoSuchKey") != std::string::npos) ToastNotification::Show(kNoSuchKeyToast);
    eng::Log::Error("[Pub_Voz] Download Voz AdsConfig failed :" + eng::BodyForLog(failure));
    co_return std::nullopt;
}

eng::Task<std::optional<VozGameConfig::AdsConfig>> VozGameConfig::GetVozAdsConfig(std::string configId) {
    try {
        co_await DownloadAdsConfig(configId);
    } catch (const std::exception&) {
        // The reason is kept in lastFailure; the caller goes on without.
    }
    co_return _adsConfig;
}

// The table's replacement by the remote rows (kept here, with the download).
eng::Task<bool> PlatformAdsSettings::UseVozAdsConfig(std::string configId) {
    std::optional<std::vector<PlatformAds>> rows =
        co_await VozGameConfig::Instance().GetVozPlatformAds(configId);
    if (!rows) {
        eng::Log::Info("[Pub_Voz] PlatformAdsSettings Use Ads Config Failed");
        co_return false;
    }
    ReplacePlatformAds(std::move(*rows));
    eng::Log::Info("[Pub_Voz] PlatformAdsSettings Use Ads Config Successfully");
    co_return true;
}
