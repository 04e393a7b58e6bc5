/*
 * Draws small UI scenes through the SDL backend under SDL's dummy video driver and judges the
 * result by its pixels. Most tests build game objects, render a frame, save it as a PNG, read it
 * back and count matching pixels inside rectangles given in design units, so the PNG round trip is
 * part of what they check. Others compare two whole frames byte for byte, or look at measured text
 * widths, logged messages or a full run through the harness. The fixture opens the backend before
 * each test and closes it afterwards. Resource path, drawing mode, environment variables and log
 * lie outside the fixture's backend, so tests that change or read them take care of them
 * themselves.
 */
#include <SDL_ttf.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/application.h"
#include "engine/backend/sdl_backend.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime/harness.h"
#include "tests/engine_ui/ui_fixture.h"
#include "tests/support/expect_log.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A decoded screenshot: rows from the top down, four bytes RGBA a pixel, with no padding between
// rows.
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // The row offset is computed in size_t so that large frames do not overflow int. Nothing
    // checks the range: x must lie in [0, w) and y in [0, h), which Count ensures by clamping its
    // loops.
    const unsigned char* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    // Pixels inside a design-unit rectangle matching a test.
    template <class F>
    int Count(Rect ui, F&& f) const {
        // Design units have y upwards and the image has y downwards, so the rectangle's upper
        // edge, y + height, gives the first row and its lower edge y gives the last. Passing the
        // corners unswapped would leave the loops empty and every count at 0.
        Vector2 a = UIRoot::UiToScreen({ui.x, ui.y + ui.height});
        Vector2 b = UIRoot::UiToScreen({ui.x + ui.width, ui.y});
        int n = 0;
        // The end is exclusive, and both ends are cut to the image, so a rectangle partly off the
        // screen counts just its visible pixels and one wholly outside counts 0.
        for (int y = std::max(0, static_cast<int>(a.y)); y < std::min(h, static_cast<int>(b.y)); ++y)
            for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(w, static_cast<int>(b.x)); ++x)
                if (f(At(x, y))) ++n;
        return n;
    }
};

// Gives each test its own opened backend on top of the base fixture's scene set-up; Shot is the
// one way these tests turn the scene into an Image.
class RenderTest : public UiTest {
  protected:
    void SetUp() override {
        // SDL picks its video driver when video is initialised, so this has to be set before the
        // backend is opened; the dummy driver needs no display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        UiTest::SetUp();
        InstallSdlBackend();
        // The factory is the one InstallSdlBackend has just registered, so the two calls cannot
        // change places.
        backend = GetRenderBackendFactory()();
        ASSERT_TRUE(backend);
        ASSERT_TRUE(backend->Open(375, 667, true, "test"));  // half the design size
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an ASSERT stopped SetUp, so the backend may still be
        // null here. It is closed before the base fixture takes its own state down.
        if (backend) backend->Close();
        UiTest::TearDown();
    }
    // Renders one frame and returns it by way of a file in the sandbox, which each call
    // overwrites. The checks are EXPECT because ASSERT needs a void function; after a failure the
    // Image may be empty, so callers that index pixels by another frame's size compare the sizes
    // first.
    Image Shot() {
        std::string path = (fs::path(SandboxDataDir()) / "shot.png").string();
        backend->Render();
        EXPECT_TRUE(backend->SavePng(path));
        Image img;
        EXPECT_TRUE(ReadPng(path, img.w, img.h, img.px));
        return img;
    }
    std::unique_ptr<RenderBackend> backend;
};

// Wide limits accept a colour near the tag FF2020 (255, 32, 32) but drop the paler antialiased rim
// of the letters, so counts made with this stay below the area of the text.
bool Red(const unsigned char* p) {
    return p[0] > 180 && p[1] < 90 && p[2] < 90;
}
// The same limits for the sprites' 20FF20, that is (32, 255, 32).
bool Green(const unsigned char* p) {
    return p[1] > 180 && p[0] < 90 && p[2] < 90;
}
// An exact match with the clear colour, alpha ignored. A pixel blended even slightly away from it
// counts as drawn, which makes the zero counts in these tests strict.
bool Background(const unsigned char* p) {
    return p[0] == 26 && p[1] == 29 && p[2] == 36;
}

