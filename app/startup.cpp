#include "app/startup.h"

#include <filesystem>

#include "app/app_main.h"
#include "app/game_manager.h"
#include "config/data_manager.h"
#include "core/file_path.h"
#include "core/global_variable.h"
#include "core/resource_manager.h"
#include "core/singleton.h"
#include "core/timer_manager.h"
#include "engine/application.h"
#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "meta/login_ui.h"
#include "save/atomic_file.h"
#include "save/game_data.h"
#include "save/save_failures.h"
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
    void Arm() {
        TimerManager::Instance().Schedule(0.5f, TimerTickCallback::Bind(this, &TableWatch::Check), true);
    }

  private:
    void Check(Timer*) {
        TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &TableWatch::Check));
        auto& dm = DataManager::Instance();
        if (dm.LoadCount() >= DataManager::kTableCount) return;
        std::vector<std::string> failed = dm.FailedTables();
        if (failed.empty())
            failed.push_back(std::to_string(DataManager::kTableCount - dm.LoadCount()) + " tables");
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
// Texts for the title screen, said once it is up.
std::vector<std::string> gNotices;
// Bumped by every start and every reset, so that a background watch of an
// earlier start ends instead of acting on the new one.
int gGeneration = 0;
bool gWatching = false;

const bool gResetHooked = [] {
    SingletonRegistry::AddResetHook([] {
        ++gGeneration;
        gWatching = false;
        gNotices.clear();
    });
    return true;
}();

void Notice(int32_t textId) {
    gNotices.push_back(Language::GetLanguage(textId));
}

void Toast(int32_t textId) {
    if (PopWordUI::Instance().itemObj)
        PopWordUI::Instance().Pop(Language::GetLanguage(textId));
    else
        Notice(textId);
}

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

template <class T>
void LogFault(const eng::Task<T>& task, const std::string& what) {
    try {
        task.Result();
    } catch (const std::exception& e) {
        eng::Log::Error(what + ": " + e.what());
    } catch (...) {
        eng::Log::Error(what);
    }
}

// Keeps an unreadable file under a name of its own, so that nothing
// overwrites the evidence.
void SetAsideFile(const std::string& file) {
    std::string error;
    const std::string to = save::SetAside(file, &error);
    if (to.empty())
        eng::Log::Error("could not set aside " + file + ": " + error);
    else
        eng::Log::Warning("the unreadable " + file + " is kept as " + to);
}

// The backup is loaded where it lies and only then copied over the main file
// (atomically): a full disk can fail the copy, never the backup itself.
// `lost` is set when a backup was there but did not read.
bool LoadBackup(const std::string& path, bool& lost) {
    const std::string bak = save::BakPathOf(path);
    if (!save::FileExists(bak)) return false;
    auto& data = GameData::Instance();
    data.ClearFailedLoad();
    if (data.LoadFile(bak) != GameDataLoad::Loaded) {
        data.ClearFailedLoad();
        SetAsideFile(bak);
        lost = true;
        return false;
    }
    const auto file = save::ReadWholeFile(bak);
    std::string error = file.error;
    if (file.status != save::FileReadStatus::Ok || !save::WriteFileAtomic(path, file.bytes, &error)) {
        eng::Log::Error("could not copy the backup back to " + path + ": " + error);
        // A write that failed is told by the save-failure notice.
        if (file.status != save::FileReadStatus::Ok) Notice(Language::cundangwufaxieru);
    }
    return true;
}

enum class CloudAnswer { Copy, None, Failed };

// A check that fails or does not answer in time is no answer.
eng::Task<CloudAnswer> AskCloud(std::string key) {
    auto check = save::GetCloudSave()->CheckSaveExist(key);
    if (!co_await eng::WithTimeout(check, kCloudTimeoutSeconds)) {
        eng::Log::Warning("[CloudSave] no answer from the cloud save about " + key);
        co_return CloudAnswer::Failed;
    }
    if (check.IsFaulted()) {
        LogFault(check, "cloud save check failed");
        co_return CloudAnswer::Failed;
    }
    co_return check.Result() ? CloudAnswer::Copy : CloudAnswer::None;
}

