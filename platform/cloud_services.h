#pragma once
// Stand-ins of the online services behind the cloud save: the account
// service (its feature part, the device-bound external login, personas and
// the identity check), the cloud file store and the minor-protection
// service. They keep their state in the platform folder
// (Application::platformDataPath, "cloud/"), outside the data folder, so a
// reinstall (a new data folder) finds the same account and files again.
//
// Every operation answers as the real services do: asynchronously, after
// PlatformConfig's "cloud.delay" seconds on the engine's clock, with the file
// work done on the I/O pool and the outcome handed back on the main thread.
// "cloud" and "realName" in platform.json inject failures.
//
// Failures:
//  - CloudClientError / CloudServerError: the store's (and the account
//    login's) two kinds. A load, replace or delete of a deleted file, or of
//    the empty or a malformed id, is a client failure "code: 3"; an id the
//    logged-in player has no file of is "code: 5".
//  - ServiceError: the identity and minor-protection checks' refusals,
//    carrying an integer code.
//  - NetworkError: "cloud.login": "offline".
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/task.h"

namespace platform {

class CloudClientError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class CloudServerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class NetworkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class ServiceError : public std::runtime_error {
  public:
    ServiceError(int code, const std::string& message)
        : std::runtime_error("service error " + std::to_string(code) + ": " + message),
          code_(code),
          message_(message) {}
    int code() const { return code_; }
    const std::string& message() const { return message_; }

  private:
    int code_;
    std::string message_;
};

// A failure's full text for the logs: its kind and its message.
std::string FailureText(std::exception_ptr e);
// The message alone.
std::string FailureMessage(std::exception_ptr e);

struct Persona {
    std::string id;
    std::string displayName;
    std::string realm;
};

class AccountService {
  public:
    // The feature part (the identity and minor-protection checks).
    static eng::Task<void> InitializeFeatures();
    // Logs the device's external user id in; makes its account on first use.
    static eng::Task<void> ExternalLogin(const std::string& externalUserId);
    // The logged-in account's personas, oldest first.
    static eng::Task<std::vector<Persona>> ListPersonas();
    static eng::Task<Persona> CreatePersona(const std::string& displayName, const std::string& realm,
                                            const std::string& iconUrl);
    // The identity check: true when the service accepts the pair.
    static eng::Task<bool> VerifyRealName(const std::string& realName, const std::string& idNumber);

    // The account id of the current login ("" none). Any thread.
    static std::string LoggedInAccount();
    static int LoginCount();
    static void Reset();

    // The records of accounts.json from its text, `file` naming it in the
    // error: throws CloudServerError for a damaged file (each user an object
    // with a text "account" and a list of personas, each an object of texts)
    // or a `next` outside 1..kMaxCloudId. Exposed for the fuzz target.
    static nlohmann::json ParseAccounts(const std::string& text, const std::string& file);
};

struct PlayableResponse {
    bool playable = false;
    std::string text;  // printable form
};

class MinorProtection {
  public:
    static eng::Task<PlayableResponse> CheckPlayable();
};

struct CloudFileEntry {
    std::string Name;
    std::string SaveId;
    int64_t createdUnix = 0;
    std::optional<int64_t> modifiedUnix;
    std::optional<int64_t> size;
};

class CloudFileStore {
  public:
    // Opens the store over the account service's login; fails without one.
    static eng::Task<void> Initialize(bool useAccountLogin);
    static eng::Task<std::string> CreateFile(const std::string& name, const std::string& bytes);
    static eng::Task<void> ReplaceFile(const std::string& id, const std::string& bytes);
    static eng::Task<std::string> LoadBytes(const std::string& id);
    // The logged-in player's files that are not deleted, oldest first.
    static eng::Task<std::vector<CloudFileEntry>> ListFiles();
    // Soft delete (hardDelete false): the file is neither listed nor loadable.
    static eng::Task<void> DeleteFile(const std::string& id, bool hardDelete);

    // The store's folder in the platform folder.
    static std::string Folder();

    // Parses the store's index (its file in Folder()); false on a damaged
    // one or a `next` outside 1..kMaxCloudId, with the reason in `why`.
    // Exposed for the fuzz target.
    struct IndexEntry {
        std::string id, owner, name;
        int64_t created = 0, modified = 0, size = 0;
        bool deleted = false;
    };
    static bool ParseIndex(const std::string& text, std::vector<IndexEntry>& entries, int64_t& next,
                           std::string* why = nullptr);
};

// The account service and the store number what they hand out from their
// file's `next` upwards, within 1..kMaxCloudId. A file whose `next` is outside
// was not written by them and is refused, naming it; past the last id, no new
// account, persona or file can be made.
inline constexpr int64_t kMaxCloudId = 2147483647;

}  // namespace platform
