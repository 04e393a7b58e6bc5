#include "app/startup.h"

#include <filesystem>

#include "config/data_manager.h"
#include "app/game_manager.h"
#include "core/file_path.h"
#include "core/global_variable.h"
#include "core/resource_manager.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "core/timer_manager.h"
#include "meta/login_ui.h"
#include "save/game_data.h"
#include "save/save_seams.h"
#include "ui/language.h"
#include "ui/mask_ui.h"
#include "ui/message_box_ui.h"
#include "ui/pop_word_ui.h"

namespace fs = std::filesystem;

namespace {
void FailTables(const std::vector<std::string>& names) {
    std::string list;
    for (auto& n : names) list += (list.empty() ? "" : ", ") + n;
    eng::Log::Error("design tables failed to load: " + list);
    eng::Application::FatalError("The game's design tables could not be loaded (" + list +
                                 "); the installation is damaged.");
}

// Checks, once the deliveries are due, that every table came in.
class TableWatch {
public:
    static TableWatch& Get() {
        static TableWatch w;
        return w;
    }
    void Arm() { TimerManager::Instance().Schedule(0.5f, TimerTickCallback::Bind(this, &TableWatch::Check), true); }

private:
    void Check(Timer*) {
        TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &TableWatch::Check));
        auto& dm = DataManager::Instance();
        if (dm.LoadCount() >= DataManager::kTableCount) return;
        std::vector<std::string> failed = dm.FailedTables();
        if (failed.empty()) failed.push_back(std::to_string(DataManager::kTableCount - dm.LoadCount()) + " tables");
        FailTables(failed);
    }
};
}  // namespace

void StartTableLoad(std::function<void()> done) {
    // A table missing from the resources would never call back: name it now.
    std::vector<std::string> missing;
    for (const auto& name : DataManager::TXT_NAME_ARRAY)
        if (eng::Resources::ResolveFile("ResTxt/" + name).empty()) missing.push_back(name);
    if (!missing.empty()) {
        FailTables(missing);
        return;
    }
    DataManager::Instance().LoadAllData([done](const std::any&) {
        if (done) done();
    });
    TableWatch::Get().Arm();
}

