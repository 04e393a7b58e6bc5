/*
 * Works out which listed files are out of date, fetches them one at a time and records each result
 * in the local md5 list. CompareLists fills the local and the pending list; DownLoadData works
 * through a copy of the pending one, and each finished download starts the next from its callback.
 * Records go through saveLocalVersion, which writes localVersionData back to disk, so the
 * comparison has to run before a download. The downloader component only fetches and saves; the
 * checksum test and the replacement happen in the manager's callback.
 */
#include "net/updata_data_manger.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "config/data_manager.h"
#include "core/crypto.h"
#include "core/file_path.h"
#include "core/file_utils.h"
#include "engine/http.h"
#include "engine/log.h"

namespace {

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t at = text.find(sep, pos);
        out.push_back(text.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
        if (at == std::string::npos) return out;
        pos = at + 1;
    }
}

// Sizes are compared first because this form of std::equal reads as many characters from `b` as
// `a` has. The casts matter since tolower is undefined for negative char values other than EOF.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsTableName(const std::string& stem) {
    const auto& names = DataManager::TXT_NAME_ARRAY;
    return std::find(names.begin(), names.end(), stem) != names.end();
}

// Adds a list entry whose name is safe to use as a file name; others are
// skipped with a warning.
void AddChecked(Md5List& list, const std::string& name, const std::string& md5) {
    if (!IsPlainFileName(name)) {
        eng::Log::Warning("UpdataDataManger: skipped list entry with a bad file name \"" + name + "\"");
        return;
    }
    list.Set(name, md5);
}

}  // namespace

void Md5List::Set(const std::string& name, const std::string& md5) {
    for (auto& e : entries_) {
        if (e.first == name) {
            e.second = md5;
            return;
        }
    }
    entries_.emplace_back(name, md5);
}

// The pointer refers into the vector, so it must not be used after a Set, Erase or Clear on the
// list.
const std::string* Md5List::Find(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.first == name) return &e.second;
    return nullptr;
}

bool Md5List::Erase(const std::string& name) {
    return std::erase_if(entries_, [&](const Entry& e) { return e.first == name; }) > 0;
}

std::string Md5List::ToText() const {
    std::string out;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i) out += '#';
        out += entries_[i].first + ":" + entries_[i].second;
    }
    return out;
}

// Besides path separators this refuses ":", which also separates name and md5 in the list text.
// ".." is refused anywhere, so "a..b" fails too. The cast lets bytes from 0x80 up pass, which a
// signed char would hold as negative and thus below 0x20.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find("..") != std::string::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

std::string UpdataDataManger::LocalListPath() const {
    return FilePath::GetDataFilePath(localres + md5File, false);
}

std::string UpdataDataManger::LocalFilePath(const std::string& name) const {
    return FilePath::GetDataFilePath(localres + name, false);
}

// Both branches pass an empty server text, so CompareLists logs the address and returns false, and
// this call starts no download.
void UpdataDataManger::StartCheckDataUpdate(const std::string& url) {
    UpdateURL = url;
    const std::string listPath = LocalListPath();
    if (FileUtils::FileExists(listPath)) {
        CheckUpdataFile("", FileUtils::LoadStringFile(listPath));
    } else {
        FileUtils::ensureFolder(listPath);
        CheckUpdataFile("", "");
    }
}

// DownLoadData takes its list by value, so updateVersionData stays complete while the working copy
// shrinks.
void UpdataDataManger::CheckUpdataFile(std::string serverText, const std::string& localText) {
    if (CompareLists(std::move(serverText), localText)) DownLoadData(updateVersionData);
}

bool UpdataDataManger::CompareLists(std::string serverText, const std::string& localText) {
    if (serverText.empty()) {
        eng::Log::Error(" httperror   url=" + UpdateURL);
        return false;
    }
    if (serverText.back() == '#') serverText.pop_back();
    localVersionData.Clear();
    updateVersionData.Clear();
    const std::vector<std::string> serverEntries = Split(serverText, '#');
    if (localText.empty()) {
        for (const auto& entry : serverEntries) {
            auto parts = Split(entry, ':');
            if (parts.size() == 2) AddChecked(updateVersionData, parts[0], parts[1]);
        }
    } else {
        for (const auto& entry : Split(localText, '#')) {
            auto parts = Split(entry, ':');
            if (parts.size() >= 2) localVersionData.Set(parts[0], parts[1]);
        }
        for (const auto& entry : serverEntries) {
            auto parts = Split(entry, ':');
            if (parts.size() < 2) continue;
            const std::string& name = parts[0];
            const std::string& md5 = parts[1];
            // A name with ".bytes" in it counts only if the part before its first dot is a known
            // table name; other names, such as scripts, are not filtered here.
            if (name.find(".bytes") != std::string::npos && !IsTableName(name.substr(0, name.find('.'))))
                continue;
            const std::string* local = localVersionData.Find(name);
            // Up to date needs both an equal md5 and the file on disk, so a deleted file is
            // fetched again. A name still recorded as pending cannot match a real checksum, since
            // the placeholder has 8 characters and an md5 in hex has 32.
            if (local && *local == md5 && FileUtils::FileExists(LocalFilePath(name))) continue;
            AddChecked(updateVersionData, name, md5);
        }
    }
    maxDataNum = static_cast<int32_t>(updateVersionData.Size());
    updateDataNameList.clear();
    for (const auto& [name, md5] : updateVersionData.Entries()) {
        constexpr std::string_view lua = ".lua";
        if (name.size() >= lua.size() && name.compare(name.size() - lua.size(), lua.size(), lua) == 0)
            updateDataNameList.push_back(name.substr(0, name.size() - lua.size()));
    }
    return true;
}

