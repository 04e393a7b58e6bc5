/*
 * Answers account, identity-check and file-store calls from two JSON files and a blob per stored
 * file, all under one folder. Each call wraps its work in a closure and hands it to Answer, which
 * runs it on the I/O pool; what the closure throws comes back through the task. The login and the
 * open store are process-wide state under gMutex, and so are the files, so a closure loads,
 * changes and saves within one lock. A login has to come before the store is opened, and a
 * successful login closes the store again.
 */
#include "platform/cloud_services.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/application.h"
#include "engine/dispatch.h"
#include "engine/io_pool.h"
#include "engine/json_int.h"
#include "engine/own_files.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "platform/platform_config.h"

namespace platform {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Guards the files of the folder and the login state: the work runs on the
// I/O pool's threads.
std::mutex gMutex;
// Empty means nobody is logged in; RequireLogin, VerifyRealName and CheckPlayable test for that.
std::string gAccount;  // the logged-in account
bool gFeatures = false;
// True from a successful Initialize until the next login or Reset.
bool gStoreOpen = false;
std::map<std::string, int> gFailures;  // failures so far, by operation
// Counts calls of ExternalLogin, refused ones included. Atomic because it is raised and read
// without gMutex.
std::atomic<int> gLogins{0};

// Runs during static initialisation, so the hook is in place without a call from outside; the bool
// only gives the lambda something to initialise.
const bool gResetHooked = [] {
    eng::AddEngineResetHook([] { AccountService::Reset(); });
    return true;
}();

std::string Dir() {
    return (fs::path(eng::Application::platformDataPath()) / "cloud").string();
}
std::string AccountsFile() {
    return Dir() + "/accounts.json";
}
std::string IndexFile() {
    return Dir() + "/index.json";
}
std::string BlobFile(const std::string& id) {
    return Dir() + "/files/" + id;
}

// False means the file could not be read, and callers give that their own meaning: without
// accounts.json or index.json they start empty, while a missing blob is an error.
bool ReadAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

// A crash leaves the old file or the new one.
void WriteAll(const std::string& path, const std::string& bytes) {
    // On a first run the folder need not exist yet. Any error text becomes an exception, so code
    // after a WriteAll may assume the bytes are stored.
    std::string error = eng::files::MakeFolders(fs::path(path).parent_path().string());
    if (!error.empty() || !eng::files::ReplaceFile(path, bytes, &error))
        throw CloudServerError("code: 13, the store could not write " + path + ": " + error);
}

// Ids the store hands out are short runs of letters, digits and "-".
bool WellFormedId(const std::string& id) {
    // BlobFile joins the id to a path, so this also keeps "/" and "." out of file names:
    // "sav-000007" passes, "../index" does not.
    if (id.empty() || id.size() > 64) return false;
    // isalnum is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    return true;
}

// Whether this call of `op` fails ("fail" and "offline" modes), counting it.
bool Failing(const std::string& op, const std::string& mode) {
    if (mode == "ok") return false;
    const int times = PlatformConfig::Get().cloud.failTimes;
    std::lock_guard lock(gMutex);
    int& n = gFailures[op];
    // With failTimes 2 the first two calls find n at 0 and 1 and fail; the third finds 2 and
    // succeeds, as do later ones until Reset clears the counts. With 0 or less, every call in a
    // failing mode fails.
    if (times > 0 && n >= times) return false;
    ++n;
    return true;
}

// Runs `work` as the service answers: after the configured delay, on the I/O
// pool, handed back on the main thread. (No coroutine here: clang 14 cannot
// build this file's coroutines with coverage instrumentation.)
template <class T, class F>
eng::Task<T> Answer(F work) {
    auto job = [w = std::move(work)](const eng::IoCancel&) { return w(); };
    const double delay = PlatformConfig::Get().cloud.delay;
    if (delay <= 0) return eng::RunIo(std::move(job)).task;
    // The caller gets this source's task at once. The source is copied into both callbacks, which
    // outlive this call, and is completed when the pool's task ends.
    eng::TaskCompletionSource<T> src;
    eng::MainThreadDispatcher::RunAfter(delay, [src, job = std::move(job)]() mutable {
        eng::RunIo(std::move(job)).task.ContinueWith([src](eng::Task<T> t) {
            // Passed on before Result() is touched, so the caller gets the exception the work
            // threw; FailureText needs its type to name the kind.
            if (auto e = t.Exception()) {
                src.SetException(e);
            } else if constexpr (std::is_void_v<T>) {
                src.SetResult();
            } else {
                src.SetResult(t.Result());
            }
        });
    });
    return src.task();
}

// A file's `next`, when it is a whole number in 1..kMaxCloudId.
std::optional<int64_t> NextOf(const json& j) {
    // An absent next and one out of range give the same empty result, so the parsers test for the
    // key first to word the two differently.
    const auto it = j.find("next");
    if (it == j.end()) return std::nullopt;
    return eng::JsonIntIn(*it, 1, kMaxCloudId);
}
std::string NextOutOfRange() {
    return "next is not an id in 1.." + std::to_string(kMaxCloudId);
}

// Takes the id `next` names and moves it on; throws when none is left.
int64_t TakeId(int64_t& next, const std::string& file) {
    // The largest id is never handed out. With next at 2147483646 the call returns that and leaves
    // 2147483647, which NextOf still accepts when the file is read again; the call after that
    // throws.
    if (next >= kMaxCloudId) throw CloudServerError("code: 13, " + file + ": every id is taken");
    return next++;
}

// --- accounts ----------------------------------------------------------------
// Whether a user's record has the shape the service reads.
bool WellFormedUser(const json& user) {
    if (!user.is_object() || !user.contains("account") || !user["account"].is_string()) return false;
    const auto personas = user.find("personas");
    // A record without personas is accepted; ListPersonas and CreatePersona both cope with the
    // missing key.
    if (personas == user.end()) return true;
    if (!personas->is_array()) return false;
    for (const auto& p : *personas) {
        if (!p.is_object()) return false;
        // A missing text passes, since ListPersonas reads it with "" as the default. A present one
        // of another type does not, because value() would throw on it.
        for (const char* k : {"id", "displayName", "realm"})
            if (p.contains(k) && !p[k].is_string()) return false;
    }
    return true;
}

// Call with gMutex held, and keep it until WriteAll when changing the records; otherwise two pool
// threads could read the same next and hand out one id twice.
json LoadAccounts() {
    std::string text;
    if (!ReadAll(AccountsFile(), text)) return json{{"next", 1}, {"users", json::object()}};
    return AccountService::ParseAccounts(text, AccountsFile());
}
// Accounts and personas draw on one counter: starting empty, the first login gets "acc-000001" and
// its first persona "per-000002". Only the json in memory moves on, so the id is used up once the
// caller writes it.
std::string NextId(json& j, const char* prefix) {
    int64_t next = *NextOf(j);  // checked when the file was read
    const int64_t n = TakeId(next, AccountsFile());
    j["next"] = next;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s-%06lld", prefix, static_cast<long long>(n));
    return buf;
}
}  // namespace

