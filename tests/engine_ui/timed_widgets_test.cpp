#include "tests/engine_ui/ui_fixture.h"

namespace uitest {
namespace {

class TimedWidgetTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Time::SetFixedFrameTime(0.1);
        panel = Panel("P", 0);
    }
    GameObject* panel = nullptr;
};

TEST_F(TimedWidgetTest, HeadTextsRiseInTheirKindsColourAndGo) {
    GameObject* hero = GameObject::Create("hero", panel);
    auto* h = hero->AddComponent<UIHeadText>();
    h->riseTime = 1;
    h->fadeTime = 0.5f;
    h->Add("-12", 1, 0, false);
    h->Add("+5", 0, 1.0f, true);
    ASSERT_EQ(hero->transform()->childCount(), 2);
    auto* dmg = hero->transform()->GetChild(0)->gameObject()->GetComponent<UILabel>();
    EXPECT_EQ(dmg->text(), "-12");
    EXPECT_EQ(dmg->color, h->palette[1]);
    Frames(10);
    EXPECT_NEAR(dmg->transform()->localPosition.y, h->riseDistance, 1e-3);
    Frames(6);  // 1.6 s: the first is past rise + fade, the second stays a second longer
    EXPECT_EQ(hero->transform()->childCount(), 1);
    EXPECT_GT(hero->transform()->GetChild(0)->localScale.x, 1.5f);  // critical: bigger
    Frames(10);
    EXPECT_EQ(hero->transform()->childCount(), 0);
    EXPECT_FALSE(h->isVisible());
}

TEST_F(TimedWidgetTest, SpriteAnimationStepsAndRestarts) {
    GameObject* go = Box("bosseff", panel, {0, 0}, 50, 50);
    auto* anim = go->AddComponent<UISpriteAnimation>();
    anim->namePrefix = "boss_";
    anim->frameCount = 3;
    anim->framesPerSecond = 5;  // 0.2 s a frame
    anim->loop = false;
    anim->ResetToBeginning();
    auto* sprite = go->GetComponent<UISprite>();
    EXPECT_EQ(sprite->spriteName(), "boss_0");
    Frames(2);
    EXPECT_EQ(sprite->spriteName(), "boss_1");
    Frames(10);
    EXPECT_EQ(sprite->spriteName(), "boss_2");  // no loop: holds the last frame
    EXPECT_FALSE(anim->isPlaying());
    anim->ResetToBeginning();
    EXPECT_EQ(sprite->spriteName(), "boss_0");
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(TimedWidgetTest, TypewriterRevealsAndRestarts) {
    GameObject* go = GameObject::Create("desc", panel);
    auto* label = go->AddComponent<UILabel>();
    auto* tw = go->AddComponent<TypewriterEffect>();
    tw->charsPerSecond = 10;
    bool done = false;
    tw->onFinished.push_back([&] { done = true; });
    tw->SetFullText("[FF0000]恭喜[-]战胜强敌");
    Frames(3);
    EXPECT_EQ(label->visibleChars, 4);  // one at once, then one each 0.1 s
    EXPECT_FALSE(done);
    Frames(3);
    EXPECT_TRUE(done);
    EXPECT_EQ(label->visibleChars, -1);
    EXPECT_EQ(label->printedText(), "恭喜战胜强敌");
    tw->ResetToBeginning();
    EXPECT_EQ(label->visibleChars, 0);
}

TEST_F(TimedWidgetTest, SelfSizingLabelsTakeTheirSizeWhenTextIsSet) {
    SetTextMeasurer(nullptr);
    GameObject* go = GameObject::Create("gold", panel);
    auto* l = go->AddComponent<UILabel>();
    l->overflow = UILabel::Overflow::ResizeFreely;
    l->fontSize = 20;
    l->SetText("[00FF00]+12[-]");
    EXPECT_EQ(l->width(), 30);  // three ASCII characters at half the size
    EXPECT_EQ(l->height(), 20);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

class InputTest : public UiTest {};

TEST_F(InputTest, TypingGoesToTheSelectedFieldAndShowsLiterally) {
    GameObject* p = Panel("P", 0);
    GameObject* field = Box("subject", p, {0, 0}, 300, 60);
    GameObject* labelGo = GameObject::Create("Label", field);
    auto* label = labelGo->AddComponent<UILabel>();
    label->SetText("[888888]请输入标题[-]");
    auto* in = field->AddComponent<UIInput>();
    in->label.SetPath("Label");
    in->characterLimit = 6;
    int changes = 0;
    in->onChange.push_back([&] { ++changes; });
    in->OnEnable();  // picks the label's text as the default text
    EXPECT_EQ(label->printedText(), "请输入标题");

    Tap({0, 0});
    ASSERT_EQ(UIInput::selection(), in);
    UIInput::selection()->Insert("[FF0000]");
    EXPECT_EQ(in->value(), "[FF000");  // cut to six characters
    in->Insert("0]");                  // nothing more fits
    EXPECT_EQ(in->value(), "[FF000");
    in->SetValue("[F00]红");
    EXPECT_EQ(label->printedText(), "[F00]红");  // shown as typed, not as a tag
    in->Backspace();
    EXPECT_EQ(in->value(), "[F00]");
    EXPECT_EQ(changes, 3);  // typed, set, backspace; the refused insert changed nothing
    Tap({0, 400});          // a press elsewhere takes the keyboard away
    EXPECT_EQ(UIInput::selection(), nullptr);
    in->SetValue("");
    EXPECT_EQ(label->printedText(), "请输入标题");
}

}  // namespace
}  // namespace uitest
