/*
 * Mirrors save files and texts into a cloud store, using the preferences as memory: one entry per
 * key holds the store id, another the mark of an unsent save. An upload passes from Debounced, or
 * later from FlushWhenDue or RetryDirty, through StartUpload, which queues it behind the key's
 * previous one, to PerformUpload, which waits for the login and talks to the store. Loads and
 * checks wait for the login too. The login itself lists earlier files while a restore is owed, and
 * uploads stay held back until that listing succeeds.
 */
#include "publishing/core/cloud_save_script.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "publishing/core/cloud_save_names.h"
#include "publishing/core/pub_data_track.h"
#include "publishing/core/toast_notification.h"
#include "save/atomic_file.h"

namespace {
namespace fs = std::filesystem;
using platform::CloudClientError;
using platform::CloudServerError;
using platform::FailureMessage;
using platform::FailureText;

std::string Fmt(std::string text, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string slot = "{" + std::to_string(i) + "}";
        // The search resumes after the inserted text, so an argument that contains its own slot is
        // not replaced again. For example "Read {0} bytes" with "12" becomes "Read 12 bytes".
        for (size_t at = text.find(slot); at != std::string::npos;
             at = text.find(slot, at + args[i].size())) {
            text.replace(at, slot.size(), args[i]);
        }
    }
    return text;
}

// 36 characters: 32 lower-case hexadecimal digits in groups of 8-4-4-4-12.
std::string NewGuid() {
    std::random_device rd;
    std::string hex;
    for (int i = 0; i < 4; ++i) {
        char buf[9];
        // The zero padding makes each draw exactly eight digits, so four draws fill the 32 that
        // the substr calls below rely on. The ninth byte of the buffer holds the terminator.
        std::snprintf(buf, sizeof buf, "%08x", rd());
        hex += buf;
    }
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20, 12);
}

// Text uploads are ASCII: anything else becomes "?" (one per character).
std::string Ascii(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // For the two bytes C3 A9 the first gives the "?" and the second, whose top bits are 10,
        // is skipped by the loop below. A stray run of continuation bytes also gives a single "?".
        out += '?';
        // Skip the continuation bytes of a UTF-8 character.
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
    }
    return out;
}

// Decides how a failure is treated: Client and Server failures of the store are logged and may be
// retried or softened into an empty answer, while Other is passed on to the caller.
enum class Kind { Client, Server, Other };
// Rethrows the stored exception to learn its type. The pointer must not be null, since rethrowing
// a null one is undefined, so callers test for a failure first.
Kind KindOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const CloudClientError&) {
        return Kind::Client;
    } catch (const CloudServerError&) {
        return Kind::Server;
    } catch (...) {
        return Kind::Other;
    }
}
// The store no longer has a file of that id.
bool NoSuchFile(std::exception_ptr e) {
    // A server failure does not count even if its text carries the same code, so a stored id is
    // given up only on a client failure.
    if (KindOf(e) != Kind::Client) return false;
    const std::string m = FailureMessage(e);
    return m.find("code: 3") != std::string::npos || m.find("code: 5") != std::string::npos;
}

void SavePrefs() {
    eng::PlayerPrefs::Save();
}

// Splits the stored list at line feeds and drops empty pieces, so "a\n\nb" gives a and b. A key
// must not contain a line feed itself, or it would be read back as two keys.
std::vector<std::string> DirtyKeys() {
    std::vector<std::string> keys;
    const std::string all = eng::PlayerPrefs::GetString(CloudSaveScript::VESKCloudDirtyKeys);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        if (end > start) keys.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}
// Writes the list in the form DirtyKeys reads. An empty list removes the preference instead of
// storing an empty text.
void SetDirtyKeys(const std::vector<std::string>& keys) {
    std::string all;
    for (const auto& k : keys) all += (all.empty() ? "" : "\n") + k;
    if (all.empty())
        eng::PlayerPrefs::DeleteKey(CloudSaveScript::VESKCloudDirtyKeys);
    else
        eng::PlayerPrefs::SetString(CloudSaveScript::VESKCloudDirtyKeys, all);
}

