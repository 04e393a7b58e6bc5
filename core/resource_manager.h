#pragma once
// The one door for resources by name: a record per requested resource,
// grouped by kind, the callbacks of everyone waiting for it, and the release
// of references. Loading, counting and unloading belong to AssetManager.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/file_path.h"
#include "core/singleton.h"

// One finished load (load id, parameter).
using AssetLoadFinish = std::function<void(int32_t id, const std::any& param)>;
// Load progress (load id, parameter, fraction 0..1).
using AssetLoadProgress = std::function<void(int32_t id, const std::any& param, float fraction)>;
// A finished set of loads.
using ResourceLoadFinish = std::function<void(const std::any& param)>;

class ResourceData {
  public:
    std::string m_szAssetName;
    AssetObject m_resObject;
    std::shared_ptr<AssetBundle> m_AssetBundle;  // bundle loads only
    BundleRequestPtr m_WWW;                      // bundle loads only
    // The progress callbacks of the waiting requests, called in request order.
    std::vector<AssetLoadProgress> m_ProgressCallBack;
    std::vector<AssetLoadFinish> m_callBackList;
};
using ResourceDataPtr = std::shared_ptr<ResourceData>;

class ResourceManager : public Singleton<ResourceManager> {
    friend class Singleton<ResourceManager>;

  public:
    // Bundle switch: off in this build.
    static bool isUseBundle;

    // -1 when refused, 0 when the resource cannot be found, else the load id
    // (1 or more), which holds one reference until ReleaseResource. The
    // finish callback comes at the loader's next delivery pass, never here.
    int32_t CreateResource(const std::string& name, AssetLoadFinish finish = nullptr, std::any param = {},
                           AssetLoadProgress progress = nullptr);

    AssetObject GetResource(const std::string& name);
    ResourceDataPtr GetResource(EAssetType kind, const std::string& name);
    // The raw bytes of a loaded text asset (or of a bundle request).
    std::optional<std::vector<uint8_t>> GetBytesResource(const std::string& name);

    void ReleaseResource(const std::string& name);
    void ReleaseResourceType(EAssetType kind);
    void ReleaseUselessResource();

    // Bundle accessors (no caller in this build).
    std::shared_ptr<AssetBundle> GetResourceBundle(const std::string& name);
    AssetObject GetResourceFromBundle(const std::string& name);
    std::shared_ptr<AssetBundle> FindResourceBundle(EAssetType kind, const std::string& name);
    std::optional<std::vector<uint8_t>> FindResourceBytes(EAssetType kind, const std::string& name);
    std::string GetBundleName(const std::string& name) const { return name; }

    // Completion callbacks handed to the loader with every request.
    void LoadLocalResourceCallback(EAssetType kind, const std::string& name, const AssetObject& obj,
                                   int32_t id, const std::any& param);
    void LoadLocalProgress(EAssetType kind, const std::string& name, float fraction, int32_t id,
                           const std::any& param);
    void LoadLocalAssetCallback(EAssetType kind, const std::string& name, const BundleRequestPtr& request,
                                int32_t id, const std::any& param);

    // The records of a kind (null for a kind without a list).
    const std::vector<ResourceDataPtr>* Records(EAssetType kind) const;

  private:
    ResourceManager();
    std::vector<ResourceDataPtr>* List(EAssetType kind);
    // Calls and removes the waiting finish callbacks of a record; a throwing
    // callback drops the rest.
    void Deliver(const ResourceDataPtr& data, const std::string& name, int32_t id, const std::any& param,
                 bool withProgress, const AssetObject* obj);

    std::map<EAssetType, std::vector<ResourceDataPtr>> m_ResourceData;
};

// The raw bytes of a loaded object when it is a text asset.
std::optional<std::vector<uint8_t>> AssetObjectBytes(const AssetObject& obj);