// Three objects share the panel, each in its own area: one that must show and two that must not,
// one for being inactive and one for its alpha.
TEST_F(RenderTest, DrawsALabelsTextAndNotAHiddenObject) {
    auto tmpl = LoadLayout(json::parse(R"({"layout": 1, "root": {"name": "Small",
        "components": [{"type": "UIPanel"}],
        "children": [
          {"name": "title", "pos": [0, 300],
           "components": [{"type": "UILabel", "text": "[FF2020]红色文字[-]", "fontSize": 80, "size": [600, 120]}]},
          {"name": "hidden", "active": false, "pos": [0, -300],
           "components": [{"type": "UISprite", "sprite": "box", "size": [400, 300], "color": "#20FF20"}]},
          {"name": "faded", "pos": [0, 0],
           "components": [{"type": "UISprite", "sprite": "box", "size": [400, 200], "color": "#20FF20", "alpha": 0}]}
        ]}})"),
                           "small");
    GameObject::Instantiate(*tmpl);
    Image img = Shot();
    ASSERT_EQ(img.w, 375);
    ASSERT_EQ(img.h, 667);
    // The label is centred on (0, 300) and is 600 x 120, so its rectangle starts at (0 - 300, 300
    // - 60) = (-300, 240). The other rectangles are worked out from centre and size in the same
    // way.
    Rect title{-300, 240, 600, 120};
    int red = img.Count(title, Red);
    EXPECT_GT(red, 500) << "the label's text is drawn in its tag colour";
    EXPECT_EQ(img.Count({-200, -450, 400, 300}, [](auto* p) { return !Background(p); }), 0)
        << "hidden objects draw nothing";
    EXPECT_EQ(img.Count({-200, -100, 400, 200}, Green), 0) << "alpha 0 draws nothing";

    // Shown, the same sprite appears: the test above sees real drawing.
    GameObject::Find("Small/hidden", true)->SetActive(true);
    Image after = Shot();
    // The area is 20 units inside the 400 x 300 sprite on each side. At half scale it holds 180 x
    // 130 = 23400 pixels, so the limit of 20000 asks for a nearly solid fill.
    EXPECT_GT(after.Count({-180, -430, 360, 260}, [](auto* p) { return !Background(p); }), 20000);
}

