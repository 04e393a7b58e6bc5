#pragma once
// A resource loader for the asset manager's seam made of one function.
#include <functional>
#include <memory>
#include <string>

#include "core/asset_manager.h"

std::shared_ptr<AssetManager::ResourceLoader> LoaderOf(
    std::function<AssetObject(const std::string& path)> load);
