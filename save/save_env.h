#pragma once
// The services of the core and engine layers that the save data uses, in one
// place: the save folder, the money-changed event, the engine's integer random
// range and the wall clock. A seam (engine/seam.h): tests may install their own.
#include <cstdint>
#include <memory>
#include <string>

namespace save {

class SaveEnv {
  public:
    virtual ~SaveEnv() = default;
    // The save folder's path of a file ("<data folder>/android/<name>").
    virtual std::string DataFilePath(const std::string& name) = 0;
    // Event 1100, the money-changed event, without an argument.
    virtual void FireMoneyChanged() = 0;
    // The engine's integer range: min included, max excluded.
    virtual int32_t RandomRange(int32_t minInclusive, int32_t maxExclusive) = 0;
    // Whole seconds from 2010-01-01 00:00 UTC to now.
    virtual int64_t ClockSeconds() = 0;
};

// The installed services; without any, the engine's and the core's own.
std::shared_ptr<SaveEnv> GetSaveEnv();
void SetSaveEnv(std::shared_ptr<SaveEnv> env);

// Shorthands for the save data's own calls: GetSaveEnv()->...
namespace env {
inline std::string DataFilePath(const std::string& name) {
    return GetSaveEnv()->DataFilePath(name);
}
inline void FireMoneyChanged() {
    GetSaveEnv()->FireMoneyChanged();
}
inline int32_t RandomRange(int32_t minInclusive, int32_t maxExclusive) {
    return GetSaveEnv()->RandomRange(minInclusive, maxExclusive);
}
inline int64_t ClockSeconds() {
    return GetSaveEnv()->ClockSeconds();
}
}  // namespace env

}  // namespace save
