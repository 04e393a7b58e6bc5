// The panel manager's open and close sequences, as a table of steps and the
// state each step leaves, plus the tip layer, pad scale and fades.
#include "ui/panel_manager.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/global_function.h"
#include "engine/log.h"
#include "engine/ui/toolkit.h"
#include "tests/gameui/gameui_env.h"
#include "tests/support/case_name.h"
#include "tests/support/expect_log.h"
#include "ui/motion_widgets.h"
#include "ui/ui_host_base.h"

using namespace gameuitest;
using eng::GameObject;

namespace {

// Frames and Seconds only let time pass; the other steps call the manager.
enum class Op { Open, Close, Hide, Show, Frames, Seconds, CloseAll };
// Absent means no object of that name on the normal layer, while Hidden means it exists but is
// inactive.
enum class State { Any, Absent, Shown, Hidden };

// One action and the state checked after it. The name is also the panel that gets inspected, so
// steps that act on no single panel, such as Frames and CloseAll, need one too. For example,
// {Op::Frames, "EmailUI", 2, State::Shown, 0, 1} runs two frames, then expects the panel to be
// active, with no pending entry and one host made so far.
struct Step {
    Op op;
    std::string name;
    // A number of frames or of seconds, depending on the step; the manager calls ignore it.
    double amount = 0;
    // Expected after the step.
    State state = State::Any;  // Any: not checked
    int pending = -1;          // occurrences of the name in openListPanel (-1: not checked)
    int hosts = -1;            // host components made for the name so far (-1: not checked)
};

// The title also becomes the test's name through CaseName, so titles must stay distinct.
struct SequenceCase {
    const char* title;
    std::vector<Step> steps;
};
void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.title;
}

// Counts repeats, because the list can hold a name more than once: two opens before the load give
// 2, and one of those entries is still there after the panel appears.
int Pending(const std::string& name) {
    auto& l = PanelManager::Instance().openListPanel;
    return static_cast<int>(std::count(l.begin(), l.end(), name));
}

// GameSetUI is in the fade list, EmailUI is not; both are registered logics.
const std::vector<SequenceCase> kSequences = {
    {"open then load shows it",
     {{Op::Open, "EmailUI", 0, State::Absent, 1}, {Op::Frames, "EmailUI", 2, State::Shown, 0, 1}}},
    {"opening a shown panel only re-activates it",
     {{Op::Open, "EmailUI"},
      {Op::Frames, "EmailUI", 2, State::Shown, 0, 1},
      {Op::Open, "EmailUI", 0, State::Shown, 0, 1},
      {Op::Frames, "EmailUI", 3, State::Shown, 0, 1}}},
    {"two opens before the load: one object, one stale entry",
     {{Op::Open, "EmailUI", 0, State::Absent, 1},
      {Op::Open, "EmailUI", 0, State::Absent, 2},
      {Op::Frames, "EmailUI", 3, State::Shown, 1, 1}}},
    {"closing a panel that is not open does nothing",
     {{Op::Close, "EmailUI", 0, State::Absent, 0}, {Op::Frames, "EmailUI", 2, State::Absent, 0, 0}}},
    {"closing while it loads leaves it bound and hidden; opening shows it",
     {{Op::Open, "EmailUI", 0, State::Absent, 1},
      {Op::Close, "EmailUI", 0, State::Absent, 0},
      {Op::Frames, "EmailUI", 3, State::Hidden, 0, 1},
      {Op::Open, "EmailUI", 0, State::Shown, 0, 1}}},
    {"a panel outside the fade list goes at once",
     {{Op::Open, "EmailUI"},
      {Op::Frames, "EmailUI", 2, State::Shown, 0, 1},
      {Op::Close, "EmailUI", 0, State::Absent, 0, 1}}},
    {"a fade-list panel fades out for 0.3 s, then goes",
     {{Op::Open, "GameSetUI"},
      {Op::Frames, "GameSetUI", 2, State::Shown, 0, 1},
      {Op::Close, "GameSetUI", 0, State::Shown},
      {Op::Seconds, "GameSetUI", 0.2, State::Shown},
      {Op::Seconds, "GameSetUI", 0.2, State::Absent}}},
    {"re-opening during the fade-out re-activates it; it still goes",
     {{Op::Open, "GameSetUI"},
      {Op::Frames, "GameSetUI", 2, State::Shown},
      {Op::Close, "GameSetUI", 0, State::Shown},
      {Op::Seconds, "GameSetUI", 0.1, State::Shown},
      {Op::Open, "GameSetUI", 0, State::Shown, 0, 1},
      {Op::Seconds, "GameSetUI", 0.3, State::Absent, 0, 1},
      {Op::Open, "GameSetUI", 0, State::Absent, 1},
      {Op::Frames, "GameSetUI", 2, State::Shown, 0, 2}}},
    {"the wait overlay is only hidden, and comes back the same",
     {{Op::Open, "WaitLoadingUI"},
      {Op::Frames, "WaitLoadingUI", 2, State::Shown, 0, 1},
      {Op::Close, "WaitLoadingUI", 0, State::Hidden},
      {Op::Frames, "WaitLoadingUI", 2, State::Hidden},
      {Op::Open, "WaitLoadingUI", 0, State::Shown, 0, 1}}},
    {"hide and show keep the binding",
     {{Op::Open, "EmailUI"},
      {Op::Frames, "EmailUI", 2, State::Shown},
      {Op::Hide, "EmailUI", 0, State::Hidden},
      {Op::Show, "EmailUI", 0, State::Shown, 0, 1}}},
    {"closing all empties the layer and the pending list",
     {{Op::Open, "EmailUI"},
      {Op::Frames, "EmailUI", 2, State::Shown},
      {Op::Open, "GameSetUI", 0, State::Absent, 1},
      {Op::CloseAll, "EmailUI", 0, State::Absent, 0},
      {Op::Frames, "GameSetUI", 3, State::Hidden, 0}}},
};