// Each change is drawn twice: first on top of what the backend remembers of the frame before, then
// from nothing after ForgetLastFrame. Equal pixels mean the shortcut left no stale areas and
// missed no change.
TEST_F(RenderTest, AnUnchangedFrameKeepsItsPixelsAndEveryChangeIsDrawnAsInFull) {
    GameObject* p = Panel("P", 0);
    GameObject* box = Box("box", p, {-100, 0}, 200, 200);
    GameObject* other = Box("other", p, {150, 200}, 120, 80);
    auto* label = GameObject::Create("label", p)->AddComponent<UILabel>();
    label->SetText("一二三");
    label->fontSize = 40;
    label->SetDimensions(300, 60);
    Image last = Shot();
    EXPECT_EQ(Shot().px, last.px) << "nothing changed";
    // The changes add up, since nothing is reset between them, and their order counts: "shown" has
    // an effect only because "hidden" ran before it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"moved",
         [&] {
             box->transform()->localPosition = {-60, -40, 0};
         }},
        {"tinted",
         [&] {
             box->GetComponent<UISprite>()->color = {1, 0.2f, 0.2f, 1};
         }},
        {"faded", [&] { other->GetComponent<UISprite>()->SetAlpha(0.5f); }},
        {"text", [&] { label->SetText("四五"); }},
        {"hidden", [&] { other->SetActive(false); }},
        {"shown", [&] { other->SetActive(true); }},
        {"reordered", [&] { box->transform()->SetAsLastSibling(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        // Must come before ForgetLastFrame: this is the frame that may reuse the previous one.
        Image quick = Shot();
        backend->ForgetLastFrame();
        Image full = Shot();
        EXPECT_EQ(quick.px, full.px);
        EXPECT_EQ(Shot().px, full.px) << "and kept while nothing changes";
        last = full;
    }
}

TEST_F(RenderTest, SpritesAreTintedPanelsWithABorderAndFillsCut) {
    GameObject* p = Panel("P", 0);
    GameObject* full = Box("full", p, {-150, 0}, 200, 200);
    GameObject* half = Box("half", p, {150, 0}, 200, 200);
    auto* s = half->GetComponent<UISprite>();
    // A horizontal fill of 0.5 cuts the sprite at its middle. It spans x from 50 to 250, so the
    // cut is at 150, and the two areas counted below stop 10 units short of it on either side.
    s->type = UIBasicSprite::Type::Filled;
    s->fillDirection = UIBasicSprite::FillDirection::Horizontal;
    s->fillAmount = 0.5f;
    (void)full;
    Image img = Shot();
    auto notBg = [](auto* q) { return !Background(q); };
    // The area is 90 x 90 = 8100 pixels at half scale, so 7000 leaves a little room; the half
    // sprite's 40 x 90 = 3600 pixels are held to 3000 in the same way.
    EXPECT_GT(img.Count({-240, -90, 180, 180}, notBg), 7000);
    EXPECT_GT(img.Count({60, -90, 80, 180}, notBg), 3000);  // the left half of the filled one
    EXPECT_EQ(img.Count({160, -90, 80, 180}, notBg), 0);    // its right half is empty
    // Centre and edge differ: a border frames the fill.
    Vector2 c = UIRoot::UiToScreen({-150, 0}), e = UIRoot::UiToScreen({-249.5f, 0});
    // The full sprite reaches from -250 to -50, so -249.5 is half a unit inside its left edge, on
    // the border, while -150 is its centre. The sums compare brightness, which keeps the check
    // free of exact colours.
    const unsigned char* centre = img.At(static_cast<int>(c.x), static_cast<int>(c.y));
    const unsigned char* edge = img.At(static_cast<int>(e.x), static_cast<int>(e.y));
    EXPECT_GT(centre[0] + centre[1] + centre[2], edge[0] + edge[1] + edge[2]);
}

TEST_F(RenderTest, TexturesWithAPictureFileDrawThePicture) {
    // A picture: a frame filled by one red-tinted sprite.
    GameObject* p = Panel("P", 0);
    GameObject* fill = GameObject::Create("fill", p);
    auto* s = fill->AddComponent<UISprite>();
    s->SetSpriteName("x");
    // Larger than the 750 x 1334 design area, so the sprite covers the whole frame and its border
    // falls outside the saved picture.
    s->SetDimensions(2000, 2000);
    s->color = {1, 0, 0, 1};
    std::string picture = (fs::path(SandboxDataDir()) / "picture.png").string();
    backend->Render();
    ASSERT_TRUE(backend->SavePng(picture));
    // Without this the screen-wide red sprite would stay in the scene and the red counts below
    // would prove nothing about the texture.
    GameObject::Destroy(fill);

    GameObject* shown = GameObject::Create("portrait", p);
    auto* t = shown->AddComponent<UITexture>();
    t->SetDimensions(300, 300);
    // The last argument names the file to draw. The 64 x 64 given here is not the size of that
    // file, which is a 375 x 667 frame.
    t->SetMainTexture(std::make_shared<Texture2D>("hero_1_texpkg", 64, 64, picture));
    GameObject* named = GameObject::Create("named", p);
    named->transform()->localPosition = {0, -400, 0};
    auto* n = named->AddComponent<UITexture>();
    n->SetDimensions(300, 300);
    n->SetMainTexture(std::make_shared<Texture2D>("no_file_texpkg", 64, 64));
    Image img = Shot();
    // Looser in red than Red above, because the picture holds a tinted panel and not pure red.
    auto pictureRed = [](auto* q) { return q[0] > 100 && q[1] < 40 && q[2] < 40; };
    EXPECT_GT(img.Count({-140, -140, 280, 280}, pictureRed), 16000);  // the whole picture is drawn
    EXPECT_EQ(img.Count({-140, -540, 280, 280}, pictureRed), 0);      // without a file: a named panel
    // Together with the line before: something is drawn where the texture has no file, and it is
    // not the picture. The area holds 140 x 140 = 19600 pixels.
    EXPECT_GT(img.Count({-140, -540, 280, 280}, [](auto* q) { return !Background(q); }), 16000);
}

TEST_F(RenderTest, SpritesWithAPictureOfTheirNameDrawItAndTheOthersStayPanels) {
    // The picture: a red square, as the asset generator writes sprite pictures.
    GameObject* p = Panel("P", 0);
    GameObject* fill = Box("fill", p, {0, 0}, 2000, 2000);
    fill->GetComponent<UISprite>()->color = {1, 0, 0, 1};
    const fs::path res = fs::path(SandboxDataDir()) / "res";
    fs::create_directories(res / "BuildResData/ResUI/Sprite");
    backend->Render();
    // The file's base name is what ties it to a sprite: the icon below asks for "skill_1" and gets
    // this picture from under the resource path.
    ASSERT_TRUE(backend->SavePng((res / "BuildResData/ResUI/Sprite/skill_1.png").string()));
    GameObject::Destroy(fill);
    // The resource path belongs to the application and not to this test, so it is kept here and
    // put back at the end.
    const std::string before = Application::resourcePath();
    Application::SetResourcePath(res.string());
    backend->Close();
    ASSERT_TRUE(backend->Open(375, 667, true, "test"));  // pictures are looked up afresh

    GameObject* icon = Box("icon", p, {0, 200}, 200, 200);
    icon->GetComponent<UISprite>()->SetSpriteName("skill_1");
    // A white tint leaves the picture's colours as they are, so any red found comes from the file.
    // The frame is white for the same reason: it has no source of red.
    icon->GetComponent<UISprite>()->color = {1, 1, 1, 1};
    Box("frame", p, {0, -200}, 200, 200)->GetComponent<UISprite>()->color = {1, 1, 1, 1};
    Image img = Shot();
    auto pictureRed = [](auto* q) { return q[0] > 100 && q[1] < 40 && q[2] < 40; };
    EXPECT_GT(img.Count({-90, 110, 180, 180}, pictureRed), 7000) << "the named sprite shows its picture";
    EXPECT_EQ(img.Count({-90, -290, 180, 180}, pictureRed), 0) << "a sprite without a picture is a panel";
    EXPECT_GT(img.Count({-90, -290, 180, 180}, [](auto* q) { return !Background(q); }), 7000);
    Application::SetResourcePath(before);
}

// Headless frames written into the surface by the backend have the pixels
// of the same frames drawn through SDL's renderer: opaque and translucent
// panels (some off the screen, some clipped), texts plain, tinted, faded,
// outlined and shadowed at several sizes, pictures' names, and pictures
// with see-through, translucent and opaque pixels, scaled and unscaled,
// tinted, faded, cut by a fill, off the screen and clipped, at screen sizes
// of several pixel scales.
TEST_F(RenderTest, DirectDrawingGivesTheRenderersPixels) {
    GameObject* p = Panel("P", 0);
    // Reaches past the design area on all sides, so the translucent objects blend with a colour
    // and most of the frame differs from the clear colour, which the lit count below relies on.
    Box("backdrop", p, {0, 0}, 1400, 2200)->GetComponent<UISprite>()->color = {0.1f, 0.2f, 0.4f, 1};
    Box("opaque", p, {-200, 430}, 300, 200)->GetComponent<UISprite>()->color = {0.9f, 0.5f, 0.2f, 1};
    Box("thin", p, {-120, 250}, 41, 3)->GetComponent<UISprite>()->color = {0.8f, 0.8f, 0.1f, 1};
    const float alphas[] = {0.06f, 0.19f, 0.5f, 0.69f, 0.97f};
    for (int i = 0; i < 5; ++i) {
        // Overlapping translucent boxes: i = 2 is centred on (0, 176), 313 x 185 in size, with
        // colour (0.6, 0.6, 0.5) and alpha 0.5. The steps of 37, 40 and 17 keep their edges from
        // lining up.
        GameObject* b = Box("veil" + std::to_string(i), p, {-300.f + 150.f * i, 250.f - 37.f * i},
                            233 + 40 * i, 151 + 17 * i);
        b->GetComponent<UISprite>()->color = {0.3f * i, 1.f - 0.2f * i, 0.5f, alphas[i]};
    }
    Box("fade", p, {-50, -100}, 1700, 2600)->GetComponent<UISprite>()->color = {0, 0, 0, 0.29f};
    struct Text {
        const char* text;
        int size;
        Color color;
        UILabel::Effect effect;
        Color effectColor;
        bool bold;
    };
    const std::vector<Text> texts = {
        {"开始游戏 Start", 30, {1, 1, 1, 1}, UILabel::Effect::None, {}, false},
        {"[FF2020]红色[-] 1,234", 44, {1, 1, 1, 1}, UILabel::Effect::None, {}, false},
        {"Lv.12 攻击", 18, {1, 0.85f, 0.4f, 0.42f}, UILabel::Effect::Outline, {0, 0, 0, 1}, false},
        {"胜利", 84, {0.94f, 0.78f, 0.31f, 1}, UILabel::Effect::Outline, {0.3f, 0.1f, 0, 0.8f}, true},
        {"AVAWAY To.", 36, {1, 0.27f, 0.22f, 0.47f}, UILabel::Effect::Shadow, {0, 0, 0, 1}, false},
        {"白 半透明", 28, {1, 1, 1, 0.66f}, UILabel::Effect::Outline, {1, 1, 1, 1}, true},
        {"[b]粗体[/b] 0",
         52,
         {0.2f, 0.9f, 0.5f, 1},
         UILabel::Effect::Shadow,
         {0.1f, 0.1f, 0.6f, 0.5f},
         false},
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const Text& t = texts[i];
        auto* l = GameObject::Create("label" + std::to_string(i), p)->AddComponent<UILabel>();
        // The factor 61.3 puts most labels at fractional positions: i = 1 lands on (-118.7,
        // 386.3).
        l->gameObject()->transform()->localPosition = {-180.f + 61.3f * i, 560.f - 173.7f * i, 0};
        l->SetText(t.text);
        l->fontSize = t.size;
        l->bold = t.bold;
        l->color = t.color;
        l->effectStyle = t.effect;
        l->effectColor = t.effectColor;
        // Varies the two offsets separately: i = 0 gives (1.5, 1.5), i = 1 gives (2.5, 2.5), i = 2
        // gives (3.5, 1.5).
        l->effectDistance = {1.5f + i % 3, 1.5f + i % 2};
        l->SetDimensions(560, t.size + 20);
    }
    // Off the left edge, and cut by a clipping panel.
    auto* edge = GameObject::Create("edge", p)->AddComponent<UILabel>();
    // Centred on -420 and 400 wide, the label runs from -620 to -220, while the design area begins
    // at -375, so the edge of the screen cuts through it.
    edge->gameObject()->transform()->localPosition = {-420, -300, 0};
    edge->SetText("边缘的文字");
    edge->fontSize = 40;
    edge->effectStyle = UILabel::Effect::Outline;
    edge->SetDimensions(400, 60);
    GameObject* clipped = Panel("Clipped", 1);
    auto* panel = clipped->GetComponent<UIPanel>();
    panel->clipping = Clipping::SoftClip;
    panel->clipCenter = {100, -420};
    // Odd sizes put the clip's edges on half units: x from -50.5 to 250.5 and y from -458.5 to
    // -381.5. Both boxes and the label in this panel reach beyond them.
    panel->clipSize = {301, 77};
    Box("inside", clipped, {80, -400}, 500, 160)->GetComponent<UISprite>()->color = {0.7f, 0.2f, 0.9f, 0.55f};
    Box("inside2", clipped, {140, -440}, 260, 120)->GetComponent<UISprite>()->color = {0.2f, 0.9f, 0.9f, 1};
    auto* cut = GameObject::Create("cut", clipped)->AddComponent<UILabel>();
    cut->gameObject()->transform()->localPosition = {100, -420, 0};
    cut->SetText("被裁掉的一行字");
    cut->fontSize = 48;
    cut->color = {1, 0.9f, 0.3f, 0.8f};
    cut->SetDimensions(500, 70);
    // A texture without a file shows its name.
    GameObject* named = GameObject::Create("named", p);
    named->transform()->localPosition = {200, -600, 0};
    auto* n = named->AddComponent<UITexture>();
    n->SetDimensions(240, 120);
    n->color = {1, 1, 1, 0.8f};
    n->SetMainTexture(std::make_shared<Texture2D>("hero_portrait_texpkg", 64, 64));
    // A 64 x 48 picture: colour ramps, with alpha 0, 255 and ramps in bands.
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    pi.width = 64;
    pi.height = 48;
    pi.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(64 * 48 * 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Alpha runs in four bands of 12 rows: 255, then 0, then rising with x from 3 to 255,
            // then falling from 255 to 66. Column 63 of row 47 is (252, 20, 145, 66), the blue
            // being 63 * 47 = 2961 cut to its low eight bits.
            unsigned char* q = &rgba[(y * 64 + x) * 4];
            q[0] = static_cast<unsigned char>(x * 4);
            q[1] = static_cast<unsigned char>(255 - y * 5);
            q[2] = static_cast<unsigned char>((x * y) & 255);
            q[3] = static_cast<unsigned char>(y < 12 ? 255 : y < 24 ? 0 : y < 36 ? x * 4 + 3 : 255 - x * 3);
        }
    const std::string file = (fs::path(SandboxDataDir()) / "ramps.png").string();
    // A row stride of 0 tells libpng that the rows are packed without gaps, as they are in rgba.
    ASSERT_TRUE(png_image_write_to_file(&pi, file.c_str(), 0, rgba.data(), 0, nullptr));
    // One picture to place: a fill below 1 also makes it a Filled texture, and the parent decides
    // whether the clipping panel cuts it.
    struct Pic {
        Vector2 pos, size;
        Color color;
        float fill;
        GameObject* parent;
    };
    // At 375 x 667 one pixel is two units, so 128 x 96 units are exactly the file's 64 x 48
    // pixels; the other sizes force scaling.
    const std::vector<Pic> pics = {
        {{-250, -560}, {128, 96}, {1, 1, 1, 1}, 1, p},               // unscaled at 375 x 667
        {{-100, -560}, {128, 96}, {1, 0.6f, 0.2f, 0.7f}, 1, p},      // tinted and faded
        {{-250, 0}, {333, 250}, {1, 1, 1, 1}, 1, p},                 // stretched
        {{30, 40}, {257, 171}, {1, 1, 1, 0.18f}, 1, p},              // faded
        {{260, 120}, {91, 77}, {0.3f, 0.9f, 1, 1}, 0.6f, p},         // shrunk, tinted, cut by a fill
        {{-390, 300}, {128, 96}, {1, 1, 1, 0.5f}, 1, p},             // off the left edge
        {{60, -400}, {200, 140}, {1, 1, 1, 1}, 1, clipped},          // stretched across the clip's edge
        {{110, -420}, {128, 96}, {0.8f, 0.8f, 0.8f, 1}, 1, clipped}  // unscaled across the clip's edge
    };
    for (size_t i = 0; i < pics.size(); ++i) {
        GameObject* g = GameObject::Create("pic" + std::to_string(i), pics[i].parent);
        g->transform()->localPosition = {pics[i].pos.x, pics[i].pos.y, 0};
        auto* t = g->AddComponent<UITexture>();
        t->SetDimensions(static_cast<int>(pics[i].size.x), static_cast<int>(pics[i].size.y));
        t->color = pics[i].color;
        if (pics[i].fill < 1) {
            t->type = UIBasicSprite::Type::Filled;
            t->fillDirection = UIBasicSprite::FillDirection::Horizontal;
            t->fillAmount = pics[i].fill;
        }
        t->SetMainTexture(std::make_shared<Texture2D>("ramps", 64, 48, file));
    }

    // Half size, full size, a scale of about 0.81 that lands on no whole pixels, and a screen much
    // taller in proportion than the design.
    const std::pair<int, int> sizes[] = {{375, 667}, {750, 1334}, {611, 1083}, {1080, 2400}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The screen size is fixed by Open, so each size needs the backend closed and opened
        // again.
        backend->Close();
        ASSERT_TRUE(backend->Open(w, h, true, "test"));
        SetDirectDrawing(false);
        Image plain = Shot();
        SetDirectDrawing(true);
        // Without this the second frame could be answered from the first one's pixels, as the
        // scene has not changed, and direct drawing would not be tested.
        backend->ForgetLastFrame();
        Image direct = Shot();
        ASSERT_EQ(plain.px.size(), direct.px.size());
        int differ = 0, lit = 0;
        for (size_t i = 0; i < plain.px.size(); i += 4) {
            // The whole pixel is compared, alpha included. The lit count guards against two equal
            // but empty frames: at 375 x 667 more than 125062 pixels must be drawn.
            differ += std::memcmp(&plain.px[i], &direct.px[i], 4) != 0;
            lit += !Background(&plain.px[i]);
        }
        EXPECT_GT(lit, w * h / 2) << "the scene is drawn";
        EXPECT_EQ(differ, 0);
        // And again with the texts' images already made.
        backend->ForgetLastFrame();
        EXPECT_EQ(Shot().px, plain.px);
    }
    // The drawing mode is set by a free function and not on this test's backend, so it is left on
    // for the tests that follow.
    SetDirectDrawing(true);
}

// A window whose audio device cannot be opened says so once and goes on
// silent: it still draws and plays (records) sounds.
// Texts drawn by the one font, switched between sizes and styles within a
// frame, have the pixels of each text drawn alone by a font just opened at
// its size and style.
TEST_F(RenderTest, TextsAtManySizesAndStylesDrawAsEachAlone) {
    struct Case {
        const char* text;
        int size;
        float y;
    };
    // The labels stand 200 or 220 units apart and are 120 high, so their bands do not overlap and
    // a label's band in the common frame holds only its own text.
    const std::vector<Case> cases = {{"开始游戏", 40, 420},
                                     {"[b]Lv.12 攻击[/b]", 28, 220},
                                     {"金币 1,234", 56, 0},
                                     {"[b]W[/b]", 36, -220},
                                     {"AVAWAY", 24, -420}};
    std::vector<GameObject*> labels;
    for (const auto& c : cases) {
        auto* l = GameObject::Create(std::string("label") + std::to_string(c.size))->AddComponent<UILabel>();
        l->gameObject()->transform()->localPosition = {0, c.y, 0};
        l->SetText(c.text);
        l->fontSize = c.size;
        l->SetDimensions(700, 120);
        labels.push_back(l->gameObject());
    }
    Image all = Shot();
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.text);
        backend->Close();  // the fonts go with the backend
        ASSERT_TRUE(backend->Open(375, 667, true, "test"));
        // Only label k stays active, so no other size or style is drawn with the new backend
        // before it.
        for (size_t i = 0; i < labels.size(); ++i) labels[i]->SetActive(i == k);
        Image alone = Shot();
        ASSERT_EQ(alone.px.size(), all.px.size());
        // The label's own 700 x 120 area, from its upper left to its lower right corner. The rest
        // of the screen is left out, because there the common frame shows the other labels.
        Vector2 a = UIRoot::UiToScreen({-350, c.y + 60}), b = UIRoot::UiToScreen({350, c.y - 60});
        int differ = 0, lit = 0;
        for (int y = std::max(0, static_cast<int>(a.y)); y < std::min(all.h, static_cast<int>(b.y)); ++y)
            for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(all.w, static_cast<int>(b.x));
                 ++x) {
                differ += std::memcmp(all.At(x, y), alone.At(x, y), 4) != 0;
                lit += !Background(alone.At(x, y));
            }
        EXPECT_GT(lit, 50) << "the text is drawn";
        EXPECT_EQ(differ, 0);
    }
}