json AccountService::ParseAccounts(const std::string& text, const std::string& file) {
    // The false turns exceptions off: broken text gives a discarded value, which fails is_object()
    // and is reported as damage.
    json j = json::parse(text, nullptr, false);
    const auto damaged = [&] {
        return CloudServerError("code: 13, " + file + ": the account service's records are damaged");
    };
    if (!j.is_object() || !j.contains("users") || !j["users"].is_object() || !j.contains("next") ||
        !j["next"].is_number_integer())
        throw damaged();
    for (const auto& [id, user] : j["users"].items())
        if (!WellFormedUser(user)) throw damaged();
    // A next that is no integer was refused above as damage; an integer such as 0 or 2147483648 is
    // reported as out of range.
    if (!NextOf(j)) throw CloudServerError("code: 13, " + file + ": " + NextOutOfRange());
    return j;
}

namespace {

// Takes gMutex itself, and one thread must not lock a std::mutex twice, so call it before taking
// the lock.
std::string RequireLogin() {
    std::lock_guard lock(gMutex);
    if (gAccount.empty()) throw CloudClientError("code: 16, not logged in");
    return gAccount;
}
// Users are keyed by external id, so finding an account id takes a walk over the records. The
// pointer leads into `accounts` and is good only while that json lives; null means no record.
json* UserOf(json& accounts, const std::string& account) {
    for (auto& [ext, user] : accounts["users"].items())
        if (user.is_object() && user.value("account", "") == account) return &user;
    return nullptr;
}

// --- the store's index -------------------------------------------------------
struct Index {
    std::vector<CloudFileStore::IndexEntry> files;
    int64_t next = 1;
};
Index LoadIndex() {
    Index idx;
    std::string text;
    if (!ReadAll(IndexFile(), text)) return idx;
    std::string why;
    if (!CloudFileStore::ParseIndex(text, idx.files, idx.next, &why))
        throw CloudServerError("code: 13, " + IndexFile() + ": " + why);
    return idx;
}
// Writes deleted entries too: Find needs them to answer "code: 3" instead of "code: 5". ParseIndex
// demands every key written here, so the two must change together.
void SaveIndex(const Index& idx) {
    json files = json::array();
    for (const auto& e : idx.files)
        files.push_back({{"id", e.id},
                         {"owner", e.owner},
                         {"name", e.name},
                         {"created", e.created},
                         {"modified", e.modified},
                         {"size", e.size},
                         {"deleted", e.deleted}});
    WriteAll(IndexFile(), json{{"next", idx.next}, {"files", files}}.dump(1));
}
// The caller's live file of that id; throws the store's "code: 3" / "code: 5".
CloudFileStore::IndexEntry& Find(Index& idx, const std::string& id, const std::string& owner) {
    if (!WellFormedId(id)) throw CloudClientError("code: 3, invalid file id \"" + id + "\"");
    for (auto& e : idx.files) {
        // Another player's file is passed over like a missing one and ends in "code: 5".
        if (e.id != id || e.owner != owner) continue;
        if (e.deleted) throw CloudClientError("code: 3, the file " + id + " was deleted");
        return e;
    }
    throw CloudClientError("code: 5, no file " + id);
}
// RequireLogin must have returned, and so released gMutex, before the lock below is taken. A
// missing login is thus reported ahead of an unopened store.
std::string RequireStore() {
    const std::string owner = RequireLogin();
    std::lock_guard lock(gMutex);
    if (!gStoreOpen) throw CloudClientError("code: 9, the store is not initialised");
    return owner;
}

}  // namespace

