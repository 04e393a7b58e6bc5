#pragma once
// The asset loader behind ResourceManager: one load record per resource name
// with a reference count, the requests waiting for their callbacks, and the
// keep-time bookkeeping that lets a released resource be reused for a while.
//
// Loads from the built-in resource folder complete inside the request; their
// callbacks wait for the next delivery pass (Update), in request order. A
// released record is kept for g_fAssetKeepTime seconds of game time; a sweep
// every 2 s unloads at most one expired record.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/file_path.h"
#include "core/singleton.h"
#include "engine/object.h"

// Whatever a load hands back (text asset, object template, audio clip ...).
using AssetObject = std::shared_ptr<eng::Object>;

enum class ELoadStatus : int32_t { Start = 0, Finish = 1, Delete = 2, Error = 3, Max = 4 };

// A bundle of assets. The engine stand-in ships no bundle format, so nothing
// makes one in this build; the bundle load path is kept complete against
// this interface.
class AssetBundle {
  public:
    virtual ~AssetBundle() = default;
    virtual AssetObject LoadAsset(const std::string& name) = 0;
    virtual AssetObject mainAsset() = 0;
    // Frees the bundle (with every object loaded from it when asked).
    virtual void Unload(bool unloadAllLoadedObjects) = 0;
};

// The fetch of a bundle by address ("file:///..." or a plain path). It reads
// the file on its first poll, so it is done one frame after it starts.
class BundleRequest {
  public:
    explicit BundleRequest(std::string address);
    virtual ~BundleRequest() = default;

    const std::string& url() const { return url_; }
    // Polls the request; true once it has finished (with or without error).
    bool isDone();
    float progress() const { return done_ ? 1.0f : 0.0f; }
    const std::string& error() const { return error_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }
    void Dispose();

  private:
    std::string url_;
    bool done_ = false;
    std::string error_;
    std::vector<uint8_t> bytes_;
    std::shared_ptr<AssetBundle> bundle_;
};
using BundleRequestPtr = std::shared_ptr<BundleRequest>;

// The loader's answer to a request.
struct AssetLoadRet {
    int32_t id = 0;
    int32_t status = 0;  // never set
    std::string name;
};

using LoadLocalResourceCallback = std::function<void(
    EAssetType kind, const std::string& name, const AssetObject& obj, int32_t id, const std::any& param)>;
using LoadLocalAssetCallback =
    std::function<void(EAssetType kind, const std::string& name, const BundleRequestPtr& request, int32_t id,
                       const std::any& param)>;
using LoadLocalProgress = std::function<void(EAssetType kind, const std::string& name, float fraction,
                                             int32_t id, const std::any& param)>;

// What one request of a resource-folder load hands the loader.
class LoadResourceCallback {
  public:
    LoadResourceCallback() = default;
    LoadResourceCallback(LoadLocalResourceCallback finish, LoadLocalProgress progress, std::any param)
        : m_LoadFinishCallback(std::move(finish)),
          m_LoadProgressCallback(std::move(progress)),
          m_CallbackParam(std::move(param)) {}

    void HandleFinish(EAssetType kind, const std::string& name, const AssetObject& obj, int32_t id) const {
        if (m_LoadFinishCallback) m_LoadFinishCallback(kind, name, obj, id, m_CallbackParam);
    }
    void HandleProgress(EAssetType kind, const std::string& name, float fraction, int32_t id) const {
        if (m_LoadProgressCallback) m_LoadProgressCallback(kind, name, fraction, id, m_CallbackParam);
    }

    LoadLocalResourceCallback m_LoadFinishCallback;
    LoadLocalProgress m_LoadProgressCallback;
    std::any m_CallbackParam;
};

// The same for a bundle load.
class LoadAssetCallback {
  public:
    LoadAssetCallback() = default;
    LoadAssetCallback(LoadLocalAssetCallback finish, LoadLocalProgress progress, std::any param)
        : m_LoadFinishCallback(std::move(finish)),
          m_LoadProgressCallback(std::move(progress)),
          m_CallbackParam(std::move(param)) {}

    void HandleFinish(EAssetType kind, const std::string& name, const BundleRequestPtr& request,
                      int32_t id) const {
        if (m_LoadFinishCallback) m_LoadFinishCallback(kind, name, request, id, m_CallbackParam);
    }
    void HandleProgress(EAssetType kind, const std::string& name, float fraction, int32_t id) const {
        if (m_LoadProgressCallback) m_LoadProgressCallback(kind, name, fraction, id, m_CallbackParam);
    }

    LoadLocalAssetCallback m_LoadFinishCallback;
    LoadLocalProgress m_LoadProgressCallback;
    std::any m_CallbackParam;
};

class AssetInfoBase {
  public:
    virtual ~AssetInfoBase() = default;

    // Load ids: 1, 2, 3 ... for the life of the process (reset between tests).
    static int32_t MakeID();
    static int32_t LastID() { return s_nIDs; }

    const std::string& Name() const { return m_strName; }
    void SetName(std::string n) { m_strName = std::move(n); }
    ELoadStatus LoadStatus() const { return m_eStatus; }
    void SetLoadStatus(ELoadStatus s) { m_eStatus = s; }
    EAssetType AssetType() const { return m_eType; }
    void SetAssetType(EAssetType t) { m_eType = t; }
    const BundleRequestPtr& www() const { return m_www; }
    void SetWww(BundleRequestPtr w) { m_www = std::move(w); }
    const AssetObject& resObject() const { return m_resObject; }
    void SetResObject(AssetObject o) { m_resObject = std::move(o); }
    int32_t RefCount() const { return m_nRefCount; }

    void AddRef() { ++m_nRefCount; }
    void DelRef() { --m_nRefCount; }

