/*
 * Calls the static methods of one Java service class and answers its listener callbacks, each of
 * which can start the next step. A successful init leads to a login while no player is known, the
 * login to a player query, and that query to another init whichever way it ends. A result arriving
 * through onActivityResult takes a side path: its JSON is parsed and a zero status leads back to
 * init. The singleton carries the state between callbacks: atomic flags, and an open id guarded by
 * m_. Java objects are read through thin wrappers, and a failed Java call surfaces as an
 * exception.
 */
#include "publishing/core/huawei_game_sdk.h"

#include "engine/log.h"
#include "publishing/core/channel_glue.h"
#include "publishing/core/sdk_android.h"

namespace huawei {

using eng::java::Args;
using eng::java::Value;

// --- data models ---

namespace datamodel {
// The text getters below go through here, so the order matters for them all: OrThrow comes before
// the conversion, and a failed call is raised instead of being turned into a string.
std::string AuthAccount::Text(const char* method) const {
    return _authAccount.Call(method).OrThrow().AsString();
}
std::string AuthAccount::getDisplayName() const {
    return Text("getDisplayName");
}
std::string AuthAccount::getEmail() const {
    return Text("getEmail");
}
std::string AuthAccount::getUid() const {
    return Text("getUid");
}
std::string AuthAccount::getOpenId() const {
    return Text("getOpenId");
}
std::string AuthAccount::getUnionId() const {
    return Text("getUnionId");
}
std::string AuthAccount::getAccessToken() const {
    return Text("getAccessToken");
}
std::string AuthAccount::getServiceCountryCode() const {
    return Text("getServiceCountryCode");
}
std::string AuthAccount::getIdToken() const {
    return Text("getIdToken");
}
std::string AuthAccount::getFamilyName() const {
    return Text("getFamilyName");
}
std::string AuthAccount::getGivenName() const {
    return Text("getGivenName");
}
// Handed back as the raw Java value, since it is an object and not a text; the caller has to check
// what it holds.
Value AuthAccount::getAvatarUri() const {
    return _authAccount.Call("getAvatarUri").OrThrow();
}
std::string AuthAccount::getAuthorizationCode() const {
    return Text("getAuthorizationCode");
}
int32_t AuthAccount::getAccountFlag() const {
    return _authAccount.Call("getAccountFlag").OrThrow().AsInt();
}
int32_t AuthAccount::getCarrierId() const {
    return _authAccount.Call("getCarrierId").OrThrow().AsInt();
}

// Same path as AuthAccount::Text: the call's error is raised before the result is read as a
// string.
std::string Player::Text(const char* method) const {
    return _playerObject.Call(method).OrThrow().AsString();
}
std::string Player::getOpenId() const {
    return Text("getOpenId");
}
std::string Player::getOpenIdSign() const {
    return Text("getOpenIdSign");
}
std::string Player::getDisplayName() const {
    return Text("getDisplayName");
}
int32_t Player::getLevel() const {
    return _playerObject.Call("getLevel").OrThrow().AsInt();
}
std::string Player::getPlayerId() const {
    return Text("getPlayerId");
}
bool Player::hasHiResImage() const {
    return _playerObject.Call("hasHiResImage").OrThrow().AsBool();
}
bool Player::hasIconImage() const {
    return _playerObject.Call("hasIconImage").OrThrow().AsBool();
}
std::string Player::getPlayerSign() const {
    return Text("getPlayerSign");
}
std::string Player::getSignTs() const {
    return Text("getSignTs");
}
std::string Player::getUnionId() const {
    return Text("getUnionId");
}
std::string Player::getAccessToken() const {
    return Text("getAccessToken");
}
int32_t Player::describeContents() const {
    return _playerObject.Call("describeContents").OrThrow().AsInt();
}

std::string Intent::getStringExtra(const std::string& name) const {
    return _intent.Call("getStringExtra", name).OrThrow().AsString();
}
// The fallback is used twice: Java returns it when the extra is absent, and AsInt receives it
// again for the conversion of the result.
int32_t Intent::getIntExtra(const std::string& name, int32_t fallback) const {
    return _intent.Call("getIntExtra", name, fallback).OrThrow().AsInt(fallback);
}
Value Intent::getSerializableExtra(const std::string& name) const {
    return _intent.Call("getSerializableExtra", name).OrThrow();
}
}  // namespace datamodel

// The lambdas capture a bare this. That holds because Java() stores a shared_ptr to the proxy
// beside each function, so the events outlive any call the Java half can still make. A call with
// too few arguments still raises OnFailure, with null values converted to the code and the
// message.
JavaListenerProxy::Methods listener::SavePlayerRoleListener::JavaMethods() {
    return {{"onSuccess", [this](const Args&) { OnSuccess.Raise(); }},
            {"onFailure",
             [this](const Args& a) { OnFailure.Raise(JavaArg(a, 0).AsInt(), JavaArg(a, 1).AsString()); }}};
}

// --- the service ---

eng::java::Class& HuaweiGameSDK::gameService() {
    // The check and the creation share one lock, so two threads making the first call cannot both
    // bind the class. The lock ends on return while the reference lives on, which works because
    // the pointer is never reset or replaced once set. m_ is not recursive and also guards OpenId,
    // so this must not be called with it held.
    std::lock_guard lock(m_);
    if (!gameServiceClass) gameServiceClass = std::make_unique<eng::java::Class>(kServiceClass);
    return *gameServiceClass;
}

// Returns a copy made under the lock, because a callback on another Java thread may be replacing
// the string meanwhile.
std::string HuaweiGameSDK::GetOpenId() const {
    std::lock_guard lock(m_);
    return OpenId;
}
void HuaweiGameSDK::SetOpenId(const std::string& v) {
    std::lock_guard lock(m_);
    OpenId = v;
}

namespace {
// Turns an absent listener into a null value, so callers may pass an empty shared_ptr. For a
// present one, Java() makes or reuses the Java half, and that half is what keeps a listener made
// just for this call alive afterwards.
Value JavaOf(const std::shared_ptr<JavaListenerProxy>& p) {
    return p ? Value(p->Java()) : Value();
}
// Looked up anew for each service call instead of being stored, so a replaced activity is picked
// up by the next call. Throws when the lookup fails, and the service is then not called.
Value Activity() {
    return PubUtils::GetCurrentActivity().OrThrow();
}
}  // namespace

void HuaweiGameSDK::Init(const std::shared_ptr<JavaListenerProxy>& antiAddiction,
                         const std::shared_ptr<JavaListenerProxy>& init) {
    // Cleared ahead of the Java call, so a start that throws also leaves the login flag false.
    // HasInit and hasPlayer are kept, which lets a repeated start remember what earlier ones
    // reached.
    HasLogin = false;
    eng::Log::Info("[PUB-HUAWEI]HuaweiGameSDK Init");
    gameService().CallStatic("init", Activity(), JavaOf(antiAddiction), JavaOf(init)).OrThrow();
}

void HuaweiGameSDK::CheckUpdate(const std::shared_ptr<JavaListenerProxy>& listener) {
    gameService().CallStatic("checkUpdate", Activity(), JavaOf(listener)).OrThrow();
}

void HuaweiGameSDK::ShowFloatWindowNewWay() {
    // HasInit is set by InitCallback's success and not by Init returning, so a call made between
    // the two ends here.
    if (!HasInit) {
        eng::Log::Info("[Pub_huawei] Please init first");
        return;
    }
    gameService().CallStatic("showFloatWindowNewWay", Activity()).OrThrow();
}

void HuaweiGameSDK::HideFloatWindowNewWay() {
    gameService().CallStatic("hideFloatWindowNewWay", Activity()).OrThrow();
}

// Returns once the request is handed over; the result arrives in the listener, and the login flag
// is changed there and not here.
void HuaweiGameSDK::Login(const std::shared_ptr<JavaListenerProxy>& account) {
    gameService().CallStatic("login", Activity(), JavaOf(account)).OrThrow();
}

void HuaweiGameSDK::ShowUpdateDialog(const Value& updateInfo, bool mustBtnOne) {
    gameService().CallStatic("showUpdateDialog", Activity(), updateInfo, mustBtnOne).OrThrow();
}

void HuaweiGameSDK::GetGamePlayer(const std::shared_ptr<JavaListenerProxy>& listener) {
    gameService().CallStatic("getGamePlayer", Activity(), JavaOf(listener)).OrThrow();
}

void HuaweiGameSDK::SavePlayerInfo(const std::string& serverId, const std::string& serverName,
                                   const std::string& roleName, const std::string& roleId,
                                   const std::shared_ptr<JavaListenerProxy>& listener) {
    // Fills a fresh Java role object setter by setter; the first setter that fails throws, and
    // nothing is reported.
    Value role = eng::java::New("com.huawei.hms.jos.games.player.PlayerRoleInfo").OrThrow();
    if (!serverId.empty()) role.Call("setServerId", serverId).OrThrow();
    if (!serverName.empty()) role.Call("setServerName", serverName).OrThrow();
    // Unlike the server fields, role id and role name are set even when empty. With serverId ""
    // and serverName "S1", the calls made are setServerName, setRoleId, setRoleName and setOpenId.
    role.Call("setRoleId", roleId).OrThrow();
    role.Call("setRoleName", roleName).OrThrow();
    // OpenId starts out empty and is filled by the player query's success, so a report sent
    // earlier carries an empty text unless SetOpenId was called. GetOpenId releases m_ before
    // gameService() takes it below.
    role.Call("setOpenId", GetOpenId()).OrThrow();
    gameService().CallStatic("savePlayerInfo", Activity(), role, JavaOf(listener)).OrThrow();
}

// --- the chain ---

JavaListenerProxy::Methods HuaweiGameSDK::InitCallback::JavaMethods() {
    // Runs for the first start and for each restart made later in the chain, so the steps here
    // must bear repeating.
    return {{"onSuccess",
             [](const Args&) {
                 auto& sdk = HuaweiGameSDK::Instance();
                 eng::Log::Info("[Pub-Huawei] init success");
                 // Has to come before ShowFloatWindowNewWay, which returns with just a log line
                 // while this flag is false.
                 sdk.HasInit = true;
                 sdk.ShowFloatWindowNewWay();
                 // This is what ends the cycle of init, login and player query: once a player
                 // object has been received, a further init success stops at the floating window.
                 // While none has, a failed query followed by a successful init leads to a new
                 // login.
                 if (!sdk.hasPlayer) {
                     eng::Log::Info("[Pub-Huawei] 调用登录接口");
                     sdk.Login(std::make_shared<AccountCallback>());
                 }
             }},
            {"onFailure", [](const Args& a) {
                 eng::Log::Info("[Pub-Huawei] init failed, code:" + std::to_string(JavaArg(a, 0).AsInt()) +
                                " message:" + JavaArg(a, 1).AsString());
             }}};
}

JavaListenerProxy::Methods HuaweiGameSDK::AntiAddictionCallback::JavaMethods() {
    // The quit request goes through QueueAppQuit, as this runs on the Java thread that reported
    // the exit.
    return {{"onExit", [](const Args&) {
                 eng::Log::Info("[Pub-Huawei] AntiAddictionCallback onExit");
                 QueueAppQuit();
             }}};
}

JavaListenerProxy::Methods HuaweiGameSDK::AccountCallback::JavaMethods() {
    // The listener gets its answer in one of two ways: onSuccess brings a ready account object and
    // goes on to the player query, while onActivityResult brings an intent whose text must be
    // parsed first.
    return {{"onSuccess",
             [](const Args& a) {
                 Value account = JavaArg(a, 0);
                 // Without an account object the chain stops here and the flags stay as they were.
                 if (!account.IsObject()) {
                     eng::Log::Info("[Pub-Huawei] AccountCallback authAccount == null");
                     return;
                 }
                 // Each getter used for the log text is a Java call that can throw, in which case
                 // the player query below is not reached.
                 datamodel::AuthAccount auth(account);
                 // The access and id tokens are secrets of the account: never logged.
                 eng::Log::Info("[Pub-Huawei] display name:" + auth.getDisplayName() +
                                " email:" + auth.getEmail() + " uid:" + auth.getUid() +
                                " openId:" + auth.getOpenId() + " unionId:" + auth.getUnionId() +
                                " serviceCountryCode:" + auth.getServiceCountryCode());
                 eng::Log::Info("账号认证成功，登录成功");
                 auto& sdk = HuaweiGameSDK::Instance();
                 sdk.GetGamePlayer(std::make_shared<GetGamePlayerCallback>());
                 sdk.HasLogin = true;
             }},
            {"onActivityResult", [this](const Args& a) {
                 // Argument 1, Android's result code, is not read; success is judged later from
                 // the status inside the intent's JSON.
                 int32_t requestCode = JavaArg(a, 0).AsInt();
                 Value intent = JavaArg(a, 2);
                 // Checked ahead of the request code, so a result without an intent is logged as
                 // such whatever request it belongs to.
                 if (!intent.IsObject()) {
                     eng::Log::Info("[Pub-Huawei] AccountCallback intent == null");
                     return;
                 }
                 // Results of other activities can arrive here too; just the one started with
                 // kSignInRequestCode, 3000, is parsed.
                 if (requestCode != kSignInRequestCode) {
                     eng::Log::Info("[Pub-Huawei] AccountCallback unknown requestCode in onActivityResult");
                     return;
                 }
                 HandleSignInResult(datamodel::Intent(intent));
             }}};
}

// Has four endings: an empty text changes nothing, unreadable JSON throws, a nonzero status clears
// HasLogin, and status 0 starts init again.
void HuaweiGameSDK::AccountCallback::HandleSignInResult(const datamodel::Intent& intent) {
    std::string text = intent.getStringExtra("HUAWEIID_SIGNIN_RESULT");
    if (text.empty()) {
        eng::Log::Info("[Pub-Huawei] handleSignInResult SignIn result is empty");
        return;
    }
    // The starting 0 equals the success status, but it cannot be mistaken for one: the catch block
    // rethrows, so the test below sees a status that was really read.
    int32_t status = 0;
    try {
        Value result = eng::java::New("com.huawei.hms.support.account.result.AccountAuthResult")
                           .Call("fromJson", text)
                           .OrThrow();
        status = result.Call("getStatus").Call("getStatusCode").OrThrow().AsInt();
    } catch (...) {
        // Logged here for context and then passed on, so the failure also reaches whoever invoked
        // the callback.
        eng::Log::Info("[Pub-Huawei] handleSignInResult: Failed to convert json from signInResult.");
        throw;
    }
    auto& sdk = HuaweiGameSDK::Instance();
    if (status != 0) {
        eng::Log::Info("[Pub-Huawei] handleSignInResult: Sign in failed: " + std::to_string(status));
        sdk.HasLogin = false;
        return;
    }
    eng::Log::Info("[Pub-Huawei] handleSignInResult: Sign in success.");
    sdk.HasLogin = true;
    // Goes back to init instead of asking for the player directly: InitCallback's success calls
    // Login if no player is known, and the login's success makes the query.
    sdk.Init(std::make_shared<AntiAddictionCallback>(), std::make_shared<InitCallback>());
}

JavaListenerProxy::Methods HuaweiGameSDK::GetGamePlayerCallback::JavaMethods() {
    // Both outcomes of the query start init again with new listeners; they differ in the state
    // they leave, as success can record a player and failure clears HasLogin.
    return {{"onSuccess",
             [](const Args& a) {
                 eng::Log::Info("[Pub-Huawei] call GetGamePlayerCallback onSuccess");
                 auto& sdk = HuaweiGameSDK::Instance();
                 sdk.Init(std::make_shared<AntiAddictionCallback>(), std::make_shared<InitCallback>());
                 Value player = JavaArg(a, 0);
                 // A success without a player object has restarted init already, but leaves
                 // hasPlayer and the stored open id untouched.
                 if (!player.IsObject()) return;
                 sdk.hasPlayer = true;
                 std::string openId = datamodel::Player(player).getOpenId();
                 eng::Log::Info("[Pub-Huawei] call GetGamePlayerCallback onSuccess, openId=" + openId);
                 // Kept for SavePlayerInfo, which puts it into the role it reports.
                 sdk.SetOpenId(openId);
             }},
            {"onFailure", [](const Args& a) {
                 auto& sdk = HuaweiGameSDK::Instance();
                 sdk.HasLogin = false;
                 sdk.Init(std::make_shared<AntiAddictionCallback>(), std::make_shared<InitCallback>());
                 eng::Log::Info("[Pub-Huawei] call GetGamePlayerCallback onFailure, code = " +
                                std::to_string(JavaArg(a, 0).AsInt()) +
                                ", message=" + JavaArg(a, 1).AsString());
             }}};
}

JavaListenerProxy::Methods HuaweiGameSDK::CheckUpdateCallback::JavaMethods() {
    // Of the four callbacks only this one acts; the other three just leave a line in the log.
    return {{"onUpdateInfo",
             [](const Args& a) {
                 Value intent = JavaArg(a, 0);
                 if (!intent.IsObject()) return;
                 datamodel::Intent in(intent);
                 // A missing status reads as 0, which is not kUpdateAvailable, so it ends the
                 // check like any other status. With 7 the update info is read and the dialog is
                 // opened.
                 int32_t status = in.getIntExtra("status", 0);
                 eng::Log::Info("[Pub-Huawei] CheckUpdateCallback OnUpdateInfo status: " +
                                std::to_string(status));
                 if (status != kUpdateAvailable) return;
                 // Passed on to the dialog as an opaque Java object; nothing on this side looks
                 // into it.
                 Value info = in.getSerializableExtra("updatesdk_update_info");
                 eng::Log::Info("[Pub-Huawei] start ShowUpdateDialog");
                 HuaweiGameSDK::Instance().ShowUpdateDialog(info, false);
             }},
            {"onMarketInstallInfo",
             [](const Args&) { eng::Log::Info("[Pub-Huawei] CheckUpdateCallback onMarketInstallInfo"); }},
            {"onMarketStoreError",
             [](const Args&) { eng::Log::Info("[Pub-Huawei] CheckUpdateCallback onMarketStoreError"); }},
            {"onUpdateStoreError",
             [](const Args&) { eng::Log::Info("[Pub-Huawei] CheckUpdateCallback onUpdateStoreError"); }}};
}

JavaListenerProxy::Methods HuaweiGameSDK::SavePlayerRoleCallback::JavaMethods() {
    // Implements the same Java interface as listener::SavePlayerRoleListener, but writes the
    // outcome to the log where that class raises events.
    return {{"onSuccess", [](const Args&) { eng::Log::Info("[Pub-Huawei] SavePlayerInfo succee."); }},
            {"onFailure", [](const Args& a) {
                 eng::Log::Info(
                     "[Pub-Huawei] SavePlayerInfo failed, code:" + std::to_string(JavaArg(a, 0).AsInt()) +
                     " message:" + JavaArg(a, 1).AsString());
             }}};
}

}  // namespace huawei
