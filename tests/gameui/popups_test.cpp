// The shared pop-ups: toast, message box, screen fade, wait overlay, reward
// pop-up, back bar and red dots, driven through their panels.
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "engine/log.h"
#include "engine/ui/toolkit.h"
#include "tests/gameui/gameui_env.h"
#include "ui/change_day_effect_ui.h"
#include "ui/get_item_pop_ui.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/red_point_ui.h"
#include "ui/top_menu_ui.h"
#include "ui/wait_loading_ui.h"

using namespace gameuitest;
using eng::GameObject;
using eng::ui::UILabel;

namespace {

// Collects the direct children that are switched on, in child order. Inactive children such as the
// word_item template are left out, so the size is the number of toasts showing.
std::vector<GameObject*> Toasts(GameObject* panel) {
    std::vector<GameObject*> out;
    for (int i = 0; i < panel->transform()->childCount(); ++i) {
        GameObject* c = panel->transform()->GetChild(i)->gameObject();
        if (c->activeSelf()) out.push_back(c);
    }
    return out;
}

std::string LabelText(GameObject* root, const char* path) {
    auto* t = root ? root->transform()->Find(path) : nullptr;
    auto* l = t ? t->gameObject()->GetComponent<UILabel>() : nullptr;
    return l ? l->text() : "<none>";
}

// Reads the object's own switch, not its parents'. A missing object also counts as inactive, so an
// EXPECT_FALSE on this does not prove that the object exists.
bool Active(GameObject* root, const char* path) {
    auto* t = root ? root->transform()->Find(path) : nullptr;
    return t && t->gameObject()->activeSelf();
}

// --- toast --------------------------------------------------------------------------------------

class ToastTest : public GameUITest {};

TEST_F(ToastTest, TheFirstPopOnlyOpensThePanelTheNextShows) {
    // The panel is not loaded yet, so this call starts the load and its text is dropped, not
    // queued. The empty list two frames later shows that.
    PopWordUI::Instance().Pop("看不见");
    Frames(2);
    GameObject* panel = Tip("PopWordUI");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(Toasts(panel).empty());
    EXPECT_FALSE(Active(panel, "word_item"));
    // With the panel bound, the toast is made inside the call itself; no frame passes before it is
    // counted.
    PopWordUI::Instance().Pop("请先选择");
    ASSERT_EQ(Toasts(panel).size(), 1u);
    auto* label = Toasts(panel)[0]->GetComponent<UILabel>();
    EXPECT_EQ(label->text(), "请先选择");
    EXPECT_EQ(label->color, eng::Color(1, 1, 1, 1));
    auto* move = Toasts(panel)[0]->GetComponent<eng::ui::TweenPosition>();
    // The tween lifts the toast by 300 units, from y 300 to y 600.
    EXPECT_EQ(move->from, eng::Vector3(0, 300, 0));
    EXPECT_EQ(move->to, eng::Vector3(0, 600, 0));
}

TEST_F(ToastTest, EachToastLiesAboveTheLastAndGoesFourSecondsAfterItsCall) {
    // Opening the panel beforehand means that the first Pop below already shows a toast.
    PopWordUI::Instance().Open();
    Frames(2);
    GameObject* panel = Tip("PopWordUI");
    ASSERT_TRUE(panel);
    std::vector<GameObject*> made;
    for (int i = 0; i < 3; ++i) {
        PopWordUI::Instance().Pop("第" + std::to_string(i) + "条", 1, 0, 0, 1);
        // Taken right after each call, so the last round holds all three: the oldest toast is then
        // just 2 s old.
        made = Toasts(panel);
        Seconds(1);
    }
    ASSERT_EQ(made.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Each toast uses two depths, the backing sprite and then the label above it. The first
        // gets 1 and 2, the third 5 and 6, so a later toast covers an earlier one completely.
        EXPECT_EQ(made[i]->GetComponent<UILabel>()->depth, 2 * (i + 1));
        EXPECT_EQ(
            made[i]->transform()->Find("Sprite")->gameObject()->GetComponent<eng::ui::UISprite>()->depth,
            2 * i + 1);
        // Red text; its alpha belongs to the fade.
        eng::Color c = made[i]->GetComponent<UILabel>()->color;
        EXPECT_EQ(eng::Color(c.r, c.g, c.b, 1), eng::Color(1, 0, 0, 1));
    }
    // Now 3 s after the first call.
    EXPECT_EQ(Toasts(panel).size(), 3u);
    // At 4.1 s the first toast, called at 0 s, has passed its 4 s; the second, called at 1 s, is
    // 3.1 s old and stays.
    Seconds(1.1);
    EXPECT_EQ(Toasts(panel).size(), 2u);
    // At 6.1 s the third toast, called at 2 s, is past its end at 6 s too.
    Seconds(2);
    EXPECT_TRUE(Toasts(panel).empty());
    // The depth counter is not wound back when toasts go: three toasts at two depths each leave it
    // at 6 with the panel empty.
    EXPECT_EQ(PopWordUI::Instance().depth, 6);
}

// --- message box ----------------------------------------------------------------------------------

class MessageBoxTest : public GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        LoadContentLanguageTable();
    }
    GameObject* Box() { return Normal("MessageBoxUI"); }
    // Taps the Button child by its full path through the harness. The group above it is what the
    // box shows or hides. False means that the tap failed, and LastError() then tells why.
    bool TapButton(const char* group) {
        return h().Tap(std::string(kNormalLayer) + "/MessageBoxUI/" + group + "/Button");
    }
};

