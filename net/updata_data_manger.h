#pragma once
// The table update check: compares the md5 list published beside a server
// address with the list kept in the save folder, and downloads the design
// tables and scripts that are out of date, one after another.
//
// md5 list text: "name:md5" entries joined by "#". Names are plain file
// names (no folders, no ".."): any other entry of a list is skipped, so a
// list can never make a download land outside "ResTxt/".
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"

// name -> md5 in the order the entries were added (later lists are written
// in that order too).
class Md5List {
  public:
    using Entry = std::pair<std::string, std::string>;
    // Sets the entry, keeping its place when the name is there already.
    void Set(const std::string& name, const std::string& md5);
    const std::string* Find(const std::string& name) const;
    bool Erase(const std::string& name);
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    size_t Size() const { return entries_.size(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    // "name:md5" joined by "#", no trailing "#".
    std::string ToText() const;

  private:
    std::vector<Entry> entries_;
};

// Whether a list name may become a file of the save folder's "ResTxt/".
bool IsPlainFileName(const std::string& name);

class UpdataDataManger : public Singleton<UpdataDataManger> {
  public:
    std::string UpdateURL;
    const std::string localres = "ResTxt/";
    const std::string md5File = "md5_list.txt";
    Md5List localVersionData;
    Md5List updateVersionData;
    std::vector<std::string> updateDataNameList;
    int32_t maxDataNum = 0;

    void StartCheckDataUpdate(const std::string& url);
    // The server list is never fetched in this build.
    std::string GetServerfile(const std::string&) { return {}; }
    void CheckUpdataFile(std::string serverText, const std::string& localText);
    // The comparison alone (no download): false when there is no server text.
    bool CompareLists(std::string serverText, const std::string& localText);
    void DownLoadData(Md5List files);
    void saveLocalVersion(const std::string& name, const std::string& md5);
    void UpdataDataOK() {}
    void sendLoadingEvent(const std::string&, float) {}

    // The placeholder checksum recorded while a file is being fetched.
    static constexpr const char* kPendingMd5 = "12121211";
    std::string LocalListPath() const;
    std::string LocalFilePath(const std::string& name) const;

  private:
    friend class Singleton<UpdataDataManger>;
    UpdataDataManger() = default;
    ~UpdataDataManger() override = default;
};

// The downloader component on "AppMain".
class DownLoadHelper : public eng::Component {
    QORV_COMPONENT(DownLoadHelper)
  public:
    using Done = std::function<void(bool success)>;
    using Progress = std::function<void(const std::string& tip, float fraction)>;

    // Adds another helper to "AppMain" on every call; the first becomes the
    // instance.
    static DownLoadHelper* GetInstance();
    static DownLoadHelper* Current();

    int32_t updateFram = 2, runFram = 0, runIndex = 0, iEErrorId = 0;
    bool isUnzipped = false;
    std::string docPath;

    // Fetches the address into `saveFile` (written beside it and moved into
    // place, so a failed fetch leaves no partial file); `done` gets the result.
    void StartDownload(const std::string& url, const std::string& saveFile, const std::string& outputFile,
                       Done done, Progress progress);
    void StartUnZip(const std::string&, const std::string&, Done, Progress, bool) {}
    void Refresh() {}
    static int64_t GetDecompressedFileSize(const std::string&, const std::string&) { return 0; }
};

// The client and resource update manager: its steps are empty in this build.
class UpdateManager : public Singleton<UpdateManager> {
  public:
    std::string UpdateResUrl;
    bool reUnzip = false;
    Md5List localVersionData;
    std::string clientResVersion;
    int32_t clientRet = 0;
    std::string serverResVersion;
    std::string serverUrl;
    bool isFifstUnZip = false;
    bool bPreLoad = false;
    static bool isRoadedLua;
    static bool isShowSuggestUpdata;

    void NewCheckClientAndRes();
    void checkErrorBack(const std::string& info);

  private:
    friend class Singleton<UpdateManager>;
    UpdateManager() = default;
    ~UpdateManager() override = default;
};
