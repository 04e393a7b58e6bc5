#include "app/game_boot.h"

#include "app/app_main.h"
#include "app/panel_table.h"
#include "app/screen_links.h"
#include "app/script_commands.h"
#include "app/startup.h"
#include "battle/panels/battle_ui.h"
#include "battle/panels/run_panel_services.h"
#include "battle/run/battlelogic.h"
#include "core/asset_manager.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/game_camera.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "legacy/panels/legacy_services.h"
#include "meta/ad_manager.h"
#include "meta/game_set_ui.h"
#include "meta/login_ui.h"
#include "meta/new_open_tip_ui.h"
#include "meta/stage_ui.h"
#include "meta/tujian_ui.h"
#include "net/encrypt_helper.h"
#include "platform/install.h"
#include "platform/platform_config.h"
#include "platform/video_ads.h"
#include "publishing/core/anti_addiction_script.h"
#include "publishing/core/cloud_save_script.h"
#include "publishing/core/pub_data_track.h"
#include "publishing/core/pub_manager.h"
#include "publishing/core/sdk_android.h"
#include "publishing/core/sdk_ios.h"
#include "publishing/core/toast_notification.h"
#include "save/save_seams.h"

namespace {

// The run panels' advertisements and tracking: the game's.
class RunWithAds final : public NoRunAds {
  public:
    void ShowAd(const std::string& scene, std::function<void()> reward) override {
        AdManager::Instance().ShowAd(eng::Action(std::move(reward)), scene);
    }
    void Track(const std::string& event, const std::string& key, const std::string& value) override {
        AdManager& ads = AdManager::Instance();
        if (event == AdManager::EventAdsEnter && key == AdManager::PropertyKeyScene)
            ads.SendSceneEnter(value);
        else if (ads.trackEvent)
            ads.trackEvent(event, {{key, value}});
    }
};

// The rewarded-ad front's part of the main scene: it starts serving once this
// runs.
class AdFrontHost : public eng::Component {
    QORV_COMPONENT(AdFrontHost)
  public:
    AdFrontHost() = default;
    AdFrontHost(const AdFrontHost&) = default;
    void Start() override { AdManager::Instance().MarkStarted(); }
};

// The front asks the publishing facades through its own small interface.
class AndroidAdsFacade : public RewardedAdsFacade {
  public:
    bool IsRewardedAdsReady(const std::string& scene) override {
        return SDKAndroid::Instance().IsRewardedAdsReady(scene);
    }
    void HandleAdsShow(eng::Action done, bool mainThread, const std::string& scene) override {
        SDKAndroid::Instance().HandleAdsShow([done] { done(); }, mainThread, scene);
    }
};
class IOSAdsFacade : public RewardedAdsFacade {
  public:
    bool IsRewardedAdsReady(const std::string& scene) override {
        return SDKIOS::Instance().IsRewardedAdsReady(scene);
    }
    void HandleAdsShow(eng::Action done, bool mainThread, const std::string& scene) override {
        SDKIOS::Instance().HandleAdsShow([done] { done(); }, mainThread, scene);
    }
};

void InstallPublishing() {
    AdManager& ads = AdManager::Instance();
    ads.SetAndroidFacade(std::make_shared<AndroidAdsFacade>());
    ads.SetIOSFacade(std::make_shared<IOSAdsFacade>());
    ads.trackEvent = [](const std::string& event, const std::map<std::string, std::string>& props) {
        TrackProps p = TrackProps::object();
        for (auto& [k, v] : props) p[k] = v;
        PubDataTrack::Instance().SendTrackEvent(event, p);
    };
}

// The UI root, from its bundle; it survives scene loads so the panel manager
// can cache its layers once.
void BuildUiRoot() {
    auto tmpl = eng::Resources::Load<eng::GameObject>("BuildResData/ResUI/UIPKG/UIRoot_uipkg");
    if (!tmpl) {
        eng::Log::Error("UIRoot_uipkg: the UI root bundle is missing");
        return;
    }
    auto* root = eng::GameObject::Instantiate(*tmpl);
    root->SetName("UIRoot_uipkg");
    eng::GameObject::DontDestroyOnLoad(root);
}

void BuildMainScene() {
    AudioTools::CreateSceneObject();

    auto* mainRoot = eng::GameObject::Create("MainRoot");
    eng::GameObject::Create("AdManager", mainRoot)->AddComponent<AdFrontHost>();
    eng::GameObject::Create("EffectRoot", mainRoot);

    auto* mapRoot = eng::GameObject::Create("MapRoot");
    auto* cam = eng::GameObject::Create("Camera", mapRoot);
    cam->AddComponent<eng::Camera>();
}

// The legacy panels reach the battle screen, the ad front and the meta screens
// through these.
void InstallLegacyServices() {
    auto& s = LegacyServices::Instance();
    s.StartBattle = [](int32_t mapId) {
        Battlelogic::Instance().mapID = mapId;
        BattleUI::Instance().Open(true);
    };
    s.AddRunGold = [](int32_t gold) { Battlelogic::Instance().AddAndUpdateGold(gold); };
    s.EquipChoiceBack = [] { Battlelogic::Instance().EquipChoiceBack(); };
    s.ShowAd = [](const std::string& scene, std::function<void()> reward) {
        AdManager::Instance().ShowAd(eng::Action(std::move(reward)), scene);
    };
    s.Track = [](const std::string& event, const std::string& key, const std::string& value) {
        AdManager& ads = AdManager::Instance();
        if (event == AdManager::EventAdsEnter && key == AdManager::PropertyKeyScene)
            ads.SendSceneEnter(value);
        else if (ads.trackEvent)
            ads.trackEvent(event, {{key, value}});
    };
    s.OpenSettings = [] { GameSetUI::Instance().Open(false); };
    s.OpenCodex = [] { TujianUI::Instance().Open(); };
    s.MapId = [] { return Battlelogic::Instance().mapID; };
    s.Upgrades = [] {
        const Battlelogic& b = Battlelogic::Instance();
        return LegacyServices::RunUpgrades{b.UpItemLevel, b.MaxHCID, b.zyMaxID, b.ChangePosStartNum};
    };
    s.RestartBattle = [] {
        Battlelogic::Instance().ClearBattle();
        BattleUI::Instance().InitBattle();
    };
    s.LeaveBattle = [] { BattleUI::Instance().ClearBattleAndUI(); };
    s.ShowTeachHint = [] { BattleUI::Instance().ShowTeach(); };
    s.AddGoldEffect = [](int32_t gold) { BattleUI::Instance().AddGoldEff(gold); };
    s.GuideClickBack = [](int32_t step) { Battlelogic::Instance().GuidClickBack(step); };
    s.UnitSpace = [] { return Battlelogic::Instance().unit_transform.get(); };
    s.OpenTitle = [] { LoginUI::Instance().Open(); };
    s.OpenStageSelect = [] { StageUI::Instance().Open(); };
}

}  // namespace

