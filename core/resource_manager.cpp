/*
 * Keeps one record per requested name, in a list for its kind, and leaves the loading itself to
 * AssetManager. CreateResource queues the caller's callbacks on the record and then asks for the
 * load. The loader answers with kind and name, which are looked up again, so an answer for a
 * released record is ignored. Deliver then stores the object and empties the callback queue, while
 * the getters read whatever the record holds at that moment.
 */
#include "core/resource_manager.h"

#include <algorithm>
#include <exception>

#include "engine/log.h"
#include "engine/resources.h"

bool ResourceManager::isUseBundle = false;

namespace {
// An exception_ptr cannot be read directly, so it is thrown again here to reach its message.
std::string Describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

std::optional<std::vector<uint8_t>> AssetObjectBytes(const AssetObject& obj) {
    // The cast gives null for a null object as well as for another type, so both end in nullopt.
    if (auto* text = dynamic_cast<eng::TextAsset*>(obj.get())) return text->bytes();
    return std::nullopt;
}

// Indexing the map creates an empty list for each kind named here. Later lookups use find and add
// nothing, so a kind missing from this set has no list and its requests are refused with -1.
ResourceManager::ResourceManager() {
    for (EAssetType kind :
         {EAssetType::Lua, EAssetType::Sound, EAssetType::Effect, EAssetType::Model, EAssetType::Scene,
          EAssetType::Txt, EAssetType::Animation, EAssetType::Texture, EAssetType::UI, EAssetType::Font,
          EAssetType::Icon, EAssetType::Atlas, EAssetType::Other})
        m_ResourceData[kind];
}

// The pointer stays valid while the manager lives: map nodes do not move, and no list is added or
// removed after construction.
std::vector<ResourceDataPtr>* ResourceManager::List(EAssetType kind) {
    auto it = m_ResourceData.find(kind);
    return it == m_ResourceData.end() ? nullptr : &it->second;
}

const std::vector<ResourceDataPtr>* ResourceManager::Records(EAssetType kind) const {
    auto it = m_ResourceData.find(kind);
    return it == m_ResourceData.end() ? nullptr : &it->second;
}

ResourceDataPtr ResourceManager::GetResource(EAssetType kind, const std::string& name) {
    auto* list = List(kind);
    if (!list || name.empty()) return nullptr;
    for (auto& d : *list)
        if (d->m_szAssetName == name) return d;
    return nullptr;
}

int32_t ResourceManager::CreateResource(const std::string& name, AssetLoadFinish finish, std::any param,
                                        AssetLoadProgress progress) {
    if (name.empty()) return -1;
    EAssetType kind = FilePath::GetAssetType(name);
    auto* list = List(kind);
    if (!list) {
        eng::Log::Error("资源加载出错  name=" + name);
        return -1;
    }
    // A repeated name joins the existing record but still goes to the loader below, so two calls
    // make two load requests. The callbacks share one queue, which the first delivery empties.
    if (auto data = GetResource(kind, name)) {
        if (finish) data->m_callBackList.push_back(std::move(finish));
        if (progress) data->m_ProgressCallBack.push_back(std::move(progress));
    } else {
        data = std::make_shared<ResourceData>();
        data->m_szAssetName = name;
        if (progress) data->m_ProgressCallBack.push_back(std::move(progress));
        if (finish) data->m_callBackList.push_back(std::move(finish));
        list->push_back(std::move(data));
    }

    // The record is already in its list at this point, so the callbacks can find it by kind and
    // name. The closures hold a plain this pointer, so the manager must outlive the loads it
    // starts.
    auto ret = AssetManager::Instance().LoadLocalResource(
        kind, name,
        [this](EAssetType k, const std::string& n, const AssetObject& o, int32_t id, const std::any& p) {
            LoadLocalResourceCallback(k, n, o, id, p);
        },
        [this](EAssetType k, const std::string& n, float f, int32_t id, const std::any& p) {
            LoadLocalProgress(k, n, f, id, p);
        },
        std::move(param));
    if (!ret) return 0;
    return ret->id;
}

void ResourceManager::LoadLocalProgress(EAssetType kind, const std::string& name, float fraction, int32_t id,
                                        const std::any& param) {
    auto data = GetResource(kind, name);
    if (!data || data->m_ProgressCallBack.empty()) return;
    // A throwing progress callback is contained like a throwing finish
    // callback, so that the other resources of the pass are still delivered.
    try {
        // Loops over a copy, because a callback may request the same name again and grow the
        // vector under the loop. The originals stay queued for the next progress report.
        auto callbacks = data->m_ProgressCallBack;
        for (auto& cb : callbacks) cb(id, param, fraction);
    } catch (...) {
        eng::Log::Error("资源加载回调出错 name=" + name + Describe(std::current_exception()));
        // After a failure here the waiting finish callbacks are dropped too, so the later delivery
        // stores the object but calls none of them.
        data->m_ProgressCallBack.clear();
        data->m_callBackList.clear();
    }
}

void ResourceManager::Deliver(const ResourceDataPtr& data, const std::string& name, int32_t id,
                              const std::any& param, bool withProgress, const AssetObject* obj) {
    try {
        // Stored before any callback runs, so that a callback can already fetch the object by
        // name. The bundle route passes null and leaves the stored object as it is.
        if (obj) data->m_resObject = *obj;
        if (withProgress && !data->m_ProgressCallBack.empty()) {
            // Moved out before the calls, so these callbacks hear the closing 1.0 once and no
            // later report. One added during the loop stays queued on the record.
            auto callbacks = std::move(data->m_ProgressCallBack);
            data->m_ProgressCallBack.clear();
            for (auto& cb : callbacks) cb(id, param, 1.0f);
        }
        // Callbacks added while this runs (a request of the same name from a
        // callback) are served by this loop, with the same id and parameter.
        while (!data->m_callBackList.empty()) {
            // Called through a copy, since a new request from inside the callback can move the
            // vector's storage. The entry stays at the front until the call returns, and the list
            // is checked again because it may have been cleared meanwhile.
            AssetLoadFinish cb = data->m_callBackList.front();
            if (cb) cb(id, param);
            if (!data->m_callBackList.empty()) data->m_callBackList.erase(data->m_callBackList.begin());
        }
    } catch (...) {
        eng::Log::Error("资源加载回调出错 name=" + name + Describe(std::current_exception()));
        data->m_callBackList.clear();
    }
}

void ResourceManager::LoadLocalResourceCallback(EAssetType kind, const std::string& name,
                                                const AssetObject& obj, int32_t id, const std::any& param) {
    // Held here: a callback may release the name and drop the record.
    ResourceDataPtr data = GetResource(kind, name);
    if (!data) return;
    Deliver(data, name, id, param, true, &obj);
}

void ResourceManager::LoadLocalAssetCallback(EAssetType kind, const std::string& name,
                                             const BundleRequestPtr& request, int32_t id,
                                             const std::any& param) {
    ResourceDataPtr data = GetResource(kind, name);
    if (!data) return;
    // A Txt record keeps no bundle; its content is reached through the request stored below.
    if (kind != EAssetType::Txt && request && request->assetBundle())
        data->m_AssetBundle = request->assetBundle();
    data->m_WWW = request;
    Deliver(data, name, id, param, false, nullptr);
}

AssetObject ResourceManager::GetResource(const std::string& name) {
    auto data = GetResource(FilePath::GetAssetType(name), name);
    if (!data) return nullptr;
    // The loaded object wins over the bundle. An object taken from the bundle is not stored in the
    // record, so each such call asks the bundle again.
    if (data->m_resObject) return data->m_resObject;
    if (data->m_AssetBundle) return data->m_AssetBundle->LoadAsset(name);
    return nullptr;
}

std::optional<std::vector<uint8_t>> ResourceManager::GetBytesResource(const std::string& name) {
    auto data = GetResource(FilePath::GetAssetType(name), name);
    if (!data) return std::nullopt;
    // Empty request bytes count as absent here, and the loaded object is tried next.
    if (data->m_WWW && !data->m_WWW->bytes().empty()) return data->m_WWW->bytes();
    if (data->m_resObject) return AssetObjectBytes(data->m_resObject);
    return std::nullopt;
}

void ResourceManager::ReleaseResource(const std::string& name) {
    if (name.empty()) return;
    EAssetType kind = FilePath::GetAssetType(name);
    auto* list = List(kind);
    if (!list) {
        eng::Log::Error("ReleaseResource   type null  name=" + name);
        return;
    }
    auto data = GetResource(kind, name);
    if (!data) return;
    // The record leaves the list only when DeleteAsset returns true; otherwise it stays and can
    // still be found by name. The local pointer also keeps the erased record alive until the
    // function ends.
    if (AssetManager::Instance().DeleteAsset(name)) std::erase(*list, data);
}

void ResourceManager::ReleaseResourceType(EAssetType kind) {
    auto* list = List(kind);
    if (!list) return;
    // The copy keeps the loop and its records intact if the list changes during DeleteAsset. Names
    // containing "ui019" are passed over.
    auto records = *list;
    for (auto& d : records)
        if (d->m_szAssetName.find("ui019") == std::string::npos)
            AssetManager::Instance().DeleteAsset(d->m_szAssetName);
}

void ResourceManager::ReleaseUselessResource() {
    ReleaseResourceType(EAssetType::Sound);
}

std::shared_ptr<AssetBundle> ResourceManager::GetResourceBundle(const std::string& name) {
    auto data = GetResource(FilePath::GetAssetType(name), name);
    return data ? data->m_AssetBundle : nullptr;
}

AssetObject ResourceManager::GetResourceFromBundle(const std::string& name) {
    auto data = GetResource(FilePath::GetAssetType(name), name);
    if (!data || !data->m_WWW) return nullptr;
    // Takes the bundle from the request and not from m_AssetBundle, so it can also serve a Txt
    // record, which never sets that field.
    auto bundle = data->m_WWW->assetBundle();
    if (!bundle) {
        eng::Log::Error("szResourceName : " + name + " create assetbundle faild");
        return nullptr;
    }
    return bundle->LoadAsset(name);
}

std::shared_ptr<AssetBundle> ResourceManager::FindResourceBundle(EAssetType kind, const std::string& name) {
    auto data = GetResource(kind, name);
    if (!data || !data->m_WWW) return nullptr;
    return data->m_WWW->assetBundle();
}

std::optional<std::vector<uint8_t>> ResourceManager::FindResourceBytes(EAssetType kind,
                                                                       const std::string& name) {
    auto data = GetResource(kind, name);
    if (!data || !data->m_WWW) return std::nullopt;
    // Unlike GetBytesResource, this hands back an empty vector when the request has no bytes;
    // nullopt means no record or no request.
    return data->m_WWW->bytes();
}