// Downloads the cloud copy beside the save, loads it from there and only then
// puts it in place. False when it cannot be had or does not read.
eng::Task<bool> LoadFromCloud(std::string path, std::string key) {
    const std::string copy = path + ".cloud";
    std::error_code ec;
    fs::remove(copy, ec);
    auto download = save::GetCloudSave()->DownloadSaveFile(copy, key);
    if (!co_await eng::WithTimeout(download, kCloudTimeoutSeconds)) {
        eng::Log::Error("cloud save download of " + key + " did not finish in time");
        co_return false;
    }
    if (download.IsFaulted()) {
        LogFault(download, "cloud save download failed");
        co_return false;
    }
    auto& data = GameData::Instance();
    data.ClearFailedLoad();
    const GameDataLoad loaded = data.LoadFile(copy);
    if (loaded != GameDataLoad::Loaded) {
        if (loaded == GameDataLoad::Unreadable) SetAsideFile(copy);
        data.ClearFailedLoad();
        co_return false;
    }
    const auto file = save::ReadWholeFile(copy);
    std::string error = file.error;
    if (file.status != save::FileReadStatus::Ok || !save::WriteFileAtomic(path, file.bytes, &error)) {
        eng::Log::Error("could not write the cloud copy to " + path + ": " + error);
        // A write that failed is told by the save-failure notice.
        if (file.status != save::FileReadStatus::Ok) Notice(Language::cundangwufaxieru);
    }
    fs::remove(copy, ec);
    co_return true;
}

// Not a coroutine: the answer's source lives in the message box's callback
// only, so that a box that goes unanswered drops the waiting watch.
eng::Task<bool> AskToUseCopy() {
    eng::TaskCompletionSource<bool> answer;
    auto task = answer.task();
    MessageBoxUI::Instance().OpenMassageConfim("云端有存档，是否使用云端存档?",
                                               [answer](bool yes) { answer.TrySetResult(yes); });
    return task;
}

// While the cloud state of the save is not known, asks again once a minute
// of real time. A copy found is offered; the mark goes when the cloud says
// it has none, the copy was read, or the player declined it.
eng::Task<void> WatchCloud(std::string path, std::string key, bool askNow) {
    if (gWatching) co_return;
    gWatching = true;
    const int generation = gGeneration;
    const auto current = [generation] { return generation == gGeneration; };
    if (!askNow) co_await eng::Delay(kCloudRetrySeconds);
    while (current() && IsCloudStateUnknown(key)) {
        const CloudAnswer answer = co_await AskCloud(key);
        if (!current()) co_return;
        if (answer == CloudAnswer::None) {
            SetCloudUnknown(key, false);
            break;
        }
        if (answer == CloudAnswer::Copy) {
            const bool yes = co_await AskToUseCopy();
            if (!current()) co_return;
            if (!yes) {
                SetCloudUnknown(key, false);
                break;
            }
            if (co_await LoadFromCloud(path, key)) {
                if (!current()) co_return;
                SetCloudUnknown(key, false);
                gLastSource = SaveSource::Cloud;
                LoginUI::Instance().Open();
                break;
            }
            if (!current()) co_return;
            Toast(Language::yunduanduqushibai);
        }
        co_await eng::Delay(kCloudRetrySeconds);
    }
    if (current()) gWatching = false;
}
}  // namespace

std::string CloudUnknownKey(const std::string& saveKey) {
    return save::CloudUnknownKey(saveKey);
}
bool IsCloudStateUnknown(const std::string& saveKey) {
    return save::IsCloudStateUnknown(saveKey);
}
SaveSource LastSaveSource() {
    return gLastSource;
}
const std::vector<std::string>& PendingNotices() {
    return gNotices;
}
std::vector<std::string> TakeNotices() {
    return std::exchange(gNotices, {});
}

void InstallSaveFailureNotice() {
    save::SetSaveFailureHandler([](const save::FailedSave&) {
        if (eng::MainThreadDispatcher::IsMainThread())
            Toast(Language::cundangwufaxieru);
        else
            eng::MainThreadDispatcher::Enqueue([] { Toast(Language::cundangwufaxieru); });
    });
}

std::shared_ptr<save::CloudSave> GuardUploads(std::shared_ptr<save::CloudSave> inner) {
    return std::make_shared<UploadGuard>(std::move(inner));
}

