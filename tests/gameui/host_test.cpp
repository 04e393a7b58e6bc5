// The panel host: input bindings, long press timing, delayed calls, button
// ids, textures by name and what it releases when its panel goes.
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/timer_manager.h"
#include "engine/log.h"
#include "engine/ui/toolkit.h"
#include "meta/email_ui.h"
#include "tests/gameui/gameui_env.h"
#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"

using namespace gameuitest;
using eng::GameObject;

namespace {

const std::string kPanel = std::string(kNormalLayer) + "/EmailUI";

class HostTest : public GameUITest {
  protected:
    // The template has to be served before CreatePanel, because the request would otherwise go to
    // the built bundle. Two frames let the load end, and the asserts stop a test that would go on
    // without a panel or host.
    void SetUp() override {
        GameUITest::SetUp();
        auto tmpl = SimplePanel("EmailUI_uipkg");
        // With a height of 100 and centres at y 200 and -200, the two boxes cover 150 to 250 and
        // -250 to -150, so a press on one cannot hit the other. Only "btn" gets a UIButton, which
        // the button id test depends on.
        for (const char* n : {"btn", "plain"}) {
            GameObject* b = GameObject::Create(n, tmpl.get());
            b->AddComponent<eng::ui::UISprite>()->SetDimensions(200, 100);
            b->AddComponent<eng::ui::BoxCollider>();
            if (std::string(n) == "btn") b->AddComponent<eng::ui::UIButton>();
            b->transform()->localPosition =
                std::string(n) == "btn" ? eng::Vector3(0, 200, 0) : eng::Vector3(0, -200, 0);
        }
        GameObject::Create("tex", tmpl.get())->AddComponent<eng::ui::UITexture>();
        ServeTemplate("EmailUI_uipkg", tmpl);
        PanelManager::Instance().CreatePanel(EUILogicType::EmailUI);
        Frames(2);
        ASSERT_TRUE(Normal("EmailUI"));
        host = Normal("EmailUI")->GetComponent<UIHostBase>();
        ASSERT_TRUE(host);
    }
    // Looks the child up in the live panel on each call, so it is usable only while the panel
    // exists and has a child of that name.
    GameObject* Child(const char* n) { return Normal("EmailUI")->transform()->Find(n)->gameObject(); }
    UIHostBase* host = nullptr;
};

// The states the long press callback should get, in order. At 30 frames a second, 9 frames (0.3 s)
// give no call, 14 frames (0.47 s) give only the ended call, and 18 frames (0.6 s) give began and
// then ended.
struct HoldCase {
    int frames;  // frames between the press and the release
    std::vector<bool> calls;
};
void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.frames << " frames";
}

class LongPressTest : public HostTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(LongPressTest, HeldPressesReportBeganAndEnded) {
    std::vector<bool> calls;
    std::vector<double> at;
    GameObject* plain = Child("plain");
    GameObject* seen = nullptr;
    host->AddLongPress(plain, [&](GameObject* go, bool state) {
        seen = go;
        calls.push_back(state);
        at.push_back(Now());
    });
    double pressed = Now();
    ASSERT_TRUE(h().Press(kPanel + "/plain")) << h().LastError();
    Frames(GetParam().frames - 1);
    ASSERT_TRUE(h().Release(kPanel + "/plain"));
    Seconds(1);  // any pending check has fired by now
    EXPECT_EQ(calls, GetParam().calls);
    // The shortest hold makes no call and leaves seen null, so the object is compared only after a
    // call.
    if (!calls.empty()) {
        EXPECT_EQ(seen, plain);
    }
    // A began call comes with the 0.5 s check, not before.
    if (calls.size() == 2) {
        EXPECT_GT(at[0] - pressed, 0.5);
    }
}

// At 30 frames a second: 0.3 s, 0.47 s, 0.6 s and 1 s of holding.
INSTANTIATE_TEST_SUITE_P(Holds, LongPressTest,
                         ::testing::Values(HoldCase{9, {}}, HoldCase{14, {false}},
                                           HoldCase{18, {true, false}}, HoldCase{30, {true, false}}));

TEST_F(HostTest, TheLaterBindingOfAKindWins) {
    GameObject* btn = Child("btn");
    int first = 0, second = 0;
    GameObject* seen = nullptr;
    host->AddClick(btn, [&](GameObject*) { ++first; });
    host->AddClick(btn, [&](GameObject* go) {
        ++second;
        seen = go;
    });
    ASSERT_TRUE(h().Tap(kPanel + "/btn")) << h().LastError();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(seen, btn);

    int presses = 0;
    std::vector<bool> longs;
    // A long press binding takes the place of a plain press binding on the same object, so the
    // press counter stays at 0.
    host->AddPress(btn, [&](GameObject*, bool) { ++presses; });
    host->AddLongPress(btn, [&](GameObject*, bool s) { longs.push_back(s); });
    // 0.8 s is past the 0.5 s check, so both the began and the ended call arrive.
    ASSERT_TRUE(h().Hold(kPanel + "/btn", 0.8));
    Seconds(1);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(longs, (std::vector<bool>{true, false}));
}

TEST_F(HostTest, RefusedBindingsChangeNothing) {
    GameObject* btn = Child("btn");
    host->AddClick(nullptr, [](GameObject*) {});
    host->AddClick(btn, nullptr);
    // A listener component would be the trace of an accepted binding, so its absence shows that
    // neither the null object nor the null callback got that far.
    EXPECT_FALSE(btn->GetComponent<eng::ui::UIEventListener>());
}