std::string TimeText(int64_t unix) {
    return std::to_string(unix);
}

// Runs a task nobody awaits, logging instead of leaving its failure unseen.
void Detach(eng::Task<void> task, std::string what) {
    // The text is captured by copy because the continuation can run after Detach has returned.
    task.ContinueWith([what](eng::Task<void> t) {
        if (auto e = t.Exception()) eng::Log::Warning("[CloudSave] " + what + ": " + FailureText(e));
    });
}
}  // namespace

// --- login -------------------------------------------------------------------

eng::Task<void> CloudSaveScript::VESKLogin(std::string userId) {
    // The flag is set only at the end of a login, so a second call made while the first is still
    // running starts another login and takes over initializationTask_.
    if (isInitialized_) co_return;
    eng::Task<void> task = InitializeVESK(std::move(userId));
    initializationTask_ = task;
    co_await task;
    // A later login may have replaced this one; its own end decides.
    if (initializationTask_.state() != task.state()) co_return;
    isInitialized_ = true;
    // Marks left by an earlier run are sent now that uploads can pass EnsureInitialized. It is
    // detached so that the login does not wait for these uploads.
    Detach(RetryDirty(""), "sending marked saves");
}

// Settles the identity in a fixed order: the stored id, then the one passed in, then the device's,
// then a new guid. The choice is stored before the network login, so a failed attempt is repeated
// with the same id and no second identity arises. The steps after it build on each other: external
// login, opening the store, persona, then the owed restore.
eng::Task<void> CloudSaveScript::InitializeVESK(std::string userId) {
    std::exception_ptr failure;
    try {
        co_await platform::AccountService::InitializeFeatures();
        std::string id;
        const std::string device = eng::Application::deviceUniqueIdentifier();
        if (!eng::PlayerPrefs::GetString(VESKUserIdKey).empty()) {
            id = eng::PlayerPrefs::GetString(VESKUserIdKey);
            eng::Log::Info("[CloudSave] VESK Login Use Existing UserId : " + id);
        } else {
            id = userId;
            if (id.empty()) {
                id = device;
                eng::Log::Info("[CloudSave] VESK Login Use DeviceUniqueIdentifier : " + id);
            }
            if (id.empty()) {
                id = NewGuid();
                eng::Log::Info("[CloudSave] VESK Login Create New Guid : " + id);
            }
            eng::PlayerPrefs::SetString(VESKUserIdKey, id);
            // Owed from now on: a login that fails before the listing, or a
            // listing that fails, must not turn into "no earlier files".
            if (!device.empty() && id == device) eng::PlayerPrefs::SetInt(VESKRestorePending, 1);
            SavePrefs();
        }
        eng::Log::Info("[CloudSave] VESK ExternalLogin Actually UserId : " + id);
        co_await platform::AccountService::ExternalLogin(id);
        co_await platform::CloudFileStore::Initialize(true);
        co_await GetPersonaId();
        // RestoreSave lists without calling EnsureInitialized, which matters here: that call would
        // wait for the very login that is running it.
        if (IsRestorePending()) {
            // The login stands without it; the next check lists again.
            bool restored = true;
            try {
                co_await RestoreSave();
            } catch (...) {
                restored = false;
            }
            if (!restored)
                eng::Log::Warning("[CloudSave] the restore waits for a listing of the cloud's files");
        }
        PubDataTrack::Instance().UserSet(TrackProps{{"VESK_USER_ID", id}});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        ToastNotification::Show("网络未连接，请检查后重试！");
        eng::Log::Error("[Toast] " + FailureText(failure));
        // Passed on after the toast, so that VESKLogin does not reach the line that sets
        // isInitialized_ and those waiting in EnsureInitialized learn of the failure.
        std::rethrow_exception(failure);
    }
}

// Takes the first persona listed and makes one only when the list is empty, so repeated logins do
// not add personas. It needs the external login to have gone through.
eng::Task<void> CloudSaveScript::GetPersonaId() {
    std::vector<platform::Persona> personas = co_await platform::AccountService::ListPersonas();
    platform::Persona persona;
    if (!personas.empty())
        persona = personas.front();
    else
        persona = co_await platform::AccountService::CreatePersona("", "default", "");
    personaId_ = persona.id;
    eng::Log::Info("[CloudSave] VESK Login use personaId :" + personaId_);
}