// Widths measured by the one measuring font, switched between sizes and
// styles in any order, are those of a font opened at that size and style.
TEST_F(RenderTest, MeasuredWidthsAreTheFontsAtEverySizeAndStyleInAnyOrder) {
    // SDL_ttf counts its initialisations, so this and the TTF_Quit at the end form a pair beside
    // whatever the backend holds.
    ASSERT_EQ(TTF_Init(), 0);
    const std::vector<std::string> texts = {"开始游戏", "Start",      "Lv.12 攻击+35%", "W",
                                            " ",        "AVAWAY To.", "金币 1,234"};
    // Sizes 18, 24 and 30 come back in the other style, and 18 plain returns after 18 bold, so a
    // width remembered by size alone, or a style left over from the step before, would show.
    const std::vector<std::pair<int, bool>> sizes = {{18, false}, {30, true}, {24, false}, {18, true},
                                                     {44, false}, {24, true}, {18, false}, {30, false}};
    for (int pass = 0; pass < 2; ++pass)  // the second pass reads the widths kept per string
        for (const auto& [size, bold] : sizes) {
            SCOPED_TRACE(std::to_string(size) + (bold ? " bold" : ""));
            // Opened anew for each pair, so the reference carries nothing over from an earlier
            // size or style.
            TTF_Font* ref = TTF_OpenFont(DefaultFontPath().c_str(), size);
            ASSERT_NE(ref, nullptr);
            TTF_SetFontStyle(ref, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
            // Hinting can change how far each glyph advances, so the reference fixes it before
            // measuring instead of relying on the default.
            TTF_SetFontHinting(ref, TTF_HINTING_LIGHT);
            for (const auto& t : texts) {
                int w = 0, h = 0;
                ASSERT_EQ(TTF_SizeUTF8(ref, t.c_str(), &w, &h), 0);
                EXPECT_EQ(MeasureText(t, size, bold).x, static_cast<float>(w)) << t;
            }
            TTF_CloseFont(ref);
        }
    TTF_Quit();
}

TEST(WindowAudio, ADeviceThatCannotBeOpenedIsToldOnceAndTheGameGoesOnSilent) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const char* was = std::getenv("SDL_AUDIODRIVER");
    // Copied because the setenv below may invalidate the pointer from getenv. From then on `was`
    // serves only to tell whether the variable was set.
    const std::string before = was ? was : "";
    setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
    // Messages from earlier tests would otherwise be counted below.
    Log::Clear();
    InstallSdlBackend();
    // Two windows one after the other, each opened, drawn and closed, must still give a single
    // warning between them.
    for (int round = 0; round < 2; ++round) {
        auto window = GetRenderBackendFactory()();
        ASSERT_TRUE(window->Open(375, 667, false, "test"));
        window->PumpEvents();
        window->Render();
        window->Close();
    }
    int told = 0;
    for (const auto& e : Log::Captured())
        told += e.level == LogLevel::Warning &&
                e.message.find("no audio device: the game is silent") != std::string::npos;
    EXPECT_EQ(told, 1);
    // A variable that was not set before is removed again and not set to an empty text, which
    // would be a different state.
    if (was)
        setenv("SDL_AUDIODRIVER", before.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

namespace {
// The CRC-32 that PNG puts after each chunk, one bit at a time. 0u - (c & 1u) is all ones when the
// low bit is set and 0 otherwise, so the polynomial is applied without a branch. For "IEND" it
// gives AE426082.
uint32_t Crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
// PNG stores its numbers with the highest byte first: 30000 is 0x7530 and becomes 00 00 75 30. The
// list of chars keeps the zero bytes, which a C string would end at.
std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
// A well-formed PNG declaring w x h RGBA pixels, with no image data.
std::string PngHeader(uint32_t w, uint32_t h) {
    // The length 5 is needed because the literal holds zero bytes. The bytes are bit depth 8,
    // colour type 6 (RGBA), and 0 for compression, filter and interlace.
    std::string ihdr = "IHDR" + Be32(w) + Be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    // A chunk is length, type, data and CRC. The length counts the data alone, 4 + 4 + 5 = 13
    // here, while the CRC covers type and data, which is why ihdr begins with its type.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + ihdr + Be32(Crc32(ihdr)) + Be32(0) + "IDAT" +
           Be32(Crc32("IDAT")) + Be32(0) + "IEND" + Be32(Crc32("IEND"));
}
}  // namespace

// Feeds ReadPng files that are too large or broken and expects a reason and no pixels, then has a
// texture meet such a file while drawing.
TEST_F(RenderTest, PicturesTooLargeOrDamagedAreRefusedCleanly) {
    std::string good = (fs::path(SandboxDataDir()) / "good.png").string();
    backend->Render();
    ASSERT_TRUE(backend->SavePng(good));
    std::stringstream whole;
    whole << std::ifstream(good, std::ios::binary).rdbuf();
    // One bad file: its bytes, and a part of the message that the refusal must contain.
    struct Case {
        const char* name;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"a million pixels a side", PngHeader(1000000, 1000000), "larger than the engine draws"},
        {"30000 a side", PngHeader(30000, 30000), "larger than the engine draws"},
        {"short image data", whole.str().substr(0, whole.str().size() / 2), ""},
        {"no image data", PngHeader(64, 64), ""},
    };
    ExpectLog refused("cannot be drawn");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = (fs::path(SandboxDataDir()) / "bad.png").string();
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before ReadPng opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        Image img;
        std::string why;
        EXPECT_FALSE(ReadPng(file, img.w, img.h, img.px, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        // A refused file must not leave half-read pixels behind for a caller that ignores the
        // result.
        EXPECT_TRUE(img.px.empty());
    }
    // Drawn as a texture: the first draw refuses it, naming the file.
    std::string huge = (fs::path(SandboxDataDir()) / "huge.png").string();
    std::ofstream(huge, std::ios::binary) << PngHeader(1000000, 1000000);
    auto* t = GameObject::Create("portrait", Panel("P", 0))->AddComponent<UITexture>();
    t->SetDimensions(300, 300);
    t->SetMainTexture(std::make_shared<Texture2D>("huge_texpkg", 64, 64, huge));
    backend->Render();
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "picture " + huge + " cannot be drawn"));
}

