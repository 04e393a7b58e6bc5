#pragma once
// The Huawei channel build's game-service glue: the start, the floating
// window, the sign-in chain (start -> login -> player query -> start again),
// the update check and the player-role report, all through the publishing
// layer's own Android class "com.qorv.pub.huawei.HmsGameService" with the
// host activity first. Every step runs on the Java thread of the callback
// that triggers it. Nothing starts it in the vivo build.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/singleton.h"
#include "engine/java_bridge.h"
#include "publishing/core/java_proxy.h"

namespace huawei {

namespace datamodel {
// Wrappers of the service's Java objects; each getter calls the Java method
// of its name (a failing call is thrown on as JavaException).
class AuthAccount {
  public:
    explicit AuthAccount(eng::java::Value account) : _authAccount(std::move(account)) {}
    std::string getDisplayName() const;
    std::string getEmail() const;
    std::string getUid() const;
    std::string getOpenId() const;
    std::string getUnionId() const;
    std::string getAccessToken() const;
    std::string getServiceCountryCode() const;
    std::string getIdToken() const;
    std::string getFamilyName() const;
    std::string getGivenName() const;
    eng::java::Value getAvatarUri() const;
    std::string getAuthorizationCode() const;
    int32_t getAccountFlag() const;
    int32_t getCarrierId() const;

  private:
    std::string Text(const char* method) const;
    eng::java::Value _authAccount;
};

class Player {
  public:
    explicit Player(eng::java::Value player) : _playerObject(std::move(player)) {}
    std::string getOpenId() const;
    std::string getOpenIdSign() const;
    std::string getDisplayName() const;
    int32_t getLevel() const;
    std::string getPlayerId() const;
    bool hasHiResImage() const;
    bool hasIconImage() const;
    std::string getPlayerSign() const;
    std::string getSignTs() const;
    std::string getUnionId() const;
    std::string getAccessToken() const;
    int32_t describeContents() const;

  private:
    std::string Text(const char* method) const;
    eng::java::Value _playerObject;
};

class Intent {
  public:
    explicit Intent(eng::java::Value intent) : _intent(std::move(intent)) {}
    std::string getStringExtra(const std::string& name) const;
    int32_t getIntExtra(const std::string& name, int32_t fallback) const;
    eng::java::Value getSerializableExtra(const std::string& name) const;

  private:
    eng::java::Value _intent;
};
}  // namespace datamodel

namespace listener {
// "com.qorv.pub.huawei.listener.ISavePlayerRoleListener" as two events.
class SavePlayerRoleListener : public JavaListenerProxy {
  public:
    static constexpr const char* kInterface = "com.qorv.pub.huawei.listener.ISavePlayerRoleListener";
    SavePlayerRoleListener() : JavaListenerProxy(kInterface) {}
    pubads::AdEvent<> OnSuccess;
    pubads::AdEvent<int32_t, std::string> OnFailure;

  protected:
    Methods JavaMethods() override;
};
}  // namespace listener

class HuaweiGameSDK : public Singleton<HuaweiGameSDK> {
  public:
    static constexpr const char* kServiceClass = "com.qorv.pub.huawei.HmsGameService";
    static constexpr int32_t kSignInRequestCode = 3000;
    static constexpr int32_t kUpdateAvailable = 7;

    bool GetHasInit() const { return HasInit; }
    void SetHasInit(bool v) { HasInit = v; }
    std::string GetOpenId() const;
    void SetOpenId(const std::string& v);
    bool GetHasLogin() const { return HasLogin; }
    void SetHasLogin(bool v) { HasLogin = v; }
    bool GetHasPlayer() const { return hasPlayer; }
    void SetHasPlayer(bool v) { hasPlayer = v; }

    // The service's static calls, each with the host activity first. A
    // failing Java call is thrown on as JavaException.
    void Init(const std::shared_ptr<JavaListenerProxy>& antiAddiction,
              const std::shared_ptr<JavaListenerProxy>& init);
    void CheckUpdate(const std::shared_ptr<JavaListenerProxy>& listener);
    // Only after the first init success; before it only logs.
    void ShowFloatWindowNewWay();
    void HideFloatWindowNewWay();
    void Login(const std::shared_ptr<JavaListenerProxy>& account);
    void ShowUpdateDialog(const eng::java::Value& updateInfo, bool mustBtnOne);
    void GetGamePlayer(const std::shared_ptr<JavaListenerProxy>& listener);
    // Reports the player's role with the held open id; an empty server id
    // or name is left out of the role info.
    void SavePlayerInfo(const std::string& serverId, const std::string& serverName,
                        const std::string& roleName, const std::string& roleId,
                        const std::shared_ptr<JavaListenerProxy>& listener);

    // The service's listeners; these do the work of the chain themselves.
    class InitCallback : public JavaListenerProxy {
      public:
        InitCallback() : JavaListenerProxy("com.qorv.pub.huawei.listener.IInitListener") {}

      protected:
        Methods JavaMethods() override;
    };
    class AntiAddictionCallback : public JavaListenerProxy {
      public:
        AntiAddictionCallback() : JavaListenerProxy("com.qorv.pub.huawei.listener.IAntiAddictionListener") {}

      protected:
        Methods JavaMethods() override;
    };
    class AccountCallback : public JavaListenerProxy {
      public:
        AccountCallback() : JavaListenerProxy("com.qorv.pub.huawei.listener.IAccountListener") {}

      protected:
        Methods JavaMethods() override;

      private:
        void HandleSignInResult(const datamodel::Intent& intent);
    };
    class GetGamePlayerCallback : public JavaListenerProxy {
      public:
        GetGamePlayerCallback() : JavaListenerProxy("com.qorv.pub.huawei.listener.IGetGamePlayerListener") {}

      protected:
        Methods JavaMethods() override;
    };
    class CheckUpdateCallback : public JavaListenerProxy {
      public:
        CheckUpdateCallback()
            : JavaListenerProxy("com.huawei.updatesdk.service.otaupdate.CheckUpdateCallBack") {}

      protected:
        Methods JavaMethods() override;
    };
    class SavePlayerRoleCallback : public JavaListenerProxy {
      public:
        SavePlayerRoleCallback() : JavaListenerProxy(listener::SavePlayerRoleListener::kInterface) {}

      protected:
        Methods JavaMethods() override;
    };

  private:
    friend class Singleton<HuaweiGameSDK>;
    HuaweiGameSDK() = default;
    // Bound on first use and kept.
    eng::java::Class& gameService();

    mutable std::mutex m_;
    std::unique_ptr<eng::java::Class> gameServiceClass;
    std::atomic<bool> HasInit{false};
    std::string OpenId;
    std::atomic<bool> HasLogin{false};
    std::atomic<bool> hasPlayer{false};
};

}  // namespace huawei