// With no login started yet this looks again on every drain, so a caller may wait as long as
// nobody calls VESKLogin. After a failed login the finished task stays in initializationTask_, and
// callers get its failure until another login replaces it.
eng::Task<void> CloudSaveScript::EnsureInitialized() {
    if (isInitialized_) co_return;
    while (!initializationTask_.Valid()) co_await eng::NextDrain{};
    eng::Log::Info("[CloudSave] VESK Login Try to execute initializationTask");
    // A local handle keeps this caller on the login it found, even if a later VESKLogin replaces
    // the member during the wait.
    eng::Task<void> task = initializationTask_;
    co_await task;
}

// --- uploads -------------------------------------------------------------------

eng::Task<void> CloudSaveScript::UploadSaveFile(std::string path, std::string key) {
    // Files and texts share one debounce window per key, since Debounced goes by the cloud name
    // and not by the kind of body.
    return Debounced(Body{true, std::move(path)}, std::move(key));
}

eng::Task<void> CloudSaveScript::UploadSaveJson(std::string body, std::string key) {
    return Debounced(Body{false, std::move(body)}, std::move(key));
}

// Accepts the first call for a name and holds back those that follow within the window. With the
// default 1.5 seconds and an accepted call at 10.0, calls at 10.5 and 11.0 are both skipped, the
// second replaces the first in pending_, and the flush sends it on the first drain after 11.5. A
// skipped call completes at once, while an accepted one completes with its upload and fails with
// it.
eng::Task<void> CloudSaveScript::Debounced(Body body, std::string key) {
    const std::string name = CloudName(key);
    const double now = eng::Time::time();
    auto it = debounceTimers_.find(name);
    if (it != debounceTimers_.end() && now - it->second <= debounceTime_ + eng::Time::kEpsilon) {
        eng::Log::Info(std::string("[CloudSave] Debounce: ") +
                       (body.isFile ? "UploadSaveFile" : "UploadSaveJson") + " call skipped for " + key);
        // Sent once the window has passed, unless an accepted call comes
        // first; marked meanwhile, so a quit before then sends it at the next
        // login.
        pending_[name] = Pending{body, key};
        MarkDirty(key, body);
        // One flush loop per name is enough: further skipped calls only replace the pending_
        // entry, which the running loop looks up anew on each drain.
        if (!flushing_[name]) {
            flushing_[name] = true;
            Detach(FlushWhenDue(name), "the trailing upload of " + key);
        }
        co_return;
    }
    // The window starts when a call is accepted, whatever becomes of its upload. The pending entry
    // is dropped because this call carries newer data.
    debounceTimers_[name] = now;
    pending_.erase(name);
    // Marked before it starts: a kill before the store's answer sends it at
    // the next login.
    MarkDirty(key, body);
    eng::Task<bool> upload = StartUpload(std::move(body), key);
    // A success shows that the store can be reached, so the other marked keys get their turn. This
    // key is left out, as it has just been sent.
    if (co_await upload) Detach(RetryDirty(key), "sending marked saves");
}

eng::Task<void> CloudSaveScript::FlushWhenDue(std::string name) {
    for (;;) {
        co_await eng::NextDrain{};
        auto p = pending_.find(name);
        // The entry is gone when an accepted call or ForgetSave has removed it, and then there is
        // nothing left to send.
        if (p == pending_.end()) break;
        const auto t = debounceTimers_.find(name);
        if (t != debounceTimers_.end() &&
            eng::Time::time() - t->second <= debounceTime_ + eng::Time::kEpsilon)
            continue;
        // The job is taken out and the flag lowered before the upload is awaited, so a call
        // skipped during the upload can store a new entry and start its own loop. The flush does
        // not restart the debounce window.
        Pending job = std::move(p->second);
        pending_.erase(p);
        flushing_[name] = false;
        eng::Log::Info("[CloudSave] Debounce: sending the last skipped call for " + job.key);
        eng::Task<bool> upload = StartUpload(std::move(job.body), job.key);
        co_await upload;
        co_return;
    }
    flushing_[name] = false;
}