// Rethrowing reveals the type behind the pointer. Handlers are tried in order, so the specific
// kinds must stay above std::exception, which would catch them all. A null pointer throws nothing
// and gives "".
std::string FailureText(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const CloudClientError& x) {
        return std::string("CloudClientError: ") + x.what();
    } catch (const CloudServerError& x) {
        return std::string("CloudServerError: ") + x.what();
    } catch (const NetworkError& x) {
        return std::string("NetworkError: ") + x.what();
    } catch (const ServiceError& x) {
        return std::string("ServiceError: ") + x.what();
    } catch (const std::exception& x) {
        return std::string("Exception: ") + x.what();
    } catch (...) {
        return "unknown failure";
    }
    return "";
}

std::string FailureMessage(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const ServiceError& x) {
        // what() of a ServiceError also holds the code: "service error 30105: real name is empty"
        // there is just "real name is empty" here.
        return x.message();
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown failure";
    }
    return "";
}

// --- account service ---------------------------------------------------------
eng::Task<void> AccountService::InitializeFeatures() {
    return Answer<void>([] {
        std::lock_guard lock(gMutex);
        gFeatures = true;
    });
}

eng::Task<void> AccountService::ExternalLogin(const std::string& externalUserId) {
    gLogins++;
    const std::string mode = PlatformConfig::Get().cloud.login;
    // Decided on the caller's thread, so the failure count follows the order of the calls and not
    // the order in which pool threads run.
    const bool fail = Failing("login", mode);
    return Answer<void>([externalUserId, mode, fail] {
        if (fail && mode == "offline") throw NetworkError("network is unreachable (no connection)");
        if (fail) throw CloudServerError("code: 16, the external login was refused");
        if (externalUserId.empty()) throw CloudClientError("code: 3, an external login needs a user id");
        std::lock_guard lock(gMutex);
        json accounts = LoadAccounts();
        json& users = accounts["users"];
        // A new user's record is saved before gAccount is set, so a failed write leaves the former
        // login in place.
        if (!users.contains(externalUserId) || !users[externalUserId].is_object()) {
            users[externalUserId] = {{"account", NextId(accounts, "acc")}, {"personas", json::array()}};
            WriteAll(AccountsFile(), accounts.dump(1));
        }
        gAccount = users[externalUserId].value("account", "");
        gStoreOpen = false;
    });
}

eng::Task<std::vector<Persona>> AccountService::ListPersonas() {
    return Answer<std::vector<Persona>>([] {
        const std::string account = RequireLogin();
        std::lock_guard lock(gMutex);
        json accounts = LoadAccounts();
        std::vector<Persona> out;
        json* user = UserOf(accounts, account);
        // operator[] puts a null under a missing key, so a record without personas ends here with
        // an empty list; only the local copy changes.
        if (!user || !(*user)["personas"].is_array()) return out;
        for (auto& p : (*user)["personas"])
            if (p.is_object())
                out.push_back({p.value("id", ""), p.value("displayName", ""), p.value("realm", "")});
        return out;
    });
}

