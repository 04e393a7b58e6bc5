/*
 * Runs the real game headless for the stage tests, with fakes for cloud saves and videos. `Boot`
 * installs the fakes inside the harness's start callback and then runs the game until the title is
 * up; the fixture's other helpers work on that harness, so they need a booted game. Cloud answers
 * come from an in-memory map, and a video's reward waits until the test releases it. A helper
 * whose ASSERT fails returns only from itself, so the calling test continues.
 */
#include "tests/meta/stage_env.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "app/game_boot.h"
#include "engine/dispatch.h"
#include "engine/object.h"
#include "engine/ui/label.h"
#include "meta/login_ui.h"
#include "platform/video_ads.h"
#include "save/game_data.h"
#include "tests/support/expect_log.h"
#include "tests/support/picture.h"
#include "tests/support/screen_text.h"
#include "ui/panel_manager.h"

namespace metatest {

eng::Task<void> FakeCloud::UploadSaveFile(const std::string& path, const std::string& key) {
    std::ifstream in(path, std::ios::binary);
    files[key] = std::string(std::istreambuf_iterator<char>(in), {});
    return eng::Task<void>::FromResult();
}

// The flags are tested in order, so `failChecks` wins when both are set. A silent answer keeps its
// completion source in `unanswered`, and the task stays pending until that source is completed.
eng::Task<bool> FakeCloud::CheckSaveExist(const std::string& key) {
    if (failChecks)
        return eng::Task<bool>::FromException(std::make_exception_ptr(std::runtime_error("offline")));
    if (silentChecks) {
        unanswered.emplace_back();
        return unanswered.back().task();
    }
    return eng::Task<bool>::FromResult(files.count(key) > 0);
}

eng::Task<void> FakeCloud::DownloadSaveFile(const std::string& path, const std::string& key) {
    auto it = files.find(key);
    // An unknown key faults before the output file is opened, so whatever is at `path` stays as it
    // was.
    if (it == files.end())
        return eng::Task<void>::FromException(std::make_exception_ptr(std::runtime_error("no copy")));
    std::ofstream(path, std::ios::binary) << it->second;
    return eng::Task<void>::FromResult();
}

eng::Task<void> FakeCloud::ForgetSave(const std::string& key) {
    files.erase(key);
    return eng::Task<void>::FromResult();
}

void FakeVideos::HandleAdsShow(eng::Action done, bool, const std::string& scene) {
    shows++;
    scenes.push_back(scene);
    // The callback is only stored: a second show before the reward replaces the first one's.
    pending = std::move(done);
}

void FakeVideos::Reward() {
    ASSERT_TRUE(static_cast<bool>(pending)) << "no video is showing";
    // Queued instead of called, so the payout comes from the main-thread queue and not from inside
    // this call.
    eng::MainThreadDispatcher::Enqueue(pending);
}

void MetaTest::SetUp() {
    // The game boots and saves: it writes its trace lines at error level.
    ExpectLog::GameTraces();
}

void MetaTest::TearDown() {
    harness_.reset();
}

void MetaTest::Boot() {
    // Without fake videos the stand-in's loaded video expires: the adapter
    // logs that load as failed.
    if (!videos) ExpectLog("[Pub_Vivo] video ad load failed, code = 402116, msg = no fill");
    eng::HarnessOptions o;
    auto c = cloud;
    auto v = videos;
    auto* log = &tracked;
    o.start = [c, v, log] {
        // The fake cloud goes in ahead of `GameBoot`, so it is already in place while the game
        // boots.
        save::SetCloudSave(c);
        GameBoot();
        auto& ads = *AdManager::instance();
        if (v)
            ads.SetAndroidFacade(v);
        else
            platform::VideoAdSdk::SetState("not-ready");  // no video comes
        ads.trackEvent = [log](const std::string& event, const std::map<std::string, std::string>& props) {
            auto it = props.find(AdManager::PropertyKeyScene);
            log->emplace_back(event, it == props.end() ? "" : it->second);
        };
    };
    harness_.reset();  // one harness at a time: each resets the engine
    harness_ = std::make_unique<eng::Harness>(o);
    ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(kLogin) && h().IsGone(kNormal + "/LoadingUI"); }, 300))
        << "the title screen never opened";
    h().Frames(2);
}

void MetaTest::TapAndWait(const std::string& path, double seconds) {
    ASSERT_TRUE(h().Tap(path)) << h().LastError();
    h().Seconds(seconds);
}

void MetaTest::OpenHub(int index) {
    TapAndWait(kLogin + "/Grid/" + std::to_string(index), 1.2);
}

std::string MetaTest::Label(const std::string& path) {
    auto l = h().Label(path);
    // The fallback text names the path, so a failed comparison tells which label was missing.
    return l ? *l : std::string("<no label at " + path + ">");
}

bool MetaTest::ScreenShows(const std::string& text) {
    return ::ScreenShows(h(), text);
}

std::vector<std::string> MetaTest::Toasts() {
    std::vector<std::string> out;
    eng::GameObject* pop = h().Find("UIRoot_uipkg/Camera/UITips/PopWordUI");
    if (!pop) return out;
    for (auto& child : pop->children()) {
        if (child->IsDestroyed() || !child->activeSelf()) continue;
        if (auto* l = child->GetComponent<eng::ui::UILabel>()) out.push_back(l->printedText());
    }
    return out;
}

bool MetaTest::BattleRequested() {
    if (h().IsActive(kBattle)) return true;
    // A panel listed as open counts even while its screen is not active, so a start can be noticed
    // before the battle screen shows.
    auto& open = PanelManager::Instance().openListPanel;
    return std::find(open.begin(), open.end(), "BattleUI") != open.end();
}

std::string MetaTest::Shot(const std::string& name) {
    return WriteScreenshot(h(), name);
}

void MetaTest::Relaunch() {
    // Saved first, so that the restarted game has the current player data to read back.
    ASSERT_TRUE(GameData::Instance().Save());
    h().Restart();
    ASSERT_TRUE(
        h().RunUntil([&] { return h().IsActive(kLogin) && h().IsGone(kNormal + "/LoadingUI"); }, 300));
    h().Frames(2);
}

}  // namespace metatest
