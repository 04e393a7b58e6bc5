#pragma once
// The services of the core and engine layers that the save data uses, in one
// place: the save folder, the money-changed event, the engine's integer random
// range and the wall clock.
#include <cstdint>
#include <string>

namespace save::env {

// The save folder's path of a file ("<data folder>/android/<name>").
std::string DataFilePath(const std::string& name);
// Event 1100, the money-changed event, without an argument.
void FireMoneyChanged();
// The engine's integer range: min included, max excluded.
int32_t RandomRange(int32_t minInclusive, int32_t maxExclusive);
// Whole seconds from 2010-01-01 00:00 UTC to now.
int64_t ClockSeconds();

}  // namespace save::env
