/*
 * Loads game assets by name, counts who uses them, and unloads them some time after the last user
 * lets go. A resource is loaded within the request itself and goes straight into the finished
 * table, while a bundle waits in the loading table until Update reads its file. Both tables hold
 * shared LoadAssetInfo records that carry the reference count, the waiting callbacks and the
 * loaded object or bundle request. Nothing moves without Update: it delivers queued callbacks,
 * completes bundles and retires expired records. Callers balance each successful request with a
 * DeleteAsset, as a record is unloaded only after its count has fallen to zero.
 */
#include "core/asset_manager.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/file_path.h"
#include "core/global_function.h"
#include "core/global_variable.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/seam.h"
#include "engine/time.h"

// --- bundle requests ------------------------------------------------------------

BundleRequest::BundleRequest(std::string address) : url_(std::move(address)) {}

// The first call reads the whole file before it returns, so a request is finished, with bytes or
// with an error, as soon as anyone asks. Later calls return at once and never touch the file
// again.
bool BundleRequest::isDone() {
    if (done_) return true;
    done_ = true;
    std::string path = url_;
    static constexpr std::string_view kFile = "file://";
    if (path.rfind(kFile, 0) == 0) path = path.substr(kFile.size());
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = "Couldn't open file " + path;
        return true;
    }
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Drops the bytes and this request's hold on the bundle, but does not unload the bundle;
// UnloadAssetBundle does that beforehand. The request stays done, so isDone will not read the file
// again.
void BundleRequest::Dispose() {
    bytes_.clear();
    bundle_.reset();
}

// --- load records -----------------------------------------------------------------

int32_t AssetInfoBase::s_nIDs = 0;

int32_t AssetInfoBase::MakeID() {
    // Ids count from 1 in every fresh process; tests reset them with the managers.
    static const bool hooked = (SingletonRegistry::AddResetHook([] { s_nIDs = 0; }), true);
    (void)hooked;
    return ++s_nIDs;
}

// Takes a reference and a fresh id for every request, even one without a callback. The callback
// itself is stored only while no other resource callback waits: two requests for one name before a
// delivery get ids 1 and 2 in a fresh process, and the table holds only the entry for 1. The
// overload below follows the same rule for bundle callbacks.
int32_t LoadAssetInfo::AddCallbackParam(const LoadResourceCallback* request) {
    AddRef();
    int32_t id = MakeID();
    if (request && m_mapResourceCallbackList.empty()) m_mapResourceCallbackList.emplace(id, *request);
    return id;
}

int32_t LoadAssetInfo::AddCallbackParam(const LoadAssetCallback* request) {
    AddRef();
    int32_t id = MakeID();
    if (request && m_mapAssetCallbackList.empty()) m_mapAssetCallbackList.emplace(id, *request);
    return id;
}

// Both tables draw their ids from the one MakeID counter, so an id sits in at most one of them and
// the other erase finds nothing.
void LoadAssetInfo::DelCallbackParam(int32_t id) {
    m_mapAssetCallbackList.erase(id);
    m_mapResourceCallbackList.erase(id);
}

void LoadAssetInfo::HandleProgress() {
    // Callbacks may touch this record's tables (a request of the same name),
    // so they run over a copy.
    if (m_bBundleRes) {
        if (!m_www) return;
        auto waiting = m_mapAssetCallbackList;
        for (auto& [id, cb] : waiting) cb.HandleProgress(m_eType, m_strName, m_www->progress(), id);
    } else {
        // A resource is fully loaded before its record exists, so its progress is reported once as
        // complete, just ahead of the finish callback.
        auto waiting = m_mapResourceCallbackList;
        for (auto& [id, cb] : waiting) cb.HandleProgress(m_eType, m_strName, 1.0f, id);
    }
}