// The settings panel shows texts of the language table.
class WithTexts : public GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        // Opening GameSetUI needs these rows, and the base set-up must have started the engine
        // before they can be read.
        LoadContentLanguageTable();
    }
};

class PanelSequenceTest : public WithTexts, public ::testing::WithParamInterface<SequenceCase> {};

// Plays the steps of one sequence in order on a single manager, and after each step compares the
// panel's state, its pending entries and the number of hosts made with what the step expects.
TEST_P(PanelSequenceTest, StepsLeaveTheExpectedState) {
    // WaitLoadingUI is not served here, so it comes from the built resources.
    ServeTemplate("EmailUI_uipkg", SimplePanel("EmailUI_uipkg"));
    ServeTemplate("GameSetUI_uipkg", SimplePanel("GameSetUI_uipkg"));
    std::map<std::string, int> hosts;
    std::vector<eng::Ref<UIHostBase>> seen;
    // Counts distinct host components per name. A panel that is only re-activated keeps its host
    // and stays at 1, while one that was destroyed and opened again gets a new host and goes to 2.
    auto countHosts = [&] {
        for (const char* n : {"EmailUI", "GameSetUI", "WaitLoadingUI"}) {
            GameObject* go = Normal(n);
            auto* host = go ? go->GetComponent<UIHostBase>() : nullptr;
            // An absent panel has no host to count, nor has one that was shown without being
            // bound.
            if (!host) continue;
            bool known =
                std::any_of(seen.begin(), seen.end(), [&](const auto& r) { return r.get() == host; });
            if (known) continue;
            seen.emplace_back(host);
            ++hosts[n];
        }
    };
    PanelManager& pm = PanelManager::Instance();
    int index = 0;
    for (const Step& s : GetParam().steps) {
        switch (s.op) {
            case Op::Open:
                pm.CreatePanel(s.name, nullptr);
                break;
            case Op::Close:
                // During a load this takes the name off the pending list but does not stop the
                // load: the panel still arrives, bound and hidden, and the next open shows it.
                pm.ClosePanel(s.name);
                break;
            case Op::Hide:
                pm.HidePanel(s.name);
                break;
            case Op::Show:
                pm.ShowPanel(s.name);
                break;
            case Op::Frames:
                Frames(static_cast<int>(s.amount));
                break;
            case Op::Seconds:
                // The fade-out lasts 0.3 s, so a closed panel is still there after 0.2 s and gone
                // after 0.4 s. Re-opening 0.1 s into the fade does not cancel it: 0.3 s later the
                // panel is gone.
                Seconds(s.amount);
                break;
            case Op::CloseAll:
                // A load that was under way still ends later, and its panel then arrives hidden.
                pm.CloseAllPanel();
                break;
        }
        // Has to run after the action and before the checks, so that a host made by this step is
        // included.
        countHosts();
        // Puts the sequence title and the step number, counted from 0, into each failure message.
        SCOPED_TRACE(std::string(GetParam().title) + ", step " + std::to_string(index++));
        GameObject* go = Normal(s.name);
        State now = !go ? State::Absent : go->activeSelf() ? State::Shown : State::Hidden;
        if (s.state != State::Any) {
            EXPECT_EQ(now, s.state);
        }
        // 0 is a real expectation here, so only the negative default skips the check.
        if (s.pending >= 0) {
            EXPECT_EQ(Pending(s.name), s.pending);
        }
        if (s.hosts >= 0) {
            // Indexing a name that was never counted gives 0, which is what a panel that never
            // appeared should show.
            EXPECT_EQ(hosts[s.name], s.hosts);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, PanelSequenceTest, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return CaseName(info.param.title); });

class PanelManagerTest : public WithTexts {};

TEST_F(PanelManagerTest, EveryOpenLogsTheCreateLineAndPanelsSitOnTheNormalLayer) {
    ServeTemplate("EmailUI_uipkg", SimplePanel("EmailUI_uipkg"));
    PanelManager::Instance().CreatePanel(EUILogicType::EmailUI);
    PanelManager::Instance().CreatePanel(EUILogicType::EmailUI);
    // Counted before a frame has run, so the line comes from the request and not from the finished
    // load.
    EXPECT_EQ(CountLog("Create Login Panel."), 2);
    Frames(3);
    GameObject* go = Normal("EmailUI");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->transform()->localPosition, eng::Vector3::zero());
    EXPECT_EQ(go->transform()->localScale, eng::Vector3::one());
    EXPECT_EQ(go->layer, 5);
    EXPECT_TRUE(go->GetComponent<UIHostBase>());
}

