/*
 * Passes the engine's component callbacks on to the channel, payment and ad layers, with channel
 * setup in Awake ahead of the login in Start.
 */
#include "publishing/core/pub_manager.h"

#include "engine/input.h"
#include "engine/log.h"
#include "publishing/ads/vivo_ads_helper.h"
#include "publishing/core/sdk_android.h"
#include "publishing/payment/sdk_payment.h"

void PubManager::Awake() {
    eng::Log::Info("[Pub] PubManager Awake");
    // Keeps the object through scene changes, so that OnDestroy does not tear down the ads at each
    // one.
    eng::GameObject::DontDestroyOnLoad(gameObject());
    SDKAndroid& sdk = SDKAndroid::Instance();
    sdk.OnCheckUpdate();
    sdk.Init();
    sdk.OnUserAgreed();
}

void PubManager::Start() {
    eng::Log::Info("[Pub] PubManager Start");
    SDKAndroid::Instance().OnStartLogin();
    // Paid orders the order server had not confirmed when the game last ran.
    pendingRecheck_ = SDKPayment::Instance().RecheckPendingOrders();
}

void PubManager::Update() {
    if (eng::Input::GetKeyDown(eng::KeyCode::Escape)) SDKAndroid::Instance().OnAppExit();
}

void PubManager::OnDestroy() {
    VivoAdsHelper::Instance().DestroyVivoAds();
}