void LoadAssetInfo::HandleFinish() {
    // The table stays filled while its callbacks run, so that a request made
    // from inside one is served by the same delivery rather than stored.
    if (m_bBundleRes) {
        if (!m_www) return;
        auto waiting = m_mapAssetCallbackList;
        // Held locally because a callback may unload this record, which resets m_www while the
        // loop is still passing it on.
        auto www = m_www;
        for (auto& [id, cb] : waiting) cb.HandleFinish(m_eType, m_strName, www, id);
        // Clearing makes each stored callback finish once. A name queued twice for delivery is
        // therefore harmless: the second round finds an empty table.
        m_mapAssetCallbackList.clear();
    } else {
        auto waiting = m_mapResourceCallbackList;
        auto obj = m_resObject;
        for (auto& [id, cb] : waiting) cb.HandleFinish(m_eType, m_strName, obj, id);
        m_mapResourceCallbackList.clear();
    }
}

// Takes the record back from a pending unload. The count is not touched here; JoinFinished raises
// it right afterwards through AddCallbackParam.
void LoadAssetInfo::Reset() {
    m_eStatus = ELoadStatus::Finish;
    m_fNullRefTime = 0;
}

// Releases one reference and returns how many are left. At zero nothing is freed yet: the record
// is marked and stamped with the current time, and UpdateNullRefAsset unloads it once the keep
// time has passed, so a request arriving before then can still reuse it.
int32_t LoadAssetInfo::Delete() {
    DelRef();
    if (m_nRefCount > 0) return m_nRefCount;
    m_fNullRefTime = static_cast<float>(eng::Time::time());
    m_eStatus = ELoadStatus::Delete;
    return 0;
}

int32_t LoadAssetInfo::Delete(int32_t id) {
    DelCallbackParam(id);
    return Delete();
}

void LoadAssetInfo::UnloadAssetBundle() {
    if (m_www) {
        // The bundle must be unloaded before Dispose, which lets go of the pointer needed to reach
        // it.
        if (auto& bundle = m_www->assetBundle()) bundle->Unload(true);
        m_www->Dispose();
        m_www.reset();
    }
    m_resObject.reset();
    // The purge is held back while the battle screen is open; what this record released then waits
    // for a later purge.
    if (!AssetManager::BattleScreenOpen()) AssetManager::PurgeUnusedAssets();
}

// --- ordered table ----------------------------------------------------------------

LoadAssetInfoPtr AssetInfoTable::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : slots_[it->second]->second;
}

// An existing name keeps its slot and only its record is replaced, so its place in the order does
// not change. A new name takes the most recently freed slot before the table grows. After adding
// a, b and c, removing b and adding d, d sits in slot 1 and Entries gives a, d, c.
void AssetInfoTable::Add(const std::string& name, LoadAssetInfoPtr info) {
    if (auto it = index_.find(name); it != index_.end()) {
        slots_[it->second]->second = std::move(info);
        return;
    }
    size_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
        slots_[slot].emplace(name, std::move(info));
    } else {
        slot = slots_.size();
        slots_.emplace_back(std::in_place, name, std::move(info));
    }
    index_[name] = slot;
}

bool AssetInfoTable::Remove(const std::string& name) {
    auto it = index_.find(name);
    if (it == index_.end()) return false;
    // The slot is emptied rather than erased, because index_ stores slot numbers and erasing would
    // shift the ones behind it.
    slots_[it->second].reset();
    free_.push_back(it->second);
    index_.erase(it);
    return true;
}

// Returns a copy in slot order, so callers can remove entries or run callbacks that add some while
// they loop. The records themselves are shared, not copied.
std::vector<std::pair<std::string, LoadAssetInfoPtr>> AssetInfoTable::Entries() const {
    std::vector<std::pair<std::string, LoadAssetInfoPtr>> out;
    out.reserve(index_.size());
    for (auto& s : slots_)
        if (s) out.push_back(*s);
    return out;
}

void AssetInfoTable::clear() {
    slots_.clear();
    free_.clear();
    index_.clear();
}

// --- seams ----------------------------------------------------------------------------

namespace {
class EngineLoader final : public AssetManager::ResourceLoader {
  public:
    AssetObject Load(const std::string& path) override { return eng::Resources::Load(path); }
};
using ResourceLoaderSeam = eng::Seam<AssetManager::ResourceLoader, EngineLoader>;

struct Seams {
    std::function<bool()> battleOpen;
};
// The reset hook is registered once, on first use, and puts the battle query back to empty
// together with the managers.
Seams& S() {
    static Seams s;
    static const bool hooked = (SingletonRegistry::AddResetHook([] { s = Seams{}; }), true);
    (void)hooked;
    return s;
}
}  // namespace