eng::Task<Persona> AccountService::CreatePersona(const std::string& displayName, const std::string& realm,
                                                 const std::string&) {
    // Equal names are not looked for, so each successful call adds another persona. The third
    // argument is not stored.
    return Answer<Persona>([displayName, realm] {
        const std::string account = RequireLogin();
        std::lock_guard lock(gMutex);
        json accounts = LoadAccounts();
        json* user = UserOf(accounts, account);
        if (!user) throw CloudServerError("code: 13, no record of the account");
        Persona p{NextId(accounts, "per"), displayName, realm};
        if (!(*user)["personas"].is_array()) (*user)["personas"] = json::array();
        (*user)["personas"].push_back({{"id", p.id}, {"displayName", p.displayName}, {"realm", p.realm}});
        WriteAll(AccountsFile(), accounts.dump(1));
        return p;
    });
}

eng::Task<bool> AccountService::VerifyRealName(const std::string& realName, const std::string& idNumber) {
    const RealNameConfig cfg = PlatformConfig::Get().realName;
    return Answer<bool>([cfg, realName, idNumber] {
        {
            // Tested by hand because RequireLogin would throw a CloudClientError, while this check
            // refuses with ServiceError.
            std::lock_guard lock(gMutex);
            if (gAccount.empty()) throw ServiceError(160104, "UserID is empty");
        }
        if (realName.empty()) throw ServiceError(30105, "real name is empty");
        if (cfg.verify == "error") throw ServiceError(cfg.verifyCode, "identity check refused");
        (void)idNumber;
        // Any verify setting besides "accept" and "error" gives false. An empty name was refused
        // before the setting was looked at.
        return cfg.verify == "accept";
    });
}

std::string AccountService::LoggedInAccount() {
    std::lock_guard lock(gMutex);
    return gAccount;
}
int AccountService::LoginCount() {
    return gLogins;
}
// Clears memory only; the files stay, so the same external id finds its account again at the next
// login.
void AccountService::Reset() {
    std::lock_guard lock(gMutex);
    gAccount.clear();
    gFeatures = false;
    gStoreOpen = false;
    gFailures.clear();
    gLogins = 0;
}

eng::Task<PlayableResponse> MinorProtection::CheckPlayable() {
    const RealNameConfig cfg = PlatformConfig::Get().realName;
    return Answer<PlayableResponse>([cfg] {
        {
            std::lock_guard lock(gMutex);
            if (gAccount.empty()) throw ServiceError(160104, "UserID is empty");
        }
        if (cfg.playable == "error") throw ServiceError(cfg.playableCode, "playable check refused");
        const bool yes = cfg.playable == "yes";
        // Any setting besides "yes" and "error" gives false, with the text {"playable":false}.
        return PlayableResponse{yes, std::string("{\"playable\":") + (yes ? "true" : "false") + "}"};
    });
}

// --- cloud file store --------------------------------------------------------
std::string CloudFileStore::Folder() {
    return Dir();
}

// The outputs are filled as parsing goes on, so after false they may hold part of the file and
// must not be used.
bool CloudFileStore::ParseIndex(const std::string& text, std::vector<IndexEntry>& entries, int64_t& next,
                                std::string* why) {
    const auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    json j = json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("files") || !j["files"].is_array() || !j.contains("next") ||
        !j["next"].is_number_integer())
        return fail("the store's index is damaged");
    const auto n = NextOf(j);
    if (!n) return fail(NextOutOfRange());
    next = *n;
    entries.clear();
    for (const auto& f : j["files"]) {
        if (!f.is_object()) return fail("the store's index is damaged");
        IndexEntry e;
        const auto text = [&](const char* k, std::string& out) {
            auto it = f.find(k);
            if (it == f.end() || !it->is_string()) return false;
            out = it->get<std::string>();
            return true;
        };
        const auto number = [&](const char* k, int64_t& out) {
            auto it = f.find(k);
            if (it == f.end()) return false;
            // Times may take the full 64-bit range, negative values included; only size is held to
            // 0 or more, in the test below.
            const auto n = eng::JsonIntIn(*it, INT64_MIN, INT64_MAX);
            if (n) out = *n;
            return n.has_value();
        };
        auto del = f.find("deleted");
        if (!text("id", e.id) || !WellFormedId(e.id) || !text("owner", e.owner) || !text("name", e.name) ||
            !number("created", e.created) || !number("modified", e.modified) || !number("size", e.size) ||
            e.size < 0 || del == f.end() || !del->is_boolean())
            return fail("the store's index is damaged");
        e.deleted = del->get<bool>();
        entries.push_back(std::move(e));
    }
    return true;
}

