// The widget components: counting labels, clocks, rich labels, comment
// lines, shakes, coin bursts, blinks, sprite sequences, background fits, rings,
// blurred snapshots, overlays and material fades.
#include <cmath>
#include <string>
#include <vector>

#include "core/global_function.h"
#include "engine/render.h"
#include "engine/ui/toolkit.h"
#include "tests/gameui/gameui_env.h"
#include "ui/effect_widgets.h"
#include "ui/label_widgets.h"
#include "ui/motion_widgets.h"
#include "ui/render_state.h"

using namespace gameuitest;
using eng::GameObject;
using eng::Vector3;
using eng::ui::UILabel;
using eng::ui::UISprite;

namespace {

// Most widgets here do their work as frames pass, so the tests set fields first, then advance time
// and read the result. Where start-up itself reads the fields, the object is kept inactive until
// they are filled.
class WidgetTest : public GameUITest {
  protected:
    GameObject* WithLabel(const char* name = "w") {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<UILabel>();
        return go;
    }
    // The component is dereferenced unchecked, so the object passed in must have a UILabel.
    static std::string Text(GameObject* go) { return go->GetComponent<UILabel>()->text(); }
};

// --- labels -----------------------------------------------------------------------------------

TEST_F(WidgetTest, CountingLabelsStepTowardTheTarget) {
    GameObject* go = WithLabel();
    auto* count = go->AddComponent<UILabelCount>();
    // With false the number climbs over the following frames. The expected values fit a step of an
    // eighth of the remaining distance, cut to an integer: 100/8 = 12, then 88/8 = 11 and 77/8 =
    // 9, which gives 12, 23 and 32.
    count->SetLabel(100, false);
    std::vector<int> shown;
    // The limit of 40 frames makes a label that never arrives fail the check on the last value
    // instead of looping forever.
    for (int i = 0; i < 40 && count->currentNum != 100; ++i) {
        Frames(1);
        shown.push_back(count->currentNum);
    }
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], 12);
    EXPECT_EQ(shown[1], 23);
    EXPECT_EQ(shown[2], 32);
    EXPECT_EQ(shown.back(), 100);
    for (size_t i = 1; i < shown.size(); ++i) {
        int step = shown[i] - shown[i - 1];
        // Near the target the steps must become small, so that the number settles on 100 and does
        // not jump past it.
        if (100 - shown[i - 1] < 16) {
            EXPECT_LE(step, 2);
        }
    }
    EXPECT_EQ(Text(go), "100");
    // With true the text is ready before another frame runs. It is also shortened to thousands
    // with one decimal: 12345 becomes 12.3K.
    count->SetLabel(12345, true);
    EXPECT_EQ(Text(go), "12.3K");
}

TEST_F(WidgetTest, CountdownClockShowsElevenFirstBlinksAndStopsAtZero) {
    GameObject* go = WithLabel();
    auto* clock = go->AddComponent<UILabelTimeCount>();
    EXPECT_EQ(Text(go), "00:00");
    clock->CountDownStart(10);
    // The first frame after the start shows one second more than was asked for, so a count from 10
    // begins at 00:11.
    Frames(1);
    EXPECT_EQ(Text(go), "00:11");
    std::vector<eng::Color> colours;
    // At 30 frames a second this is 12 seconds, enough to go from 11 down to zero.
    for (int i = 0; i < 30 * 12; ++i) {
        std::string before = Text(go);
        Frames(1);
        // Colours are sampled when the text changes or updateTime is zero, not on every frame.
        // Both red and white must turn up among the samples for the clock to count as blinking.
        if (Text(go) != before || clock->updateTime == 0)
            colours.push_back(go->GetComponent<UILabel>()->color);
    }
    EXPECT_EQ(Text(go), "00:00");
    bool sawRed = false, sawWhite = false;
    for (auto c : colours) {
        sawRed |= c == eng::Color(1, 0, 0, 1);
        sawWhite |= c == eng::Color::white();
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawWhite);
    // Format needs no instance and pads both parts to two digits: 65 is one minute and five
    // seconds, 01:05.
    EXPECT_EQ(UILabelTimeCount::Format(65), "01:05");
    EXPECT_EQ(UILabelTimeCount::Format(600), "10:00");
}