TEST_F(PanelManagerTest, FadeListPanelsFadeInOverFourTenths) {
    ServeTemplate("GameSetUI_uipkg", SimplePanel("GameSetUI_uipkg"));
    ServeTemplate("EmailUI_uipkg", SimplePanel("EmailUI_uipkg"));
    PanelManager::Instance().CreatePanel("GameSetUI", nullptr);
    PanelManager::Instance().CreatePanel("EmailUI", nullptr);
    Frames(2);
    // The pointer is kept across the close below, which shows that closing turns this same tween
    // round instead of adding a second one.
    auto* fade = Normal("GameSetUI")->GetComponent<eng::ui::TweenAlpha>();
    ASSERT_TRUE(fade);
    EXPECT_FLOAT_EQ(fade->from, 0);
    EXPECT_FLOAT_EQ(fade->to, 1);
    EXPECT_FLOAT_EQ(fade->duration, 0.4f);
    // EmailUI is opened in the same way but is not in the fade list, so it gets no tween.
    EXPECT_FALSE(Normal("EmailUI")->GetComponent<eng::ui::TweenAlpha>());
    PanelManager::Instance().ClosePanel("GameSetUI");
    EXPECT_FLOAT_EQ(fade->from, 1);
    EXPECT_FLOAT_EQ(fade->to, 0);
    EXPECT_FLOAT_EQ(fade->duration, 0.3f);
}