eng::Task<void> CloudFileStore::Initialize(bool useAccountLogin) {
    return Answer<void>([useAccountLogin] {
        RequireLogin();
        if (!useAccountLogin) throw CloudClientError("code: 16, the store needs the account login");
        std::lock_guard lock(gMutex);
        gStoreOpen = true;
    });
}

eng::Task<std::string> CloudFileStore::CreateFile(const std::string& name, const std::string& bytes) {
    const bool fail = Failing("upload", PlatformConfig::Get().cloud.upload);
    // Read before the delay, so `created` is the time of the call and not of the write.
    const int64_t now = static_cast<int64_t>(eng::Time::NowUnixSeconds());
    return Answer<std::string>([name, bytes, fail, now] {
        const std::string owner = RequireStore();
        if (fail) throw CloudServerError("code: 14, the store is unavailable (upload)");
        std::lock_guard lock(gMutex);
        Index idx = LoadIndex();
        char buf[32];
        std::snprintf(buf, sizeof buf, "sav-%06lld", static_cast<long long>(TakeId(idx.next, IndexFile())));
        IndexEntry e{buf, owner, name, now, now, static_cast<int64_t>(bytes.size()), false};
        // The blob goes first: if this write throws, the saved index has gained no entry without
        // bytes and its next has not moved.
        WriteAll(BlobFile(e.id), bytes);
        idx.files.push_back(e);
        SaveIndex(idx);
        return e.id;
    });
}

eng::Task<void> CloudFileStore::ReplaceFile(const std::string& id, const std::string& bytes) {
    const bool fail = Failing("upload", PlatformConfig::Get().cloud.upload);
    const int64_t now = static_cast<int64_t>(eng::Time::NowUnixSeconds());
    return Answer<void>([id, bytes, fail, now] {
        const std::string owner = RequireStore();
        if (fail) throw CloudServerError("code: 14, the store is unavailable (upload)");
        std::lock_guard lock(gMutex);
        Index idx = LoadIndex();
        IndexEntry& e = Find(idx, id, owner);
        WriteAll(BlobFile(e.id), bytes);
        // Id, name and creation time stay as they were. Failures here count together with
        // CreateFile's, both under "upload".
        e.modified = now;
        e.size = static_cast<int64_t>(bytes.size());
        SaveIndex(idx);
    });
}

eng::Task<std::string> CloudFileStore::LoadBytes(const std::string& id) {
    const bool fail = Failing("download", PlatformConfig::Get().cloud.download);
    return Answer<std::string>([id, fail] {
        const std::string owner = RequireStore();
        if (fail) throw CloudServerError("code: 14, the store is unavailable (download)");
        std::lock_guard lock(gMutex);
        Index idx = LoadIndex();
        const IndexEntry& e = Find(idx, id, owner);
        std::string bytes;
        // The index lists the file but its blob cannot be read, so this is a server failure and
        // not the caller's mistake.
        if (!ReadAll(BlobFile(e.id), bytes)) throw CloudServerError("code: 13, the file " + id + " is lost");
        return bytes;
    });
}

eng::Task<std::vector<CloudFileEntry>> CloudFileStore::ListFiles() {
    const bool fail = Failing("list", PlatformConfig::Get().cloud.list);
    return Answer<std::vector<CloudFileEntry>>([fail] {
        const std::string owner = RequireStore();
        if (fail) throw CloudServerError("code: 14, the store is unavailable (list)");
        std::lock_guard lock(gMutex);
        std::vector<CloudFileEntry> out;
        // Entries are appended on creation and never reordered, which makes the result oldest
        // first. The temporary Index lives through the loop because the loop binds directly to its
        // member.
        for (const auto& e : LoadIndex().files)
            if (e.owner == owner && !e.deleted) out.push_back({e.name, e.id, e.created, e.modified, e.size});
        return out;
    });
}

eng::Task<void> CloudFileStore::DeleteFile(const std::string& id, bool hardDelete) {
    const bool fail = Failing("delete", PlatformConfig::Get().cloud.remove);
    return Answer<void>([id, hardDelete, fail] {
        const std::string owner = RequireStore();
        if (fail) throw CloudServerError("code: 14, the store is unavailable (delete)");
        std::lock_guard lock(gMutex);
        Index idx = LoadIndex();
        IndexEntry& e = Find(idx, id, owner);
        e.deleted = true;
        // Either way the entry stays, flagged, so its id answers "code: 3" from then on, also to a
        // second delete. A hard delete removes the bytes as well.
        if (hardDelete) {
            std::error_code ec;
            // The error_code overload does not throw, so a blob that is already gone does not keep
            // the flag from being saved.
            fs::remove(BlobFile(e.id), ec);
        }
        SaveIndex(idx);
    });
}

}  // namespace platform