// Chains the uploads of one name. If A is running, B waits for A and a later C waits for B, so
// inflight_ needs to hold just the newest. By the time C runs, the id that A may have stored is in
// the preferences, and C replaces that file instead of creating another.
eng::Task<bool> CloudSaveScript::StartUpload(Body body, std::string key) {
    const std::string name = CloudName(key);
    eng::Task<bool> before;
    if (auto it = inflight_.find(name); it != inflight_.end() && !it->second.IsCompleted())
        before = it->second;
    eng::Task<bool> upload = UploadAfter(std::move(before), std::move(body), std::move(key));
    inflight_[name] = upload;
    return upload;
}

eng::Task<bool> CloudSaveScript::UploadAfter(eng::Task<bool> before, Body body, std::string key) {
    // The handle is not valid when StartUpload found no unfinished upload, and then this one
    // begins without waiting.
    if (before.Valid()) {
        try {
            co_await before;
        } catch (...) {
            // Its failure is its own; this one goes on.
        }
    }
    eng::Task<bool> upload = PerformUpload(std::move(body), std::move(key));
    co_return co_await upload;
}

// Makes one attempt and calls itself again for a retry. It returns true only when the store took
// the bytes; false means the file is missing, the upload was held back or the budget is used up,
// and other failures are thrown. The mark count is read before the first wait, so that a save
// marked during any later wait is noticed at the end.
eng::Task<bool> CloudSaveScript::PerformUpload(Body body, std::string key) {
    // What is sent below is no older than every mark made so far (a file is
    // read anew, a text is the latest given).
    const uint64_t covered = marks_[key];
    // The file is read after this wait, so an upload asked for before the login finished sends
    // what the file holds afterwards.
    co_await EnsureInitialized();
    const std::string name = CloudName(key);
    const char* what = body.isFile ? "file" : "json";
    std::string bytes;
    if (body.isFile) {
        if (!fs::exists(body.pathOrText)) {
            eng::Log::Info("[CloudSave] Save file path is invalid.");
            // Nothing to send, now or later.
            if (marks_[key] == covered) ClearDirty(key);
            co_return false;
        }
        const save::FileRead read = save::ReadWholeFile(body.pathOrText);
        // A file that exists but cannot be read differs from a missing one: the mark is kept for a
        // later try. The throw lies outside the try block below, so it uses none of the retry
        // budget.
        if (read.status != save::FileReadStatus::Ok)
            throw std::runtime_error("could not read " + body.pathOrText + ": " + read.error);
        bytes.assign(read.bytes.begin(), read.bytes.end());
        eng::Log::Info(Fmt("[CloudSave] Read {0} bytes from file.", {std::to_string(bytes.size())}));
    } else {
        bytes = Ascii(body.pathOrText);
    }
    // Nobody has seen the cloud's copy yet: it must not be replaced.
    if (save::IsCloudStateUnknown(key)) {
        eng::Log::Warning("[CloudSave] upload of " + key + " held back: the cloud copy is not known yet");
        MarkDirty(key, body);
        co_return false;
    }
    // The earlier files are not known yet: a new file would stand beside them.
    if (IsRestorePending()) {
        eng::Log::Warning("[CloudSave] upload of " + key +
                          " held back: the cloud's files are not listed yet");
        MarkDirty(key, body);
        co_return false;
    }

    // Kept in a variable and handled after the block, because the retry has to co_await and the
    // language forbids that inside a catch handler.
    std::exception_ptr failure;
    try {
        std::string id = eng::PlayerPrefs::GetString(name);
        bool create = id.empty();
        if (!create) {
            std::exception_ptr gone;
            try {
                co_await platform::CloudFileStore::ReplaceFile(id, bytes);
                eng::Log::Info(std::string("[CloudSave] Update ") + what +
                               " to VESK successfully, saveId is " + id);
            } catch (...) {
                gone = std::current_exception();
            }
            // Only a missing file leads on to creating a new one. Any other failure goes to the
            // outer handler, since creating then could leave two files for one key.
            if (gone && !NoSuchFile(gone)) std::rethrow_exception(gone);
            if (gone) {
                eng::Log::Warning("[CloudSave] the cloud file " + id + " of " + key +
                                  " is gone; making it anew");
                create = true;
            }
        }
        if (create) {
            // The old id stays in the preferences until the store has answered with a new one. It
            // is saved at once, because losing it would make the next upload create a second file.
            id = co_await platform::CloudFileStore::CreateFile(name, bytes);
            eng::PlayerPrefs::SetString(name, id);
            SavePrefs();
            eng::Log::Info(std::string("[CloudSave] Save ") + what + " to VESK successfully, saveId is " +
                           id);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Example for the mark count: if covered is 3 and another save marks the key during the
    // transfer, the count is 4, the two differ and the mark stays. Without such a save it is still
    // 3 and the mark is cleared. Success also refills the budget for all keys.
    if (!failure) {
        retryCount_ = kRetryBudget;
        // A save marked while these bytes were on their way is still to go.
        if (marks_[key] == covered) ClearDirty(key);
        co_return true;
    }
    const Kind kind = KindOf(failure);
    // No retry for these. The mark made before the upload has not been cleared, so the key can
    // still be sent later.
    if (kind == Kind::Other) std::rethrow_exception(failure);
    eng::Log::Error(Fmt(std::string("[CloudSave] failed to save ") + what + ", name {0}, " +
                            (kind == Kind::Client ? "clientEx" : "serverEx") + ": {1}",
                        {name, FailureText(failure)}));
    // Marking raises the count, for example from 3 to 4, and the retry reads its own covered value
    // after that. A successful retry therefore matches the count and can clear the mark.
    MarkDirty(key, body);
    // With a full budget of 3 an upload gets four attempts: the failures bring the count to 2, 1
    // and 0, and the fourth one ends here. From then on each upload of any key has a single
    // attempt until one succeeds.
    if (retryCount_ == 0) co_return false;
    --retryCount_;
    co_return co_await PerformUpload(std::move(body), std::move(key));
}

// Stores what is needed to repeat the upload after a restart: "f" and the path, or "j" and the
// whole text. The count in marks_ lives only in this process and serves to compare marks, while
// the preference is what survives a quit.
void CloudSaveScript::MarkDirty(const std::string& key, const Body& body) {
    ++marks_[key];
    eng::PlayerPrefs::SetString(VESKCloudDirty + key, (body.isFile ? "f" : "j") + body.pathOrText);
    auto keys = DirtyKeys();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    SetDirtyKeys(keys);
    SavePrefs();
}

void CloudSaveScript::ClearDirty(const std::string& key) {
    // Without a mark there is nothing to rewrite, which spares a save of the preferences.
    if (!eng::PlayerPrefs::HasKey(VESKCloudDirty + key)) return;
    eng::PlayerPrefs::DeleteKey(VESKCloudDirty + key);
    auto keys = DirtyKeys();
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
    SetDirtyKeys(keys);
    SavePrefs();
}

bool CloudSaveScript::IsDirty(const std::string& key) {
    return eng::PlayerPrefs::HasKey(VESKCloudDirty + key);
}

// One after another, each within the shared budget; a key held back stays
// marked.
eng::Task<void> CloudSaveScript::RetryDirty(std::string except) {
    // The loop runs over a list read once at the start, so marks set or cleared during the waits
    // below do not disturb it. A pending key is skipped because its flush will send it.
    for (const std::string& key : DirtyKeys()) {
        if (key == except || pending_.count(CloudName(key))) continue;
        // One on its way reads the file anew and settles the mark itself.
        if (auto it = inflight_.find(CloudName(key)); it != inflight_.end() && !it->second.IsCompleted())
            continue;
        const std::string value = eng::PlayerPrefs::GetString(VESKCloudDirty + key);
        // The value is empty when another upload cleared the mark while this loop was waiting. An
        // unknown first letter cannot be turned into a body, so that mark is dropped.
        if (value.empty() || (value[0] != 'f' && value[0] != 'j')) {
            ClearDirty(key);
            continue;
        }
        eng::Log::Info("[CloudSave] sending the marked " + key + " again");
        eng::Task<bool> upload = StartUpload(Body{value[0] == 'f', value.substr(1)}, key);
        // Awaiting here keeps the uploads one at a time. A failure that PerformUpload throws ends
        // the loop, and the keys not yet reached keep their marks.
        co_await upload;
    }
}

// --- downloads and checks ------------------------------------------------------

// The bytes of the key's cloud file. A stored id whose file is gone is
// forgotten, so that the next upload makes the file anew.
eng::Task<std::string> CloudSaveScript::Load(std::string key, bool file) {
    co_await EnsureInitialized();
    const std::string name = CloudName(key);
    const std::string id = eng::PlayerPrefs::GetString(name);
    const char* what = file ? "file" : "json";
    if (id.empty())
        eng::Log::Info(std::string("[CloudSave] SaveId is empty, upload save") + (file ? "File" : "Json") +
                       " firstly");
    std::exception_ptr failure;
    std::string bytes;
    try {
        bytes = co_await platform::CloudFileStore::LoadBytes(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const Kind kind = KindOf(failure);
        if (kind != Kind::Other)
            eng::Log::Error(Fmt(std::string("[CloudSave] failed to load ") + what + ", id {0}, " +
                                    (kind == Kind::Client ? "clientEx" : "serverEx") + ": {1}",
                                {id, FailureText(failure)}));
        // The stored id is compared again because an upload may have put a new one there during
        // the wait, and deleting that would lose track of the new file.
        if (!id.empty() && NoSuchFile(failure) && eng::PlayerPrefs::GetString(name) == id) {
            eng::PlayerPrefs::DeleteKey(name);
            SavePrefs();
        }
        std::rethrow_exception(failure);
    }
    eng::Log::Info(std::string("[CloudSave] Download ") + what + " from VESK successfully, saveId is " + id);
    co_return bytes;
}

// Load throws before the disk is touched, so a failed download leaves the local file as it was.
eng::Task<void> CloudSaveScript::DownloadSaveFile(std::string path, std::string key) {
    const std::string bytes = co_await Load(key, true);
    std::error_code ec;
    // A bare file name has an empty parent and needs no folder. An error in making the folder is
    // not reported here; it shows up as a failure of the write below.
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    std::string error;
    const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!save::WriteFileAtomic(path, view, &error))
        throw std::runtime_error("could not write " + path + ": " + error);
    eng::Log::Info(Fmt("[CloudSave] Saved {0} bytes to file: {1}", {std::to_string(bytes.size()), path}));
}

// Store failures become an empty text, so a caller cannot tell them from an empty save. Failures
// of kind Other are thrown.
eng::Task<std::string> CloudSaveScript::DownloadSaveJson(std::string key) {
    std::string text;
    std::exception_ptr failure;
    try {
        text = co_await Load(key, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (KindOf(failure) == Kind::Other) std::rethrow_exception(failure);
        co_return std::string();
    }
    co_return Ascii(text);
}

// Has three outcomes: true when the file loads, false when no id is stored or the store has no
// such file, and a throw for everything else. A caller must not take the throw for "no save", as
// the cloud copy may well exist.
eng::Task<bool> CloudSaveScript::CheckSaveExist(std::string key) {
    co_await EnsureInitialized();
    if (IsRestorePending()) {
        // Without the list an empty id says nothing: this check fails too.
        co_await RestoreSave();
        // PerformUpload held uploads back while the restore was owed. They can go now, and they
        // are detached so that the check does not wait for them.
        Detach(RetryDirty(""), "sending marked saves");
    }
    const std::string name = CloudName(key);
    const std::string id = eng::PlayerPrefs::GetString(name);
    if (id.empty()) co_return false;
    std::exception_ptr failure;
    // The check loads the whole file and discards the bytes, so it costs as much as a download.
    try {
        (void)co_await platform::CloudFileStore::LoadBytes(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        eng::Log::Info("[CloudSave] Download file from VESK successfully, saveId is " + id);
        co_return true;
    }
    const Kind kind = KindOf(failure);
    if (kind == Kind::Other) std::rethrow_exception(failure);
    eng::Log::Error(Fmt(std::string("[CloudSave] failed to load file, id {0}, ") +
                            (kind == Kind::Client ? "clientEx" : "serverEx") + ": {1}",
                        {id, FailureText(failure)}));
    if (NoSuchFile(failure)) {
        eng::Log::Error(Fmt("[CloudSave] No Save, Could Create New Save!!! id {0}, message: {1}",
                            {id, FailureMessage(failure)}));
        // As in Load, only the id that was tried is forgotten, not one stored during the wait.
        if (eng::PlayerPrefs::GetString(name) == id) {
            eng::PlayerPrefs::DeleteKey(name);
            SavePrefs();
        }
        co_return false;
    }
    std::rethrow_exception(failure);
}

// --- listing, restore, deletes ------------------------------------------------

eng::Task<std::vector<CloudFileEntry>> CloudSaveScript::ListOrFail() {
    std::vector<CloudFileEntry> list;
    std::exception_ptr failure;
    try {
        list = co_await platform::CloudFileStore::ListFiles();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const Kind kind = KindOf(failure);
        if (kind != Kind::Other)
            eng::Log::Error(std::string("[CloudSave] failed to list files metadata, ") +
                            (kind == Kind::Client ? "clientEx" : "serverEx") + ": " + FailureText(failure));
        // Passed on after logging, so that RestoreSave stops before it settles anything.
        std::rethrow_exception(failure);
    }
    eng::Log::Info("[CloudSave] List VESK Save Item Successfully");
    co_return list;
}

// Turns store failures into an empty list. RestoreSave must use ListOrFail instead, because an
// empty list from a failed call would settle the owed restore with nothing found.
eng::Task<std::vector<CloudFileEntry>> CloudSaveScript::ListAllSave() {
    std::vector<CloudFileEntry> list;
    std::exception_ptr failure;
    try {
        list = co_await ListOrFail();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (KindOf(failure) == Kind::Other) std::rethrow_exception(failure);
        co_return std::vector<CloudFileEntry>{};
    }
    co_return list;
}

bool CloudSaveScript::IsRestorePending() {
    return eng::PlayerPrefs::GetInt(VESKRestorePending, 0) != 0;
}

bool CloudSaveScript::WellFormedEntry(const CloudFileEntry& e) {
    return cloudsave::WellFormedEntry(e.Name, e.SaveId);
}

// The listing comes first and throws on failure, before any preference has changed. It can be
// repeated freely, since ids already stored are left alone.
eng::Task<void> CloudSaveScript::RestoreSave() {
    const std::vector<CloudFileEntry> list = co_await ListOrFail();
    for (const auto& e : list) {
        // Only names of our own shape become preference keys.
        if (!WellFormedEntry(e)) {
            eng::Log::Warning(
                "[CloudSave] VESK CloudSave Restore skips an entry that is not a save of this game");
            continue;
        }
        // A stored id wins over a listed one. If two entries carry the same name and none is
        // stored, the first listed is taken and the second skipped.
        if (eng::PlayerPrefs::GetString(e.Name).empty()) {
            eng::PlayerPrefs::SetString(e.Name, e.SaveId);
            SavePrefs();
            eng::Log::Info(Fmt("[CloudSave] VESK CloudSave Restore Use, saveName: {0} , saveId: {1}",
                               {e.Name, e.SaveId}));
        }
        eng::Log::Info(
            Fmt("[CloudSave] VESK CloudSave Restore List, saveName: {0} , saveId: {1}", {e.Name, e.SaveId}));
        eng::Log::Info(
            Fmt("[CloudSave] VESK CloudSave Restore List, createTime: {0} , UpdateTime: {1} , Size:{2}",
                {TimeText(e.createdUnix), e.modifiedUnix ? TimeText(*e.modifiedUnix) : "",
                 e.size ? std::to_string(*e.size) : ""}));
    }
    // The mark goes last. A quit in the middle of the loop leaves the restore owed, and the next
    // listing fills in the ids still missing.
    if (IsRestorePending()) {
        eng::PlayerPrefs::DeleteKey(VESKRestorePending);
        SavePrefs();
    }
}

// Deletes in the store only. The preference that holds the id is not touched; ForgetSave does that
// for its key.
eng::Task<void> CloudSaveScript::DeleteSave(std::string id) {
    std::exception_ptr failure;
    try {
        co_await platform::CloudFileStore::DeleteFile(id, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    const Kind kind = KindOf(failure);
    if (kind != Kind::Other)
        eng::Log::Error(Fmt(std::string("failed to delete file, id {0}, ") +
                                (kind == Kind::Client ? "clientEx" : "serverEx") + ": {1}",
                            {id, FailureText(failure)}));
    std::rethrow_exception(failure);
}

// Deletes whatever is listed, without the shape check of RestoreSave, and stops at the first
// deletion that fails. Stored ids remain, so a later upload finds its file gone and creates a new
// one.
eng::Task<void> CloudSaveScript::DeleteAllSave() {
    const std::vector<CloudFileEntry> list = co_await ListAllSave();
    for (const auto& e : list) {
        co_await DeleteSave(e.SaveId);
        eng::Log::Info("[CloudSave] VESK CloudSave Delete SaveId :" + e.SaveId);
    }
}

// The order matters: drop the waiting call, let the running upload end, then read the id, delete
// the file and clear the preferences. Reading the id earlier could miss one that the upload is
// about to store, and its file would stay in the cloud.
eng::Task<void> CloudSaveScript::ForgetSave(std::string key) {
    const std::string name = CloudName(key);
    pending_.erase(name);
    std::exception_ptr failure;
    try {
        // An upload still on its way may be about to store a new id.
        if (auto it = inflight_.find(name); it != inflight_.end()) {
            // A handle of its own is held across the wait, because the map entry can be replaced
            // meanwhile.
            eng::Task<bool> upload = it->second;
            try {
                co_await upload;
            } catch (...) {
            }
        }
        co_await EnsureInitialized();
        const std::string id = eng::PlayerPrefs::GetString(name);
        if (!id.empty()) {
            std::exception_ptr gone;
            try {
                co_await DeleteSave(id);
                eng::Log::Info("[CloudSave] VESK CloudSave Delete SaveId :" + id);
            } catch (...) {
                gone = std::current_exception();
            }
            // A file already gone counts as deleted. Any other failure skips the lines below, so
            // the id and the mark are kept.
            if (gone && !NoSuchFile(gone)) std::rethrow_exception(gone);
        }
        eng::PlayerPrefs::DeleteKey(name);
        // Without this, RetryDirty would send the save again and bring the cloud copy back.
        ClearDirty(key);
        SavePrefs();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        eng::Log::Warning("[CloudSave] the cloud copy of " + key +
                          " was not deleted: " + FailureText(failure));
}

// --- the save data's seam ------------------------------------------------------

namespace {
// Waits for a task and turns its failure into a warning. The key is taken by value because the
// coroutine can outlive the caller's string.
eng::Task<void> Quietly(eng::Task<void> task, std::string key) {
    std::exception_ptr failure;
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) eng::Log::Warning("[CloudSave] upload of " + key + " not done: " + FailureText(failure));
}

// Forwards to the singleton and keeps no state of its own. Only uploads go through Quietly;
// failures of a check or a download reach the caller, who has to tell them from a missing save.
class ScriptCloudSave final : public save::CloudSave {
  public:
    eng::Task<void> UploadSaveFile(const std::string& path, const std::string& key) override {
        return Quietly(CloudSaveScript::Instance().UploadSaveFile(path, key), key);
    }
    eng::Task<bool> CheckSaveExist(const std::string& key) override {
        return CloudSaveScript::Instance().CheckSaveExist(key);
    }
    eng::Task<void> DownloadSaveFile(const std::string& path, const std::string& key) override {
        return CloudSaveScript::Instance().DownloadSaveFile(path, key);
    }
    eng::Task<void> ForgetSave(const std::string& key) override {
        return CloudSaveScript::Instance().ForgetSave(key);
    }
};
}  // namespace

std::shared_ptr<save::CloudSave> MakeCloudSaveOfScript() {
    return std::make_shared<ScriptCloudSave>();
}