namespace startup {
namespace {
SaveSource gLastSource = SaveSource::NewPlayer;

class UploadGuard : public save::CloudSave {
public:
    explicit UploadGuard(std::shared_ptr<save::CloudSave> inner) : inner_(std::move(inner)) {}
    eng::Task<void> UploadSaveFile(const std::string& path, const std::string& key) override {
        if (IsCloudStateUnknown(key)) {
            eng::Log::Warning("[CloudSave] upload of " + key + " held back: the cloud copy is not known yet");
            return eng::Task<void>::FromResult();
        }
        return inner_->UploadSaveFile(path, key);
    }
    eng::Task<bool> CheckSaveExist(const std::string& key) override { return inner_->CheckSaveExist(key); }
    eng::Task<void> DownloadSaveFile(const std::string& path, const std::string& key) override {
        return inner_->DownloadSaveFile(path, key);
    }
    eng::Task<void> ForgetSave(const std::string& key) override { return inner_->ForgetSave(key); }

private:
    std::shared_ptr<save::CloudSave> inner_;
};

void SetCloudUnknown(const std::string& key, bool unknown) {
    if (unknown)
        eng::PlayerPrefs::SetInt(CloudUnknownKey(key), 1);
    else
        eng::PlayerPrefs::DeleteKey(CloudUnknownKey(key));
    eng::PlayerPrefs::Save();
}

// Sets an unreadable file aside so that nothing overwrites the evidence.
void SetAside(const std::string& path) {
    std::error_code ec;
    fs::rename(path, path + ".bad", ec);
    if (ec) eng::Log::Error("could not set aside " + path + ": " + ec.message());
}

bool TryBackup(const std::string& path) {
    std::string bak = path + ".bak";
    std::error_code ec;
    if (!fs::exists(bak, ec)) return false;
    fs::copy_file(bak, path, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    if (GameData::Instance().Load() == GameDataLoad::Loaded) return true;
    SetAside(path);
    return false;
}

// Downloads the cloud copy and loads it. False when anything fails.
eng::Task<bool> LoadFromCloud(const std::string& path, const std::string& key) {
    auto cloud = save::GetCloudSave();
    auto download = cloud->DownloadSaveFile(path, key);
    bool answered = co_await eng::WithTimeout(download, kCloudTimeoutSeconds);
    if (!answered || download.IsFaulted()) {
        if (download.IsFaulted()) {
            try {
                download.Result();
            } catch (const std::exception& e) {
                eng::Log::Error(std::string("cloud save download failed: ") + e.what());
            }
        }
        co_return false;
    }
    std::error_code ec;
    if (!fs::exists(path, ec)) co_return false;
    if (GameData::Instance().Load() == GameDataLoad::Loaded) co_return true;
    SetAside(path);
    co_return false;
}

// The cloud answered late (after start-up went on with a new player): offer
// the copy it has.
void OfferLateCloudCopy(const std::string& path, const std::string& key) {
    MessageBoxUI::Instance().OpenMassageConfim("云端有存档，是否使用云端存档?", [path, key](bool yes) {
        if (!yes) return;
        LoadFromCloud(path, key).ContinueWith([](eng::Task<bool> t) {
            if (t.IsCompletedSuccessfully() && t.Result()) {
                gLastSource = SaveSource::Cloud;
                LoginUI::Instance().Open();
            }
        });
    });
}
void WhenCloudAnswers(const eng::Task<bool>& check, const std::string& path, const std::string& key) {
    check.ContinueWith([path, key](eng::Task<bool> t) {
        // A failed check is no answer: the mark stays for the next start.
        if (t.IsFaulted()) return;
        SetCloudUnknown(key, false);
        if (t.Result()) OfferLateCloudCopy(path, key);
    });
}

void AskCloudInBackground(const std::string& path, const std::string& key) {
    WhenCloudAnswers(save::GetCloudSave()->CheckSaveExist(key), path, key);
}
}  // namespace

std::string CloudUnknownKey(const std::string& saveKey) { return "VeskCloudStateUnknown" + saveKey; }
bool IsCloudStateUnknown(const std::string& saveKey) { return eng::PlayerPrefs::GetInt(CloudUnknownKey(saveKey), 0) != 0; }
SaveSource LastSaveSource() { return gLastSource; }

std::shared_ptr<save::CloudSave> GuardUploads(std::shared_ptr<save::CloudSave> inner) {
    return std::make_shared<UploadGuard>(std::move(inner));
}

eng::Task<SaveSource> LoadPlayerSave() {
    auto& data = GameData::Instance();
    const std::string key = data.FileName;
    const std::string path = FilePath::GetDataFilePath(key, false);
    std::error_code ec;

    if (fs::exists(path, ec)) {
        SaveSource found = SaveSource::NewPlayer;
        if (data.Load() == GameDataLoad::Loaded) {
            found = SaveSource::Local;
        } else {
            SetAside(path);
            if (TryBackup(path)) found = SaveSource::Backup;
        }
        if (found != SaveSource::NewPlayer) {
            // An earlier start may have gone on without the cloud's answer:
            // ask again in the background, so the mark can clear.
            if (IsCloudStateUnknown(key)) AskCloudInBackground(path, key);
            co_return gLastSource = found;
        }
    }

    // No usable local file: ask the cloud, but never wait for ever.
    SetCloudUnknown(key, true);
    auto cloud = save::GetCloudSave();
    auto check = cloud->CheckSaveExist(key);
    bool answered = co_await eng::WithTimeout(check, kCloudTimeoutSeconds);
    if (answered) {
        SetCloudUnknown(key, false);
        bool exists = false;
        if (check.IsFaulted()) {
            try {
                check.Result();
            } catch (const std::exception& e) {
                eng::Log::Error(std::string("cloud save check failed: ") + e.what());
            }
        } else {
            exists = check.Result();
        }
        if (exists && co_await LoadFromCloud(path, key)) co_return gLastSource = SaveSource::Cloud;
    } else {
        eng::Log::Warning("[CloudSave] no answer from the cloud save; going on with the local state");
        WhenCloudAnswers(check, path, key);
    }
    data.Init();
    co_return gLastSource = SaveSource::NewPlayer;
}

}  // namespace startup

namespace {
eng::Task<void> StartupRoutine() {
    if (Language::Type != 1) Language::ChangeTableLanguage();
    co_await startup::LoadPlayerSave();
    PopWordUI::Instance().Open();
    MaskUI::Instance().Open();
    ResourceManager::Instance().CreateResource(GlobalVariable::HudTextName);
    ResourceManager::Instance().CreateResource("unitbase_modelpkg");
    LoginUI::Instance().Open();
    if (auto* main = LogicMainScene::MainScene()) main->ScheduleDesignResolution();
}
}  // namespace

void RunStartupRoutine() {
    auto task = StartupRoutine();
    task.ContinueWith([](eng::Task<void> t) {
        if (!t.IsFaulted()) return;
        try {
            t.Result();
        } catch (const std::exception& e) {
            eng::Log::Error(std::string("[Application Update] start-up failed: ") + e.what());
        }
    });
}
