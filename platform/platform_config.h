#pragma once
// The platform stand-ins' settings: "platform.json" in the platform folder
// (Application::platformDataPath, --platform-dir), outside the data folder,
// so that deleting the data folder is a reinstall and these survive it.
//
// A missing file means the defaults. A file that is not a JSON object, a key
// the stand-ins do not know, or a value of the wrong kind is an error naming
// the file and the key (PlatformConfigError); the game ends with exit code 1.
// The README has the table of every key.
//
// The values are shared with the SDK stand-ins' own threads: read them with
// Get (a copy) and change them with Update, both under one lock.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/application.h"

namespace platform {

// "FILE: KEY: what is wrong".
class PlatformConfigError : public eng::InputError {
  public:
    using eng::InputError::InputError;
};

struct ChannelConfig {
    std::string privacy = "agree";       // agree | refuse
    std::string login = "ok";            // ok | cancel | fail | logout-later
    double loginDelay = 0;               // seconds on the engine's clock
    std::string exitDialog = "confirm";  // confirm | cancel
};

struct AdsConfig {
    std::string init = "ok";      // ok | fail: what the ad SDK's start answers
    std::string state = "ready";  // ready | not-ready | fail
    double videoSeconds = 6;
};

// Where the remote ads configuration comes from (deployment settings; none
// by default, so nothing is fetched until they are given). `base` is an
// https address, or plain http on a loopback host; `key` and `iv` are the
// cipher's texts; `id`, when given (also empty), replaces the publishing
// settings' configuration id.
struct RemoteAdsConfig {
    std::string base;
    std::string key;
    std::string iv;
    std::optional<std::string> id;
};

// The account service, the cloud file store and the minor-protection
// service of the cloud save ("cloud"). A failing operation fails its first
// `failTimes` calls and then works again; 0 fails every call.
struct CloudConfig {
    std::string login = "ok";     // ok | offline | fail
    std::string upload = "ok";    // ok | fail (create and replace)
    std::string download = "ok";  // ok | fail (load bytes)
    std::string list = "ok";      // ok | fail
    std::string remove = "ok";    // ok | fail ("delete" in the file)
    int failTimes = 0;
    double delay = 0;  // seconds on the engine's clock before each answer
};

// The identity check and the playable check ("realName").
struct RealNameConfig {
    std::string verify = "accept";  // accept | refuse | error
    int verifyCode = 30106;         // the service error code of "error"
    std::string playable = "yes";   // yes | no | error
    int playableCode = 70101;       // the service error code of "error"
};

struct PaymentConfig {
    // The key store's entry (key_store.h) of the WeChat Pay merchant key;
    // "" none, so WeChat payments cannot be signed.
    std::string wechatKeyEntry;
};

struct PlatformConfig {
    static constexpr const char* kFileName = "platform.json";
    // Where the made device id is kept when the file gives none.
    static constexpr const char* kDeviceIdFile = "device-id";

    std::string deviceId;
    ChannelConfig channel;
    AdsConfig ads;
    RemoteAdsConfig adsConfig;
    CloudConfig cloud;
    RealNameConfig realName;
    // store.key: the encrypted store's key, a text of kStoreKeyBytes bytes in
    // UTF-8 (AES-256); "" none.
    std::string storeKey;
    static constexpr size_t kStoreKeyBytes = 32;
    PaymentConfig payment;

    // Parses a settings text; `file` names it in errors.
    static PlatformConfig Parse(const std::string& text, const std::string& file);

    // Reads platform.json from the platform folder (the defaults when it is
    // missing), makes the device id once when none is given and keeps it in
    // the folder, and makes the result current. Throws PlatformConfigError.
    static void Load();
    // A copy of the current settings (the defaults before Load). Any thread.
    static PlatformConfig Get();
    // Changes the current settings (tests, the script's ad-state). Any thread.
    static void Update(const std::function<void(PlatformConfig&)>& change);
    // Back to the defaults, not loaded.
    static void Reset();
};

// Whether `url` is an address the remote ads configuration may come from:
// https with a host, or http on 127.0.0.1, [::1] or localhost.
bool IsAllowedRemoteBase(const std::string& url);

}  // namespace platform