// Handles the first entry and calls itself from the download callback with the rest, until an
// empty list ends in UpdataDataOK. A failed file ends the chain: the entries behind it are not
// tried.
void UpdataDataManger::DownLoadData(Md5List files) {
    if (files.Empty()) {
        UpdataDataOK();
        return;
    }
    const std::string name = files.Entries().front().first;
    const std::string md5 = files.Entries().front().second;
    const std::string url = UpdateURL + "/" + name;
    // Recorded as pending first, so an interrupted download is fetched again
    // by the next check. The old copy stays until the new one is known good.
    saveLocalVersion(name, kPendingMd5);
    const std::string target = LocalFilePath(name);
    // Placed beside the target, so the rename below stays within one folder and puts the finished
    // file in place in a single step.
    const std::string fetched = target + ".download";
    FileUtils::ensureFolder(target);
    auto progress = [this](const std::string& tip, float fraction) { sendLoadingEvent(tip, fraction); };
    DownLoadHelper::GetInstance()->StartDownload(
        url, fetched, target,
        [this, files, name, md5, url, fetched, target](bool ok) mutable {
            if (ok) {
                auto bytes = FileUtils::LoadByteFile(fetched);
                std::string got = bytes ? crypto::Md5Hex(std::string_view(
                                              reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                                        : std::string();
                // An unreadable file takes the same path as a wrong checksum. Letter case is
                // ignored, so a list with upper-case hex digits still matches.
                if (!bytes || !EqualNoCase(got, md5)) {
                    eng::Log::Error("DownLoadData   md5 mismatch " + url);
                    ok = false;
                } else {
                    std::error_code ec;
                    std::filesystem::rename(fetched, target, ec);
                    if (ec) {
                        eng::Log::Error("DownLoadData   cannot replace " + target + ": " + ec.message());
                        ok = false;
                    }
                }
            }
            if (!ok) {
                FileUtils::DeleteFile(fetched);
                eng::Log::Error("DownLoadData   error " + url);
                return;
            }
            // The real md5 is recorded only after the rename; until the new file is in place, the
            // list still shows it as pending.
            saveLocalVersion(name, md5);
            files.Erase(name);
            DownLoadData(std::move(files));
        },
        progress);
}

// Rewrites the whole list file from localVersionData, so entries missing in memory are lost on
// disk as well.
void UpdataDataManger::saveLocalVersion(const std::string& name, const std::string& md5) {
    localVersionData.Set(name, md5);
    FileUtils::SaveStringFile(LocalListPath(), localVersionData.ToText());
}

// --- downloader ------------------------------------------------------------------

namespace {
eng::Ref<DownLoadHelper>& CurrentHelper() {
    static eng::Ref<DownLoadHelper> current;
    return current;
}
}  // namespace

DownLoadHelper* DownLoadHelper::GetInstance() {
    eng::GameObject* app = eng::GameObject::Find("AppMain", true);
    if (!app) {
        app = eng::GameObject::Create("AppMain");
        eng::GameObject::DontDestroyOnLoad(app);
    }
    // The returned helper is the one just added; Current() gives the one that was stored while the
    // reference was empty.
    auto* helper = app->AddComponent<DownLoadHelper>();
    if (!CurrentHelper()) CurrentHelper() = eng::Ref<DownLoadHelper>(helper);
    return helper;
}

DownLoadHelper* DownLoadHelper::Current() {
    return CurrentHelper().get();
}

void DownLoadHelper::StartDownload(const std::string& url, const std::string& saveFile, const std::string&,
                                   Done done, Progress progress) {
    eng::HttpRequest request;
    request.url = url;
    request.timeoutSeconds = 120;
    eng::HttpCall call = eng::GetHttpClient()->Send(std::move(request));
    // The callback captures no `this`, so it does not depend on the helper still existing. Only a
    // reply without a transport error and with status exactly 200 counts, so a 204 is a failure;
    // saving the body can still turn the result to false. Progress is reported once, at the end
    // and before `done`.
    call.response.ContinueWith([url, saveFile, done = std::move(done),
                                progress = std::move(progress)](eng::Task<eng::HttpResponse> t) {
        const eng::HttpResponse& res = t.Result();
        bool ok = res.error == eng::HttpError::None && res.status == 200;
        if (!ok) {
            eng::Log::Warning(
                "DownLoadHelper: " + url + " gave " +
                (res.error != eng::HttpError::None ? res.errorText : "HTTP " + std::to_string(res.status)));
        } else {
            ok = FileUtils::SaveFileByteArray(saveFile,
                                              std::vector<uint8_t>(res.body.begin(), res.body.end()));
        }
        if (progress) progress(url, ok ? 1.0f : 0.0f);
        if (done) done(ok);
    });
}

// --- update manager --------------------------------------------------------------

bool UpdateManager::isRoadedLua = false;
bool UpdateManager::isShowSuggestUpdata = true;

void UpdateManager::NewCheckClientAndRes() {
    (void)UpdataDataManger::Instance();
    eng::Log::Error("backInfo");
}

void UpdateManager::checkErrorBack(const std::string& info) {
    eng::Log::Error("checkErrorBack=" + info);
}