struct AnswerCase {
    const char* button;
    bool answer;
};
// GoogleTest finds this by argument-dependent lookup and prints the button name in failure
// messages; without it a case would show as raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.button;
}

// MessageBoxTest already derives from the plain test fixture, so the parameter comes in through
// WithParamInterface rather than TestWithParam.
class MessageBoxAnswerTest : public MessageBoxTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MessageBoxAnswerTest, AnswersAfterTheBoxIsGone) {
    // A list instead of a single bool, so that a callback run twice would show up as a second
    // entry.
    std::vector<bool> answers;
    bool goneWhenAnswered = false;
    MessageBoxUI::Instance().OpenMassageConfim("有未完成关卡，是否继续!", [&](bool yes) {
        answers.push_back(yes);
        // Sampled inside the callback, because the order matters: the box has to be gone before
        // the answer is delivered, or a callback could not open a new box of its own.
        goneWhenAnswered = Box() == nullptr;
    });
    Frames(2);
    ASSERT_TRUE(Box());
    EXPECT_EQ(LabelText(Box(), "infoLabel"), "有未完成关卡，是否继续!");
    EXPECT_FALSE(Active(Box(), "ButtonOK"));
    EXPECT_TRUE(Active(Box(), "ButtonConfim"));
    EXPECT_TRUE(Active(Box(), "ButtonCancle"));
    EXPECT_EQ(LabelText(Box(), "ButtonCancle/Button/Label"), "取消");
    EXPECT_EQ(LabelText(Box(), "ButtonConfim/Button/Label"), "确认");
    ASSERT_TRUE(TapButton(GetParam().button)) << h().LastError();
    EXPECT_EQ(answers, std::vector<bool>{GetParam().answer});
    EXPECT_TRUE(goneWhenAnswered);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MessageBoxAnswerTest,
                         ::testing::Values(AnswerCase{"ButtonConfim", true},
                                           AnswerCase{"ButtonCancle", false}));