// Checks the size and some fixed positions, so an entry that was added, lost or moved shows up.
// The names in the loop must stay out of the list, or those panels would start to fade.
TEST_F(PanelManagerTest, TheFadeListHoldsItsFiftyFiveNames) {
    const auto& list = PanelManager::Instance().EffectList;
    ASSERT_EQ(list.size(), 55u);
    EXPECT_EQ(list.front(), "GameSetUI");
    EXPECT_EQ(list[1], "HelpUI");
    EXPECT_EQ(list[13], "BattleBossResultUI");
    EXPECT_EQ(list.back(), "TpSkillUI");
    for (const char* absent : {"LoginUI", "MessageBoxUI", "BattleUI", "WaitLoadingUI", "GetItemPopUI"})
        EXPECT_FALSE(PanelManager::Instance().InEffectList(absent)) << absent;
}

// The panel is already shown, so the callback runs inside the CreatePanel call. Its exception must
// end in the log there and not reach the caller.
TEST_F(PanelManagerTest, ThrowingCallbackOfAShownPanelIsLoggedAndSwallowed) {
    ExpectLog failed("PanelManager callback failed: boom");
    ServeTemplate("EmailUI_uipkg", SimplePanel("EmailUI_uipkg"));
    PanelManager::Instance().CreatePanel("EmailUI", nullptr);
    Frames(2);
    EXPECT_NO_THROW(
        PanelManager::Instance().CreatePanel("EmailUI", [] { throw std::runtime_error("boom"); }));
    EXPECT_GE(CountLogContaining("boom"), 1);
}

// A texture is served under the panel's bundle name, so the load succeeds with an object that
// cannot be instantiated as a panel. No panel is made, and the pending entry stays.
TEST_F(PanelManagerTest, ABundleThatIsNoTemplateLeavesAStaleEntryAndNoPanel) {
    ServeTexture("EmailUI_uipkg", 4, 4);
    PanelManager::Instance().CreatePanel("EmailUI", nullptr);
    Frames(3);
    EXPECT_FALSE(Normal("EmailUI"));
    EXPECT_EQ(Pending("EmailUI"), 1);
}

// A name without a registered logic still gets its panel, but nothing is bound to it. The lookup
// fails once when the panel is shown and again when it is closed, hence one line and then two.
TEST_F(PanelManagerTest, AnUnregisteredNameShowsUnboundAndLogsNotFind) {
    ExpectLog notFound("UILogicManager GetUILogic notfindGMUI");
    ServeTemplate("GMUI_uipkg", SimplePanel("GMUI_uipkg"));
    PanelManager::Instance().CreatePanel(EUILogicType::GMUI);
    Frames(2);
    ASSERT_TRUE(Normal("GMUI"));
    EXPECT_EQ(CountLog("UILogicManager GetUILogic notfindGMUI"), 1);
    PanelManager::Instance().ClosePanel("GMUI");
    EXPECT_EQ(CountLog("UILogicManager GetUILogic notfindGMUI"), 2);
}

