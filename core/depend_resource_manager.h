#pragma once
// Loads a resource after the resources it depends on, then runs an action.
// The dependency table applies only with the resource manager's bundle switch
// on; with it off (this build) a dependent load is one request of the name.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"

// One dependent load, alive until its name is released.
class DependResource : public std::enable_shared_from_this<DependResource> {
  public:
    DependResource(std::string name, std::vector<std::string> depends, std::function<void()> action);
    // Makes the load and starts it: the dependencies in list order, or the
    // resource itself when there are none.
    static std::shared_ptr<DependResource> Create(std::string name, std::vector<std::string> depends,
                                                  std::function<void()> action);

    void dependBack(int32_t id, const std::any& param);
    void CreateResource();
    void ReleaseResource();

    std::string resourceName;
    std::vector<std::string> dependList;
    std::function<void()> resourceBack;
    int32_t dependBackIndex = 0;
};

class DependResourceManager : public Singleton<DependResourceManager> {
    friend class Singleton<DependResourceManager>;

  public:
    void CreateResource(const std::string& name, std::function<void()> action);
    // Releases the oldest live load of that name; nothing when there is none.
    void ReleaseResource(const std::string& name);
    // Reads the dependency table from the save folder (no caller in this build).
    void InitDependInfo();
    // Parses the table text ("name:dep#dep$name:...") into the table.
    void ParseDependInfo(const std::string& text);

    const std::map<std::string, std::vector<std::string>>& DependsData() const { return m_dependsData; }
    const std::vector<std::shared_ptr<DependResource>>& Loads() const { return dependList; }

  private:
    DependResourceManager() = default;

    std::map<std::string, std::vector<std::string>> m_dependsData;
    std::vector<std::shared_ptr<DependResource>> dependList;
};