// Runs the harness with a start function in place of the game's own, taps and types by object
// path, and takes a screenshot through the application.
TEST(RuntimeScreenshot, TapsReachTheRightObjectsAndScreenshotsWriteHeadless) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    HarnessOptions o;
    o.useGameStart = false;
    o.screenWidth = 750;
    o.screenHeight = 1334;
    // Declared before the harness, so it outlives the click handlers that hold a reference to it.
    std::vector<std::string> clicks;
    o.start = [&] {
        auto root = Resources::Load<GameObject>("BuildResData/ResUI/UIPKG/UIRoot_uipkg");
        auto sample = Resources::Load<GameObject>("BuildResData/ResUI/UIPKG/UISample_uipkg");
        ASSERT_TRUE(root && sample);
        GameObject* r = GameObject::Instantiate(*root);
        GameObject* s =
            GameObject::Instantiate(*sample, r->transform()->Find("Camera/UIParent")->gameObject());
        // Handlers also sit on objects that are not tapped, Grid/0 and bg, so a tap that lands on
        // a neighbour or on the background adds an entry and breaks the comparison below.
        for (const char* path : {"ButtonOK", "Grid/0", "Grid/2", "bg"})
            UIEventListener::Get(s->transform()->Find(path)->gameObject())->onClick =
                [&clicks, path](GameObject*) { clicks.push_back(path); };
    };
    Harness h(o);
    h.Frames(2);
    const std::string base = "UIRoot_uipkg/Camera/UIParent/UISample_uipkg/";
    ASSERT_TRUE(h.Tap(base + "Grid/2")) << h.LastError();
    ASSERT_TRUE(h.Tap(base + "ButtonOK")) << h.LastError();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Grid/2", "ButtonOK"}));
    EXPECT_FALSE(h.Tap(base + "hidden")) << "an inactive object cannot be tapped";
    ASSERT_TRUE(h.Type(base + "input", "标题")) << h.LastError();
    // The typed text is read back from the input's child label, so this checks what is shown and
    // not just that typing was accepted.
    EXPECT_EQ(h.Label(base + "input/Label"), "标题");

    std::filesystem::create_directories(h.Path("shots"));  // screenshots go only into a folder that exists
    std::string path = h.Path("shots/sample.png");
    std::string err;
    ASSERT_TRUE(h.app().Screenshot(path, &err)) << err;
    Image img;
    ASSERT_TRUE(ReadPng(path, img.w, img.h, img.px));
    EXPECT_EQ(img.w, 750);
    EXPECT_EQ(img.h, 1334);
}

}  // namespace
}  // namespace uitest