TEST_F(MessageBoxTest, AnAnswerThatOpensABoxGetsAFreshOne) {
    int oks = 0;
    // The second box is requested while the first one's answer is still being delivered. As the
    // first is already closed, the new one binds with its own text and its single OK button.
    MessageBoxUI::Instance().OpenMassageConfim(
        "第一个", [&](bool) { MessageBoxUI::Instance().OpenMassageTip("第二个", [&] { ++oks; }); });
    Frames(2);
    ASSERT_TRUE(TapButton("ButtonConfim"));
    Frames(2);
    ASSERT_TRUE(Box());
    EXPECT_EQ(LabelText(Box(), "infoLabel"), "第二个");
    EXPECT_TRUE(Active(Box(), "ButtonOK"));
    EXPECT_FALSE(Active(Box(), "ButtonConfim"));
    EXPECT_EQ(LabelText(Box(), "ButtonOK/Button/Label"), "确认");
    ASSERT_TRUE(TapButton("ButtonOK"));
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(Box());
}

TEST_F(MessageBoxTest, ASecondQuestionWhileShownKeepsTheTextButTakesTheCallback) {
    std::vector<std::string> answered;
    MessageBoxUI::Instance().OpenMassageConfim("第一问", [&](bool) { answered.push_back("first"); });
    Frames(2);
    // The box is still up, so this call does not rebind it: the label keeps the first text while
    // the stored callback is replaced.
    MessageBoxUI::Instance().OpenMassageConfim("第二问", [&](bool) { answered.push_back("second"); });
    Frames(2);
    EXPECT_EQ(LabelText(Box(), "infoLabel"), "第一问");
    ASSERT_TRUE(TapButton("ButtonConfim"));
    // There is one callback slot. The first caller never gets an answer, and the tap on the first
    // question's text answers the second.
    EXPECT_EQ(answered, std::vector<std::string>{"second"});
}

// With no callback the tap has nothing to deliver, but it must still close the box.
TEST_F(MessageBoxTest, ANullCallbackClosesOnAnyButton) {
    MessageBoxUI::Instance().OpenMassageConfim("无回调", nullptr);
    Frames(2);
    ASSERT_TRUE(TapButton("ButtonCancle"));
    EXPECT_FALSE(Box());
}

// --- screen fade, wait overlay ------------------------------------------------------------------

class FadeTest : public GameUITest {
  protected:
    // Game seconds from the fade's binding to its panel's end.
    double Lifetime(float showTime) {
        ChangeDayEffectUI::Instance().Open(showTime);
        // Opening takes some frames, so the clock starts when the panel is first seen. EXPECT is
        // used because ASSERT returns without a value and cannot compile in a function that
        // returns double.
        EXPECT_TRUE(h().RunUntil([&] { return Tip("ChangeDayEffectUI") != nullptr; }, 10));
        double bound = Now();
        EXPECT_TRUE(h().RunUntil([&] { return Tip("ChangeDayEffectUI") == nullptr; }, 200));
        return Now() - bound;
    }
};

TEST_F(FadeTest, TimingsFollowTheShowTime) {
    struct Case {
        float show, fade, delay;
    };
    // In each row fade and delay add up to the show time. At 1 s the fade is 0.4 and the delay
    // 0.6; at 0.8 s and 0.6 s the fade is half the show time, giving 0.4 and 0.3.
    for (Case c : {Case{1.f, 0.4f, 0.6f}, Case{0.8f, 0.4f, 0.4f}, Case{0.6f, 0.3f, 0.3f}}) {
        ChangeDayEffectUI::Instance().Open(c.show);
        Frames(2);
        GameObject* fade = Tip("ChangeDayEffectUI");
        ASSERT_TRUE(fade);
        // Two tweens make up the effect: the one on the panel root brings the cover in from alpha
        // 0, and the one on its Sprite child takes it away from alpha 1 after the delay.
        auto* cover = fade->GetComponent<eng::ui::TweenAlpha>();
        auto* uncover = fade->transform()->Find("Sprite")->gameObject()->GetComponent<eng::ui::TweenAlpha>();
        EXPECT_FLOAT_EQ(cover->duration, c.fade) << c.show;
        EXPECT_FLOAT_EQ(cover->from, 0);
        EXPECT_FLOAT_EQ(uncover->duration, c.fade) << c.show;
        EXPECT_FLOAT_EQ(uncover->delay, c.delay) << c.show;
        EXPECT_FLOAT_EQ(uncover->from, 1);
        PanelManager::Instance().CloseTipPanel("ChangeDayEffectUI");
        // Longer than the longest show time in the table, so whatever this round left pending runs
        // out before the next one opens the same panel.
        Seconds(1.5);
    }
}

