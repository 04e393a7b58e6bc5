#pragma once
// A headless game for the panel framework's tests: the application object
// "AppMain" with a loop component that does the game's per-frame services
// (asset deliveries, then timers), the UI root from its bundle, and helpers to
// serve test bundles, fill tables and read the panel layers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/runtime/harness.h"

class TBase;

namespace gameuitest {

constexpr const char* kNormalLayer = "UIRoot_uipkg/Camera/UIParent";
constexpr const char* kTipLayer = "UIRoot_uipkg/Camera/UITips";

class GameUITest : public ::testing::Test {
  protected:
    void SetUp() override;
    // Changes the harness options before the game starts (screen size and the like).
    virtual void Configure(eng::HarnessOptions&) {}
    void TearDown() override;

    eng::Harness& h() { return *harness_; }
    void Frames(int n = 1) { harness_->Frames(n); }
    void Seconds(double s) { harness_->Seconds(s); }

    // A bundle served in place of the built one ("<Panel>_uipkg" or any name
    // the resource manager resolves to a folder path ending in that name).
    void ServeTemplate(const std::string& resourceName, std::shared_ptr<eng::GameObject> tmpl);
    // A plain panel template: a root with a panel and one labelled child "body".
    static std::shared_ptr<eng::GameObject> SimplePanel(const std::string& name);
    // A texture served under a resource name ("<name>_texpkg").
    void ServeTexture(const std::string& resourceName, int w, int h);
    int LoaderCalls(const std::string& resourceName) const;

    // The table of a record, from rows made in code (replaces the loaded one).
    void LoadTable(const std::string& record, const TBase& table);
    // The built language table of the content.
    void LoadContentLanguageTable();

    eng::GameObject* Normal(const std::string& name) const;
    eng::GameObject* Tip(const std::string& name) const;
    int NormalCount() const;
    int CountLog(const std::string& exact) const;
    int CountLogContaining(const std::string& part) const;
    double Now() const;

  private:
    std::unique_ptr<eng::Harness> harness_;
    std::map<std::string, std::shared_ptr<eng::Object>> served_;
    std::map<std::string, int> loads_;
};

}  // namespace gameuitest