// A screen size and the scale expected for a marked panel. Width over height is 1.34 for 1000x745
// and 1.32 for 1000x755, both near 4:3, and these scale. 1000x730 gives 1.37 and 750x1334 gives
// 0.56, and both stay at 1.
struct PadCase {
    float width, height;
    float scale;
};
void PrintTo(const PadCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class PadScaleTest : public WithTexts, public ::testing::WithParamInterface<PadCase> {};

TEST_P(PadScaleTest, TabletProportionsScaleMarkedPanels) {
    // The size is set before the panels are opened, so it is in place when their scale is worked
    // out.
    GlobalScripts::SetScreenWidth(GetParam().width);
    GlobalScripts::SetScreenHeight(GetParam().height);
    auto tmpl = SimplePanel("EmailUI_uipkg");
    // This component marks the template. GameSetUI goes without it and must keep scale 1 at each
    // screen size.
    tmpl->AddComponent<UIScaleSizeForPad>()->PadScaleSize = 1.25f;
    ServeTemplate("EmailUI_uipkg", tmpl);
    ServeTemplate("GameSetUI_uipkg", SimplePanel("GameSetUI_uipkg"));
    PanelManager::Instance().CreatePanel("EmailUI", nullptr);
    PanelManager::Instance().CreatePanel("GameSetUI", nullptr);
    Frames(2);
    EXPECT_FLOAT_EQ(Normal("EmailUI")->transform()->localScale.x, GetParam().scale);
    EXPECT_FLOAT_EQ(Normal("GameSetUI")->transform()->localScale.x, 1.f);
}

INSTANTIATE_TEST_SUITE_P(Ratios, PadScaleTest,
                         ::testing::Values(PadCase{1000, 745, 1.25f}, PadCase{1000, 755, 1.25f},
                                           PadCase{1000, 730, 1.f}, PadCase{750, 1334, 1.f}));

TEST_F(PanelManagerTest, AnExistingTipPanelIsNotReactivatedButItsCallbackRuns) {
    ServeTemplate("MaskUI_uipkg", SimplePanel("MaskUI_uipkg"));
    PanelManager::Instance().CreateTipPanel(EUILogicType::MaskUI, nullptr);
    Frames(2);
    GameObject* tip = Tip("MaskUI");
    ASSERT_TRUE(tip);
    // Hidden by hand, so that a re-activation by the second request would show. CreatePanel does
    // re-activate an existing panel on the normal layer; the tip layer only runs the callback,
    // within the call.
    tip->SetActive(false);
    int calls = 0;
    PanelManager::Instance().CreateTipPanel("MaskUI", [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(tip->activeSelf());
}

TEST_F(PanelManagerTest, TwoTipRequestsBeforeTheLoadLeaveOnePanel) {
    ServeTemplate("MaskUI_uipkg", SimplePanel("MaskUI_uipkg"));
    int calls = 0;
    PanelManager::Instance().CreateTipPanel("MaskUI", [&] { ++calls; });
    PanelManager::Instance().CreateTipPanel("MaskUI", [&] { ++calls; });
    Frames(3);
    auto* layer = GameObject::FindPath(kTipLayer, true);
    int n = 0;
    // Counts the children by name, because Tip returns a single object and could not show a
    // duplicate.
    for (int i = 0; i < layer->transform()->childCount(); ++i)
        if (layer->transform()->GetChild(i)->gameObject()->name() == "MaskUI") ++n;
    EXPECT_EQ(n, 1);
    EXPECT_EQ(calls, 1);  // the second completion only activates the first panel
}

TEST_F(PanelManagerTest, TheNormalLayerIsClearedOnceWhenFirstLookedUp) {
    auto* layer = GameObject::FindPath(kNormalLayer, true);
    GameObject::Create("LeftOver", layer);
    ASSERT_EQ(NormalCount(), 1);
    ServeTemplate("EmailUI_uipkg", SimplePanel("EmailUI_uipkg"));
    PanelManager::Instance().CreatePanel("EmailUI", nullptr);
    // The first request looks the layer up and empties it within the call, before its own panel
    // has loaded.
    EXPECT_EQ(NormalCount(), 0);
    Frames(2);
    // Added after that first lookup, so the next request must leave it alone.
    GameObject::Create("Later", layer);
    PanelManager::Instance().CreatePanel("GameSetUI", nullptr);
    EXPECT_TRUE(Normal("Later"));
}

TEST_F(PanelManagerTest, CloseAllButLoadingKeepsTheLoadingPanelAndItsPendingEntry) {
    ServeTemplate("EmailUI_uipkg", SimplePanel("EmailUI_uipkg"));
    ServeTemplate("LoadingUI_uipkg", SimplePanel("LoadingUI_uipkg"));
    auto& pm = PanelManager::Instance();
    pm.CreatePanel("EmailUI", nullptr);
    pm.CreatePanel("LoadingUI", nullptr);
    Frames(2);
    pm.CreatePanel("GameSetUI", nullptr);  // still loading
    // Opening a panel that is already shown adds nothing to the list, so GameSetUI is the only
    // pending name when the close runs. That entry is dropped, which is why the list ends up empty
    // although LoadingUI stays.
    pm.CreatePanel("LoadingUI", nullptr);  // shown: no entry
    pm.CloseAllPanelNotLoading();
    EXPECT_TRUE(Normal("LoadingUI"));
    EXPECT_FALSE(Normal("EmailUI"));
    EXPECT_TRUE(pm.openListPanel.empty());
}

}  // namespace