TEST_F(WidgetTest, UpDownClockTexts) {
    GameObject* go = WithLabel();
    auto* clock = go->AddComponent<UILabelTimeUpDownCount>();
    // 3725 seconds split into 3600 + 120 + 5, hence 01:02:05.
    EXPECT_EQ(clock->Text(3725), "01:02:05");
    EXPECT_EQ(clock->Text(0), "00:00:00");
    clock->SetTipString("剩余");
    // In minute mode 3725 seconds, a little over 62 minutes, show as 63 after the tip text.
    // SetMax(60) below then limits the shown minutes, so 63 becomes 60.
    clock->SetOnlyMinute();
    EXPECT_EQ(clock->Text(3725), "剩余63");
    clock->SetMax(60);
    EXPECT_EQ(clock->Text(3725), "剩余60");
}

TEST_F(WidgetTest, UpDownClockCallsItsFunctionOnceAtZero) {
    GameObject* go = WithLabel();
    auto* clock = go->AddComponent<UILabelTimeUpDownCount>();
    int calls = 0;
    // The function is registered before the countdown starts, so it is in place when zero is
    // reached.
    clock->RegiserTimeFunc([&] { ++calls; });
    clock->SetTimeDown(2);
    Frames(1);
    EXPECT_EQ(Text(go), "00:00:02");
    // Three seconds run about a second past zero. A clock that called its function on each frame
    // at zero would push the count above one.
    Seconds(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Text(go), "00:00:00");
}

TEST_F(WidgetTest, LoadingDotsCycleEveryHundredFrames) {
    GameObject* go = WithLabel();
    // The text follows a frame index: 1 shows the bare word, 30 three dots and 70 six. Index 101
    // is past the cycle of 100, so the dots start over.
    go->AddComponent<UILabelLoadingEffect>();
    Frames(1);
    EXPECT_EQ(Text(go), "Loading");
    Frames(29);  // index 30
    EXPECT_EQ(Text(go), "Loading...");
    Frames(40);  // index 70
    EXPECT_EQ(Text(go), "Loading......");
    Frames(31);  // index 101
    EXPECT_EQ(Text(go), "Loading");
}

TEST_F(WidgetTest, CooldownNumbersRoundUp) {
    GameObject* go = WithLabel();
    auto* cd = go->AddComponent<SkillCDLabelHost>();
    // The extra thirtieth of a second is what the next frame takes off, so the label sees 2.2 and
    // shows 3. In the same way 0.15 shows 1, but 0.05 already shows an empty text.
    cd->CDTime = 2.2f + 1.f / 30;
    Frames(1);
    EXPECT_EQ(Text(go), "3");
    EXPECT_TRUE(cd->IsInCD());
    cd->CDTime = 0.15f + 1.f / 30;
    Frames(1);
    EXPECT_EQ(Text(go), "1");
    cd->CDTime = 0.05f + 1.f / 30;
    Frames(1);
    EXPECT_EQ(Text(go), "");
}

// --- rich label --------------------------------------------------------------------------------

class ELabelTest : public WidgetTest {
  protected:
    // The templates are inactive children of the label's own object, and the two paths must match
    // their names. They are set before any text is given, because splitting the text fills widgets
    // from them.
    ELabel* Make() {
        GameObject* go = GameObject::Create("rich");
        GameObject* word = GameObject::Create("wordTemplate", go);
        word->AddComponent<UILabel>();
        word->SetActive(false);
        GameObject* face = GameObject::Create("faceTemplate", go);
        face->AddComponent<UISprite>();
        face->SetActive(false);
        auto* e = go->AddComponent<ELabel>();
        e->mLabel.SetPath("wordTemplate");
        e->mSprite.SetPath("faceTemplate");
        return e;
    }
};

TEST_F(ELabelTest, SplitsTextAndEmoticons) {
    ELabel* e = Make();
    // The message is marked as someone else's, which keeps this test apart from the right
    // alignment of one's own messages.
    e->SetIsme(false);
    e->SetEstring("ab::05cd");
    // An emoticon is two colons and two digits. It becomes an entry of its own, colons included,
    // and the text on either side keeps its order.
    EXPECT_EQ(e->mStrList, (std::vector<std::string>{"ab", "::05", "cd"}));
    e->SetEstring("x::99y");
    EXPECT_EQ(e->mStrList, (std::vector<std::string>{"x", "::99", "y"}));
    GameObject* sprite = e->gameObject()->transform()->Find("sprite")->gameObject();
    EXPECT_EQ(sprite->GetComponent<UISprite>()->spriteName(), "05");
}

