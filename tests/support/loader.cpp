/*
 * Wraps a plain function as a resource loader: LoaderOf moves it into a FunctionLoader, whose Load
 * hands the path on and returns the function's result as it is.
 */
#include "tests/support/loader.h"

#include <utility>

namespace {

class FunctionLoader final : public AssetManager::ResourceLoader {
  public:
    explicit FunctionLoader(std::function<AssetObject(const std::string&)> load) : load_(std::move(load)) {}
    AssetObject Load(const std::string& path) override { return load_(path); }

  private:
    std::function<AssetObject(const std::string&)> load_;
};

}  // namespace

std::shared_ptr<AssetManager::ResourceLoader> LoaderOf(
    std::function<AssetObject(const std::string& path)> load) {
    return std::make_shared<FunctionLoader>(std::move(load));
}