std::shared_ptr<AssetManager::ResourceLoader> AssetManager::GetResourceLoader() {
    return ResourceLoaderSeam::Get();
}
void AssetManager::SetResourceLoader(std::shared_ptr<ResourceLoader> loader) {
    ResourceLoaderSeam::Set(std::move(loader));
}
void AssetManager::SetBattleScreenOpenQuery(std::function<bool()> query) {
    S().battleOpen = std::move(query);
}
// Without a query the battle screen counts as closed, so purges are not held back.
bool AssetManager::BattleScreenOpen() {
    return S().battleOpen && S().battleOpen();
}
void AssetManager::PurgeUnusedAssets() {
    eng::Resources::UnloadUnusedAssets();
    eng::Resources::CollectGarbage();
}

std::string AssetManager::LoaderFolder(EAssetType kind) {
    return GlobalFunction::GetResourcePath(kind);
}

// The listed kinds live under BuildResData and the others directly under their folder. With a
// folder "X" and the name "a", the path is "BuildResData/X/a" for a texture but "X/a" for a kind
// that is not listed.
std::string AssetManager::LocalResourcePath(EAssetType kind, const std::string& name) {
    std::string folder = LoaderFolder(kind);
    switch (kind) {
        case EAssetType::UI:
        case EAssetType::Effect:
        case EAssetType::Model:
        case EAssetType::Texture:
        case EAssetType::Font:
        case EAssetType::Atlas:
            return "BuildResData/" + folder + "/" + name;
        default:
            return folder + "/" + name;
    }
}

// --- the loader -------------------------------------------------------------------------

AssetManager::AssetManager() {
    // Called for its side effect: the seam state exists and its reset hook is registered as soon
    // as there is a manager.
    S();
}

// A name already loaded, by either road: the request joins it (taking it back
// from a pending unload) and is answered at the next delivery pass.
template <class Request>
std::optional<AssetLoadRet> AssetManager::JoinFinished(const std::string& name, const Request& request) {
    auto info = m_mapLocalAssetLoadFinish.Find(name);
    if (!info) return std::nullopt;
    // Without the reset the record would keep its Delete mark, and the next sweep could unload it
    // under the new user.
    if (info->LoadStatus() == ELoadStatus::Delete) info->Reset();
    AssetLoadRet ret;
    ret.id = info->AddCallbackParam(&request);
    ret.name = name;
    m_listLoadFinishCallback.push_back(name);
    return ret;
}

// Loads at once but answers later: even when the object is ready, the callback waits for the next
// UpdateFinishCallback, so it does not run inside the caller's request. A failed load returns
// nothing and leaves no record, so asking again tries the load again.
std::optional<AssetLoadRet> AssetManager::LoadLocalResource(EAssetType kind, const std::string& name,
                                                            LoadLocalResourceCallback finish,
                                                            LoadLocalProgress progress, std::any param) {
    if (name.empty()) {
        eng::Log::Error("LoadLocalResource failed asset name is null");
        return std::nullopt;
    }
    LoadResourceCallback request(std::move(finish), std::move(progress), std::move(param));
    if (auto joined = JoinFinished(name, request)) return joined;
    AssetLoadRet ret;

    std::string path = LocalResourcePath(kind, name);
    AssetObject obj = GetResourceLoader()->Load(path);
    if (!obj) {
        eng::Log::Error(path + ": Load resource error!!!");
        return std::nullopt;
    }
    auto info = std::make_shared<LoadAssetInfo>();
    info->SetName(name);
    info->SetLoadStatus(ELoadStatus::Finish);
    info->SetAssetType(kind);
    info->SetResObject(std::move(obj));
    info->SetBundleRes(false);
    ret.id = info->AddCallbackParam(&request);
    ret.name = name;
    // The name can already be queued although it has no finished record, for example when it was
    // joined and then force-removed before the delivery. One entry is enough to serve the new
    // record.
    bool listed = false;
    for (auto& n : m_listLoadFinishCallback)
        if (n == name) {
            listed = true;
            break;
        }
    if (!listed) m_listLoadFinishCallback.push_back(name);
    m_mapLocalAssetLoadFinish.Add(name, std::move(info));
    return ret;
}