eng::Task<SaveSource> LoadPlayerSave() {
    ++gGeneration;
    gWatching = false;
    gNotices.clear();
    auto& data = GameData::Instance();
    const std::string key = data.FileName;
    const std::string path = FilePath::GetDataFilePath(key, false);

    // A main file that is missing or does not read falls back on the backup;
    // a file that does not read is kept aside, never overwritten.
    bool lost = false;
    SaveSource found = SaveSource::NewPlayer;
    switch (data.Load()) {
        case GameDataLoad::Loaded:
            found = SaveSource::Local;
            break;
        case GameDataLoad::Unreadable:
            SetAsideFile(path);
            lost = true;
            [[fallthrough]];
        case GameDataLoad::Missing:
            if (LoadBackup(path, lost)) found = SaveSource::Backup;
            break;
    }
    if (found != SaveSource::NewPlayer) {
        // An earlier start went on without the cloud's answer: keep asking.
        if (IsCloudStateUnknown(key)) WatchCloud(path, key, true);
        co_return gLastSource = found;
    }

    // Nothing local reads: the cloud copy, if the cloud can say. Until it
    // has said, uploads of the save stay held back.
    SetCloudUnknown(key, true);
    const CloudAnswer answer = co_await AskCloud(key);
    if (answer == CloudAnswer::None) SetCloudUnknown(key, false);
    if (answer == CloudAnswer::Copy) {
        if (co_await LoadFromCloud(path, key)) {
            SetCloudUnknown(key, false);
            co_return gLastSource = SaveSource::Cloud;
        }
        Notice(Language::yunduanduqushibai);
    }
    data.ClearFailedLoad();
    data.Init();
    if (lost) Notice(Language::xinwanjia);
    // It was just asked: again in a minute.
    if (IsCloudStateUnknown(key)) WatchCloud(path, key, false);
    co_return gLastSource = SaveSource::NewPlayer;
}

}  // namespace startup

namespace {
// The panels start-up opens must come up: a bundle that is missing or refused
// would leave the loading text on screen for ever. Like a broken table, it
// ends the game naming the bundle. Once all are up, start-up's notices show.
// A routine of the application object: it looks after each frame's
// deliveries, in the frame a panel comes up (a test may close it again
// before the next frame starts).
eng::Routine WatchStartupPanels() {
    struct Need {
        const char* bundle;
        const char* path;
        bool seen = false;
    };
    std::vector<Need> needs = {
        {"UIRoot_uipkg", "UIRoot_uipkg"},
        {"PopWordUI_uipkg", "UIRoot_uipkg/Camera/UITips/PopWordUI"},
        {"MaskUI_uipkg", "UIRoot_uipkg/Camera/UITips/MaskUI"},
        {"LoginUI_uipkg", "UIRoot_uipkg/Camera/UIParent/LoginUI"},
    };
    for (int frame = 0; frame < startup::kPanelFrames; ++frame) {
        bool all = true;
        for (auto& n : needs) {
            n.seen = n.seen || eng::GameObject::FindPath(n.path, true) != nullptr;
            all = all && n.seen;
        }
        // The notices wait for the toast's binding (a frame after its object).
        if (all && PopWordUI::Instance().itemObj) {
            for (const auto& text : startup::TakeNotices()) PopWordUI::Instance().Pop(text);
            co_return;
        }
        co_await eng::NextFrame{};
    }
    for (const auto& n : needs) {
        if (n.seen) continue;
        eng::Application::FatalError(std::string("The title screen could not be shown: the bundle ") +
                                     n.bundle + " is missing or was refused; the installation is damaged.");
        co_return;
    }
}

eng::Task<void> StartupRoutine() {
    if (Language::Type != 1) Language::ChangeTableLanguage();
    co_await startup::LoadPlayerSave();
    PopWordUI::Instance().Open();
    MaskUI::Instance().Open();
    ResourceManager::Instance().CreateResource(GlobalVariable::HudTextName);
    ResourceManager::Instance().CreateResource("unitbase_modelpkg");
    LoginUI::Instance().Open();
    if (AppMain::sInstance) AppMain::sInstance->StartCoroutine(WatchStartupPanels());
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