void RegisterGameScenes() {
    auto& w = eng::World::Get();
    w.RegisterScene("MainScene", BuildMainScene);
    w.RegisterScene("LoginScene", [] {});
    w.RegisterScene("BattleScene", [] {});
}

void GameBoot() {
    // The platform's own settings first: a bad platform.json ends the start
    // (exit code 1) with the file and key named.
    platform::InstallStandIns();
    platform::PlatformConfig::Load();
    EncryptHelper::SetKey(platform::PlatformConfig::Get().storeKey);
    RegisterGameScriptCommands();
    // The game's own random source follows the engine's seed (--seed N), so a
    // headless run repeats exactly.
    BattleFuncion::SetRandomSeed(static_cast<int32_t>(eng::Random::startSeed()));
    RegisterGameScenes();
    GameCamera::InstallGlobalScriptsHooks();
    AssetManager::SetBattleScreenOpenQuery([] { return static_cast<bool>(BattleUI::Instance().host); });
    // The cloud save of the publishing layer, unless a test put its own.
    if (!save::CloudSaveInstalled()) save::SetCloudSave(MakeCloudSaveOfScript());
    save::SetCloudSave(startup::GuardUploads(save::GetCloudSave()));
    startup::InstallSaveFailureNotice();
    // The channel start begins the cloud login and does not wait for it.
    SDKAndroid::Instance().startCloudLogin = [] {
        CloudSaveScript::Instance().VESKLogin("").ContinueWith(
            [](eng::Task<void> t) { (void)t.Exception(); });
    };
    save::SetNewTipHandler([](int32_t type, int32_t id) { NewOpenTipUI::Instance().AddNewTip(type, id); });
    InstallPanelTable();
    LinkScreens();
    SetRunAds(std::make_shared<RunWithAds>());

    InstallLegacyServices();

    BuildUiRoot();
    InstallPublishing();
    // The publishing layer's toasts, on the engine's canvas of the first scene.
    ToastNotification::MakeDefault();
    // The real-name form: in this build it reports success at once and
    // hides itself when it starts.
    AntiAddictionScript::Create();
    // The publishing manager: its creation starts the channel.
    auto* pub = eng::GameObject::Create("PublishManager");
    eng::GameObject::DontDestroyOnLoad(pub);
    pub->AddComponent<PubManager>();

    auto* app = eng::GameObject::Create("AppMain");
    app->AddComponent<AppMain>();
}