TEST_F(ELabelTest, MeasuresWithItsWidthTable) {
    ELabel* e = Make();
    EXPECT_EQ(e->CalcStringLength("[ff0000]x[-]"), 45);
    // Widths are added character by character from the table, here 22 + 24 = 46.
    EXPECT_EQ(e->CalcStringLength("AJ"), 22 + 24);
    EXPECT_EQ(e->CalcStringLength("你好"), 48);
    // In these cases a string that opens with a tag also loses the tags further in, so
    // "[u]a[/u][FFFFFF]b" becomes "ab". One that opens with a letter comes back whole.
    EXPECT_EQ(ELabel::DisplayStr("[u]a[/u][FFFFFF]b"), "ab");
    EXPECT_EQ(ELabel::DisplayStr("x[-][ff0000]y"), "x[-][ff0000]y");  // only leading tags go
    EXPECT_EQ(ELabel::DisplayStr("[u][00ff00]ok"), "ok");
}

TEST_F(ELabelTest, OwnOneLineMessagesEndAtTheRightEdge) {
    ELabel* e = Make();
    // SetIsme is not called, so the message counts as one's own. "ab" is 36 wide, and starting at
    // 550 - 36 = 514 makes it end at 550.
    e->SetEstring("ab");
    EXPECT_FALSE(e->mNeedNewLine);
    EXPECT_FLOAT_EQ(e->transform()->localPosition.x, 550.f - 36.f);
    ELabel* wrapped = Make();
    // 90 letters of 25 make 2250, more than four times the line width of 550. A wrapped message
    // fills the whole width and so starts at 0.
    wrapped->SetEstring(std::string(30 * 3, 'm'));  // 90 letters of 25: several lines
    EXPECT_TRUE(wrapped->mNeedNewLine);
    EXPECT_FLOAT_EQ(wrapped->transform()->localPosition.x, 0.f);
    EXPECT_EQ(wrapped->wight(), 550);
}

TEST_F(ELabelTest, CommentLinesGetASpeedBonusByWidth) {
    // 400 is the last width without the bonus. The speed is not one fixed value, so a range is
    // checked: 80 to 89 up to that width, 90 to 109 above it.
    for (auto [width, low, high] : {std::tuple{400, 80.f, 89.f}, std::tuple{401, 90.f, 109.f}}) {
        GameObject* go = GameObject::Create("line");
        // The width is set before the first frame, since the line works out its speed when it
        // starts.
        go->AddComponent<ELabel>()->mOffsetx = width;
        auto* line = go->AddComponent<UIBulletScreenHost>();
        Frames(1);
        EXPECT_GE(line->speed, low) << width;
        EXPECT_LE(line->speed, high) << width;
    }
}

// --- motion -----------------------------------------------------------------------------------------

TEST_F(WidgetTest, ShakesFadeAndReturnHome) {
    GameObject* go = GameObject::Create("shaken");
    auto* shake = go->AddComponent<UIShakeHost>();
    // One frame passes before the shake is asked for, so the component has already started.
    Frames(1);
    shake->Shake(0.5f);
    for (int i = 0; i < 14; ++i) {
        Frames(1);
        float left = shake->ShakeTime;
        Vector3 p = go->transform()->localPosition;
        if (left > 0) {
            // The allowed offset shrinks in step with the time left: 3 at the start, 1.5 with 0.25
            // of the 0.5 seconds to go. The small addition absorbs float rounding.
            EXPECT_LE(std::fabs(p.x), 3 * left / 0.5f + 1e-4f);
            EXPECT_LE(std::fabs(p.y), 3 * left / 0.5f + 1e-4f);
        }
    }
    // 14 + 4 frames are 0.6 seconds, past the end of the shake. By then the object must be exactly
    // at its start and the component switched off.
    Frames(4);
    EXPECT_EQ(go->transform()->localPosition, Vector3::zero());
    EXPECT_FALSE(shake->enabled());
}