// Only registers the bundle; the file is read later, when UpdateLoadAsset first asks the request
// whether it is done. Requests for a name that is still loading share one record and one
// BundleRequest, each with its own id and reference.
std::optional<AssetLoadRet> AssetManager::LoadLocalAsset(EAssetType kind, const std::string& name,
                                                         LoadLocalAssetCallback finish,
                                                         LoadLocalProgress progress, std::any param) {
    if (name.empty()) {
        eng::Log::Error("LoadlocalAsset failed asset name is null");
        return std::nullopt;
    }
    LoadAssetCallback request(std::move(finish), std::move(progress), std::move(param));
    if (auto joined = JoinFinished(name, request)) return joined;
    AssetLoadRet ret;

    auto info = m_mapLocalAssetLoading.Find(name);
    if (!info) {
        info = std::make_shared<LoadAssetInfo>();
        info->SetName(name);
        info->SetLoadStatus(ELoadStatus::Start);
        info->SetAssetType(kind);
        info->SetBundleRes(true);

        std::string relative =
            GlobalFunction::GetAssetDocumentPath(kind) + name + GlobalFunction::GetResourceSuffix(kind);
        // Code bundles come only from the read-only folder shipped with the
        // application, never from the writable save folder.
        bool streaming = kind == EAssetType::Lua || name == "LoadingUI_uipkg";
        std::string address;
        if (streaming) {
            address = FilePath::GetDataFilePath(relative, true);
            eng::Log::Info("LoadFromStreaming  strPath=" + address);
        } else {
            address = "file:///" + FilePath::GetDataFilePath(relative, false);
            // Text files alone fall back to the shipped folder when the writable one has no copy.
            // For other kinds a missing file shows up as a load error in UpdateLoadAsset.
            if (kind == EAssetType::Txt &&
                !std::filesystem::exists(FilePath::GetDataFilePath(relative, false))) {
                address = FilePath::GetDataFilePath(relative, true);
                eng::Log::Info("LoadFromStreaming  strPath=" + address);
            }
        }
        info->SetWww(std::make_shared<BundleRequest>(address));
        m_mapLocalAssetLoading.Add(name, info);
    }
    ret.id = info->AddCallbackParam(&request);
    ret.name = name;
    return ret;
}

// Serves only names that have already finished loading and calls the callback before returning; it
// starts no load for others. A hit takes a reference without an id, so it is given back through
// DeleteAsset by name.
AssetLoadRet AssetManager::LoadResourceSynchro(const std::string& name, LoadLocalResourceCallback finish,
                                               LoadLocalAssetCallback /*bundleFinish*/) {
    AssetLoadRet ret;
    if (auto info = m_mapLocalAssetLoadFinish.Find(name)) {
        info->AddRef();
        ret.name = name;
        if (finish) finish(FilePath::GetAssetType(name), name, info->resObject(), 1, std::any{});
    }
    return ret;
}

// Returns true when this call released the last reference or the name is unknown, and false while
// others still hold it. Finished records are searched before loading ones. Without an id a waiting
// callback stays in place; the overload with an id removes it first.
bool AssetManager::DeleteAsset(const std::string& name) {
    if (auto info = m_mapLocalAssetLoadFinish.Find(name)) return info->Delete() == 0;
    if (auto info = m_mapLocalAssetLoading.Find(name)) return info->Delete() == 0;
    return true;
}

bool AssetManager::DeleteAsset(const std::string& name, int32_t id) {
    if (auto info = m_mapLocalAssetLoadFinish.Find(name)) return info->Delete(id) == 0;
    if (auto info = m_mapLocalAssetLoading.Find(name)) return info->Delete(id) == 0;
    eng::Log::Error("Delete not exist asset : " + name);
    return true;
}