TEST_F(FadeTest, ThePanelGoesAtTheShowTime) {
    // The end is noticed frame by frame, so the tolerance leaves room for a few frames.
    EXPECT_NEAR(Lifetime(0.8f), 0.8, 0.07);
    EXPECT_NEAR(Lifetime(1.f), 1.0, 0.07);
}

TEST_F(FadeTest, ASecondOpenDuringAFadeKeepsTheFirstLength) {
    ChangeDayEffectUI::Instance().Open(1.f);
    ASSERT_TRUE(h().RunUntil([&] { return Tip("ChangeDayEffectUI") != nullptr; }, 10));
    double bound = Now();
    Seconds(0.3);
    // Comes 0.3 s into a 1 s fade. The new length is stored in showTime, but the running fade
    // keeps its own end, so the panel still goes at 1 s and not at 3 s.
    ChangeDayEffectUI::Instance().Open(3.f);
    ASSERT_TRUE(h().RunUntil([&] { return Tip("ChangeDayEffectUI") == nullptr; }, 200));
    EXPECT_NEAR(Now() - bound, 1.0, 0.07);
    EXPECT_FLOAT_EQ(ChangeDayEffectUI::Instance().showTime, 3.f);
}

TEST_F(FadeTest, TheCoverIsOpaqueBetweenItsFades) {
    ChangeDayEffectUI::Instance().Open(1.f);
    ASSERT_TRUE(h().RunUntil([&] { return Tip("ChangeDayEffectUI") != nullptr; }, 10));
    GameObject* fade = Tip("ChangeDayEffectUI");
    auto* cover = fade->GetComponent<eng::ui::TweenAlpha>();
    auto* uncover = fade->transform()->Find("Sprite")->gameObject()->GetComponent<eng::ui::TweenAlpha>();
    // Halfway through the 0.4 s fade-in, so alpha should be near 0.5; the bounds leave room for
    // frame steps.
    Seconds(0.2);
    EXPECT_GT(cover->value(), 0.3f);
    EXPECT_LT(cover->value(), 0.7f);
    Seconds(0.3);  // 0.5 s
    // The cover was full at 0.4 s and the uncovering starts at 0.6 s, so at 0.5 s both tweens
    // stand at 1.
    EXPECT_FLOAT_EQ(cover->value(), 1);
    EXPECT_FLOAT_EQ(uncover->value(), 1);
    Seconds(0.3);  // 0.8 s
    // 0.2 s into the 0.4 s fade-out, which puts alpha near 0.5.
    EXPECT_LT(uncover->value(), 0.7f);
}

class WaitOverlayTest : public GameUITest {};

TEST_F(WaitOverlayTest, ShownAndHiddenRatherThanMadeAgain) {
    WaitLoadingUI& w = WaitLoadingUI::Instance();
    w.Show();
    Frames(2);
    GameObject* first = Normal("WaitLoadingUI");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->activeSelf());
    w.Hide();
    EXPECT_FALSE(first->activeSelf());
    w.Show();
    EXPECT_TRUE(first->activeSelf());
    // Closing this overlay just hides it: the same object is still in the layer afterwards.
    w.CloseUI();
    EXPECT_EQ(Normal("WaitLoadingUI"), first);
    EXPECT_FALSE(first->activeSelf());
    // The call is bound by the static type, so a caller that holds a UILogicBase reference does
    // not bring the overlay back.
    static_cast<UILogicBase&>(w).Show();  // the base's empty operation
    EXPECT_FALSE(first->activeSelf());
    // This does remove the object, so `first` must not be used from here on, and the next Show has
    // to load the panel again.
    PanelManager::Instance().CloseAllPanel();
    EXPECT_FALSE(Normal("WaitLoadingUI"));
    w.Show();
    Frames(2);
    ASSERT_TRUE(Normal("WaitLoadingUI"));
    EXPECT_TRUE(Normal("WaitLoadingUI")->activeSelf());
}