TEST_F(WidgetTest, CurrencyBurstsFlyTheirCoinsOnceAtATime) {
    GameObject* go = GameObject::Create("collect");
    GameObject* coin = GameObject::Create("coin", go);
    coin->AddComponent<UISprite>();
    auto* c = go->AddComponent<UICurrencyCollect>();
    // The template and the minimum are set before the first frame, during which the component
    // publishes itself as Instance and hides the template coin.
    c->coinTemplate.Set(coin);
    c->minIcon = 3;
    Frames(1);
    EXPECT_EQ(UICurrencyCollect::Instance(), c);
    EXPECT_FALSE(coin->activeSelf());
    // An amount of 0 is raised to minIcon, so three coins fly. The second burst asks for 5 coins
    // from x = 50, and since neither the child count nor the position changes, it had no effect.
    c->BoombToCollectCurrency(0, Vector3(0, 0, 0), Vector3(200, 300, 0));
    GameObject* holder = c->parentOfCurrency.get();
    ASSERT_TRUE(holder);
    c->BoombToCollectCurrency(5, Vector3(50, 0, 0), Vector3(0, 0, 0));  // already playing: ignored
    Frames(1);
    EXPECT_EQ(holder->transform()->childCount(), 3);
    EXPECT_EQ(c->transform()->position(), Vector3(0, 0, 0));
    // The three phases are waited out with 0.2 seconds to spare. The holder pointer must not be
    // used after this, because the burst gives up its holder when it ends.
    Seconds(c->timeToBoom + c->timeToStop + c->timeToCollect + 0.2);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_FALSE(c->parentOfCurrency);
}

TEST_F(WidgetTest, BlinkersWithAMissingEntryRemoveThemselves) {
    GameObject* go = GameObject::Create("blink");
    // Kept inactive until the list is filled, because the entries are looked up on activation. No
    // frame passes before the last check, so the removal happens within SetActive itself.
    go->SetActive(false);
    auto* b = go->AddComponent<UIBlinkHost>();
    b->objList.emplace_back("nothing/there");
    go->SetActive(true);
    EXPECT_FALSE(GameObject::FindPath("blink", true));
}

TEST_F(WidgetTest, BlinkersShowOneEntryAtATime) {
    GameObject* go = GameObject::Create("blink");
    go->SetActive(false);
    std::vector<GameObject*> items;
    auto* b = go->AddComponent<UIBlinkHost>();
    for (int i = 0; i < 3; ++i) {
        items.push_back(GameObject::Create("i" + std::to_string(i), go));
        b->objList.emplace_back("i" + std::to_string(i));
    }
    // The three children must exist by now, since an entry that cannot be found makes the blinker
    // remove itself. Activation hides all of them, and the first one to appear is index 1, not 0.
    go->SetActive(true);
    for (auto* i : items) EXPECT_FALSE(i->activeSelf());
    Frames(1);
    EXPECT_TRUE(items[1]->activeSelf());
    Seconds(0.22);
    EXPECT_FALSE(items[1]->activeSelf());
    EXPECT_TRUE(items[2]->activeSelf());
}

TEST_F(WidgetTest, SpriteSequencesTakeTheirPrefixFromTheSpriteName) {
    struct Case {
        const char* sprite;
        const char* prefix;
        float frameTime;
    };
    // A name with an underscore keeps everything up to and including it. "run1" has none and keeps
    // its first letter. The time per picture differs between the two as well.
    for (Case c : {Case{"run1", "r", 0.5f}, Case{"dig_3", "dig_", 0.13f}}) {
        GameObject* go = GameObject::Create("ani");
        go->SetActive(false);
        go->AddComponent<UISprite>()->SetSpriteName(c.sprite);
        auto* ani = go->AddComponent<NormallSpriteAni>();
        go->SetActive(true);
        EXPECT_EQ(ani->Model, c.prefix);
        EXPECT_FLOAT_EQ(ani->SpriteAniTime, c.frameTime);
        // The range fits both ends being included: after one step the sprite is at 1, and two more
        // steps pass 2 and return to 0.
        ani->Init(0, 2);
        EXPECT_EQ(go->GetComponent<UISprite>()->spriteName(), std::string(c.prefix) + "0");
        Seconds(c.frameTime + 0.01);
        EXPECT_EQ(go->GetComponent<UISprite>()->spriteName(), std::string(c.prefix) + "1");
        Seconds(2 * c.frameTime);
        EXPECT_EQ(go->GetComponent<UISprite>()->spriteName(), std::string(c.prefix) + "0");  // loops
    }
}