// Skips the keep time, but only for a record whose count has already reached zero; one still in
// use is left alone. The purge at the end runs even while the battle screen is open, unlike the
// one inside UnloadAssetBundle.
void AssetManager::ForceRemoveResource(const std::string& name) {
    auto info = m_mapLocalAssetLoadFinish.Find(name);
    if (!info || info->LoadStatus() != ELoadStatus::Delete) return;
    info->UnloadAssetBundle();
    m_mapLocalAssetLoadFinish.Remove(name);
    PurgeUnusedAssets();
}

// Callbacks run before the sweep, so a record that one of them requests again has lost its Delete
// mark by the time UpdateNullRefAsset looks at it. Bundles completed in the second step call back
// directly, without passing through the delivery list.
void AssetManager::Update() {
    UpdateFinishCallback();
    UpdateLoadAsset();
    UpdateNullRefAsset();
}

void AssetManager::UpdateFinishCallback() {
    // The length is read at every step: names appended by the callbacks of
    // this pass are delivered in this pass too.
    for (size_t i = 0; i < m_listLoadFinishCallback.size(); ++i) {
        // Copied, since callbacks may append to the list while the name is still in use.
        std::string name = m_listLoadFinishCallback[i];
        if (auto info = m_mapLocalAssetLoadFinish.Find(name)) {
            info->HandleProgress();
            info->HandleFinish();
        }
    }
    m_listLoadFinishCallback.clear();
}

void AssetManager::UpdateLoadAsset() {
    if (m_mapLocalAssetLoading.empty()) return;
    for (auto& [name, info] : m_mapLocalAssetLoading.Entries()) {
        if (!info->www()) {
            eng::Log::Error("Update LoadAssetInfo is null name is " + name);
            m_mapLocalAssetLoading.Remove(name);
            return;
        }
        info->HandleProgress();
        if (!info->www()->isDone()) continue;

        // At most one bundle completes per frame.
        if (!info->www()->error().empty()) {
            eng::Log::Error("load asset error name is " + name + "  error : " + info->www()->error());
            // Dropping the failed record lets the next request for this name start a fresh load.
            m_mapLocalAssetLoading.Remove(name);
            return;
        }
        // A bundle released while it was loading gets no finish callback. It still moves to the
        // finished table with its Delete mark, and there the sweep unloads it.
        if (info->LoadStatus() != ELoadStatus::Delete) {
            info->HandleFinish();
            info->SetLoadStatus(ELoadStatus::Finish);
        }
        m_mapLocalAssetLoading.Remove(name);
        m_mapLocalAssetLoadFinish.Add(name, info);
        return;
    }
}

// Unloads at most one expired record per sweep, so three expired at once take three sweeps; this
// spreads the cost of unloading and purging. Time is added up only while finished records exist.
void AssetManager::UpdateNullRefAsset() {
    if (m_mapLocalAssetLoadFinish.empty()) return;
    m_UpdateTime += static_cast<float>(eng::Time::deltaTime());
    if (!(m_UpdateTime > kSweepPeriod)) return;
    m_UpdateTime = 0;
    float now = static_cast<float>(eng::Time::time());
    for (auto& [name, info] : m_mapLocalAssetLoadFinish.Entries()) {
        // The limit is inclusive: with a keep time of 10, a record released at time 100 may go
        // from 110 on.
        if (info->LoadStatus() == ELoadStatus::Delete &&
            now - info->NullRefTime() >= GlobalVariable::g_fAssetKeepTime) {
            info->UnloadAssetBundle();
            m_mapLocalAssetLoadFinish.Remove(name);
            return;
        }
    }
}

// Hands out the record without taking a reference, so the sweep may still empty it while the
// caller holds the pointer.
LoadAssetInfoPtr AssetManager::GetLocalAssetFinsishInfo(const std::string& name) const {
    if (name.empty()) return nullptr;
    return m_mapLocalAssetLoadFinish.Find(name);
}

LoadAssetInfoPtr AssetManager::GetLocalAssetLoadingInfo(const std::string& name) const {
    if (name.empty()) return nullptr;
    return m_mapLocalAssetLoading.Find(name);
}