  protected:
    static int32_t s_nIDs;
    std::string m_strName;
    ELoadStatus m_eStatus = ELoadStatus::Max;
    EAssetType m_eType = EAssetType::Max;
    int32_t m_nRefCount = 0;
    AssetObject m_resObject;
    BundleRequestPtr m_www;
};

class LoadAssetInfo : public AssetInfoBase {
  public:
    float NullRefTime() const { return m_fNullRefTime; }
    bool BundleRes() const { return m_bBundleRes; }
    void SetBundleRes(bool b) { m_bBundleRes = b; }

    // One more reference and a new load id. The request record is kept only
    // when no other request is waiting: the waiting one's delivery serves all
    // (the resource manager calls every waiting callback of the resource).
    int32_t AddCallbackParam(const LoadResourceCallback* request);
    int32_t AddCallbackParam(const LoadAssetCallback* request);
    void DelCallbackParam(int32_t id);

    void HandleProgress();
    void HandleFinish();
    void Reset();
    // One reference less; at 0 or below the record waits for the sweep.
    // Returns the references left (0 when none).
    int32_t Delete();
    int32_t Delete(int32_t id);
    void UnloadAssetBundle();

    const std::map<int32_t, LoadAssetCallback>& AssetCallbacks() const { return m_mapAssetCallbackList; }
    const std::map<int32_t, LoadResourceCallback>& ResourceCallbacks() const {
        return m_mapResourceCallbackList;
    }

  private:
    float m_fNullRefTime = 0;
    bool m_bBundleRes = false;
    std::map<int32_t, LoadAssetCallback> m_mapAssetCallbackList;
    std::map<int32_t, LoadResourceCallback> m_mapResourceCallbackList;
};
using LoadAssetInfoPtr = std::shared_ptr<LoadAssetInfo>;

// A name-keyed table that enumerates like the engine's hash table: in
// insertion order, a new entry taking the place freed most recently.
class AssetInfoTable {
  public:
    LoadAssetInfoPtr Find(const std::string& name) const;
    void Add(const std::string& name, LoadAssetInfoPtr info);
    bool Remove(const std::string& name);
    bool empty() const { return index_.empty(); }
    size_t size() const { return index_.size(); }
    // Live entries in enumeration order.
    std::vector<std::pair<std::string, LoadAssetInfoPtr>> Entries() const;
    void clear();

  private:
    std::vector<std::optional<std::pair<std::string, LoadAssetInfoPtr>>> slots_;
    std::vector<size_t> free_;
    std::unordered_map<std::string, size_t> index_;
};

class AssetManager : public Singleton<AssetManager> {
    friend class Singleton<AssetManager>;

  public:
    static constexpr float kSweepPeriod = 2.0f;

    // Loads `name` from the built-in resource folder. None when the name is
    // empty or the resource is missing (both logged).
    std::optional<AssetLoadRet> LoadLocalResource(EAssetType kind, const std::string& name,
                                                  LoadLocalResourceCallback finish,
                                                  LoadLocalProgress progress, std::any param);
    // The bundle load (no caller in this build).
    std::optional<AssetLoadRet> LoadLocalAsset(EAssetType kind, const std::string& name,
                                               LoadLocalAssetCallback finish, LoadLocalProgress progress,
                                               std::any param);
    AssetLoadRet LoadResourceSynchro(const std::string& name, LoadLocalResourceCallback finish,
                                     LoadLocalAssetCallback bundleFinish);

    // One reference back; true when none is left (or there is no record).
    bool DeleteAsset(const std::string& name);
    bool DeleteAsset(const std::string& name, int32_t id);
    void ForceRemoveResource(const std::string& name);

    // Delivery, bundle loads, sweep: once a frame.
    void Update();
    void UpdateFinishCallback();
    void UpdateLoadAsset();
    void UpdateNullRefAsset();

    LoadAssetInfoPtr GetLocalAssetFinsishInfo(const std::string& name) const;
    LoadAssetInfoPtr GetLocalAssetLoadingInfo(const std::string& name) const;

    const std::vector<std::string>& PendingDeliveries() const { return m_listLoadFinishCallback; }
    size_t FinishedCount() const { return m_mapLocalAssetLoadFinish.size(); }
    float UpdateTime() const { return m_UpdateTime; }

    // --- seams ---
    // Loads one object from the built-in resource folder by path without
    // extension. A seam (engine/seam.h): the engine's resources by default.
    class ResourceLoader {
      public:
        virtual ~ResourceLoader() = default;
        virtual AssetObject Load(const std::string& path) = 0;
    };
    static std::shared_ptr<ResourceLoader> GetResourceLoader();
    static void SetResourceLoader(std::shared_ptr<ResourceLoader> loader);
    // Whether the battle screen is open (its panel logic has a panel host):
    // the purge after an unload is skipped then. Set by the battle screen;
    // closed when unset.
    static void SetBattleScreenOpenQuery(std::function<bool()> query);
    static bool BattleScreenOpen();
    // The engine's "free unreferenced assets" and garbage-collection requests.
    static void PurgeUnusedAssets();

    // The folder of a kind inside the built-in resource folder ("ResUI/UIPKG").
    static std::string LoaderFolder(EAssetType kind);
    // The built-in folder path of a name of a kind ("BuildResData/ResUI/UIPKG/X_uipkg").
    static std::string LocalResourcePath(EAssetType kind, const std::string& name);

  private:
    AssetManager();
    template <class Request>
    std::optional<AssetLoadRet> JoinFinished(const std::string& name, const Request& request);

    AssetInfoTable m_mapLocalAssetLoadFinish;
    AssetInfoTable m_mapLocalAssetLoading;
    std::vector<std::string> m_listLoadFinishCallback;
    float m_UpdateTime = 0;
};
