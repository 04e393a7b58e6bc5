/*
 * Loads a resource once the resources it depends on have answered, then runs a callback. The
 * manager looks the name up in its table and makes a DependResource, which requests each
 * dependency, counts the answers and asks for the resource itself on the last one. The manager
 * holds the load until it is released by name, which releases the dependencies too. The table must
 * be parsed before a request that is to use it.
 */
#include "core/depend_resource_manager.h"

#include <algorithm>

#include "core/file_path.h"
#include "core/file_utils.h"
#include "core/global_variable.h"
#include "core/resource_manager.h"
#include "engine/log.h"

namespace {
// Empty pieces are kept: "a##b" gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}
}  // namespace

DependResource::DependResource(std::string name, std::vector<std::string> depends,
                               std::function<void()> action)
    : resourceName(std::move(name)), dependList(std::move(depends)), resourceBack(std::move(action)) {}

std::shared_ptr<DependResource> DependResource::Create(std::string name, std::vector<std::string> depends,
                                                       std::function<void()> action) {
    auto load = std::make_shared<DependResource>(std::move(name), std::move(depends), std::move(action));
    if (load->dependList.empty()) {
        load->CreateResource();
    } else {
        // The callbacks hold the load: it answers even after being released.
        for (auto& dep : load->dependList)
            ResourceManager::Instance().CreateResource(
                dep, [load](int32_t id, const std::any& param) { load->dependBack(id, param); }, dep);
    }
    return load;
}

void DependResource::dependBack(int32_t, const std::any&) {
    // Answers are only counted, not matched to names, so this relies on one callback for each
    // listed dependency.
    ++dependBackIndex;
    if (dependBackIndex == static_cast<int32_t>(dependList.size())) CreateResource();
}

void DependResource::CreateResource() {
    // Works only on an object owned by a shared_ptr, as Create makes it; on any other,
    // shared_from_this throws. The captured self keeps the load alive until the answer comes.
    auto self = shared_from_this();
    ResourceManager::Instance().CreateResource(resourceName, [self](int32_t, const std::any&) {
        if (self->resourceBack) self->resourceBack();
    });
}

void DependResource::ReleaseResource() {
    for (auto& dep : dependList) ResourceManager::Instance().ReleaseResource(dep);
    ResourceManager::Instance().ReleaseResource(resourceName);
}

void DependResourceManager::CreateResource(const std::string& name, std::function<void()> action) {
    std::vector<std::string> depends;
    if (ResourceManager::isUseBundle)
        if (auto it = m_dependsData.find(name); it != m_dependsData.end()) depends = it->second;
    dependList.push_back(DependResource::Create(name, std::move(depends), std::move(action)));
}

void DependResourceManager::ReleaseResource(const std::string& name) {
    auto it = std::find_if(dependList.begin(), dependList.end(),
                           [&](const std::shared_ptr<DependResource>& d) { return d->resourceName == name; });
    if (it == dependList.end()) return;
    // This copy keeps the load alive once the erase has dropped the list's own pointer.
    auto load = *it;
    dependList.erase(it);
    load->ReleaseResource();
}

void DependResourceManager::InitDependInfo() {
    std::string text = FileUtils::LoadStringFile(
        FilePath::GetDataFilePath(GlobalVariable::Resource_AssetBundle_Depends_Name, false));
    ParseDependInfo(text);
}

void DependResourceManager::ParseDependInfo(const std::string& text) {
    if (text.empty()) {
        eng::Log::Warning("DependResourceManager   data==null");
        return;
    }
    for (auto& entry : Split(text, '$')) {
        size_t colon = entry.find(':');
        std::vector<std::string> depends;
        // Without a colon the whole entry is the name and its list stays empty. "a:b#c:x" gives
        // the name "a" with "b" and "c"; text from the second colon on is ignored.
        std::string name = entry.substr(0, colon);
        if (colon != std::string::npos) {
            size_t second = entry.find(':', colon + 1);
            std::string part =
                entry.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
            depends = Split(part, '#');
        }
        // A name listed twice keeps its latest list.
        m_dependsData[name] = std::move(depends);
    }
}
