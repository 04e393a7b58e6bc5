#pragma once
// `CloudSaveScript`: the device-bound cloud copy of the save files. At start
// the device's identity logs into the account service through its external
// login, a persona is fetched or made, and the cloud file store is opened;
// each local save file is then mirrored byte for byte into one cloud file
// ("VeskCloudSaveID" + the save key), whose store id is kept in the
// preference of the same name. On the first run after the data was wiped the
// device's earlier cloud files are found again by listing the store.
//
// That restore is owed until a listing succeeds (the persisted mark
// "VeskCloudRestorePending"): a failed listing is not an empty one. While it
// is owed no upload reaches the store (a new player's save would become a
// second cloud file beside the real one), and every check of a key lists the
// store again first, failing while the listing does.
//
// Beyond the plain mirror:
//  - uploads of a save key whose cloud state is not known yet
//    (save::IsCloudStateUnknown) never reach the store, however they come
//    (at once, the trailing flush, a retry); they stay marked to be sent;
//  - a call dropped by the debounce is sent once when its window has passed
//    (the trailing flush), unless an accepted call came after it;
//  - every upload leaves the persisted mark "VeskCloudDirty" + key before it
//    starts, cleared only once the store has taken bytes no older than the
//    latest mark (a kill mid-upload leaves it); marked keys are sent again
//    after the next successful login and after the next successful upload of
//    any key, within the shared retry budget;
//  - a stored id whose file the store no longer has ("code: 3" / "code: 5")
//    is replaced by a new file on upload and forgotten on a load;
//  - the restore step keeps only entries whose name and id are well formed.
//
// Everything runs on the main thread; operations return tasks.
#include <map>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/task.h"
#include "platform/cloud_services.h"
#include "save/save_seams.h"

using CloudFileEntry = platform::CloudFileEntry;

class CloudSaveScript : public Singleton<CloudSaveScript> {
  public:
    static inline const std::string VESKUserIdKey = "VeskExternalUserID";
    static inline const std::string VESKCloudSave = "VeskCloudSaveID";
    static inline const std::string VESKCloudDirty = "VeskCloudDirty";
    // The list of marked keys (the preferences cannot be listed).
    static inline const std::string VESKCloudDirtyKeys = "VeskCloudDirtyKeys";
    static inline const std::string VESKRestorePending = "VeskCloudRestorePending";
    static constexpr int kRetryBudget = 3;

    // The player's persona id in the account service; empty until the
    // login's persona step has run. The payment desk sends it with orders.
    const std::string& PersonaId() const { return personaId_; }

    // Starts the login unless one has already succeeded; fails with the
    // login's failure.
    eng::Task<void> VESKLogin(std::string userId = "");
    // Waits until a login has been started and has finished.
    eng::Task<void> EnsureInitialized();
    void ResetInitialized() { isInitialized_ = false; }
    bool IsInitialized() const { return isInitialized_; }
    void SetDebounceTime(float seconds) { debounceTime_ = seconds > 0 ? seconds : 0; }
    float DebounceTime() const { return debounceTime_; }
    int RetryCount() const { return retryCount_; }

    eng::Task<void> UploadSaveFile(std::string path, std::string key = "");
    eng::Task<void> DownloadSaveFile(std::string path, std::string key = "");
    eng::Task<bool> CheckSaveExist(std::string key = "");
    eng::Task<void> UploadSaveJson(std::string body, std::string key = "");
    eng::Task<std::string> DownloadSaveJson(std::string key = "");
    // The store's files; a listing that fails answers none (logged).
    eng::Task<std::vector<CloudFileEntry>> ListAllSave();
    // Takes the ids of the listed files this installation has none of and
    // settles the owed restore; faults, leaving it owed, when the listing
    // fails.
    eng::Task<void> RestoreSave();
    static bool IsRestorePending();
    eng::Task<void> DeleteSave(std::string id);
    eng::Task<void> DeleteAllSave();
    // Deletes the cloud file of the key and forgets its id and mark, so that
    // the copy never comes back (not even after a reinstall). Completes
    // normally; a failure leaves the id in place for the next upload.
    eng::Task<void> ForgetSave(std::string key);

    static std::string CloudName(const std::string& key) { return VESKCloudSave + key; }
    static bool IsDirty(const std::string& key);
    // Whether a restored entry's name and id are of the shapes this layer
    // writes: "VeskCloudSaveID" + a file name, and a store id.
    static bool WellFormedEntry(const CloudFileEntry& entry);

  private:
    friend class Singleton<CloudSaveScript>;
    CloudSaveScript() = default;

    // What an upload sends: a file read anew each time, or a text.
    struct Body {
        bool isFile = true;
        std::string pathOrText;
    };

    eng::Task<void> InitializeVESK(std::string userId);
    eng::Task<void> GetPersonaId();
    eng::Task<void> Debounced(Body body, std::string key);
    // One upload of a key at a time: a second one waits for the first, or
    // both could make a file of it. True when the store took the bytes.
    eng::Task<bool> StartUpload(Body body, std::string key);
    eng::Task<bool> UploadAfter(eng::Task<bool> before, Body body, std::string key);
    eng::Task<bool> PerformUpload(Body body, std::string key);
    eng::Task<void> FlushWhenDue(std::string name);
    eng::Task<void> RetryDirty(std::string except);
    eng::Task<std::string> Load(std::string key, bool file);
    // The store's list; its failure passes on (logged).
    eng::Task<std::vector<CloudFileEntry>> ListOrFail();
    void MarkDirty(const std::string& key, const Body& body);
    void ClearDirty(const std::string& key);

    std::string personaId_;
    std::map<std::string, double> debounceTimers_;
    float debounceTime_ = 1.5f;
    bool isInitialized_ = false;
    eng::Task<void> initializationTask_;
    int retryCount_ = kRetryBudget;
    // The trailing flush: the last dropped call per cloud name.
    struct Pending {
        Body body;
        std::string key;
    };
    std::map<std::string, Pending> pending_;
    std::map<std::string, bool> flushing_;
    // The latest upload started per cloud name (ForgetSave waits for it).
    std::map<std::string, eng::Task<bool>> inflight_;
    // Marks made per key in this process: an upload clears the mark only
    // when none came after it read its bytes.
    std::map<std::string, uint64_t> marks_;
};

// The save data's seam over CloudSaveScript: uploads always complete
// normally (the cloud never fails a save).
std::shared_ptr<save::CloudSave> MakeCloudSaveOfScript();