TEST_F(WaitOverlayTest, AHideBeforeTheFirstLoadTakesEffectAtBinding) {
    WaitLoadingUI& w = WaitLoadingUI::Instance();
    w.Show();
    // There is no object to switch off yet. The request has to be remembered and applied once the
    // panel is bound, or the overlay would appear and stay.
    w.Hide();
    Frames(3);
    ASSERT_TRUE(Normal("WaitLoadingUI"));
    EXPECT_FALSE(Normal("WaitLoadingUI")->activeSelf());
}

TEST_F(WaitOverlayTest, HideThenShowBeforeTheLoadLeavesItVisible) {
    WaitLoadingUI& w = WaitLoadingUI::Instance();
    w.Show();
    w.Hide();
    // The last request before the load wins, so this Show cancels the remembered Hide.
    w.Show();
    Frames(3);
    ASSERT_TRUE(Normal("WaitLoadingUI"));
    EXPECT_TRUE(Normal("WaitLoadingUI")->activeSelf());
}

// --- reward pop-up --------------------------------------------------------------------------------

class RewardTest : public GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        // The two items differ in type on purpose: type 9 gets the fragment mark in its slot, type
        // 3 does not. Quality 2 is what selects the sprite q_2.
        auto fragment = std::make_shared<ItemConfig>();
        fragment->SetId(9001);
        fragment->SetName("英雄碎片");
        fragment->SetType(9);
        fragment->SetQuality(2);
        fragment->SetIcon("item_frag");
        auto card = std::make_shared<ItemConfig>();
        card->SetId(9002);
        card->SetName("铁剑");
        card->SetType(3);
        card->SetQuality(1);
        card->SetIcon("item_sword");
        LoadTable("ItemConfig", ItemConfigTable(std::vector<std::shared_ptr<ItemConfig>>{fragment, card}));
        auto hero = std::make_shared<HeroConfig>(3);
        hero->SetName("格鲁");
        hero->SetModel("hero_3_texpkg");
        LoadTable("HeroConfig", HeroConfigTable(std::vector<std::shared_ptr<HeroConfig>>{hero}));
        // The hero's model name has to resolve to a texture, or the picture under info/hero/model
        // could not be loaded.
        ServeTexture("hero_3_texpkg", 200, 280);
    }
    GameObject* Pop() { return Normal("GetItemPopUI"); }
    // Gives -1 when the grid itself is missing, so that a broken layout is not taken for an empty
    // list. The panel must exist, so callers assert Pop() first.
    int Slots() {
        auto* grid = Pop()->transform()->Find("info/Grid");
        return grid ? grid->childCount() : -1;
    }
};

TEST_F(RewardTest, AHeroRewardShowsAlone) {
    // Each reward is kind, id, count: kind 2 is an item and kind 3 a hero. The hero stands between
    // two items to show that it wins wherever it is in the list, and the items then get no slots.
    GetItemPopUI::Instance().Open({{2, 9001, 5}, {3, 3, 1}, {2, 9002, 1}}, nullptr);
    Frames(3);
    ASSERT_TRUE(Pop());
    EXPECT_TRUE(Active(Pop(), "info/hero"));
    EXPECT_EQ(LabelText(Pop(), "info/hero/Label"), "格鲁");
    EXPECT_FALSE(Active(Pop(), "info/item"));
    EXPECT_EQ(Slots(), 0);
    EXPECT_TRUE(Pop()->transform()->Find("info/hero/model/hero"));
}