TEST_F(WidgetTest, ProportionalWidthFitLeavesAnImageWiderThanTheScreen) {
    GlobalScripts::SetScreenWidth(600);
    GlobalScripts::SetScreenHeight(1334);
    eng::ui::UIAtlas::SetSpriteSize("bg", "wide", 750, 1334);
    eng::ui::UIAtlas::SetSpriteSize("bg", "narrow", 500, 1334);
    // The screen is 600 wide. The 500 image is enlarged to 600, a factor of 1.2, while the 750
    // image stays as it is, because this mode does not shrink.
    for (auto [name, width] : {std::pair{"wide", 750}, std::pair{"narrow", 600}}) {
        GameObject* go = GameObject::Create("fit");
        auto* s = go->AddComponent<UISprite>();
        s->atlas = "bg";
        s->SetSpriteName(name);
        auto* fit = go->AddComponent<UIFixSceneSprite>();
        fit->m_scalcType = UIFixSceneSprite::ScalcType::等比例放大按照宽度;
        Frames(1);
        EXPECT_EQ(s->width(), width) << name;
        // The fit is done once, after which the component switches itself off.
        EXPECT_FALSE(fit->enabled());
    }
}

TEST_F(WidgetTest, RingsFollowMovesNotRotations) {
    GameObject* go = GameObject::Create("ring");
    auto* ring = go->AddComponent<LineRender_Circle>();
    Frames(1);
    auto* line = go->GetComponent<eng::LineRenderer>();
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->loop);
    ASSERT_EQ(line->positions.size(), 50u);
    // This copy of the points is compared after the rotation, so even a small change in one of the
    // 50 would show.
    auto first = line->positions;
    EXPECT_NEAR(Vector3::Distance(first[0], Vector3::zero()), 2.f, 1e-4f);
    go->transform()->localEulerAngles = Vector3(0, 45, 0);
    Frames(1);
    EXPECT_EQ(line->positions, first);
    go->transform()->localPosition = Vector3(10, 0, 0);
    Frames(1);
    // The turn made earlier takes effect once the move rebuilds the ring: the first point now lies
    // at 45 degrees, 2 * sin 45 = 1.414 to the right of the new centre.
    EXPECT_NEAR(line->positions[0].x - 10.f, 2.f * std::sin(45.f * 3.14159265f / 180.f), 1e-3f);
    (void)ring;
}

// --- effects ---------------------------------------------------------------------------------------

TEST_F(WidgetTest, SnapshotsBlurThroughSevenPassesAndSkipBusyCameras) {
    GameObject* cams = GameObject::Create("cams");
    auto* a = GameObject::Create("a", cams)->AddComponent<eng::Camera>();
    auto* busy = GameObject::Create("b", cams)->AddComponent<eng::Camera>();
    busy->targetTexture = std::make_shared<eng::RenderTexture>(8, 8);
    auto* off = GameObject::Create("c", cams)->AddComponent<eng::Camera>();
    off->SetEnabled(false);
    // A mask of -1 selects every layer. Capturing may change the mask and target while it renders,
    // so both are checked for their old values afterwards.
    a->cullingMask = -1;
    int before = render::BlitCount();
    // Camera a is listed twice but must render once. The busy camera already draws into its own
    // texture and the last one is disabled, so both are passed over.
    auto shot = DralmUIBlur::CaptureScreenshot({a, a, busy, off}, 128, 128, 3);
    ASSERT_TRUE(shot);
    EXPECT_EQ(render::BlitCount() - before, 7);
    EXPECT_EQ(render::RenderCount(a), 1);
    EXPECT_EQ(render::RenderCount(busy), 0);
    EXPECT_EQ(render::RenderCount(off), 0);
    EXPECT_EQ(a->cullingMask, -1);
    EXPECT_FALSE(a->targetTexture);
    EXPECT_EQ(shot->width, 128);
    // The busy camera's texture was made by hand and is not in this count, which is why it can
    // reach zero after the release below.
    EXPECT_EQ(render::LiveTextures(), 1);  // the temporary one went back
    DralmUIBlur::ReleaseRenderTexture(shot);
    EXPECT_EQ(render::LiveTextures(), 0);
}

TEST_F(WidgetTest, ABlurredBackgroundReleasesItsSnapshotBeforeTakingAnother) {
    // The snapshot needs a camera in the scene, so one is created before the helper becomes
    // active.
    GameObject::Create("cam")->AddComponent<eng::Camera>();
    GameObject* go = GameObject::Create("blur");
    go->SetActive(false);
    go->AddComponent<eng::ui::UITexture>();
    auto* helper = go->AddComponent<DralmUIBlurHelper>();
    go->SetActive(true);
    ASSERT_TRUE(helper->shown);
    EXPECT_EQ(render::LiveTextures(), 1);
    helper->SetEnabled(false);
    EXPECT_EQ(render::LiveTextures(), 0);
    helper->SetEnabled(true);
    // Enabling it again while it is already enabled must not leave a second texture alive.
    helper->SetEnabled(true);
    EXPECT_EQ(render::LiveTextures(), 1);
    EXPECT_EQ(go->GetComponent<eng::ui::UITexture>()->mainTextureName(), "DralmUIBlur");
}