// The delayed calls live in TimerManager and not in the panel, so closing the panel does not
// cancel them. They are due at 0.5 s: nothing has run after 0.4 s, and both have run after 0.7 s.
TEST_F(HostTest, BehaviourInvokeRunsOnceAfterItsTimeEvenWhenThePanelCloses) {
    int runs = 0;
    int before = TimerManager::Instance().Count();
    host->BehaviourInvoke(nullptr, 0.1f);
    // A null action is dropped before a timer is made, so the count does not move.
    EXPECT_EQ(TimerManager::Instance().Count(), before);
    host->BehaviourInvoke([&] { ++runs; }, 0.5f);
    host->BehaviourInvoke([&] { ++runs; }, 0.5f);  // a timer of its own
    PanelManager::Instance().ClosePanel("EmailUI");
    Seconds(0.4);
    EXPECT_EQ(runs, 0);
    Seconds(0.3);
    EXPECT_EQ(runs, 2);
    Seconds(1);
    EXPECT_EQ(runs, 2);
}

TEST_F(HostTest, ButtonIds) {
    host->SetButtonID(Child("btn"), 42);
    EXPECT_EQ(host->GetButtonID(Child("btn")), 42);
    // "plain" has a sprite and a collider but no UIButton, so the id is not kept and reading it
    // gives -1, as for a null object.
    host->SetButtonID(Child("plain"), 7);
    EXPECT_EQ(host->GetButtonID(Child("plain")), -1);
    EXPECT_EQ(host->GetButtonID(nullptr), -1);
}

TEST_F(HostTest, TheFrameActionRunsEachFrameUntilCloseClearsIt) {
    int frames = 0;
    host->UpdateAction = [&] { ++frames; };
    Frames(3);
    EXPECT_EQ(frames, 3);
    // Closes through the logic object instead of the manager; the panel is gone within the call,
    // and its frame action with it.
    EmailUI::Instance().CloseUI();
    EXPECT_FALSE(Normal("EmailUI"));
    Frames(2);
    EXPECT_EQ(frames, 3);
}

// An asset without a record counts as 0, so one that was released and one that never loaded read
// the same.
int Refs(const std::string& name) {
    auto info = AssetManager::Instance().GetLocalAssetFinsishInfo(name);
    return info ? info->RefCount() : 0;
}

// Each change of picture takes its own reference and list entry, even for a texture already held.
// Showing A, B and A again gives three entries, with two references to A and one to B. Closing the
// panel gives back one reference per entry, which brings both to 0.
TEST_F(HostTest, TexturesLoadOncePerChangeAndAreReleasedWithThePanel) {
    ServeTexture("picA_texpkg", 64, 32);
    ServeTexture("picB_texpkg", 16, 16);
    auto* tex = Child("tex")->GetComponent<eng::ui::UITexture>();
    host->SetUITexture(tex, "picA_texpkg");
    Frames(2);
    EXPECT_EQ(tex->mainTextureName(), "picA_texpkg");
    host->SetUITexture(tex, "picA_texpkg");  // already shown: nothing
    EXPECT_EQ(host->resourceList.size(), 1u);
    host->SetUITexture(tex, "picB_texpkg");
    Frames(2);
    host->SetUITexture(tex, "picA_texpkg");
    Frames(2);
    EXPECT_EQ(host->resourceList, (std::vector<std::string>{"picA_texpkg", "picB_texpkg", "picA_texpkg"}));
    EXPECT_EQ(tex->mainTextureName(), "picA_texpkg");
    EXPECT_EQ(Refs("picA_texpkg"), 2);
    EXPECT_EQ(Refs("picB_texpkg"), 1);
    PanelManager::Instance().ClosePanel("EmailUI");
    EXPECT_EQ(Refs("picA_texpkg"), 0);
    EXPECT_EQ(Refs("picB_texpkg"), 0);
    // The panel's own bundle is released along with its textures.
    EXPECT_EQ(Refs("EmailUI_uipkg"), 0);
}

TEST_F(HostTest, PerfectTexturesTakeThePictureSizeAndEmptyNamesClear) {
    ServeTexture("picA_texpkg", 64, 32);
    auto* tex = Child("tex")->GetComponent<eng::ui::UITexture>();
    host->SetUITexturePerfect(tex, "picA_texpkg");
    Frames(2);
    EXPECT_EQ(tex->width(), 64);
    EXPECT_EQ(tex->height(), 32);
    host->SetUITexture(tex, "");
    EXPECT_FALSE(tex->mainTexture());
    host->SetUITexture(static_cast<eng::ui::UITexture*>(nullptr), "picA_texpkg");
    // A null widget is answered with a warning; the double space and the trailing space are part
    // of the text that is matched.
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "SetUITexture  UITexture=null "));
}

TEST_F(HostTest, ALoadThatEndsAfterThePanelWentDoesNothing) {
    ServeTexture("picA_texpkg", 64, 32);
    host->SetUITexture(Child("tex"), "picA_texpkg");
    // No frame runs between the request and the close, so the load is still under way when the
    // panel goes. The late result must not leave a reference behind.
    PanelManager::Instance().ClosePanel("EmailUI");
    Frames(3);
    EXPECT_FALSE(Normal("EmailUI"));
    EXPECT_EQ(Refs("picA_texpkg"), 0);
}

// The logic object outlives its panel: closing clears its host and root object but keeps the name.
TEST_F(HostTest, DestructionTellsTheLogicItsPanelIsGone) {
    EXPECT_TRUE(EmailUI::Instance().host);
    EXPECT_EQ(EmailUI::Instance().UIName, "EmailUI");
    PanelManager::Instance().ClosePanel("EmailUI");
    EXPECT_FALSE(EmailUI::Instance().host);
    EXPECT_FALSE(EmailUI::Instance().rootObject);
    EXPECT_EQ(EmailUI::Instance().UIName, "EmailUI");
}

}  // namespace