TEST_F(RewardTest, ItemRewardsFillSlotsWithCountsAndFragmentMarks) {
    // Kind 7 is neither item nor hero, yet it still takes a slot, hence three.
    GetItemPopUI::Instance().Open({{2, 9001, 5}, {2, 9002, 1}, {7, 1, 1}}, nullptr);
    Frames(3);
    ASSERT_TRUE(Pop());
    EXPECT_FALSE(Active(Pop(), "info/hero"));
    // The template stays hidden; the visible slots are the children of the grid.
    EXPECT_FALSE(Active(Pop(), "info/item"));
    ASSERT_EQ(Slots(), 3);
    auto* grid = Pop()->transform()->Find("info/Grid");
    GameObject* a = grid->GetChild(0)->gameObject();
    GameObject* b = grid->GetChild(1)->gameObject();
    EXPECT_EQ(LabelText(a, "num"), "x5");
    EXPECT_EQ(LabelText(b, "num"), "x1");
    EXPECT_EQ(LabelText(a, "Label"), "英雄碎片");
    EXPECT_TRUE(Active(a, "suipian"));
    EXPECT_FALSE(Active(b, "suipian"));
    EXPECT_EQ(a->transform()->Find("quality")->gameObject()->GetComponent<eng::ui::UISprite>()->spriteName(),
              "q_2");
    // A slot of another kind keeps the template's content.
    EXPECT_EQ(LabelText(grid->GetChild(2)->gameObject(), "num"), "");
    // The grid lays the slots out in a row.
    EXPECT_GT(b->transform()->localPosition.x, a->transform()->localPosition.x);
}

TEST_F(RewardTest, AnEmptyListStillBurstsAndTheTapRunsTheFollowUpAfterThePanelGoes) {
    int followUps = 0;
    bool goneFirst = false;
    GetItemPopUI::Instance().Open({}, [&] {
        ++followUps;
        // Records whether the panel was already gone when the follow-up ran, so that the follow-up
        // may open another screen.
        goneFirst = Pop() == nullptr;
    });
    Frames(3);
    ASSERT_TRUE(Pop());
    EXPECT_EQ(Slots(), 0);
    // The effect sits beside the pop-up in the layer, not inside it, so it outlives the panel and
    // is checked separately at the end.
    EXPECT_TRUE(Normal("ConfettiBlastRainbow_effectpkg"));
    ASSERT_TRUE(h().Tap(std::string(kNormalLayer) + "/GetItemPopUI/bg")) << h().LastError();
    // The backdrop cannot be tapped again from here on, though the follow-up is still waiting: it
    // has not run at 0.1 s and has run once by 0.3 s.
    EXPECT_FALSE(Active(Pop(), "bg"));
    Seconds(0.1);
    EXPECT_EQ(followUps, 0);
    Seconds(0.2);
    EXPECT_EQ(followUps, 1);
    EXPECT_TRUE(goneFirst);
    Seconds(3);
    EXPECT_FALSE(Normal("ConfettiBlastRainbow_effectpkg"));
}

// --- back bar and red dots -----------------------------------------------------------------------

class BackBarTest : public GameUITest {};

TEST_F(BackBarTest, NestedScreensUnwindOneByOne) {
    TopMenuUI& bar = TopMenuUI::Instance();
    // The bar loads but stays hidden until a screen registers a back action.
    bar.Open(true);
    Frames(2);
    GameObject* panel = Normal("TopMenuUI");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->activeSelf());
    bar.BackClick(nullptr);  // nothing registered: nothing happens
    std::vector<std::string> ran;
    bar.RegisterBack([&] { ran.push_back("A"); }, "A");
    // Registrations stack: the newest gives the label and is the one that the next tap runs.
    bar.RegisterBack([&] { ran.push_back("B"); }, "B");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(LabelText(panel, "Anchor/back/Label"), "B");
    const std::string back = std::string(kNormalLayer) + "/TopMenuUI/Anchor/back";
    ASSERT_TRUE(h().Tap(back)) << h().LastError();
    EXPECT_EQ(ran, (std::vector<std::string>{"B"}));
    EXPECT_EQ(LabelText(panel, "Anchor/back/Label"), "A");
    Seconds(0.4);  // past the button's debounce
    ASSERT_TRUE(h().Tap(back));
    EXPECT_EQ(ran, (std::vector<std::string>{"B", "A"}));
    // Running the last action empties the stack, which hides the bar again.
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(BackBarTest, AnActionThatClearsTheListsIsNotRemovedTwice) {
    TopMenuUI& bar = TopMenuUI::Instance();
    bar.Open(true);
    Frames(2);
    bar.RegisterBack([] {}, "A");
    // The action empties the lists while BackClick is still handling it, so BackClick must not go
    // on to remove an entry that is no longer there.
    bar.RegisterBack([&] { bar.CleanBack(); }, "B");
    // Called directly, so the button's debounce plays no part.
    bar.BackClick(nullptr);
    EXPECT_TRUE(bar.ActionList.empty());
    EXPECT_FALSE(Normal("TopMenuUI")->activeSelf());
}