TEST_F(WidgetTest, OverlayOffsetsWrapAtTheEdges) {
    GameObject* go = GameObject::Create("model");
    go->AddComponent<render::MeshFilter>()->mesh = "body";
    auto* ov = go->AddComponent<MeshOverlay>();
    ov->overlayMaterial = std::make_shared<eng::Material>(eng::Shader::Find("Overlay"));
    ov->scrollUVSpeed = {0.3f, -0.3f};
    Frames(1);
    ASSERT_EQ(ov->overlayRenders.size(), 1u);
    eng::MeshRenderer* r = ov->overlayRenders[0].get();
    EXPECT_FALSE(r->castShadows);
    EXPECT_EQ(r->gameObject()->name(), "model(Overlay)");
    // At 30 frames a second a speed of 0.3 moves the offset by 0.01. 0.995 goes past 1 and is set
    // to 0, and 0.005 drops below 0 and is set to 1. The overshoot is not carried over.
    r->material()->mainTextureOffset = {0.995f, 0.005f};
    Frames(1);
    EXPECT_FLOAT_EQ(r->material()->mainTextureOffset.x, 0);
    EXPECT_FLOAT_EQ(r->material()->mainTextureOffset.y, 1);
}

TEST_F(WidgetTest, MaterialFadesRunTheirPhasesAndSwitchOff) {
    // Without a renderer there is no material to take, so m_ChangeMat stays null and the frames
    // must still run.
    GameObject* bare = GameObject::Create("bare");
    auto* none = bare->AddComponent<ChangeMatColor>();
    Frames(2);
    EXPECT_EQ(none->m_ChangeMat, nullptr);

    GameObject* go = GameObject::Create("model");
    auto* mr = go->AddComponent<eng::MeshRenderer>();
    mr->material()->color = eng::Color(0.2f, 0.2f, 0.2f, 1);
    auto* fade = go->AddComponent<ChangeMatColor>();
    fade->StartColor = {0, 0, 0, 0};
    fade->MaxColor = {1, 1, 1, 1};
    fade->StayColor = {0.1f, 0.1f, 0.1f, 0};
    fade->EndColor = {0.3f, 0.3f, 0.3f, 0};
    fade->EndTiling = {2, 2};
    fade->EndOffset = {0.5f, 0.5f};
    Frames(1);
    EXPECT_EQ(fade->m_eState, ChangeMatColor::ChangeMatState::FadeIn);
    Seconds(1.5);
    EXPECT_EQ(fade->m_eState, ChangeMatColor::ChangeMatState::Max);
    EXPECT_EQ(mr->material()->color, eng::Color(1, 1, 1, 1));
    // Four more seconds cover the remaining phases, after which the component turns itself off and
    // its last values stay on the material.
    Seconds(4);
    EXPECT_EQ(fade->m_eState, ChangeMatColor::ChangeMatState::None);
    EXPECT_FALSE(fade->enabled());
    eng::Color c = mr->material()->color;
    // The end colour is added to the material's own: 0.2 + 0.3 = 0.5 for red, 1 + 0 = 1 for alpha.
    // Tiling and offset are simply set to their end values.
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 1.f, 1e-5f);
    EXPECT_EQ(mr->material()->mainTextureScale, eng::Vector2(2, 2));
    EXPECT_EQ(mr->material()->mainTextureOffset, eng::Vector2(0.5f, 0.5f));
}

TEST_F(WidgetTest, SceneSettingsApplyWhenTheyStart) {
    GameObject* go = GameObject::Create("map");
    auto* s = go->AddComponent<MapSetting>();
    // The fields are filled before the first frame because they are applied on start. They go into
    // static render settings and not onto the object, so they hold for the whole scene.
    s->Fog = true;
    s->FogDensity = 0.3f;
    s->AmbientLight = {0.9f, 0.8f, 0.7f, 1};
    Frames(1);
    EXPECT_TRUE(eng::RenderSettings::fog);
    EXPECT_FLOAT_EQ(render::SceneSettings::fogDensity, 0.3f);
    EXPECT_EQ(eng::RenderSettings::ambientLight, eng::Color(0.9f, 0.8f, 0.7f, 1));
}

}  // namespace