class RedPointTest : public GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        RedPointUI::Instance().Open();
        // The panel must be bound before a dot can be set. It stays inactive itself, since the
        // dots are placed under their targets.
        Frames(2);
        ASSERT_TRUE(Tip("RedPointUI"));
        ASSERT_FALSE(Tip("RedPointUI")->activeSelf());
        target = GameObject::Create("target");
        auto* s = target->AddComponent<eng::ui::UISprite>();
        // The odd height makes the rounding visible: half of 61 is taken as 30, not 30.5.
        s->SetDimensions(100, 61);
        s->depth = 7;
        bare = GameObject::Create("bare");
    }
    GameObject* target = nullptr;
    GameObject* bare = nullptr;
};

TEST_F(RedPointTest, DotsSitInTheTopRightCornerOneAboveTheWidget) {
    RedPointUI::Instance().SetRedPoint(target->transform(), true);
    GameObject* dot = target->transform()->Find("redpoint")->gameObject();
    EXPECT_TRUE(dot->activeSelf());
    // Half the size less 10 on each axis: 100 / 2 - 10 = 40 and 30 - 10 = 20.
    EXPECT_EQ(dot->transform()->localPosition, eng::Vector3(40, 20, 0));
    EXPECT_EQ(dot->GetComponent<eng::ui::UISprite>()->depth, 8);

    // Without a widget there is no size or depth to go by, so the dot sits at the origin with the
    // fixed depth 100.
    RedPointUI::Instance().SetRedPoint(bare->transform(), true);
    GameObject* plain = bare->transform()->Find("redpoint")->gameObject();
    EXPECT_EQ(plain->transform()->localPosition, eng::Vector3(0, 0, 0));
    EXPECT_EQ(plain->GetComponent<eng::ui::UISprite>()->depth, 100);
}

TEST_F(RedPointTest, DotsAreReusedAndOnlyHidden) {
    auto& rp = RedPointUI::Instance();
    rp.SetRedPoint(target->transform(), true);
    GameObject* dot = target->transform()->Find("redpoint")->gameObject();
    rp.SetRedPoint(target->transform(), false);
    EXPECT_FALSE(dot->activeSelf());
    rp.SetRedPoint(target->transform(), true);
    // Switching the dot on again finds the existing child by its name; the child count of 1 shows
    // that no second dot was added.
    EXPECT_EQ(target->transform()->Find("redpoint")->gameObject(), dot);
    EXPECT_EQ(target->transform()->childCount(), 1);
    rp.SetRedPoint(nullptr, true);  // nothing
}

TEST_F(RedPointTest, LabelledBadgesTakeTheExtraOffset) {
    RedPointUI::Instance().SetRedPointPlus(target->transform(), true, 5, -3);
    GameObject* badge = target->transform()->Find("redpoint")->gameObject();
    // The corner position (40, 20) plus the offset (5, -3).
    EXPECT_EQ(badge->transform()->localPosition, eng::Vector3(45, 17, 0));
    ASSERT_TRUE(badge->GetComponent<UILabel>());
    // One above the target's depth of 7, as for plain dots; here the badge's widget is a label.
    EXPECT_EQ(badge->GetComponent<UILabel>()->depth, 8);
}

}  // namespace
